// Fuzz target: bytes as an item datablock from a received datablock transfer (the shape's
// part, then the pick-up name, motion, light and dynamic type), registered and preloaded as
// on a client. Seeds: blocks as ItemData::packToStream writes them, defaults and a lit,
// sticky one.
#include "core/stringTable.h"
#include "dataBlockStreams.h"
#include "fuzzSeeds.h"
#include "game/item.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return receiveDataBlock<ItemData>(data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    ItemData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    ItemData full;
    full.shapeFile = internString("shapes/crate.dts");
    full.pickUpName = internString("a crate", true);
    full.friction = 0.4f;
    full.elasticity = 0.2f;
    full.sticky = true;
    full.gravityMod = 0.5f;
    full.maxVelocity = 30.0f;
    full.dynamicType = 0x40000000;
    full.lightType = ItemData::PulsingLight;
    full.lightColor = ColorF(1.0f, 0.5f, 0.0f, 1.0f);
    full.lightTime = 250;
    full.lightRadius = 4.0f;
    full.lightOnlyStatic = true;
    seeds.add("full.bin", packedDataBlock(full));
}
