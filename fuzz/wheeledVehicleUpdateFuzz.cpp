// Fuzz target: bytes as a wheeled vehicle's ghost update, read into a fresh ghost bound to a
// wheeled vehicle datablock (id 3): the vehicle's part, then the wheels (none without hubs),
// the driver flag, braking and the wheel motion. Seeds: updates written by
// WheeledVehicle::packUpdate.
#include "fuzzSeeds.h"
#include "game/vehicles/wheeledVehicle.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

WheeledVehicleData* wheeledData() {
    return ghostDataBlock<WheeledVehicleData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<WheeledVehicle>(wheeledData, data, size);
}

FUZZ_SEEDS(seeds) {
    WheeledVehicleData* block = wheeledData();
    WheeledVehicle plain;
    plain.setDataBlock(block);
    seeds.add("initial.bin",
              packedUpdate(plain, GameBase::InitialUpdateMask | GameBase::DataBlockMask));
    WheeledVehicle moving;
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
    seeds.add("position.bin", packedUpdate(moving, Vehicle::PositionMask));
    seeds.add("full.bin", packedUpdate(moving, ~0u & ~U32(GameBase::InitialUpdateMask)));
}
