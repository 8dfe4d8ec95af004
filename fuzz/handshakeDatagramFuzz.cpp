// Fuzz target: bytes as a datagram reaching the network interface of a server that allows
// connections, with a pending client connection to answer. A connect request gets the
// correct digest for its sender and sequence written over its own, so the readers behind
// the digest (class name, the game connection's request) see the rest of the bytes.
#include "console/consoleStartup.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "sim/netInterface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr NetAddress FuzzPeer = {{127, 0, 0, 1}, 40000};
constexpr size_t DigestOffset = 5; // after the type byte and the sequence
constexpr size_t RequestHeaderBytes = DigestOffset + 4 * ChallengeDigestWords;

void startOnce() {
    static bool started = false;
    if (started) {
        return;
    }
    const char* argv[] = {"handshakeDatagramFuzz"};
    Con::startUp(1, argv);
    Sim::createStandardGroups();
    NetInterface::get()->setAllowConnections(true);
    started = true;
}

// A client connection waiting for the fuzz peer's challenge response, made again once an
// input has ended or completed its handshake.
void keepPendingClient() {
    static SimObjectPtr<GameConnection> pending;
    if (pending.getObject() && pending->getHandshakeState() != NetConnection::NotConnecting &&
        !pending->isNetworkConnection()) {
        return;
    }
    GameConnection* client = new GameConnection;
    if (!client->addToSim()) {
        delete client;
        return;
    }
    client->setNetAddress(FuzzPeer);
    NetInterface::get()->startConnection(client);
    pending = client;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > BitStream::PacketSizeBytes) {
        return 0;
    }
    startOnce();
    keepPendingClient();
    U8 datagram[BitStream::PacketSizeBytes];
    memcpy(datagram, data, size);
    if (size >= RequestHeaderBytes && datagram[0] == NetInterface::ConnectRequest) {
        U32 sequence = 0;
        memcpy(&sequence, datagram + 1, sizeof(sequence));
        U32 digest[ChallengeDigestWords];
        if (NetInterface::get()->makeChallengeDigest(FuzzPeer, sequence, digest)) {
            memcpy(datagram + DigestOffset, digest, sizeof(digest));
        }
    }
    NetInterface::get()->processDatagram(FuzzPeer, datagram, U32(size));
    return 0;
}
