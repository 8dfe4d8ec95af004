// Fuzz target: bytes as a connection packet reaching either half of a local game
// connection pair: the packet header, the verdicts, the game part of the payload, the
// events and (on the client half) the ghost updates.
// Seeds: data, ping and acknowledgement packets each half writes for the other.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/gameConnection.h"
#include "sim/netInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// A local pair, made again whenever a packet error has ended it.
GameConnection* connectionHalf(bool serverHalf) {
    FuzzSandbox::start();
    GameConnection* client = GameConnection::getConnectionToServer();
    NetConnection* server = NetConnection::getLocalClientConnection();
    if (!client || !server) {
        for (NetConnection* half : {static_cast<NetConnection*>(client), server}) {
            if (half) {
                half->deleteSelf();
            }
        }
        client = new GameConnection;
        char error[NetInterface::ErrorTextSize];
        if (!client->addToSim() || !NetInterface::get()->connectLocal(client, error)) {
            return nullptr;
        }
        client = GameConnection::getConnectionToServer();
        server = NetConnection::getLocalClientConnection();
    }
    return static_cast<GameConnection*>(serverHalf ? server : client);
}

// A packet the half writes, as an input for the other half.
std::string packetFrom(bool serverHalf, ConnectionProtocol::PacketType type) {
    GameConnection* half = connectionHalf(serverHalf);
    if (!half) {
        return std::string();
    }
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream(buffer, sizeof(buffer));
    half->writePacketHeader(stream, type);
    if (type == ConnectionProtocol::DataPacket) {
        NetConnection::PacketNotify* notify = half->allocNotify();
        half->writePacket(stream, notify);
        delete notify;
    }
    return std::string(1, char(serverHalf ? 0 : 1)) +
           std::string(reinterpret_cast<const char*>(buffer), stream.tell());
}

} // namespace

// The first byte picks the half; the rest is the packet.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 + BitStream::PacketSizeBytes) {
        return 0;
    }
    GameConnection* half = connectionHalf((data[0] & 1) != 0);
    if (!half) {
        return 0;
    }
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data + 1, size - 1);
    BitStream stream(packet, U32(size - 1));
    half->processRawPacket(stream);
    return 0;
}

FUZZ_SEEDS(seeds) {
    for (bool serverHalf : {false, true}) {
        const std::string from = serverHalf ? "server-" : "client-";
        seeds.add(from + "data.bin", packetFrom(serverHalf, ConnectionProtocol::DataPacket));
        seeds.add(from + "ping.bin", packetFrom(serverHalf, ConnectionProtocol::PingPacket));
        seeds.add(from + "ack.bin", packetFrom(serverHalf, ConnectionProtocol::AckPacket));
    }
}
