// ConnectionProtocol: the framing of every connection packet, and the turning of the peer's
// acknowledgements into one verdict (delivered or dropped) per data packet sent, in send
// order. It knows nothing of sockets: the connection above it sends the bytes and handles
// payloads and verdicts. Nothing is retransmitted here; the layers above resend what a
// "dropped" verdict tells them was lost.
//
// Header, in bit-stream order:
//   1 bit   always 1 (handshake datagrams have this bit 0)
//   1 bit   connectSeq & 1, telling packets of an earlier connection between the same ends
//   9 bits  lastSentSeq mod 512 (a data packet counts itself first)
//   9 bits  lastReceivedSeq mod 512
//   2 bits  packet type: 0 data, 1 ping, 2 acknowledgement (3 is never sent)
//   3 bits  n = (lastReceivedSeq - ackKnownSeq + 7) / 8, at most 4
//   8n bits the low 8n bits of receiveMask: bit k = packet lastReceivedSeq - k arrived
// A data packet's payload follows; ping and acknowledgement packets end with the header
// and repeat the sequence of the last data packet.
#pragma once

#include "platform/types.h"

class BitStream;
class Stream;

class ConnectionProtocol {
public:
    enum PacketType : U32 {
        DataPacket = 0,
        PingPacket = 1,
        AckPacket = 2,
        InvalidPacketType = 3,
    };

    // Entries of receivedAtSend: the acknowledgement window.
    static constexpr U32 AckWindowSize = 32;
    static constexpr U32 MaxAckByteCount = 4;
    // A packet more than this far ahead of the newest one received is ignored.
    static constexpr U32 MaxSequenceLead = 31;
    // Data packets that may wait for their verdict.
    static constexpr U32 SendWindowSize = 30;
    // The bits of a whole header: 25, then at most 32 of mask.
    static constexpr U32 MaxHeaderBytes = 8;

    ConnectionProtocol() = default;
    virtual ~ConnectionProtocol() = default;
    ConnectionProtocol(const ConnectionProtocol&) = delete;
    ConnectionProtocol& operator=(const ConnectionProtocol&) = delete;

    // ---- Virtual operations, in their fixed order ----
    // The protocol state for a recording: 32 receivedAtSend words, lastReceivedSeq,
    // ackedSendSeq, lastSentSeq, receiveMask, connectSeq, ackKnownSeq, then one byte for
    // established.
    virtual void writeDemoState(BitStream& stream);
    // All or nothing: false, with the state unchanged, when the stream ends first.
    virtual bool readDemoState(BitStream& stream);
    // One received connection packet; stale, malformed and foreign packets are ignored
    // without a message and change nothing.
    virtual void processRawPacket(BitStream& stream);
    // Transmits the bytes written so far.
    virtual void sendPacket(BitStream& stream) = 0;
    // The peer was heard from.
    virtual void keepAlive() = 0;
    // The first "delivered" verdict arrived.
    virtual void onEstablished() = 0;
    // The verdict for the oldest data packet not yet judged.
    virtual void handleNotify(bool delivered) = 0;
    // The payload of a data packet seen for the first time.
    virtual void handlePacket(BitStream& stream) = 0;

    // A data packet counts itself (lastSentSeq + 1) before its header is written.
    void writePacketHeader(BitStream& stream, PacketType type);
    void sendPingPacket();
    void sendAckPacket();
    // The peer does not yet know of 25 or more of the packets received from it.
    bool ackBacklogFull() const;
    // SendWindowSize data packets wait for their verdict.
    bool sendWindowFull() const;

    U32 getConnectSeq() const { return mConnectSeq; }
    void setConnectSeq(U32 sequence) { mConnectSeq = sequence; }
    bool isEstablished() const { return mEstablished; }
    U32 getLastSentSeq() const { return mLastSentSeq; }
    U32 getLastReceivedSeq() const { return mLastReceivedSeq; }

    // The connection packets this end sent and received (stale and foreign ones included),
    // for the load figures of a server and its members.
    struct Traffic {
        U64 packetsSent = 0;
        U64 bytesSent = 0;
        U64 packetsReceived = 0;
        U64 bytesReceived = 0;
    };
    const Traffic& traffic() const { return mTraffic; }

    // "DNetSetLogging": every header built, packet received and verdict is logged.
    static bool smLogging;
    // "Stats::netBitsReceived": the byte length of the last connection packet received.
    static S32 smBytesReceived;

protected:
    void countSent(U32 bytes) {
        ++mTraffic.packetsSent;
        mTraffic.bytesSent += bytes;
    }

private:
    // The ack byte count n of the next header.
    U32 ackByteCount() const;
    void sendHeaderOnly(PacketType type, const char* logFormat);

    U32 mReceivedAtSend[AckWindowSize] = {};
    U32 mLastReceivedSeq = 0;
    U32 mAckedSendSeq = 0;
    U32 mLastSentSeq = 0;
    U32 mReceiveMask = 0;
    U32 mConnectSeq = 0;
    U32 mAckKnownSeq = 0;
    bool mEstablished = false;
    Traffic mTraffic;
};
