// The two halves of the ghost-update targets: the bytes an object writes for a mask, as a
// packet carries them (the seeds), and bytes read into a ghost as its update, with the packet
// error cleared around the read so that one input's error never reaches the next.
#pragma once

#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

#include <cstdint>
#include <cstring>
#include <string>

inline std::string packedUpdate(NetObject& object, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    object.packUpdate(nullptr, mask, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

// The caller has refused inputs longer than a packet.
inline void readUpdate(NetObject& ghost, const uint8_t* data, size_t size) {
    U8 packet[BitStream::PacketSizeBytes];
    if (size > 0) {
        std::memcpy(packet, data, size);
    }
    BitStream stream(packet, U32(size));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &stream);
    NetConnection::clearPacketError();
}
