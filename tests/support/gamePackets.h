// Game connection traffic built by the tests themselves, field by field, so a test can play
// a peer that sends what it likes: the game part of a connect request, the connection
// header, the game part a side writes when it has nothing to tell, an ordered event's
// framing, a ghost-always object and a ghost creation naming their classes, and a client
// played from a UDP socket that completes the handshake and then sends such packets.
#pragma once

#include "console/consoleObject.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "support/handshakeDatagrams.h"
#include "support/udpLoopback.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

// A game connect request as a client writes it, with fields a test may spoil.
struct GameRequest {
    std::string user = "ann";
    U32 protocolVersion = 11;
    U32 minProtocolVersion = 11;
    std::string token = "t0k";
    std::string teleportTarget = "plaza";
    std::vector<U32> skus = {5, 7, 9};
    S64 skuCountOverride = -1;
    std::string assetSet = "assets";
    U32 crcRootDirVal = 42;

    void write(BitStream& stream) const {
        writeBaseRequest(stream);
        stream.writeSizedString(user.c_str());
        stream.write(protocolVersion);
        stream.write(minProtocolVersion);
        stream.writeSizedString(token.c_str());
        stream.writeSizedString(teleportTarget.c_str());
        stream.write(skuCountOverride >= 0 ? U32(skuCountOverride) : U32(skus.size()));
        for (size_t i = skus.size(); i-- > 0;) {
            stream.write(skus[i]);
        }
        stream.write(U32(assetSet.size()));
        stream.writeBytes(U32(assetSet.size()), assetSet.data());
        stream.write(crcRootDirVal);
    }
};

namespace GamePackets {

constexpr U32 SequenceBits = 9;
constexpr U32 EventSequenceBits = 7;
constexpr U32 MoveIdBits = 32;
constexpr U32 MoveCountBits = 5;
constexpr U32 ChecksumBits = 32;
constexpr U32 IndexWidthBits = 4;
constexpr U32 MinIndexBits = 3;

// A data packet's header: the connection-packet mark, the parity of the handshake sequence,
// its own 9-bit sequence, the newest sequence received from the peer, type 0 and no
// acknowledgement mask.
inline void writeDataHeader(BitStream& stream, U32 connectSeq, U32 sequence, U32 acknowledged) {
    stream.writeBool(true);
    stream.writeBool((connectSeq & 1) != 0);
    stream.writeUnsigned(sequence, SequenceBits);
    stream.writeUnsigned(acknowledged, SequenceBits);
    stream.writeUnsigned(0, 2);
    stream.writeUnsigned(0, 3);
}

// A client's game part without moves: the camera flag, a zero checksum, an empty move block
// and no field of view.
inline void writeIdleClientPart(BitStream& stream) {
    stream.writeBool(false);
    stream.writeUnsigned(0, ChecksumBits);
    stream.writeUnsigned(0, MoveIdBits);
    stream.writeUnsigned(0, MoveCountBits);
    stream.writeBool(false);
}

// A server's game part: no moves acknowledged, no screen effects, no control object, no
// camera and no field of view.
inline void writeIdleServerPart(BitStream& stream) {
    stream.writeUnsigned(0, MoveIdBits);
    stream.writeBool(false);
    stream.writeBool(false);
    stream.writeBool(false);
    stream.writeBool(false);
}

inline const AbstractClassRep* classNamed(const char* className) {
    for (const AbstractClassRep* rep = AbstractClassRep::classList(); rep; rep = rep->nextClass()) {
        if (std::strcmp(rep->className(), className) == 0) {
            return rep;
        }
    }
    return nullptr;
}

// The class number of the named class in group 0, in its table's width (0 for a name no
// class has).
inline void writeClassOf(BitStream& stream, const char* className, U32 classType) {
    const AbstractClassRep* rep = classNamed(className);
    stream.writeClassNumber(rep ? U32(rep->classId(0)) : 0u,
                            AbstractClassRep::classIdBits(0, classType));
}

// The framing of one event of the event section, up to the event's own bits. Unordered
// events come first: a set bit and the class number. The clear bit that ends them comes
// before the ordered ones: a set bit, the sequence in full (a clear "next in order" bit and
// 7 bits) and the class number. A clear bit ends the section.
inline void writeUnorderedEventStart(BitStream& stream, const char* className) {
    stream.writeBool(true);
    writeClassOf(stream, className, AbstractClassRep::EventClass);
}

inline void writeOrderedEventStart(BitStream& stream, U32 sequence, const char* className) {
    stream.writeBool(true);
    stream.writeBool(false);
    stream.writeUnsigned(sequence, EventSequenceBits);
    writeClassOf(stream, className, AbstractClassRep::EventClass);
}

// A GhostAlwaysObjectEvent's bits up to the object's update: its ghost index, the object
// present, cacheable, and the object's class.
inline void writeGhostAlwaysObjectStart(BitStream& stream, U32 ghostIndex, const char* className) {
    stream.writeUnsigned(ghostIndex, NetConnection::GhostIndexBits);
    stream.writeBool(true);
    stream.writeBool(false);
    writeClassOf(stream, className, AbstractClassRep::ObjectClass);
}

// A ghost section whose first entry creates a ghost of the class at the index, up to the
// object's update: ghosting started, 14-bit indices, the entry, no removal, the class.
inline void writeGhostCreationStart(BitStream& stream, U32 ghostIndex, const char* className) {
    stream.writeBool(true);
    stream.writeUnsigned(NetConnection::GhostIndexBits - MinIndexBits, IndexWidthBits);
    stream.writeBool(true);
    stream.writeUnsigned(ghostIndex, NetConnection::GhostIndexBits);
    stream.writeBool(false);
    writeClassOf(stream, className, AbstractClassRep::ObjectClass);
}

inline std::string bytesOf(const BitStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.tell());
}

} // namespace GamePackets

