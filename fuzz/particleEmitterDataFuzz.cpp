// Fuzz target: bytes as a particle emitter datablock read from a received datablock
// transfer, then its registration checks and the client's preload, which resolves the ids
// read. Seeds: blocks as ParticleEmitterData::packToStream writes them, defaults and one
// with kinds, paths and every optional field.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/particleEmitterData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    ParticleEmitterData block;
    readDataBlock(block, data, size);
    block.validate();
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    ParticleEmitterData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    ParticleEmitterData full;
    full.ejectionOffset = 1.5f;
    full.phiReferenceVel = 45.0f;
    full.phiVariance = 90.0f;
    full.dataBlockIds = {3, 4, 5};
    full.pathIds = {6};
    full.emitterType = ParticleEmitterData::Cone;
    full.vector.set(0.0f, 1.0f, 0.0f);
    seeds.add("full.bin", packedDataBlock(full));
}
