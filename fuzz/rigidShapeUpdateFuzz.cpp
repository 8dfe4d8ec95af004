// Fuzz target: bytes as a rigid shape's ghost update, read into a fresh ghost bound to a
// rigid shape datablock (id 3): ShapeBase's part, then the hit flags, the control flag, the
// last move, the body state, the energy and the trail emitter. Seeds: updates written by
// RigidShape::packUpdate.
#include "fuzzSeeds.h"
#include "game/rigidShape.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

RigidShapeData* rigidData() {
    return ghostDataBlock<RigidShapeData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<RigidShape>(rigidData, data, size);
}

FUZZ_SEEDS(seeds) {
    RigidShapeData* block = rigidData();
    RigidShape plain;
    plain.setDataBlock(block);
    seeds.add("initial.bin",
              packedUpdate(plain, GameBase::InitialUpdateMask | GameBase::DataBlockMask));
    RigidShape moving;
    moving.setDataBlock(block);
    Matrix44F placed;
    placed.setColumn(3, Point3F(1, 2, 3));
    moving.setTransform(placed);
    moving.body().linMomentum.set(4, 5, 6);
    moving.body().angMomentum.set(0, 0, 1);
    seeds.add("position.bin", packedUpdate(moving, RigidShape::PositionMask));
    seeds.add("full.bin", packedUpdate(moving, ~0u & ~U32(GameBase::InitialUpdateMask)));
}
