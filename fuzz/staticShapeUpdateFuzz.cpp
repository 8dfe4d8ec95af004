// Fuzz target: bytes as a static shape's ghost update, read into a fresh ghost bound to a
// static shape datablock (id 3): ShapeBase's part, then transform and scale, the switches
// and the lighting block. Seeds: updates written by StaticShape::packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/staticShape.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

StaticShapeData* staticData() {
    return ghostDataBlock<StaticShapeData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<StaticShape>(staticData, data, size);
}

FUZZ_SEEDS(seeds) {
    StaticShapeData* block = staticData();
    StaticShape plain;
    plain.setDataBlock(block);
    seeds.add("initial.bin",
              packedUpdate(plain, GameBase::InitialUpdateMask | GameBase::DataBlockMask));

    StaticShape full;
    full.setDataBlock(block);
    full.setScale(Point3F(2.0f, 0.5f, 3.0f));
    full.setAmOn(false);
    full.lightingProperties().useCustomAmbientLighting = true;
    full.lightingProperties().customAmbientLighting = ColorF(0.5f, 0.25f, 1.0f, 1.0f);
    seeds.add("full.bin", packedUpdate(full, ~0u & ~U32(GameBase::InitialUpdateMask)));
    seeds.add("position.bin", packedUpdate(full, StaticShape::PositionMask));
    seeds.add("lighting.bin", packedUpdate(full, StaticShape::LightingMask));
}
