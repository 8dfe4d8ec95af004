// Fuzz target: bytes as a path camera's ghost update (state, position, target and knot
// window), read into a path camera ghost bound to a path camera datablock (id 3), which
// then takes a tick along what it read.
// Seeds: updates of a one-knot and a full twenty-knot window.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/pathCamera.h"
#include "ghostUpdates.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string packed(PathCamera& camera) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    camera.packUpdate(nullptr, ~0u, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    PathCameraData* block = ghostDataBlock<PathCameraData>();
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data, size);
    BitStream stream(packet, U32(size));
    PathCamera ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(block);
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &stream);
    ghost.tick(nullptr);
    ghost.blendTicks(0.5f);
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    PathCamera one;
    one.pushBack(new CameraSpline::Knot(Point3F(1, 2, 3), Quat4F(), 2.0f, 0, 1));
    seeds.add("oneKnot.bin", packed(one));
    PathCamera full;
    for (S32 i = 0; i < PathCamera::MaxKnots; ++i) {
        full.pushBack(new CameraSpline::Knot(Point3F(F32(i), F32(i % 3), 0), Quat4F(), 5.0f,
                                             i % 3, i % 2));
    }
    full.setTarget(7.5f);
    seeds.add("fullWindow.bin", packed(full));
}
