// Fuzz target: bytes as a selectron datablock read from a received datablock transfer, then
// preloaded on a client: the choreographer bytes, the phase lengths and loops, the selection
// style and type mask and the three effect lists' ids.
// Seeds: the defaults and a block listing effects, as packToStream writes them.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "spk/spkSelectron.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    spkSelectronData block;
    readDataBlock(block, data, size);
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    spkSelectronData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    spkSelectronData listed;
    listed.mainDur = -1.0f;
    listed.selectionTypeStyle = 3;
    listed.selectionTypeMask = 0x4000;
    listed.lists[spkSelectronData::MainList].add(nullptr);
    listed.lists[spkSelectronData::DeselectList].add(nullptr);
    seeds.add("listed.bin", packedDataBlock(listed));
}
