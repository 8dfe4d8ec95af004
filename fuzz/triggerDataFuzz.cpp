// Fuzz target: bytes as a trigger datablock from a received datablock transfer (the game
// datablock's part, the tick period and the edge colour), registered and preloaded as on a
// client. Seeds: blocks as TriggerData::packToStream writes them.
#include "dataBlockStreams.h"
#include "fuzzSeeds.h"
#include "game/trigger.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return receiveDataBlock<TriggerData>(data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    TriggerData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    TriggerData quick;
    quick.tickPeriodMS = 32;
    quick.bboxColor = ColorF(0.0f, 0.5f, 1.0f, 1.0f);
    seeds.add("quick.bin", packedDataBlock(quick));
}
