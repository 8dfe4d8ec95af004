// Fuzz target: bytes as a splash datablock read from a received datablock transfer, then the
// client's preload (the emitter and explosion ids looked up, the textures by name). Seeds:
// blocks as SplashData::packToStream writes them, defaults and one with every field set.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/splashData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    SplashData block;
    readDataBlock(block, data, size);
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    SplashData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    SplashData full;
    full.scale = Point3F(1.0f, 2.0f, 3.0f);
    full.lifetimeVariance = 64;
    full.numSegments = 16;
    full.acceleration = -2.0f;
    full.emitterIds[1] = 40;
    full.times[1] = 0.25f;
    full.colors[2] = ColorF(0.5f, 0.25f, 1.0f, 0.75f);
    full.textureName[0] = "fx/ring";
    full.textureName[1] = "fx/spray";
    seeds.add("full.bin", packedDataBlock(full));
}
