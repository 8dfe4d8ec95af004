// Fuzz target: bytes as an avatar datablock read from a received datablock transfer, then
// the client's preload without a shape (references resolved from the received ids). Seeds:
// blocks as PlayerData::packToStream writes them, defaults and one with every reference.
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/playerData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string packed(PlayerData& block) {
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream(buffer, sizeof(buffer));
    block.packToStream(&stream);
    return std::string(reinterpret_cast<const char*>(buffer), stream.tell());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    std::vector<U8> bytes(data, data + size);
    BitStream stream(bytes.data(), U32(bytes.size()));
    PlayerData block;
    block.unpackFromStream(&stream);
    block.shapeFile = nullptr;
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    PlayerData standard;
    seeds.add("defaults.bin", packed(standard));
    PlayerData full;
    full.footPuffId = 3;
    full.decalId = 4;
    full.splashId = 5;
    full.splashEmitterId[1] = 6;
    full.jumpDelay = 100;
    full.sequenceFile = internString("avatars/list.txt", true);
    full.shapesFolder = internString("avatars/parts", true);
    seeds.add("full.bin", packed(full));
}
