// Fuzz target: bytes as a trigger's ghost update (the GameBase part, the transform, the
// scale and the hull's points, planes and edges with their counts), read into a fresh
// trigger ghost. Seeds: updates of a trigger without a hull and of a placed, scaled cube.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/trigger.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string packed(Trigger& trigger, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    trigger.packUpdate(nullptr, mask, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data, size);
    BitStream stream(packet, U32(size));
    Trigger ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &stream);
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Trigger plain;
    seeds.add("plain.bin", packed(plain, 0));
    Trigger cube;
    cube.assignFieldByName("polyhedron", "0 0 0 1 0 0 0 -1 0 0 0 1");
    cube.applyHull(cube.hull());
    cube.setScale(Point3F(2, 3, 4));
    Matrix44F transform;
    transform.setColumn(3, Point3F(1, 2, 3));
    cube.setTransform(transform);
    seeds.add("cube.bin", packed(cube, Trigger::StateMask));
}
