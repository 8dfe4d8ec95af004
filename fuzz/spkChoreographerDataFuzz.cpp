// Fuzz target: bytes as a choreographer datablock read from a received datablock transfer.
// Seeds: the defaults and a block with every field set, as packToStream writes them.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "spk/spkChoreographerData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    spkChoreographerData block;
    readDataBlock(block, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    spkChoreographerData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    spkChoreographerData full;
    full.ranking = 200;
    full.levelOfDetail = 3;
    full.execOnNewClients = true;
    seeds.add("full.bin", packedDataBlock(full));
}
