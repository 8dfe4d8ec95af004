// Fuzz target: bytes as a particle datablock read from a received datablock transfer, then
// its registration checks and the client's texture preload. Seeds: blocks as
// ParticleData::packToStream writes them, defaults and one with every field set.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/particleData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    ParticleData block;
    readDataBlock(block, data, size);
    block.validate();
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    ParticleData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    ParticleData full;
    full.windCoefficient = 0.5f;
    full.gravityCoefficient = -1.0f;
    full.constantAcceleration = 2.0f;
    full.spinSpeed = 90.0f;
    full.spinRandomMin = -45.0f;
    full.spinRandomMax = 45.0f;
    full.times[1] = 0.3f;
    full.times[2] = 0.6f;
    full.times[3] = 0.9f;
    full.animTexName[0] = "a/one";
    full.animTexName[1] = "a/two";
    full.constrainPos = true;
    seeds.add("full.bin", packedDataBlock(full));
}
