// TestConnection: the connection class of the network tests.
#include "testConnection.h"

#include "core/bitStream.h"
#include "sim/netInterface.h"

// Lets a test decide when a request is accepted, and swaps the real payload for a running 32-bit
// counter, noting what became of the packets.
IMPLEMENT_CONOBJECT(TestConnection);

std::string TestConnection::smLastRejection;
bool TestConnection::smAnswerLater = false;
U32 TestConnection::smRequestsRead = 0;

void TestConnection::readRemoteConnectRequest(NetInterface* netInterface, BitStream& stream) {
    ++smRequestsRead;
    // The base check comes first, so the request is read even while smAnswerLater holds the answer
    // back.
    if (checkRemoteBaseRequest(netInterface, stream) && !smAnswerLater) {
        netInterface->acceptConnection(this);
    }
}

U32 TestConnection::packetTypeOf(const U8* bytes) {
    // After the mark, the parity and two 9-bit sequences.
    BitStream stream(const_cast<U8*>(bytes), 4);
    // 1 + 1 + 2 * 9 = 20, so the type is in bits 20 and 21 of the 4 bytes.
    stream.setBitPosition(20);
    return stream.readUnsigned(2);
}

void TestConnection::sendPacket(BitStream& stream) {
    sentTypes.push_back(packetTypeOf(stream.getBuffer()));
    if (!mute) {
        Parent::sendPacket(stream);
    }
}

void TestConnection::writePacket(BitStream& stream, PacketNotify* notify) {
    ++dataPacketsWritten;
    stream.write(nextPayload++);
}

void TestConnection::readPacket(BitStream& stream) {
    U32 payload = 0;
    stream.read(&payload);
    payloads.push_back(payload);
    if (overRead) {
        stream.readUnsigned(32);
        stream.readUnsigned(32);
    }
}
