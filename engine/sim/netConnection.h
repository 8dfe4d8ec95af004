// NetConnection: one peer of a client/server session, a packet protocol that is also an
// object group. It decides when a data packet goes out (the send rate, its credit and the
// windows), keeps one notify record per data packet until its verdict, notices a silent
// peer, can simulate loss and latency, turns a malformed payload into a connection error,
// and lives in the process-wide connection list and, when networked, the address map.
//
// Life: construction (the rate preferences clamped); the handshake (NetInterface) or a
// local pair; onConnectionEstablished and onConnected (list and map); packets flow; removal
// (list left, every waiting notify judged dropped); destruction (pending list and map
// left). The derived game connection fills most of the callbacks.
#pragma once

#include "console/simGroup.h"
#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "platform/netAddress.h"
#include "sim/challengeDigest.h"
#include "sim/connectionProtocol.h"

class NetInterface;

class NetConnection : public SimGroup, public ConnectionProtocol {
public:
    DECLARE_CONOBJECT(NetConnection, SimGroup);

    enum ConnectionFlag : U32 {
        ConnectionToServer = 0x1,    // this process is the client on it
        LocalClientConnection = 0x4, // the server half of a local pair
        NetworkConnection = 0x8,     // has a peer address: pings, the address map
    };
    enum HandshakeState : U32 {
        NotConnecting = 0,
        AwaitingChallengeResponse = 1,
        AwaitingConnectResponse = 3,
    };
    // How a connect request's base part turned out.
    enum class RequestCheck { Valid, Refused, Malformed };

    // One per data packet sent and not yet judged, oldest first. Derived connections keep
    // more per packet.
    struct PacketNotify {
        virtual ~PacketNotify() = default;
        U32 sendTimeMs = 0;
        PacketNotify* next = nullptr;
    };

    static constexpr U32 PacketErrorSize = 256;
    static constexpr U32 MaxSendCreditMs = 1000;

    NetConnection();
    ~NetConnection() override;

    bool isClassNetConnection() const override { return true; }
    void onRemove() override;

    // ---- Protocol operations ----
    // Drops, delays or sends the packet as the simulated network parameters say.
    void sendPacket(BitStream& stream) override;
    void keepAlive() override;
    void onEstablished() override {}
    void handleNotify(bool delivered) override;
    void handlePacket(BitStream& stream) override;

    // ---- Connection operations, in their fixed order ----
    virtual bool isRemoteCreatable() const { return false; }
    virtual void onPossiblyTimingOut() {}
    virtual void onRestored() {}
    virtual void onTimedOut() {}
    virtual void onConnectTimedOut() {}
    virtual void onDisconnect(const char* reason) {}
    virtual void onConnectionRejected(const char* reason, const char* extra) {}
    virtual void onConnectionEstablished(bool isInitiator) {}
    virtual void handleStartupError(const char* errorText) {}
    // The base part: the class group and its class checksum, u32 each.
    virtual void writeConnectRequest(BitStream& stream);
    // The local form: false with errorText "CHR_INVALID" when the base part differs.
    virtual bool readConnectRequest(BitStream& stream, const char** errorText);
    // The remote form: a differing base part is rejected with "CHR_INVALID", a malformed
    // one deletes the connection unanswered; derived classes go on to accept or reject.
    virtual void readRemoteConnectRequest(NetInterface* netInterface, BitStream& stream);
    virtual void writeConnectAccept(BitStream& stream) {}
    virtual bool readConnectAccept(BitStream& stream, const char** errorText) { return true; }
    // Joins the connection list and, when networked, the address map.
    virtual void onConnected();
    virtual PacketNotify* allocNotify() { return new PacketNotify; }
    // The payload sections, empty in the base connection.
    virtual void readPacket(BitStream& stream) {}
    virtual void writePacket(BitStream& stream, PacketNotify* notify) {}
    virtual void packetReceived(PacketNotify* notify) {}
    virtual void packetDropped(PacketNotify* notify) {}
    // A payload was malformed: the text says how.
    virtual void connectionError(const char* errorText) {}

    // Reads the base part of a connect request: class group and checksum.
    RequestCheck readBaseConnectRequest(BitStream& stream);
    // The remote form of that: true when the base part is valid; otherwise the request is
    // rejected ("CHR_INVALID") or, when malformed, the connection deleted unanswered.
    bool checkRemoteBaseRequest(NetInterface* netInterface, BitStream& stream);

    // Deletes a connection made for a request that turned out malformed: it is ignored
    // whole, so nothing is sent for it and no script hears of it.
    void discard();
    bool isDiscarded() const { return mDiscarded; }

    // ---- Sending ----
    // The send decision of one time event: the rate and its credit when ticked, the send
    // window, and the acknowledgement backlog, which lets a packet go at any time.
    void maybeSendPacket(bool replaying, bool tick);
    // Hands the bytes to the local peer or sends them as one datagram.
    void sendNow(const U8* bytes, U32 length);
    // True when the peer is considered gone; otherwise pings a peer silent for too long.
    bool checkPeerAlive(U32 nowMs);

