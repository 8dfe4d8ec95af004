// A test client that speaks the handshake and the packet protocol as they are on the wire,
// then sends what a test chooses: forged events, requests it never acknowledges, repeated
// connect requests, floods of junk.
//
// The packet framing is the engine's own (ConnectionProtocol); the game part of a packet and
// the events are written field by field here, as a peer may write them. Event class
// numbers come from this program's class tables, which are the server's when both link
// the same libraries (the program tests do). Every event goes in the unordered section, so
// the server processes it on arrival.
#pragma once

#include "core/bitStream.h"
#include "sim/connectionProtocol.h"
#include "support/handshakeDatagrams.h"

#include <functional>
#include <string>
#include <vector>

class HostilePeer : public ConnectionProtocol {
public:
    // Its own socket on 127.0.0.hostByte.
    explicit HostilePeer(U8 hostByte = 1);

    // ---- Handshake ----
    // A challenge, then a game connect request as user, each sent again every second until
    // answered; true once accepted. A reject's reason is kept.
    bool connect(U16 serverPort, const std::string& user, int waitMs = 20000);
    // The challenge's digest for this peer's address and the sequence, asked for every second.
    bool takeChallenge(U16 serverPort, U32 sequence, ChallengeDigest& digest, int waitMs);
    std::string gameConnectRequest(U32 sequence, const ChallengeDigest& digest,
                                   const std::string& user) const;
    // Waits for the accept or reject of the sequence; true for an accept.
    bool awaitAnswer(U32 sequence, int waitMs);
    const std::string& rejectReason() const { return mRejectReason; }
    // A fresh handshake sequence.
    U32 nextSequence() { return ++mLastSequence; }

    // ---- Packets ----
    // Reads what has arrived within waitMs: while acknowledging, connection packets go
    // through the protocol and are acknowledged at once (pings are answered by the
    // protocol itself); otherwise they are dropped unread. A disconnect from the server is
    // noted.
    void pump(int waitMs = 0);
    void setAcknowledging(bool on) { mAcknowledging = on; }
    // One data packet: the game part (no moves), the unordered events that events writes,
    // then the ends of both event lists. False when it did not fit or was not sent.
    bool sendEvents(const std::function<void(HostilePeer&, BitStream&)>& events);
    void sendRaw(const std::string& bytes) const { mSocket.sendTo(mServerPort, bytes); }
    // The disconnect notice of the connection, as a client leaving sends it.
    void disconnect(const char* reason) const;
    bool isDisconnected() const { return mDisconnected; }
    const std::string& disconnectReason() const { return mDisconnectReason; }
    U32 packetsRead() const { return mPacketsRead; }

    // ---- Events, each an unordered entry: a 1 bit, the class number, the fields ----
    static void writeEventClass(BitStream& stream, const char* className);
    static void writeNetString(BitStream& stream, U32 slot, const std::string& text);
    // A remote command whose name is the text the slot holds, with plain arguments.
    static void writeRemoteCommand(BitStream& stream, U32 nameSlot,
                                   const std::vector<std::string>& arguments);
    static void writeDownloadRequest(BitStream& stream, const std::vector<std::string>& paths);
    // A dynamic-content order for the object of the ghost index on the peer's connection.
    static void writeContentOrder(BitStream& stream, S32 type, const std::string& url,
                                  const std::string& fileName, S32 ghostIndex);
    static void writeMessageEvent(BitStream& stream, const std::string& text);
    static void writeConnectionMessage(BitStream& stream, U32 message, U32 sequence, U32 value);

    U16 serverPort() const { return mServerPort; }
    const UdpTestSocket& socket() const { return mSocket; }

private:
    void sendPacket(BitStream& stream) override;
    void keepAlive() override {}
    void onEstablished() override {}
    void handleNotify(bool delivered) override {}
    void handlePacket(BitStream& stream) override { ++mPacketsRead; }

    // A handshake datagram: a reject or accept of the awaited sequence, or a disconnect.
    void takeHandshake(const std::string& datagram);

    UdpTestSocket mSocket;
    U16 mServerPort = 0;
    bool mAcknowledging = true;
    bool mDisconnected = false;
    std::string mDisconnectReason;
    U32 mPacketsRead = 0;
    U32 mLastSequence;
    U32 mAwaitedSequence = 0;
    bool mAccepted = false;
    bool mRejected = false;
    std::string mRejectReason;
};
