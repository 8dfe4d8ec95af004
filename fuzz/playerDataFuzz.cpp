// Fuzz target: bytes as an avatar datablock read from a received datablock transfer, then
// the client's preload without a shape (references resolved from the received ids). Seeds:
// blocks as PlayerData::packToStream writes them, defaults and one with every reference.
#include "dataBlockStreams.h"
#include "core/stringTable.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/playerData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    PlayerData block;
    readDataBlock(block, data, size);
    block.shapeFile = nullptr;
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    PlayerData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    PlayerData full;
    full.footPuffId = 3;
    full.decalId = 4;
    full.splashId = 5;
    full.splashEmitterId[1] = 6;
    full.jumpDelay = 100;
    full.sequenceFile = internString("avatars/list.txt", true);
    full.shapesFolder = internString("avatars/parts", true);
    seeds.add("full.bin", packedDataBlock(full));
}
