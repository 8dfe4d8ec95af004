// The hostile test peer: its handshake, its packets and the events it writes by hand.
#include "support/hostilePeer.h"

#include "console/consoleObject.h"
#include "platform/platformString.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Field widths of the game part and events written below. The bits carry no field boundaries, so a
// width that differs from the reader's shifts everything after it.
constexpr U32 ChecksumBits = 32;
constexpr U32 MoveIdBits = 32;
constexpr U32 MoveCountBits = 5;
constexpr U32 SlotBits = 5;
constexpr U32 CountBits = 5;
constexpr U32 CodeBits = 2;
constexpr U32 GhostIndexBits = 14;
constexpr U32 TextLength = 255;
// The remote command's argument codes.
constexpr U32 EmptyArgument = 0;
constexpr U32 StringArgument = 1;
constexpr U32 TaggedArgument = 2;

// Null when no class in the list has the name; writeEventClass ends the program on that.
AbstractClassRep* classNamed(const char* name) {
    for (AbstractClassRep* rep = AbstractClassRep::classList(); rep; rep = rep->nextClass()) {
        if (stringCompare(rep->className(), name) == 0) {
            return rep;
        }
    }
    return nullptr;
}

using Clock = std::chrono::steady_clock;
constexpr int RetryMs = 1000;

int msSince(Clock::time_point start) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

// Sequences from the clock, so that two runs of a test do not start alike.
HostilePeer::HostilePeer(U8 hostByte)
    : mSocket(hostByte), mLastSequence(U32(Clock::now().time_since_epoch().count()) & 0x0FFFFFFFu) {
}

// ---- Handshake ----------------------------------------------------------------------------

bool HostilePeer::connect(U16 serverPort, const std::string& user, int waitMs) {
    // One sequence serves both the challenge and the request, because the digest is made for this
    // address and this sequence. The two stages each get waitMs, so the default of 20000 can take
    // about 40 seconds in all.
    const U32 sequence = nextSequence();
    ChallengeDigest digest;
    if (!takeChallenge(serverPort, sequence, digest, waitMs)) {
        return false;
    }
    // Asked again each RetryMs, as a client does: a datagram may be lost while the server's
    // socket is flooded.
    const std::string request = gameConnectRequest(sequence, digest, user);
    const Clock::time_point start = Clock::now();
    while (msSince(start) < waitMs && !mRejected) {
        sendRaw(request);
        if (awaitAnswer(sequence, RetryMs)) {
            return true;
        }
    }
    return false;
}

bool HostilePeer::takeChallenge(U16 serverPort, U32 sequence, ChallengeDigest& digest, int waitMs) {
    // Set before the first send, since sendRaw takes its destination port from here.
    mServerPort = serverPort;
    const Clock::time_point start = Clock::now();
    // Dated one retry interval back, so the first pass of the loop sends at once instead of
    // waiting a second.
    Clock::time_point sent = start - std::chrono::milliseconds(RetryMs);
    std::string datagram;
    while (msSince(start) < waitMs) {
        if (msSince(sent) >= RetryMs) {
            sendRaw(challengeRequestDatagram(sequence));
            sent = Clock::now();
        }
        // Short waits of 50 ms let the loop come round to the resend and the time limit. Datagrams
        // that are not the awaited response are read and dropped here, without going through
        // takeHandshake.
        if (!mSocket.receive(datagram, 50) || datagram.empty()) {
            continue;
        }
        DatagramReader reader(datagram);
        // The read order matters: the reader has already taken the type, readU32 takes the
        // sequence, and the digest is what follows. A matching response that is too short ends the
        // wait with false rather than another request.
        if (reader.type() == 30 && reader.readU32() == sequence) {
            digest = reader.readDigest();
            return !reader.stream().hasError();
        }
    }
    return false;
}

