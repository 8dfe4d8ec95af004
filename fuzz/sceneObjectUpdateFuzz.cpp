// Fuzz target: bytes as a scene object's ghost update, read into a ghost: the
// dynamic-content flag and the inventory nugget.
#include "console/consoleStartup.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "sim/sceneObject.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
// The console and object model once, as the program starts them (the update reads a
// script global).
void startOnce() {
    static bool started = false;
    if (!started) {
        const char* argv[] = {"sceneObjectUpdateFuzz"};
        Con::startUp(1, argv);
        Sim::createStandardGroups();
        started = true;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    startOnce();
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data, size);
    BitStream stream(packet, U32(size));
    SceneObject ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.unpackUpdate(nullptr, &stream);
    return 0;
}
