// Fuzz target: bytes as a particle emitter node datablock from a received datablock
// transfer (the game datablock's part and the time multiple), registered (which holds the
// multiple to its range) and preloaded as on a client. Seeds: blocks as
// ParticleEmitterNodeData::packToStream writes them.
#include "dataBlockStreams.h"
#include "fuzzSeeds.h"
#include "game/particleEmitterNode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return receiveDataBlock<ParticleEmitterNodeData>(data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    ParticleEmitterNodeData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    ParticleEmitterNodeData fast;
    fast.timeMultiple = 40.0f;
    seeds.add("fast.bin", packedDataBlock(fast));
}
