// Fuzz target: bytes as a scene object's ghost update, read into a ghost: the
// dynamic-content flag and the inventory nugget. Seeds: updates written by
// SceneObject::packUpdate, with and without a nugget.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "sim/sceneObject.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start(); // the update reads a script global
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data, size);
    BitStream stream(packet, U32(size));
    SceneObject ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.unpackUpdate(nullptr, &stream);
    return 0;
}

namespace {

std::string packedUpdate(SceneObject& object) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    object.packUpdate(nullptr, ~0u, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

} // namespace

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    SceneObject plain;
    seeds.add("plain.bin", packedUpdate(plain));

    SceneObject nugget;
    nugget.setDynamicContent(true);
    nugget.setInventoryNuggetID(1234567);
    nugget.setInventoryNuggetSKU(-20);
    nugget.setInventoryNuggetIsOwned(true);
    nugget.setSpaceUsable(true);
    nugget.setSimpleCollision(true);
    seeds.add("nugget.bin", packedUpdate(nugget));
}
