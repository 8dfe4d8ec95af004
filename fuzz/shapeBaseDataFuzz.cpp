// Fuzz target: bytes as a shape datablock read from a received datablock transfer. Seeds:
// blocks as ShapeBaseData::packToStream writes them, defaults and every optional block.
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/shapeBaseData.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string packed(ShapeBaseData& block) {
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
    ShapeBaseData block;
    block.unpackFromStream(&stream);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    ShapeBaseData standard;
    seeds.add("defaults.bin", packed(standard));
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
    seeds.add("full.bin", packed(full));
}
