// Fuzz target: bytes as an observer camera's ghost update (first byte even) or its control
// state (first byte odd), read into a camera ghost bound to a camera datablock (id 3).
// Seeds: updates and control states the camera writes in fly, orbit-point and orbit-object
// modes.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/camera.h"
#include "ghostUpdates.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string packed(Camera& camera, bool control) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    packet[0] = control ? 1 : 0;
    BitStream stream(packet + 1, sizeof(packet) - 1);
    if (control) {
        camera.writeControlState(nullptr, &stream);
    } else {
        camera.packUpdate(nullptr, ~0u, &stream);
    }
    return std::string(reinterpret_cast<const char*>(packet),
                       1 + (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > BitStream::PacketSizeBytes) {
        return 0;
    }
    CameraData* block = ghostDataBlock<CameraData>();
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data + 1, size - 1);
    BitStream stream(packet, U32(size - 1));
    Camera ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(block);
    NetConnection::clearPacketError();
    if (data[0] & 1) {
        ghost.readControlState(nullptr, &stream);
    } else {
        ghost.unpackUpdate(nullptr, &stream);
    }
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Camera flying;
    flying.setPosition(Point3F(1, 2, 3), Point3F(0.5f, 0, 2));
    seeds.add("update.bin", packed(flying, false));
    seeds.add("flyControl.bin", packed(flying, true));
    Camera point;
    point.setOrbitMode(nullptr, Point3F(4, 5, 6), AngleAxis4F(Point3F(0, 0, 1), 1), 1, 4, 2, true);
    seeds.add("pointControl.bin", packed(point, true));
    Camera object;
    object.setOrbitMode(&flying, Point3F(), AngleAxis4F(), 0, 3, 1, true);
    seeds.add("objectControl.bin", packed(object, true));
    object.setFlyMode();
}
