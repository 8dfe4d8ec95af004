// Fuzz target: bytes as a debris datablock read from a received datablock transfer, then its
// registration (which resolves the received ids and repairs values out of range) and the
// client's preload. Seeds: blocks as DebrisData::packToStream writes them, defaults and one
// with every field and reference set.
#include "core/stringTable.h"
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/debris.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return receiveDataBlock<DebrisData>(data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    DebrisData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    DebrisData full;
    full.numBounces = 3;
    full.bounceVariance = 5;
    full.minSpinSpeed = 30.0f;
    full.maxSpinSpeed = 10.0f;
    full.render2D = true;
    full.explodeOnMaxBounce = true;
    full.texture = internString("art/spark");
    full.shapeFile = internString("art/missing.dts");
    full.emitterIds[0] = 3;
    full.emitterIds[1] = 4098;
    full.explosionId = 5;
    seeds.add("full.bin", packedDataBlock(full));
}
