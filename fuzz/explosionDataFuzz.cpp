// Fuzz target: bytes as an explosion datablock read from a received datablock transfer, then
// its registration (corrections and the resolution of the received ids) and the client's
// preload. Seeds: blocks as ExplosionData::packToStream writes them, defaults and one with
// every reference, four keys and a light.
#include "core/stringTable.h"
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/explosion.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return receiveDataBlock<ExplosionData>(data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    ExplosionData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    ExplosionData full;
    full.explosionShape = internString("art/missing.dts");
    full.soundProfileId = 3;
    full.particleEmitterId = 4;
    full.debrisId = 5;
    full.emitterIds[3] = 6;
    full.subExplosionIds[4] = 4098;
    full.explosionScale.set(2.0f, 0.5f, 1.0f);
    full.faceViewer = true;
    full.shakeCamera = true;
    for (F32& t : full.times) {
        t = 0.25f;
    }
    full.lightStartRadius = 12.0f;
    full.lightEndColor = ColorF(0.2f, 0.4f, 0.6f, 1.0f);
    seeds.add("full.bin", packedDataBlock(full));
}
