// Fuzz target: bytes as a rigid shape datablock read from a received datablock transfer.
// Seeds: blocks as RigidShapeData::packToStream writes them, defaults and with every
// reference present.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/rigidShape.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    RigidShapeData block;
    readDataBlock(block, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    RigidShapeData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    RigidShapeData full;
    full.softImpactSoundId = 10;
    full.hardImpactSoundId = 11;
    full.particleTrailEmitterId = 12;
    full.integration = 4;
    full.cameraRoll = false;
    full.massBox.set(1, 2, 3);
    full.dragForce = 0.5f;
    seeds.add("full.bin", packedDataBlock(full));
}
