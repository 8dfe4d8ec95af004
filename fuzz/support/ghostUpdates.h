// The two halves of the ghost-update targets: the bytes an object writes for a mask, as a
// packet carries them (the seeds), and bytes read into a ghost as its update, with the packet
// error cleared around the read so that one input's error never reaches the next. For the
// targets whose ghosts are bound to a datablock, that datablock and the fresh ghost per input.
#pragma once

#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "fuzzSandbox.h"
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

// The datablock of class Data at SimDataBlock::FirstId that the target's ghosts are bound
// to, made once after the sandbox has started, together with what makeMore adds.
template <typename Data> Data* ghostDataBlock(void (*makeMore)() = nullptr) {
    FuzzSandbox::start();
    static bool made = false;
    if (!made) {
        made = true;
        (new Data)->addToSimWithId(SimDataBlock::FirstId);
        if (makeMore) {
            makeMore();
        }
    }
    return dynamic_cast<Data*>(Sim::lookupObjectById(SimDataBlock::FirstId));
}

// One input as the update of a fresh ghost of class Ghost bound to the datablock; inputs
// longer than a packet are refused.
template <typename Ghost, typename Data>
int readFreshGhostUpdate(Data* (*dataBlock)(), const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    Data* block = dataBlock();
    Ghost ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(block);
    readUpdate(ghost, data, size);
    return 0;
}
