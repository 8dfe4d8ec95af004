// Fuzz target: bytes as the scene-name block of a choreographer's constraint encoding, read
// by a client's constraint manager: the flag, the count (which the stream must bound) and
// the names with their ghost indexes. Seeds: blocks as packConstraintNames writes them.
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "core/bitStream.h"
#include "spk/spkConstraintMgr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    std::vector<U8> bytes(data, data + size);
    BitStream stream(bytes.data(), U32(bytes.size()));
    spkConstraintMgr manager;
    manager.unpackConstraintNames(&stream);
    for (StringTableEntry name : manager.sceneNames()) {
        manager.findSceneObject(name);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    spkConstraintSpec gate;
    gate.parse("#scene.Gate", true, true);
    spkConstraintSpec door;
    door.parse("#scene.Door.mount0", false, true);
    spkConstraintMgr manager;
    manager.initConstraintDefs({gate, door}, true);
    U8 packet[256] = {};
    BitStream stream(packet, sizeof(packet));
    manager.packConstraintNames(nullptr, &stream);
    seeds.add("names.bin", std::string(reinterpret_cast<const char*>(packet),
                                       (stream.getBitPosition() + 7) / 8));
    seeds.add("empty.bin", std::string(1, '\0'));
}
