// Fuzz target: bytes as a hover vehicle datablock read from a received datablock transfer.
// Seeds: blocks as HoverVehicleData::packToStream writes them, defaults and with every
// reference present.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/vehicles/hoverVehicle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    HoverVehicleData block;
    readDataBlock(block, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    HoverVehicleData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    HoverVehicleData full;
    full.bodyId[VehicleData::SoftImpactSound] = 10;
    full.bodyId[VehicleData::HardImpactSound] = 11;
    full.dustEmitterId = 12;
    for (U32 i = 0; i < VehicleData::DamageEmitterCount; ++i) {
        full.damageEmitterId[i] = 13 + i;
    }
    for (U32 i = 0; i < VehicleData::SplashEmitterCount; ++i) {
        full.splashEmitterId[i] = 20 + i;
    }
    full.integration = 4;
    full.cameraRoll = false;
    full.numDmgEmitterAreas = 2.0f;
    full.soundId[HoverVehicleData::FloatSound] = 30;
    full.jetEmitterId[HoverVehicleData::DownwardJet] = 31;
    full.dustTrailEmitterId = 32;
    full.dustTrailOffset.set(1, 2, 3);
    seeds.add("full.bin", packedDataBlock(full));
}
