// Fuzz target: bytes as a path datablock read from a received datablock transfer: the point
// and roll counts, the arrays and the loop name. Seeds: blocks as spkPathData::packToStream
// writes them, defaults and one with every field set.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "core/stringTable.h"
#include "spk/spkPathData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    spkPathData block;
    readDataBlock(block, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    spkPathData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    spkPathData full;
    full.pointsString = internString("0 0 0 1 0 0 3 2 1");
    full.rollString = internString("10 20 30");
    full.loopString = internString("oscillate");
    full.reverse = true;
    full.offset = Point3F(1, 2, 3);
    full.delay = 0.5f;
    full.lifetime = 2.0f;
    full.echo = true;
    full.assignDataBlockId();
    full.addToSim();
    seeds.add("full.bin", packedDataBlock(full));
    full.removeFromSim();
}
