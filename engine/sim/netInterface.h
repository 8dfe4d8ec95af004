// NetInterface: the one object through which every datagram enters the connection layer and
// through which connections are made and refused: the handshake with its retries and
// time-outs, server-information queries, disconnect notices, the list of connections still
// in the handshake, and local (in-process) pairs.
//
// Handshake and query datagrams start with a type byte whose bit 0 is clear (connection
// packets have it set); bytes and u32 words follow little-endian, strings in the bit
// stream's string form (at most 255 characters), long strings as a u32 length and bytes:
//   14 query            u8 flags, u32 key
//   16 query reply      u8 flags, u32 key, build version, protocol version, server name
//   26 challenge req.   u32 sequence
//   30 challenge resp.  u32 sequence, 4 x u32 digest
//   32 connect request  u32 sequence, 4 x u32 digest, class name, the connection's request
//   34 reject           u32 sequence, reason, long extra text
//   36 accept           u32 sequence, the connection's accept data
//   38 disconnect       u32 sequence, reason
// The client's states: awaiting the challenge response (1), awaiting the accept (3), then
// connected. The server keeps nothing per client until a connect request echoes the digest
// that only it can make for the client's address, port and sequence. A connection made for
// such a request waits in the server's list until the script answers ("connectCallback"):
// a repeat of the request finds it there and changes nothing, and an answer that does not
// come in time drops it.
//
// Server limits (preferences; netInterfaceLimits.cpp): client connections in all, those of
// one IP address (any port, connected or waiting), requests waiting for the script's
// answer from one IP address and in all, and how long one may wait. A request past the
// first two is rejected with "CHR_SERVER_FULL"; past the waiting limits it is ignored, and
// the client asks again.
#pragma once

#include "core/vector.h"
#include "platform/netAddress.h"
#include "platform/types.h"
#include "sim/challengeDigest.h"

class BitStream;
class NetConnection;
class PlatformEvent;

class NetInterface {
public:
    enum DatagramType : U8 {
        InfoQuery = 14,
        InfoReply = 16,
        ChallengeRequest = 26,
        ChallengeResponse = 30,
        ConnectRequest = 32,
        ConnectReject = 34,
        ConnectAccept = 36,
        Disconnect = 38,
    };

    static constexpr U32 HandshakeTimerPeriodMs = 1500;
    static constexpr U32 ChallengeRetryMs = 2500;
    static constexpr U32 ConnectRetryMs = 7500;
    // A request goes out at most this many times.
    static constexpr U32 MaxHandshakeTries = 5;
    static constexpr U32 ServerNameLength = 24;
    static constexpr U32 MaxExtraTextLength = 1024;
    static constexpr U32 ErrorTextSize = 256;
    // The reject reason of a request past the server's connection limits.
    static constexpr const char* ServerFullReason = "CHR_SERVER_FULL";

    // "Pref::Server::MaxPlayers", "Pref::Server::MaxConnectionsPerAddress",
    // "Pref::Server::MaxPendingPerAddress", "Pref::Server::MaxPendingConnections" and
    // "Pref::Server::PendingTimeout" (ms).
    static S32 smMaxPlayers;
    static S32 smMaxConnectionsPerAddress;
    static S32 smMaxPendingPerAddress;
    static S32 smMaxPendingConnections;
    static S32 smPendingTimeoutMs;
    // Binds the five preferences (with the network's script variables).
    static void registerLimitVariables();

    // The one interface, made on first use and kept for the life of the process.
    static NetInterface* get();
    // Routes the received-packet events of the application's queue here.
    static void installEventHandler();

    // ---- Virtual operations, in their fixed order ----
    virtual ~NetInterface() = default;
    // A received-packet event: the sender's address and the datagram.
    virtual void receiveDatagram(const PlatformEvent& event);
    virtual void handleQueryPacket(const NetAddress& address, U8 type, BitStream& stream);
    virtual void handleHandshakePacket(const NetAddress& address, U8 type, BitStream& stream);
    // Every HandshakeTimerPeriodMs of accumulated time: requests resent or given up, and
    // silent peers pinged or timed out.
    virtual void checkHandshakeTimers();

    // One datagram from the address; empty and unknown ones are ignored.
    void processDatagram(const NetAddress& address, const U8* bytes, U32 length);

