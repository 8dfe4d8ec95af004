// Fuzz target: bytes as a projectile datablock read from a received datablock transfer, then
// its registration (the resolution of the received ids) and the client's preload (decals and
// shape). Seeds: blocks as ProjectileData::packToStream writes them, defaults and one with
// every reference, both lights and a ballistic flight.
#include "core/stringTable.h"
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/projectile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return receiveDataBlock<ProjectileData>(data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    ProjectileData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    ProjectileData full;
    full.projectileShapeName = internString("art/missing.dts");
    full.turnToCamera = true;
    full.scale.set(2.0f, 2.0f, 0.5f);
    full.particleEmitterId = 3;
    full.explosionId = 4;
    full.soundId = 5;
    full.decalIds[1] = 6;
    full.decalIds[5] = 4098;
    full.hasLight = true;
    full.hasWaterLight = true;
    full.isBallistic = true;
    full.lifetime = 4095;
    seeds.add("full.bin", packedDataBlock(full));
}
