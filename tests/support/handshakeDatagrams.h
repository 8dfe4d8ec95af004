// Handshake datagrams built and read by the tests themselves, field by field, so a test can
// play a peer that says what it likes.
#pragma once

#include "core/bitStream.h"
#include "sim/netInterface.h"
#include "support/udpLoopback.h"

#include <cstring>
#include <functional>
#include <string>

struct ChallengeDigest {
    U32 words[4];
};

// A datagram: the type byte, then what body writes.
inline std::string buildDatagram(U8 type, const std::function<void(BitStream&)>& body) {
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream(buffer, sizeof(buffer));
    stream.write(type);
    body(stream);
    return std::string(reinterpret_cast<const char*>(buffer), stream.tell());
}

inline std::string challengeRequestDatagram(U32 sequence) {
    return buildDatagram(26, [&](BitStream& stream) { stream.write(sequence); });
}

// A connect request: sequence, digest, class name, then the connection's own part.
inline std::string connectRequestDatagram(U32 sequence, const ChallengeDigest& digest,
                                          const char* className,
                                          const std::function<void(BitStream&)>& request) {
    return buildDatagram(32, [&](BitStream& stream) {
        stream.write(sequence);
        for (U32 word : digest.words) {
            stream.write(word);
        }
        stream.writeSizedString(className);
        request(stream);
    });
}

// The base part of a request: class group 0 and its checksum.
inline void writeBaseRequest(BitStream& stream) {
    stream.write(U32(0));
    stream.write(U32(0xFFFFFFFFu));
}

// The game connection's request after the base part: the user, protocol version 11 and
// lowest accepted version 11, empty token and teleport target, no SKUs, an empty asset set
// and a CRC root value of 0.
inline void writeGameRequest(BitStream& stream, const std::string& user) {
    writeBaseRequest(stream);
    stream.writeSizedString(user.c_str());
    stream.write(U32(11));
    stream.write(U32(11));
    stream.writeSizedString("");
    stream.writeSizedString("");
    stream.write(U32(0));
    stream.writeLongString(0, "");
    stream.write(U32(0));
}

inline std::string disconnectDatagram(U32 sequence, const char* reason) {
    return buildDatagram(38, [&](BitStream& stream) {
        stream.write(sequence);
        stream.writeSizedString(reason);
    });
}

// A received datagram opened for reading: its type byte already read.
class DatagramReader {
public:
    explicit DatagramReader(const std::string& bytes)
        : mBytes(bytes), mStream(reinterpret_cast<U8*>(&mBytes[0]), U32(mBytes.size())) {
        mStream.read(&mType);
    }

    U8 type() const { return mType; }
    BitStream& stream() { return mStream; }
    U32 readU32() {
        U32 value = 0;
        mStream.read(&value);
        return value;
    }
    std::string readString() {
        char text[Stream::SizedStringBufferSize];
        mStream.readSizedString(text);
        return text;
    }
    ChallengeDigest readDigest() {
        ChallengeDigest digest;
        for (U32& word : digest.words) {
            word = readU32();
        }
        return digest;
    }

private:
    std::string mBytes;
    BitStream mStream;
    U8 mType = 0;
};

inline std::string infoQueryDatagram(U8 flags, U32 key) {
    return buildDatagram(14, [&](BitStream& stream) {
        stream.write(flags);
        stream.write(key);
    });
}

// The next datagram the socket receives while the application runs; false when none comes.
inline bool receiveWhileRunning(GameInterface* application, const UdpTestSocket& socket,
                                std::string& datagram) {
    return pumpUntil(application, nullptr, [&] { return socket.receive(datagram); });
}

// Sends a challenge request from the socket; the digest of the server's response.
inline bool takeChallenge(GameInterface* application, const UdpTestSocket& socket, U16 serverPort,
                          U32 sequence, ChallengeDigest& digest) {
    std::string response;
    if (!socket.sendTo(serverPort, challengeRequestDatagram(sequence)) ||
        !receiveWhileRunning(application, socket, response)) {
        return false;
    }
    DatagramReader reader(response);
    if (reader.type() != 30 || reader.readU32() != sequence) {
        return false;
    }
    digest = reader.readDigest();
    return !reader.stream().hasError();
}

// Whether everything sent from the socket before this call went unanswered: an
// information query sent now must be the first thing answered. Connections must be
// allowed.
inline bool answeredNothingBefore(GameInterface* application, const UdpTestSocket& socket,
                                  U16 serverPort) {
    const U32 key = 0x5eed0001;
    std::string answer;
    if (!socket.sendTo(serverPort, infoQueryDatagram(0, key)) ||
        !receiveWhileRunning(application, socket, answer)) {
        return false;
    }
    DatagramReader reader(answer);
    U8 flags = 1;
    reader.stream().read(&flags);
    return reader.type() == 16 && flags == 0 && reader.readU32() == key;
}

// Hands the bytes to the interface as a datagram from the address; a connect request first
// gets the server's correct digest for that address and its own (maybe changed) sequence,
// so the readers behind the digest see it.
inline void feedWithCorrectDigest(std::string bytes, const NetAddress& from) {
    const size_t digestOffset = 5;
    if (bytes.size() >= digestOffset + 16 && U8(bytes[0]) == NetInterface::ConnectRequest) {
        U32 sequence = 0;
        memcpy(&sequence, &bytes[1], sizeof(sequence));
        U32 digest[ChallengeDigestWords];
        NetInterface::get()->makeChallengeDigest(from, sequence, digest);
        memcpy(&bytes[digestOffset], digest, sizeof(digest));
    }
    NetInterface::get()->processDatagram(from, reinterpret_cast<const U8*>(bytes.data()),
                                         U32(bytes.size()));
}

// Every cut of the datagram (lengths 0 to size - 1), then every copy of it with one bit
// changed, from bit firstBit on.
inline void forEachMangled(const std::string& datagram, size_t firstBit,
                           const std::function<void(const std::string&)>& use) {
    for (size_t length = 0; length < datagram.size(); ++length) {
        use(datagram.substr(0, length));
    }
    for (size_t bit = firstBit; bit < datagram.size() * 8; ++bit) {
        std::string flipped = datagram;
        flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        use(flipped);
    }
}