    // ---- Client side ----
    // Gives the connection its next handshake sequence and sends the challenge request.
    void startConnection(NetConnection* connection);
    void sendChallengeRequest(NetConnection* connection);
    void sendConnectRequest(NetConnection* connection);
    NetConnection* findPending(const NetAddress& address, U32 sequence) const;
    void removePending(NetConnection* connection);
    bool isPending(const NetConnection* connection) const;

    // ---- Server side ----
    void acceptConnection(NetConnection* connection);
    // Sends the reject when reason is not null, then deletes the connection.
    void rejectConnection(NetConnection* connection, const char* reason, const char* extra);
    void sendDisconnect(NetConnection* connection, const char* reason);
    // The connection made for the address and sequence that waits for the script's answer.
    NetConnection* findAwaitingAnswer(const NetAddress& address, U32 sequence) const;
    void removeAwaitingAnswer(NetConnection* connection);
    U32 awaitingAnswerCount() const { return mAwaitingAnswer.size(); }
    bool getAllowConnections() const { return mAllowConnections; }
    void setAllowConnections(bool allow) { mAllowConnections = allow; }
    // The digest of the address, port and sequence; false when no secret can be made.
    bool makeChallengeDigest(const NetAddress& address, U32 sequence,
                             U32 (&digest)[ChallengeDigestWords]);

    // ---- Both ----
    // The time event's send passes: every local or networked connection that is not a
    // connection to a server (after a server tick), and those to a server (tick: a client
    // tick happened).
    void sendPacketsToClients();
    void sendPacketsToServer(bool tick);
    // Builds the server half of a local pair for the client connection, without any
    // datagram. True on success; false with the text of what failed, both halves deleted.
    bool connectLocal(NetConnection* client, char (&errorText)[ErrorTextSize]);

private:
    NetInterface() = default;

    void sendDatagram(const NetAddress& address, BitStream& stream);
    void answerInfoQuery(const NetAddress& address, U8 flags, U32 key);
    void printInfoReply(BitStream& stream);
    void handleChallengeRequest(const NetAddress& address, BitStream& stream);
    void handleChallengeResponse(const NetAddress& address, BitStream& stream);
    void handleConnectRequest(const NetAddress& address, BitStream& stream);
    void handleConnectReject(const NetAddress& address, BitStream& stream);
    void handleConnectAccept(const NetAddress& address, BitStream& stream);
    void handleDisconnect(const NetAddress& address, BitStream& stream);
    void sendConnectAccept(NetConnection* connection);
    void sendReject(const NetAddress& address, U32 sequence, const char* reason,
                    const char* extra);

    // The server's limits (netInterfaceLimits.cpp). Admit: a connection may be made; Full:
    // rejected; Wait: ignored while too many requests wait. The connections a new request
    // replaces do not count.
    enum class Admission { Admit, Full, Wait };
    Admission admitRequest(const NetAddress& address, const NetConnection* replacedA,
                           const NetConnection* replacedB) const;
    // The waiting connection of the address and port, whatever its sequence.
    NetConnection* findAwaitingFrom(const NetAddress& address) const;
    void awaitAnswer(NetConnection* connection);
    // Drops the waiting connections whose answer is overdue.
    void dropOverdueRequests(U32 nowMs);
    // Whether a request may make its connection; a request past the limits is answered or
    // ignored here.
    bool admit(const NetAddress& address, U32 sequence, const NetConnection* existing,
               const NetConnection* waiting);
    void makeRequestedConnection(const NetAddress& address, U32 sequence, const char* className,
                                 BitStream& stream);
    // Resends or gives up one pending connection's request; false when it was deleted.
    void retryHandshake(NetConnection* connection, U32 nowMs);
    U32 nextHandshakeSeq();
    bool makeSecretWords();

    Vector<NetConnection*> mPending;
    struct AwaitingAnswer {
        NetConnection* connection;
        U32 sinceMs;
    };
    Vector<AwaitingAnswer> mAwaitingAnswer;
    bool mSecretMade = false;
    bool mAllowConnections = true;
    U32 mLastTimerCheckMs = 0;
    U32 mSecretWords[ChallengeSecretWords] = {};
    U32 mLastHandshakeSeq = 0; // 0 until the first sequence is drawn
};

// Binds the remote-command settings and "MasterServerAddress" (game start).
void registerNetVariables();

// "MasterServerAddress": kept for the scripts; the engine does not use it.
extern const char* gMasterServerAddress;
