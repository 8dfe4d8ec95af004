// Fuzz target: bytes as a precipitation datablock read from a received datablock transfer.
// Seeds: blocks as PrecipitationData::packToStream writes them, defaults and one with every
// field set.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/fx/precipitationData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    PrecipitationData block;
    readDataBlock(block, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    PrecipitationData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    PrecipitationData full;
    full.soundProfileId = 40;
    full.dropTexture = "fx/rain";
    full.splashTexture = "fx/splash";
    full.dropSize = 0.25f;
    full.splashSize = 2.0f;
    full.splashMS = 500;
    full.useTrueBillboards = false;
    seeds.add("full.bin", packedDataBlock(full));
}
