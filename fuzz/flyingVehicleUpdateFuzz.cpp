// Fuzz target: bytes as a flying vehicle's ghost update, read into a fresh ghost bound to a
// flying vehicle datablock (id 3): the vehicle's part, then the create-height flag and the
// thrust direction. Seeds: updates written by FlyingVehicle::packUpdate.
#include "fuzzSeeds.h"
#include "game/vehicles/flyingVehicle.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

FlyingVehicleData* flyingData() {
    return ghostDataBlock<FlyingVehicleData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<FlyingVehicle>(flyingData, data, size);
}

FUZZ_SEEDS(seeds) {
    FlyingVehicleData* block = flyingData();
    FlyingVehicle plain;
    plain.setDataBlock(block);
    seeds.add("initial.bin",
              packedUpdate(plain, GameBase::InitialUpdateMask | GameBase::DataBlockMask));
    FlyingVehicle moving;
    moving.setDataBlock(block);
    Matrix44F placed;
    placed.setColumn(3, Point3F(1, 2, 3));
    moving.setTransform(placed);
    MoveCommand move;
    move.yaw = 0.2f;
    move.trigger[3] = 1;
    moving.applyMove(&move);
    moving.body().linMomentum.set(4, 5, 6);
    moving.body().angMomentum.set(0, 0, 1);
    moving.useCreateHeight(true);
    seeds.add("position.bin", packedUpdate(moving, Vehicle::PositionMask));
    seeds.add("full.bin", packedUpdate(moving, ~0u & ~U32(GameBase::InitialUpdateMask)));
}
