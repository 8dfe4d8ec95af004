// Fuzz target: bytes as a flying vehicle datablock read from a received datablock transfer.
// Seeds: blocks as FlyingVehicleData::packToStream writes them, defaults and with every
// reference present.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/vehicles/flyingVehicle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    FlyingVehicleData block;
    readDataBlock(block, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    FlyingVehicleData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    FlyingVehicleData full;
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
    full.soundId[FlyingVehicleData::JetSound] = 30;
    full.jetEmitterId[FlyingVehicleData::TrailJet] = 31;
    full.hoverHeight = 5.0f;
    seeds.add("full.bin", packedDataBlock(full));
}
