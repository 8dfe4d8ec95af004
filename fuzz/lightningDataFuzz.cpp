// Fuzz target: bytes as a lightning datablock read from a received datablock transfer, then
// the client's preload (the thunders gathered, the textures by name). Seeds: blocks as
// LightningData::packToStream writes them, defaults and one with textures.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/fx/lightningData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    LightningData block;
    readDataBlock(block, data, size);
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    LightningData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    LightningData textured;
    textured.strikeTextures[0] = "fx/bolt";
    textured.strikeTextures[5] = "fx/glow";
    seeds.add("textured.bin", packedDataBlock(textured));
}
