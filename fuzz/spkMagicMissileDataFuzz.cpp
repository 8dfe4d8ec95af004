// Fuzz target: bytes as a magic missile datablock read from a received datablock transfer,
// then added and preloaded: the shape name and scale, the referenced ids, the light, the
// flight fields, the launch fields, the wiggle lists and axes and the hover fields.
// Seeds: the defaults and a block with light, guidance and wiggles, as packToStream writes.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "core/stringTable.h"
#include "spk/spkMagicMissile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    spkMagicMissileData block;
    readDataBlock(block, data, size);
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    spkMagicMissileData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    spkMagicMissileData busy;
    busy.hasLight = true;
    busy.lightRadius = 5.0f;
    busy.isGuided = true;
    busy.precision = 30.0f;
    busy.wiggleMagnitudes.pushBack(0.5f);
    busy.wiggleSpeeds.pushBack(3.0f);
    busy.wiggleAxes.pushBack(Point3F(0, 0, 1));
    busy.launchNode = internString("muzzle");
    seeds.add("busy.bin", packedDataBlock(busy));
}
