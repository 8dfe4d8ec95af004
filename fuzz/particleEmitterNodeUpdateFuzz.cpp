// Fuzz target: bytes as a particle emitter node's ghost update (the GameBase part, the
// transform, the scale, the emitter datablock id and the active flag), read into a fresh
// node ghost. Seeds: updates of a node with and without an emitter datablock id and state.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/particleEmitterNode.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string packed(ParticleEmitterNode& node, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    node.packUpdate(nullptr, mask, &stream);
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
    ParticleEmitterNode ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &stream);
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    ParticleEmitterNode plain;
    seeds.add("plain.bin", packed(plain, 0));
    ParticleEmitterNode placed;
    Matrix44F transform;
    transform.setColumn(3, Point3F(1, 2, 3));
    placed.setTransform(transform);
    placed.setActive(false);
    seeds.add("placedOff.bin", packed(placed, ParticleEmitterNode::StateMask));
}
