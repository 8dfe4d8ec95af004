// Fuzz target: bytes as a datagram reaching the network interface of a server that allows
// connections, with a pending client connection to answer. A connect request gets the
// correct digest for its sender and sequence written over its own, so the readers behind
// the digest (class name, the game connection's request) see the rest of the bytes.
// Seeds: datagrams of every handshake step, written field by field with the bit stream as
// the handshake tests write them, the game connection's request by its own writer.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/gameConnection.h"
#include "sim/netInterface.h"
#include "support/handshakeDatagrams.h"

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
    FuzzSandbox::start();
    NetInterface::get()->setAllowConnections(true);
    started = true;
}

// A client connection waiting for the fuzz peer's challenge response, made again once an
// input has ended or completed its handshake.
SimObjectPtr<GameConnection> pending;

void keepPendingClient() {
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

FUZZ_SEEDS(seeds) {
    startOnce();
    keepPendingClient();
    const U32 sequence = pending.getObject() ? pending->getHandshakeSeq() : 1;
    const ChallengeDigest digest = {{1, 2, 3, 4}};
    seeds.add("info-query.bin", infoQueryDatagram(0, 0x5eed0001));
    seeds.add("challenge-request.bin", challengeRequestDatagram(77));
    seeds.add("challenge-response.bin",
              buildDatagram(NetInterface::ChallengeResponse, [&](BitStream& stream) {
                  stream.write(sequence);
                  for (U32 word : digest.words) {
                      stream.write(word);
                  }
              }));
    GameConnection requester;
    seeds.add("connect-request.bin",
              connectRequestDatagram(77, digest, "GameConnection", [&](BitStream& stream) {
                  requester.writeConnectRequest(stream);
              }));
    seeds.add("connect-accept.bin",
              buildDatagram(NetInterface::ConnectAccept, [&](BitStream& stream) {
                  stream.write(sequence);
                  requester.writeConnectAccept(stream);
              }));
    seeds.add("connect-reject.bin",
              buildDatagram(NetInterface::ConnectReject, [&](BitStream& stream) {
                  stream.write(sequence);
                  stream.writeSizedString("CHR_INVALID");
              }));
    seeds.add("disconnect.bin", disconnectDatagram(sequence, "bye"));
}
