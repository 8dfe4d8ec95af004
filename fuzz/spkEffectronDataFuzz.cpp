// Fuzz target: bytes as an effectron datablock read from a received datablock transfer,
// then preloaded: the choreographer bytes, duration, loops and the effect list ids.
// Seeds: the defaults and a block listing effects, as packToStream writes them.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "spk/spkEffectron.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    spkEffectronData block;
    readDataBlock(block, data, size);
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    spkEffectronData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    spkEffectronData listed;
    listed.duration = 2.0f;
    listed.numLoops = -1;
    listed.addEffect(nullptr);
    seeds.add("listed.bin", packedDataBlock(listed));
}
