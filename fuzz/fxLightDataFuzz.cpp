// Fuzz target: bytes as the animated light's and the add-on static light's datablocks read
// from a received datablock transfer; the first byte picks the class. Seeds: blocks as
// their packToStream writes them.
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/kvUniversalStaticLightData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string packed(U8 kind, fxLightData& block) {
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream(buffer, sizeof(buffer));
    block.packToStream(&stream);
    return std::string(1, char(kind)) +
           std::string(reinterpret_cast<const char*>(buffer), (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    FuzzSandbox::start();
    std::vector<U8> bytes(data + 1, data + size);
    BitStream stream(bytes.data(), U32(bytes.size()));
    if (data[0] & 1) {
        kvUniversalStaticLightData block;
        block.unpackFromStream(&stream);
    } else {
        fxLightData block;
        block.unpackFromStream(&stream);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    fxLightData light;
    light.flareBitmap = internString("fx/flare");
    light.animColour = true;
    seeds.add("fxLight.bin", packed(0, light));
    kvUniversalStaticLightData staticLight;
    staticLight.spotLight = true;
    staticLight.lightingModelName = internString("KV - Near Linear (Lumenset)");
    seeds.add("staticLight.bin", packed(1, staticLight));
}
