// ChannelConnection and ChannelPair.
#include "channelConnection.h"

#include "core/bitStream.h"

// Carries packets between two connections in memory. Sending copies the packet's bytes to the end
// of the sender's outbox, and nothing arrives until a test delivers or drops the oldest entry.
// ChannelPair registers a client and a server, points each at the other as peer, and deletes both
// at the end.
IMPLEMENT_CONOBJECT(ChannelConnection);

void ChannelConnection::sendPacket(BitStream& stream) {
    outbox.emplace_back(reinterpret_cast<const char*>(stream.getBuffer()), stream.tell());
}

bool ChannelConnection::deliverNext() {
    if (outbox.empty()) {
        return false;
    }
    // The copy outlives the queue entry, so the stream has valid bytes while the peer reads them.
    std::string bytes = outbox.front();
    outbox.pop_front();
    // Without a peer the packet is discarded, but the call still returns true because one left the
    // queue.
    if (peer) {
        BitStream stream(bytes.data(), U32(bytes.size()));
        peer->processRawPacket(stream);
    }
    return true;
}

bool ChannelConnection::dropNext() {
    if (outbox.empty()) {
        return false;
    }
    outbox.pop_front();
    return true;
}

void ChannelConnection::deliverAll() {
    while (deliverNext()) {
    }
}

ChannelPair::ChannelPair() {
    ChannelConnection* client = new ChannelConnection;
    ChannelConnection* server = new ChannelConnection;
    client->addToSim();
    server->addToSim();
    client->setConnectionFlag(NetConnection::ConnectionToServer, true);
    client->peer = server;
    server->peer = client;
    // Ghosts go one way: the server keeps the records and the client holds the local copies.
    client->allocLocalGhosts(true);
    server->allocGhostRecords(true);
    mClient = client;
    mServer = server;
}

ChannelPair::~ChannelPair() {
    for (ChannelConnection* half : {client(), server()}) {
        if (half) {
            half->deleteSelf();
        }
    }
}

void ChannelPair::exchange(U32 rounds) {
    for (U32 i = 0; i < rounds; ++i) {
        // The client's packets arrive before the server sends, so the server's packet can already
        // acknowledge them in the same round.
        for (ChannelConnection* half : {client(), server()}) {
            if (half) {
                half->sendOne();
                half->deliverAll();
            }
        }
    }
}