std::string HostilePeer::gameConnectRequest(U32 sequence, const ChallengeDigest& digest,
                                            const std::string& user) const {
    return connectRequestDatagram(sequence, digest, "GameConnection",
                                  [&](BitStream& stream) { writeGameRequest(stream, user); });
}

bool HostilePeer::awaitAnswer(U32 sequence, int waitMs) {
    // The sequence and the cleared flags must be in place before pump runs, because takeHandshake
    // compares against the one and sets the others.
    mAwaitedSequence = sequence;
    mAccepted = false;
    mRejected = false;
    const Clock::time_point start = Clock::now();
    while (!mAccepted && !mRejected && msSince(start) < waitMs) {
        pump(50);
    }
    // Only an accept sets the connection's sequence; pump drops connection packets while that is
    // still 0.
    if (mAccepted) {
        setConnectSeq(sequence);
    }
    return mAccepted;
}

void HostilePeer::takeHandshake(const std::string& datagram) {
    DatagramReader reader(datagram);
    const U32 sequence = reader.readU32();
    // Handled before the sequence check, so a disconnect notice counts whatever sequence it
    // carries. The sequence still had to be read first, as it lies between the type and the
    // reason.
    if (reader.type() == 38) {
        mDisconnected = true;
        mDisconnectReason = reader.readString();
        return;
    }
    if (sequence != mAwaitedSequence) {
        return;
    }
    if (reader.type() == 34) {
        mRejected = true;
        mRejectReason = reader.readString();
    } else if (reader.type() == 36) {
        mAccepted = true;
    }
}

// ---- Packets ------------------------------------------------------------------------------

void HostilePeer::pump(int waitMs) {
    std::string datagram;
    bool first = true;
    bool read = false;
    // Only the first receive waits; the later ones pass 0 and just drain what is already queued.
    while (mSocket.receive(datagram, first ? waitMs : 0)) {
        first = false;
        if (datagram.empty()) {
            continue;
        }
        // The lowest bit of the first byte tells the two kinds apart: a connection packet starts
        // with a set bit, while the handshake types are even (36, an accept, has it clear).
        if ((U8(datagram[0]) & 1) == 0) {
            takeHandshake(datagram);
            continue;
        }
        if (mAcknowledging && getConnectSeq() != 0) {
            BitStream stream(&datagram[0], U32(datagram.size()));
            processRawPacket(stream);
            read = true;
        }
    }
    // One acknowledgement is sent after the queue is drained, however many packets were read.
    if (read) {
        sendAckPacket();
    }
}

void HostilePeer::disconnect(const char* reason) const {
    sendRaw(disconnectDatagram(getConnectSeq(), reason));
}

bool HostilePeer::sendEvents(const std::function<void(HostilePeer&, BitStream&)>& events) {
    U8 buffer[BitStream::PacketSizeBytes] = {};
    // The string history starts empty for each packet, so no packet's strings lean on those of an
    // earlier one. It is a local buffer and is detached from the stream once the events are
    // written.
    char history[BitStream::StringHistorySize] = "";
    BitStream stream(buffer, sizeof(buffer));
    writePacketHeader(stream, DataPacket);
    stream.clearPackOrigin();
    stream.setStringHistory(history);
    stream.writeBool(true);                 // first person
    stream.writeUnsigned(0, ChecksumBits);  // no control-state checksum
    stream.writeUnsigned(0, MoveIdBits);    // first move id
    stream.writeUnsigned(0, MoveCountBits); // no moves
    stream.writeBool(false);                // the field of view is unchanged
    events(*this, stream);
    stream.writeBool(false); // end of the unordered events
    stream.writeBool(false); // no ordered events
    stream.setStringHistory(nullptr);
    // Events that outgrow the packet buffer leave the stream in error; checking before the send
    // keeps a cut-off packet off the wire.
    if (stream.hasError()) {
        return false;
    }
    sendPacket(stream);
    return true;
}

void HostilePeer::sendPacket(BitStream& stream) {
    // Sends only the bytes written so far, not the whole packet buffer.
    sendRaw(std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.tell()));
}