// A client played from a UDP socket: it asks for a challenge, sends a game connect request
// as a client would and, once accepted, sends the data packets the test builds, numbered in
// order. It acknowledges nothing the server sends.
class RawGamePeer {
public:
    bool bound() const { return mSocket.bound(); }
    NetAddress address() const { return mSocket.address(); }

    // True once the server at the port has accepted the request sent with the sequence.
    bool connect(GameInterface* application, U16 serverPort, U32 sequence,
                 const GameRequest& request = GameRequest()) {
        ChallengeDigest digest;
        if (!takeChallenge(application, mSocket, serverPort, sequence, digest) ||
            !mSocket.sendTo(serverPort,
                            connectRequestDatagram(sequence, digest, "GameConnection",
                                                   [&](BitStream& s) { request.write(s); }))) {
            return false;
        }
        mServerPort = serverPort;
        mConnectSeq = sequence;
        return awaitDatagram(application, NetInterface::ConnectAccept, nullptr);
    }

    // A data packet: the header, the idle game part, then what sections writes (the events,
    // and a client's packet has no ghost section).
    bool sendData(const std::function<void(BitStream&)>& sections) {
        U8 buffer[BitStream::PacketSizeBytes] = {};
        BitStream stream(buffer, sizeof(buffer));
        GamePackets::writeDataHeader(stream, mConnectSeq, ++mSentSeq, 0);
        GamePackets::writeIdleClientPart(stream);
        sections(stream);
        return mSocket.sendTo(mServerPort, GamePackets::bytesOf(stream));
    }

    // The reason of the server's disconnect notice, waited for while the application runs;
    // false when none comes.
    bool awaitDisconnect(GameInterface* application, std::string& reason) {
        return awaitDatagram(application, NetInterface::Disconnect, &reason);
    }

private:
    static constexpr U32 MaxSkippedDatagrams = 5000;

    // Skips the server's other datagrams (its data packets, say) until one of the type; a
    // server that goes on sending others is given up on too.
    bool awaitDatagram(GameInterface* application, U8 type, std::string* reason) {
        std::string datagram;
        for (U32 skipped = 0;
             skipped < MaxSkippedDatagrams && receiveWhileRunning(application, mSocket, datagram);
             ++skipped) {
            DatagramReader reader(datagram);
            if (reader.type() != type || reader.readU32() != mConnectSeq) {
                continue;
            }
            if (reason) {
                *reason = reader.readString();
            }
            return true;
        }
        return false;
    }

    UdpTestSocket mSocket;
    U16 mServerPort = 0;
    U32 mConnectSeq = 0;
    U32 mSentSeq = 0;
};
