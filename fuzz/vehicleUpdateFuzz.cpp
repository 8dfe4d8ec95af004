// Fuzz target: bytes as a vehicle's ghost update, read into a fresh ghost bound to a vehicle
// datablock (id 3): ShapeBase's part, then the jet and control flags, steering, the last
// move, the body state and the energy. Seeds: updates written by Vehicle::packUpdate.
#include "fuzzSeeds.h"
#include "game/vehicles/vehicle.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

VehicleData* vehicleData() {
    return ghostDataBlock<VehicleData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<Vehicle>(vehicleData, data, size);
}

FUZZ_SEEDS(seeds) {
    VehicleData* block = vehicleData();
    Vehicle plain;
    plain.setDataBlock(block);
    seeds.add("initial.bin",
              packedUpdate(plain, GameBase::InitialUpdateMask | GameBase::DataBlockMask));
    Vehicle moving;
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