    // ---- State ----
    U32 getConnectionFlags() const { return mConnectionFlags; }
    void setConnectionFlag(U32 flag, bool on);
    bool isConnectionToServer() const { return (mConnectionFlags & ConnectionToServer) != 0; }
    bool isNetworkConnection() const { return (mConnectionFlags & NetworkConnection) != 0; }
    bool isLocalConnection() const { return !mLocalPeer.isNull(); }
    void setLocalPeer(NetConnection* peer) { mLocalPeer = peer; }
    const NetAddress& getNetAddress() const { return mAddress; }
    void setNetAddress(const NetAddress& address) { mAddress = address; }
    // "local" for a local connection, else "IP:a.b.c.d:port".
    void describeAddress(char (&text)[NetAddressTextSize]) const;
    U32 getProtocolVersion() const { return mProtocolVersion; }
    void setProtocolVersion(U32 version) { mProtocolVersion = version; }
    F32 getRoundTripTime() const { return mRoundTripTime; }
    F32 getPacketLoss() const { return mPacketLoss; }
    void setSimulatedNetParams(F32 packetLoss, S32 latencyMs);
    U32 getSendCredit() const { return mSendCredit; }
    U32 getPingCount() const { return mPingCount; }
    bool isInConnectionList() const { return mInConnectionList; }

    // ---- Handshake state (kept by NetInterface) ----
    U32 getHandshakeSeq() const { return mHandshakeSeq; }
    U32 getHandshakeState() const { return mHandshakeState; }

    // ---- Process-wide ----
    // The connections in order of connection.
    static const Vector<NetConnection*>& connectionList() { return smConnectionList; }
    // The networked connection of the address, or null.
    static NetConnection* findByAddress(const NetAddress& address);
    // The client's connection to the server, or null.
    static NetConnection* getConnectionToServer() { return smConnectionToServer.getObject(); }
    static void setConnectionToServer(NetConnection* connection);
    // The server half of the local pair, or null.
    static NetConnection* getLocalClientConnection() { return smLocalClientConnection.getObject(); }
    static void setLocalClientConnection(NetConnection* connection);

    // The packet error: one process-wide text, empty while the payload being read is good.
    static void setPacketError(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);
    // "invalid packet - file:line".
    static void setPacketErrorAt(const char* file, U32 line);
    static const char* getPacketError() { return smPacketError; }
    static void clearPacketError() { smPacketError[0] = '\0'; }

    // "checkMaxRate": the rate and size preferences held to their ranges, the send periods
    // recomputed.
    static void checkMaxRate();
    static U32 sendPeriodToServerMs() { return smSendPeriodToServerMs; }
    static U32 sendPeriodToClientMs() { return smSendPeriodToClientMs; }

    // The mission cache's states in which the main loop advances it.
    static constexpr U32 MissionCacheProcessing = 1;
    static constexpr U32 MissionCacheNextPhase = 3;
    U32 missionCacheState() const;
    // Processes the mission cache in the processing stage, else starts its next phase.
    void advanceCacheLoad();

    static void registerGlobals();

    // The preferences and statistics bound to script.
    static S32 smPacketRateToServer;
    static S32 smPacketRateToClient;
    static S32 smPacketSize;
    static S32 smPingRetries;
    static S32 smPingTimeoutMs;
    static S32 smBytesSent;
    static S32 smGhostUpdates;

protected:
    // The class group whose class ids this connection uses.
    U32 mNetClassGroup = 0;

private:
    friend class NetInterface;

    void leaveConnectionList();
    void leaveAddressMap();
    void freeNotifies();

    U32 mConnectionFlags = 0;
    U32 mLastSendTimeMs = 0;
    F32 mRoundTripTime = 0.0f;
    F32 mPacketLoss = 0.0f;
    S32 mSimLatencyMs = 0;
    F32 mSimPacketLoss = 0.0f;
    U32 mProtocolVersion = 0;
    U32 mSendCredit = 0;
    bool mInConnectionList = false;
    bool mDiscarded = false;
    bool mWasConnected = false; // joined the list once: the address map is left at the end
    SimObjectPtr<NetConnection> mLocalPeer;
    NetAddress mAddress = {};
    U32 mPingCount = 0;
    U32 mLastHeardTimeMs;
    PacketNotify* mNotifyHead = nullptr;
    PacketNotify* mNotifyTail = nullptr;
    U32 mHandshakeSeq = 0;
    U32 mChallengeDigest[ChallengeDigestWords] = {};
    U32 mHandshakeState = NotConnecting;
    U32 mHandshakeTries = 0;
    U32 mHandshakeSentAtMs = 0;

    static Vector<NetConnection*> smConnectionList;
    static SimObjectPtr<NetConnection> smConnectionToServer;
    static SimObjectPtr<NetConnection> smLocalClientConnection;
    static char smPacketError[PacketErrorSize];
    static U32 smSendPeriodToServerMs;
    static U32 smSendPeriodToClientMs;
};
