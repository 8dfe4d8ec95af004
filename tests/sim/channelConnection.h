// ChannelConnection: a connection whose packets go into an in-memory channel instead of a
// socket, so a test decides which arrive and which are lost; and ChannelPair, a client and
// its server joined by two such channels, under the virtual clock.
#pragma once

#include "sim/netConnection.h"

#include <deque>
#include <string>
#include <vector>

class ChannelConnection : public NetConnection {
public:
    DECLARE_CONOBJECT(ChannelConnection, NetConnection);

    void sendPacket(BitStream& stream) override;
    void connectionError(const char* errorText) override { errors.push_back(errorText); }

    // Packets sent and not yet delivered or lost, oldest first.
    std::deque<std::string> outbox;
    std::vector<std::string> errors;
    ChannelConnection* peer = nullptr;

    // The oldest packet reaches the peer, or is lost; false when there is none.
    bool deliverNext();
    bool dropNext();
    // Every packet waiting reaches the peer.
    void deliverAll();
    // Sends one data packet now, whatever the rate.
    void sendOne() { maybeSendPacket(true, true); }
};

class ChannelPair {
public:
    ChannelPair();
    ~ChannelPair();

    ChannelConnection* client() const { return mClient.getObject(); }
    ChannelConnection* server() const { return mServer.getObject(); }

    // Both send once and deliver everything, rounds times: events and acknowledgements flow.
    void exchange(U32 rounds = 1);

private:
    SimObjectPtr<ChannelConnection> mClient;
    SimObjectPtr<ChannelConnection> mServer;
};
