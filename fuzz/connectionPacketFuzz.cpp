// Fuzz target: bytes as a connection packet reaching either half of a local game
// connection pair: the packet header, the verdicts, the game part of the payload, the
// events and (on the client half) the ghost updates.
#include "console/consoleStartup.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "sim/netInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The console and object model once, as the program starts them; then a local pair,
// made again whenever a packet error has ended it.
GameConnection* connectionHalf(bool serverHalf) {
    static bool started = false;
    if (!started) {
        const char* argv[] = {"connectionPacketFuzz"};
        Con::startUp(1, argv);
        Sim::createStandardGroups();
        started = true;
    }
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
