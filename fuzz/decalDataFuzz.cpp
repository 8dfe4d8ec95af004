// Fuzz target: bytes as a decal datablock read from a received datablock transfer, then the
// client's preload (its checks and the texture by name). Seeds: blocks as
// DecalData::packToStream writes them, defaults and one with every field set.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/decalData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    DecalData block;
    readDataBlock(block, data, size);
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    DecalData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    DecalData full;
    full.sizeX = -2.0f;
    full.sizeY = 3.0f;
    full.textureName = "marks/foot";
    full.selfIlluminated = true;
    full.lifeSpan = 250;
    seeds.add("full.bin", packedDataBlock(full));
}
