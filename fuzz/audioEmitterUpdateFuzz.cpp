// Fuzz target: bytes as a sound emitter's ghost update (SceneObject's part, then the initial
// and transform flags, each changed field behind its flag and the feedback byte), read into a
// fresh emitter ghost. Seeds: updates written by AudioEmitter::packUpdate.
#include "core/stringTable.h"
#include "fuzzSeeds.h"
#include "game/audioEmitter.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    AudioEmitter ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    AudioEmitter plain;
    seeds.add("initial.bin", packedUpdate(plain, ~0u));
    AudioEmitter edited;
    edited.setModStaticFields(true);
    const char* const fields[][2] = {
        {"fileName", "sounds/bell.wav"}, {"volume", "0.5"},     {"isLooping", "0"},
        {"is3D", "1"},                   {"maxDistance", "50"}, {"coneInsideAngle", "90"},
        {"loopCount", "3"},              {"minLoopGap", "100"}, {"type", "2"},
        {"outsideAmbient", "1"},
    };
    for (const auto& field : fields) {
        edited.assignFieldByName(field[0], field[1]);
    }
    seeds.add("edited.bin", packedUpdate(edited, ~0u));
    seeds.add("moved.bin", packedUpdate(edited, AudioEmitter::TransformUpdateMask));
}
