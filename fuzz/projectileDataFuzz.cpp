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
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    ProjectileData* block = new ProjectileData;
    readDataBlock(*block, data, size);
    if (!block->addToSim()) {
        delete block;
        return 0;
    }
    char error[256] = "";
    block->preloadResources(false, error, sizeof(error));
    block->deleteSelf();
    return 0;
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
