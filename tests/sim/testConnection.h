// TestConnection: a connection class for the network tests. It may be made for a remote or
// local peer, accepts every valid request at once, carries a 32-bit number as its payload,
// records what happened to it, and can be made mute (its packets never leave).
#pragma once

#include "sim/netConnection.h"

#include <string>
#include <vector>

class TestConnection : public NetConnection {
public:
    DECLARE_CONOBJECT(TestConnection, NetConnection);

    bool isRemoteCreatable() const override { return true; }
    void readRemoteConnectRequest(NetInterface* netInterface, BitStream& stream) override;

    // The type of every packet this connection sent, mute or not.
    void sendPacket(BitStream& stream) override;
    void writePacket(BitStream& stream, PacketNotify* notify) override;
    void readPacket(BitStream& stream) override;
    void packetReceived(PacketNotify* notify) override { verdicts.push_back(true); }
    void packetDropped(PacketNotify* notify) override { verdicts.push_back(false); }
    void connectionError(const char* errorText) override { errors.push_back(errorText); }

    void onPossiblyTimingOut() override { ++possiblyTimingOut; }
    void onRestored() override { ++restored; }
    void onTimedOut() override { ++timedOut; }
    void onConnectTimedOut() override { ++connectTimedOut; }
    void onDisconnect(const char* reason) override { disconnectReasons.push_back(reason); }
    void onConnectionRejected(const char* reason, const char* extra) override {
        smLastRejection = std::string(reason) + "|" + extra;
    }
    void onConnectionEstablished(bool isInitiator) override { established.push_back(isInitiator); }

    bool mute = false;
    // Each payload is read with 64 bits more than it holds.
    bool overRead = false;
    // Read from every payload; the next one written.
    std::vector<U32> payloads;
    U32 nextPayload = 1;
    U32 dataPacketsWritten = 0;
    std::vector<U32> sentTypes;
    std::vector<bool> verdicts;
    std::vector<std::string> errors;
    U32 possiblyTimingOut = 0;
    U32 restored = 0;
    U32 timedOut = 0;
    U32 connectTimedOut = 0;
    std::vector<std::string> disconnectReasons;
    // The last rejection of any test connection, which is deleted after it.
    static std::string smLastRejection;
    // While set, a valid request waits for an answer, as one the script answers later.
    static bool smAnswerLater;
    // Every request read by a test connection made for it.
    static U32 smRequestsRead;
    std::vector<bool> established;

    // The packet type of a connection packet's header.
    static U32 packetTypeOf(const U8* bytes);
};
