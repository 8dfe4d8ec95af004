// A local game connection pair for the targets that feed one of its halves, made fresh for
// each input so that nothing of one input reaches the next, and the packets its halves
// read: a whole packet, or the input after a header from the other half and that half's
// game part with nothing to tell (so the input is the packet's events, and to the client its
// ghost section). A packet error ends the half that read it, as it ends a connection. For
// the seeds, event sections as a sender writes them.
#pragma once

#include "console/simObjectPtr.h"
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "game/gameConnection.h"
#include "sim/netEvent.h"
#include "sim/netInterface.h"
#include "support/gamePackets.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

class FuzzLocalPair {
public:
    FuzzLocalPair() {
        FuzzSandbox::start();
        GameConnection* client = new GameConnection;
        char error[NetInterface::ErrorTextSize];
        if (!client->addToSim() || !NetInterface::get()->connectLocal(client, error)) {
            return;
        }
        mClient = client;
        mServer = static_cast<GameConnection*>(NetConnection::getLocalClientConnection());
    }
    ~FuzzLocalPair() {
        for (GameConnection* half : {mClient.getObject(), mServer.getObject()}) {
            if (half) {
                half->deleteSelf();
            }
        }
        NetConnection::clearPacketError();
    }
    FuzzLocalPair(const FuzzLocalPair&) = delete;
    FuzzLocalPair& operator=(const FuzzLocalPair&) = delete;

    // Null when the pair could not be made or the half has ended.
    GameConnection* half(bool serverHalf) const {
        return serverHalf ? mServer.getObject() : mClient.getObject();
    }

    // Inputs longer than a packet are refused.
    void deliverPacket(bool serverHalf, const uint8_t* data, size_t size) {
        GameConnection* reader = half(serverHalf);
        if (!reader || size > BitStream::PacketSizeBytes) {
            return;
        }
        U8 packet[BitStream::PacketSizeBytes];
        if (size > 0) {
            std::memcpy(packet, data, size);
        }
        BitStream stream(packet, U32(size));
        reader->processRawPacket(stream);
    }

    void deliverAfterGamePart(bool serverHalf, const uint8_t* data, size_t size) {
        GameConnection* writer = half(!serverHalf);
        if (!writer || !half(serverHalf) || size > BitStream::PacketSizeBytes / 2) {
            return;
        }
        U8 packet[BitStream::PacketSizeBytes] = {};
        BitStream stream(packet, sizeof(packet));
        writer->writePacketHeader(stream, ConnectionProtocol::DataPacket);
        if (serverHalf) {
            GamePackets::writeIdleClientPart(stream);
        } else {
            GamePackets::writeIdleServerPart(stream);
        }
        for (size_t i = 0; i < size; ++i) {
            stream.writeUnsigned(data[i], 8);
        }
        deliverPacket(serverHalf, packet, stream.tell());
    }

private:
    SimObjectPtr<GameConnection> mClient;
    SimObjectPtr<GameConnection> mServer;
};

// The bytes of a stream written from its start, with an empty string history as a game
// connection frames each packet.
inline std::string writtenBytes(const std::function<void(BitStream&)>& write) {
    U8 buffer[BitStream::PacketSizeBytes] = {};
    char history[BitStream::StringHistorySize] = "";
    BitStream stream(buffer, sizeof(buffer));
    stream.setStringHistory(history);
    write(stream);
    return GamePackets::bytesOf(stream);
}

// The events as their sender's event section carries them: the unordered ones, the clear bit
// that ends them, the ordered ones numbered from 0, and the clear bit that ends those. Each
// event is written by its class on the writer and released.
inline void writeEventSection(BitStream& stream, NetConnection* writer,
                              const std::vector<NetEvent*>& events) {
    for (bool ordered : {false, true}) {
        U32 sequence = 0;
        for (NetEvent* event : events) {
            if ((event->guaranteeType() == NetEvent::GuaranteedOrdered) != ordered) {
                continue;
            }
            const char* className = event->getClassRep()->className();
            if (ordered) {
                GamePackets::writeOrderedEventStart(stream, sequence++, className);
            } else {
                GamePackets::writeUnorderedEventStart(stream, className);
            }
            event->write(writer, &stream);
        }
        stream.writeBool(false);
    }
    for (NetEvent* event : events) {
        event->incRef();
        event->decRef();
    }
}
