// ConnectionProtocol: packet headers, the receive path with its verdicts, the demo state and
// the protocol's script functions.
#include "sim/connectionProtocol.h"

#include "console/consoleFunctions.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <initializer_list>

// Builds and reads the header that opens a connection packet and keeps the sequence windows behind
// it. writePacketHeader numbers a data packet and stores what had been received by then;
// processRawPacket checks an arriving header, shifts the receive mask, passes verdicts to
// handleNotify and then hands a new payload to handlePacket. The stored number, read back when a
// packet is judged delivered, tells how much the peer already knows and so how long the next mask
// must be.
bool ConnectionProtocol::smLogging = false;
S32 ConnectionProtocol::smBytesReceived = 0;

namespace {

constexpr U32 SequenceBits = 9;
constexpr U32 SequenceMask = (1u << SequenceBits) - 1;
constexpr U32 TypeBits = 2;
constexpr U32 AckByteCountBits = 3;
constexpr U32 PingBufferBytes = 16;

const char* const PacketTypeNames[] = {"DataPacket", "PingPacket", "AckPacket"};

struct PacketHeader {
    bool parity;
    U32 sequence;     // 9 bits as received
    U32 acknowledged; // 9 bits as received
    U32 type;
    U32 ackByteCount;
    U32 ackMask;
};

// False for a packet cut inside its header.
bool readHeader(BitStream& stream, PacketHeader& header) {
    stream.readBool(); // the connection-packet mark
    header.parity = stream.readBool();
    header.sequence = stream.readUnsigned(SequenceBits);
    header.acknowledged = stream.readUnsigned(SequenceBits);
    header.type = stream.readUnsigned(TypeBits);
    header.ackByteCount = stream.readUnsigned(AckByteCountBits);
    header.ackMask = 0;
    // A count of 5 to 7 would ask for more than the 32 bits ackMask holds, so the mask stays
    // unread and processRawPacket drops the packet.
    if (header.ackByteCount <= ConnectionProtocol::MaxAckByteCount) {
        header.ackMask = stream.readUnsigned(header.ackByteCount * 8);
    }
    return !stream.hasError();
}

// The full sequence of a 9-bit one, taken at or after the reference.
U32 widenSequence(U32 wireValue, U32 reference) {
    // Reference 510 and wire value 3 give 3, which is below 510, so 512 is added: 515. A received
    // sequence one behind the reference comes out 511 ahead, beyond MaxSequenceLead, and is
    // ignored.
    U32 sequence = wireValue | (reference & ~SequenceMask);
    if (sequence < reference) {
        sequence += SequenceMask + 1;
    }
    return sequence;
}

} // namespace

// ---- Sending ------------------------------------------------------------------------------

U32 ConnectionProtocol::ackByteCount() const {
    // Rounds up to whole bytes: 9 packets take (9 + 7) / 8 = 2. processRawPacket caps the
    // difference at 32, which gives 4.
    return (mLastReceivedSeq - mAckKnownSeq + 7) / 8;
}

bool ConnectionProtocol::ackBacklogFull() const {
    return ackByteCount() >= MaxAckByteCount;
}

bool ConnectionProtocol::sendWindowFull() const {
    return mLastSentSeq - mAckedSendSeq >= SendWindowSize;
}

void ConnectionProtocol::writePacketHeader(BitStream& stream, PacketType type) {
    if (type == DataPacket) {
        ++mLastSentSeq;
    }
    const U32 ackBytes = ackByteCount();
    stream.writeBool(true);
    stream.writeBool((mConnectSeq & 1) != 0);
    stream.writeUnsigned(mLastSentSeq & SequenceMask, SequenceBits);
    stream.writeUnsigned(mLastReceivedSeq & SequenceMask, SequenceBits);
    stream.writeUnsigned(type, TypeBits);
    stream.writeUnsigned(ackBytes, AckByteCountBits);
    stream.writeUnsigned(mReceiveMask, ackBytes * 8);
    if (smLogging) {
        Con::logInfoIn(Con::LogSystem::Network, "build hdr %u %u", mLastSentSeq, U32(type));
    }
    if (type == DataPacket) {
        // Only data packets get verdicts, so only they take a slot. It is reused 32 data packets
        // later, past the 30 that sendWindowFull allows to wait.
        mReceivedAtSend[mLastSentSeq % AckWindowSize] = mLastReceivedSeq;
    }
}

void ConnectionProtocol::sendHeaderOnly(PacketType type, const char* logFormat) {
    // The buffer lives in this stack frame, so sendPacket must finish with the bytes before it
    // returns.
    U8 buffer[PingBufferBytes];
    BitStream stream(buffer, sizeof(buffer));
    writePacketHeader(stream, type);
    if (smLogging) {
        Con::logInfoIn(Con::LogSystem::Network, logFormat, mLastSentSeq);
    }
    sendPacket(stream);
}

void ConnectionProtocol::sendPingPacket() {
    sendHeaderOnly(PingPacket, "send ping %u");
}

void ConnectionProtocol::sendAckPacket() {
    sendHeaderOnly(AckPacket, "send ack %u");
}

// ---- Receiving ----------------------------------------------------------------------------

