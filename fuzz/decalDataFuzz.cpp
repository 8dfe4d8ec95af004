// Fuzz target: bytes as a decal datablock read from a received datablock transfer, then the
// client's preload (its checks and the texture by name). Seeds: blocks as
// DecalData::packToStream writes them, defaults and one with every field set.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/decalData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string packed(DecalData& block) {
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
    DecalData block;
    block.unpackFromStream(&stream);
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    DecalData standard;
    seeds.add("defaults.bin", packed(standard));
    DecalData full;
    full.sizeX = -2.0f;
    full.sizeY = 3.0f;
    full.textureName = "marks/foot";
    full.selfIlluminated = true;
    full.lifeSpan = 250;
    seeds.add("full.bin", packed(full));
}