// ---- Events -------------------------------------------------------------------------------

void HostilePeer::writeEventClass(BitStream& stream, const char* className) {
    AbstractClassRep* rep = classNamed(className);
    // A negative number means the class has none in group 0, and the cast below would turn it into
    // a huge one. The program aborts because the event writers return nothing through which a
    // misspelt name could be reported.
    if (!rep || rep->classId(0) < 0) {
        std::fprintf(stderr, "HostilePeer: no event class %s\n", className);
        std::abort();
    }
    // The set bit announces one more event; the clear bit sendEvents writes after the callback
    // ends the list.
    stream.writeBool(true);
    stream.writeClassNumber(U32(rep->classId(0)),
                            AbstractClassRep::classIdBits(0, AbstractClassRep::EventClass));
}

void HostilePeer::writeNetString(BitStream& stream, U32 slot, const std::string& text) {
    writeEventClass(stream, "NetStringEvent");
    // Five bits allow slots 0 to 31. A remote command names itself by such a slot, so the string
    // has to be written before the command that uses it.
    stream.writeUnsigned(slot, SlotBits);
    stream.writeSizedString(text.c_str());
}

void HostilePeer::writeRemoteCommand(BitStream& stream, U32 nameSlot,
                                     const std::vector<std::string>& arguments) {
    writeEventClass(stream, "RemoteCommandEvent");
    // The name counts as an argument. For {"a", ""} the count is 3, followed by code 2 with the
    // slot, code 1 with "a", and code 0 alone. Five bits hold at most 31, which leaves room for 30
    // arguments besides the name.
    stream.writeUnsigned(U32(arguments.size() + 1), CountBits);
    stream.writeUnsigned(TaggedArgument, CodeBits);
    stream.writeUnsigned(nameSlot, SlotBits);
    for (const std::string& argument : arguments) {
        if (argument.empty()) {
            stream.writeUnsigned(EmptyArgument, CodeBits);
            continue;
        }
        stream.writeUnsigned(StringArgument, CodeBits);
        stream.writeSizedString(argument.c_str());
    }
}

void HostilePeer::writeDownloadRequest(BitStream& stream, const std::vector<std::string>& paths) {
    writeEventClass(stream, "FileDownloadRequestEvent");
    // The count has five bits, so at most 31 paths fit one request.
    stream.writeUnsigned(U32(paths.size()), CountBits);
    for (const std::string& path : paths) {
        stream.writeSizedString(path.c_str());
    }
}

void HostilePeer::writeContentOrder(BitStream& stream, S32 type, const std::string& url,
                                    const std::string& fileName, S32 ghostIndex) {
    writeEventClass(stream, "DCNetServerEvent");
    // writeBool returns the bit it wrote, so the same call writes the mark and picks the branch.
    // For type 3 the set bit is the whole event, and the url, file name and ghost index are
    // ignored.
    if (stream.writeBool(type == 3)) {
        return;
    }
    stream.write(type);
    stream.writeSizedString(url.c_str(), TextLength);
    stream.writeSizedString(fileName.c_str(), TextLength);
    stream.writeBool(true);
    // A negative index writes a clear bit and no index; otherwise the index follows in 14 bits, 0
    // to 16383.
    if (stream.writeBool(ghostIndex >= 0)) {
        stream.writeUnsigned(U32(ghostIndex), GhostIndexBits);
    }
}

void HostilePeer::writeMessageEvent(BitStream& stream, const std::string& text) {
    writeEventClass(stream, "SimpleMessageEvent");
    stream.writeSizedString(text.c_str());
}

void HostilePeer::writeConnectionMessage(BitStream& stream, U32 message, U32 sequence, U32 value) {
    writeEventClass(stream, "ConnectionMessageEvent");
    // On the wire the sequence comes before the message, the reverse of the parameter order.
    stream.write(sequence);
    stream.write(message);
    stream.write(value);
}
