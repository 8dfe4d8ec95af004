// Fuzz target: bytes as a client model datablock read from a received datablock transfer,
// then the client's preload (the shape by name). Seeds: blocks as
// VrnClientModelData::packToStream writes them, defaults and one with every field set.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/vrnClientModel.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    VrnClientModelData block;
    readDataBlock(block, data, size);
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    VrnClientModelData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    VrnClientModelData full;
    full.shapeFile = "shapes/dancer.dts";
    full.sequence = "run";
    full.sequenceRate = 0.5f;
    full.dynamicType = 0x40000001;
    seeds.add("full.bin", packedDataBlock(full));
}