// Every check comes before the first change, so an ignored packet leaves the state as it
// was. The newest received sequence is taken before a ping is answered, so the answer's
// header and mask describe the same packets.
void ConnectionProtocol::processRawPacket(BitStream& stream) {
    smBytesReceived = S32(stream.size());
    ++mTraffic.packetsReceived;
    mTraffic.bytesReceived += stream.size();
    PacketHeader header;
    // Turning away type 3 also keeps the PacketTypeNames index below within its three entries.
    if (!readHeader(stream, header) || header.parity != ((mConnectSeq & 1) != 0) ||
        header.ackByteCount > MaxAckByteCount || header.type == InvalidPacketType) {
        return;
    }
    const U32 sequence = widenSequence(header.sequence, mLastReceivedSeq);
    const U32 acknowledged = widenSequence(header.acknowledged, mAckedSendSeq);
    if (sequence > mLastReceivedSeq + MaxSequenceLead || acknowledged > mLastSentSeq) {
        return;
    }
    if (smLogging) {
        for (U32 missed = mLastReceivedSeq + 1; missed < sequence; ++missed) {
            Con::logInfoIn(Con::LogSystem::Network, "Not recv %u", missed);
        }
        Con::logInfoIn(Con::LogSystem::Network, "Recv %u %s", sequence,
                       PacketTypeNames[header.type]);
    }
    // With 5 the newest and data packet 8 arriving, the mask moves by 3: bit 0 is 8, bits 1 and 2
    // are clear for 7 and 6, and bit 3 is 5. The lead check above limits the shift to 31, which a
    // 32-bit word allows.
    mReceiveMask <<= sequence - mLastReceivedSeq;
    if (header.type == DataPacket) {
        mReceiveMask |= 1;
    }
    // With 10 judged, 13 acknowledged and a binary mask of 101, packet 11 reads bit 2 and 13 reads
    // bit 0, both delivered, while 12 reads bit 1 and is dropped. A packet 32 or more back has no
    // bit and counts as dropped.
    for (U32 judged = mAckedSendSeq + 1; judged <= acknowledged; ++judged) {
        const U32 back = acknowledged - judged;
        const bool delivered = back < 32 && ((header.ackMask >> back) & 1) != 0;
        handleNotify(delivered);
        if (smLogging) {
            Con::logInfoIn(Con::LogSystem::Network, "Ack %u %u", judged, delivered ? 1u : 0u);
        }
        if (delivered) {
            // The peer read this packet's header, so it knows the acknowledgements up to what had
            // been received when it was sent.
            mAckKnownSeq = mReceivedAtSend[judged % AckWindowSize];
            if (!mEstablished) {
                mEstablished = true;
                onEstablished();
            }
        }
    }
    // With sequence 40 and 5 known, the gap of 35 would need 5 mask bytes; moving the known mark
    // to 8 brings it back to 32 and 4 bytes.
    if (sequence - mAckKnownSeq > AckWindowSize) {
        mAckKnownSeq = sequence - AckWindowSize;
    }
    mAckedSendSeq = acknowledged;
    // Taken before mLastReceivedSeq moves on: a repeat of the newest data packet carries the same
    // sequence and must not deliver its payload twice.
    const bool isNew = sequence != mLastReceivedSeq;
    mLastReceivedSeq = sequence;
    if (header.type == PingPacket) {
        sendAckPacket();
    }
    keepAlive();
    if (isNew && header.type == DataPacket) {
        handlePacket(stream);
    }
}

// ---- Demo state ---------------------------------------------------------------------------

void ConnectionProtocol::writeDemoState(BitStream& stream) {
    for (U32 value : mReceivedAtSend) {
        stream.write(value);
    }
    // readDemoState restores these by position, so the two must keep the same order.
    for (U32 value :
         {mLastReceivedSeq, mAckedSendSeq, mLastSentSeq, mReceiveMask, mConnectSeq, mAckKnownSeq}) {
        stream.write(value);
    }
    stream.writeBoolByte(mEstablished);
}

bool ConnectionProtocol::readDemoState(BitStream& stream) {
    U32 receivedAtSend[AckWindowSize];
    for (U32& value : receivedAtSend) {
        if (!stream.read(&value)) {
            return false;
        }
    }
    U32 fields[6];
    for (U32& value : fields) {
        if (!stream.read(&value)) {
            return false;
        }
    }
    bool established = false;
    if (!stream.readBoolByte(&established)) {
        return false;
    }
    memoryCopy(mReceivedAtSend, receivedAtSend, sizeof(mReceivedAtSend));
    mLastReceivedSeq = fields[0];
    mAckedSendSeq = fields[1];
    mLastSentSeq = fields[2];
    mReceiveMask = fields[3];
    mConnectSeq = fields[4];
    mAckKnownSeq = fields[5];
    mEstablished = established;
    return true;
}

// ---- Script functions ---------------------------------------------------------------------

ConsoleFunction(DNetSetLogging, void, 2, 2, "DNetSetLogging(bool)") {
    ConnectionProtocol::smLogging = stringToBool(argv[1]);
}

// Kept for the scripts that call it: a connection has nothing to dump.
ConsoleFunction(DNetDump, void, 2, 2, "DNetDump(connection)") {}
