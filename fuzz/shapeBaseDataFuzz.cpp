// Fuzz target: bytes as a shape datablock read from a received datablock transfer. Seeds:
// blocks as ShapeBaseData::packToStream writes them, defaults and every optional block.
#include "dataBlockStreams.h"
#include "core/stringTable.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/shapeBaseData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    ShapeBaseData block;
    readDataBlock(block, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    ShapeBaseData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    ShapeBaseData full;
    full.computeCRC = true;
    full.mShapeCrc = 0xdeadbeef;
    full.shapeFile = internString("shapes/body.dts");
    full.toonShaded = true;
    full.toonLightMapTexture = internString("toon/ramp");
    full.advert = true;
    full.isNPC = true;
    full.talkToMeMsg = internString("hello", true);
    full.mass = 80.0f;
    full.cameraLookatOffset = Point3F(0.0f, 1.0f, 2.0f);
    full.cameraDefaultFov = 200.0f;
    full.playerAnimReach = internString("reach", true);
    full.activateRange = 2.0f;
    seeds.add("full.bin", packedDataBlock(full));
}
