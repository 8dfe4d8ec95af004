// The two halves of the control-state targets: the bytes an object writes as its control
// state (the seeds), and bytes read into a fresh ghost of the class without a connection,
// with the packet error cleared around the read so that one input's error never reaches
// the next.
#pragma once

#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "game/gameBase.h"
#include "sim/netConnection.h"

#include <cstdint>
#include <cstring>
#include <string>

inline std::string packedControlState(GameBase& object) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    object.writeControlState(nullptr, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

// One input as the control state of a fresh ghost; inputs longer than a packet are refused.
template <typename Ghost> int readGhostControlState(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    U8 packet[BitStream::PacketSizeBytes];
    if (size > 0) {
        std::memcpy(packet, data, size);
    }
    BitStream stream(packet, U32(size));
    Ghost ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    NetConnection::clearPacketError();
    ghost.readControlState(nullptr, &stream);
    NetConnection::clearPacketError();
    return 0;
}
