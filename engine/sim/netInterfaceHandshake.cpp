// NetInterface: the query and handshake datagrams, read field by field. A datagram that
// ends early, holds an over-long string or does not match a connection and its state is
// ignored whole, without an answer. Datagrams that anyone can send without a connection
// are logged at debug level only, so a flood of them does not fill the log.
#include "sim/netInterface.h"

#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "platform/buildInfo.h"
#include "platform/platformMemory.h"
#include "platform/platformNet.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"

namespace {

constexpr U32 PeerTextSize = 32;

// "a.b.c.d:port", for the handshake's log lines.
void formatPeer(const NetAddress& address, char (&text)[PeerTextSize]) {
    formatBuffer(text, PeerTextSize, "%u.%u.%u.%u:%u", address.ip[0], address.ip[1], address.ip[2],
                 address.ip[3], address.port);
}

// Whether the class of that exact name is a connection class: asked before any object
// of a name from the network is made.
bool isNetConnectionClass(const char* name) {
    for (AbstractClassRep* rep = AbstractClassRep::classList(); rep; rep = rep->nextClass()) {
        if (stringCompare(rep->className(), name) != 0) {
            continue;
        }
        // The walk starts at the class itself, so the name of NetConnection passes as well as
        // those of its descendants. makeRequestedConnection depends on this answer for its
        // static_cast.
        for (AbstractClassRep* ancestor = rep; ancestor; ancestor = ancestor->parentClass()) {
            if (ancestor == NetConnection::getStaticClassRep()) {
                return true;
            }
        }
        // The first class of that name settles the answer; the rest of the list is not searched
        // for another.
        return false;
    }
    return false;
}

// The words are read without a check on each, and one look at the stream's error state covers them
// all. It also covers reads made before the call: handleConnectRequest leaves its read of the
// sequence unchecked for that reason. On false the digest must not be used.
bool readDigest(BitStream& stream, U32 (&digest)[ChallengeDigestWords]) {
    for (U32& word : digest) {
        stream.read(&word);
    }
    return !stream.hasError();
}

// Writes the words in the order readDigest takes them. A write that does not fit shows up later,
// when sendDatagram looks at the stream's error state.
void writeDigest(BitStream& stream, const U32 (&digest)[ChallengeDigestWords]) {
    for (U32 word : digest) {
        stream.write(word);
    }
}

// Texts from a peer reach the terminal with their control characters shown as "?".
void printPeerText(const char* format, char* text) {
    for (char* c = text; *c; ++c) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there,
        // compare below 0x20 and be replaced. As U8 it is 195 and stays, so text outside ASCII
        // gets through.
        if (U8(*c) < 0x20 || U8(*c) == 0x7F) {
            *c = '?';
        }
    }
    stdoutPrintf(format, text);
}

// A handshake datagram being built: the type byte, then the fields.
struct Datagram {
    // The stream works in the object's own buffer, so the object has to live until the datagram is
    // sent; the callers keep it on the stack for that long. They write field after field unchecked
    // and leave the one check to sendDatagram.
    explicit Datagram(U8 type) : stream(buffer, sizeof(buffer)) { stream.write(type); }

    U8 buffer[BitStream::PacketSizeBytes];
    BitStream stream;
};

} // namespace

// The single place where an overfull datagram is caught, on behalf of every builder here. It is
// dropped rather than sent cut short. The senders are not told: sendChallengeRequest and
// sendConnectRequest count the try either way.
void NetInterface::sendDatagram(const NetAddress& address, BitStream& stream) {
    if (stream.hasError()) {
        Con::logError("NetInterface::sendDatagram: the datagram does not fit in %u bytes; "
                      "nothing sent",
                      BitStream::PacketSizeBytes);
        return;
    }
    sendUDP(address, stream.getBuffer(), stream.tell());
}

// ---- Queries ------------------------------------------------------------------------------

void NetInterface::handleQueryPacket(const NetAddress& address, U8 type, BitStream& stream) {
    // Queries and replies both begin with flags and key, so these are read before the type is
    // looked at. printInfoReply therefore gets a stream that already stands at the first string.
    U8 flags = 0;
    U32 key = 0;
    stream.read(&flags);
    stream.read(&key);
    if (stream.hasError()) {
        return;
    }
    // With connections not allowed, an InfoQuery fails both tests and goes unanswered; the switch
    // has no bearing on printing a reply.
    if (type == InfoQuery && mAllowConnections) {
        answerInfoQuery(address, flags, key);
    } else if (type == InfoReply) {
        printInfoReply(stream);
    }
}

// Flags and key go back as they came, so the asker can match the reply to its query. The three
// strings must keep the order in which printInfoReply reads them.
void NetInterface::answerInfoQuery(const NetAddress& address, U8 flags, U32 key) {
    Datagram reply(InfoReply);
    reply.stream.write(flags);
    reply.stream.write(key);
    reply.stream.writeSizedString(buildVersionString());
    reply.stream.writeSizedString(protocolVersionString());
    reply.stream.writeSizedString(Con::getVariableValue("Pref::Server::Name"), ServerNameLength);
    sendDatagram(address, reply.stream);
}

void NetInterface::printInfoReply(BitStream& stream) {
    char buildVersion[Stream::SizedStringBufferSize];
    char protocolVersion[Stream::SizedStringBufferSize];
    char serverName[Stream::SizedStringBufferSize];
    // All three strings are read before the first is printed, so a reply that breaks off in the
    // server name prints nothing at all.
    stream.readSizedString(buildVersion);
    stream.readSizedString(protocolVersion);
    stream.readSizedString(serverName);
    if (stream.hasError()) {
        return;
    }
    printPeerText("build version: %s\n", buildVersion);
    printPeerText("protocol version: %s\n", protocolVersion);
    printPeerText("server name: %s\n", serverName);
}

// ---- Handshake ----------------------------------------------------------------------------

void NetInterface::handleHandshakePacket(const NetAddress& address, U8 type, BitStream& stream) {
    // The client opens with ChallengeRequest and the server returns ChallengeResponse; the client
    // then sends ConnectRequest, and the server ends with ConnectAccept or ConnectReject.
    // Disconnect closes an established connection. Both roles share this switch, so each handler
    // checks for itself that the datagram fits its role: the server side by mAllowConnections, the
    // client side by looking for a pending connection.
    switch (type) {
    case ChallengeRequest:
        handleChallengeRequest(address, stream);
        break;
    case ChallengeResponse:
        handleChallengeResponse(address, stream);
        break;
    case ConnectRequest:
        handleConnectRequest(address, stream);
        break;
    case ConnectReject:
        handleConnectReject(address, stream);
        break;
    case ConnectAccept:
        handleConnectAccept(address, stream);
        break;
    case Disconnect:
        handleDisconnect(address, stream);
        break;
    default:
        break;
    }
}

// Every repeat carries the same mHandshakeSeq, so a late answer to an earlier try still matches in
// findPending. The try count and send time are updated here for whoever decides on repeats.
void NetInterface::sendChallengeRequest(NetConnection* connection) {
    char peer[PeerTextSize];
    formatPeer(connection->getNetAddress(), peer);
    Con::logInfoIn(Con::LogSystem::Network, "Sending Connect challenge Request to %s", peer);
    Datagram request(ChallengeRequest);
    request.stream.write(connection->mHandshakeSeq);
    sendDatagram(connection->getNetAddress(), request.stream);
    ++connection->mHandshakeTries;
    connection->mHandshakeSentAtMs = getAccumulatedTimeMs();
}

// The server stores nothing about the asker at this step. The digest is made from the address and
// sequence, and handleConnectRequest makes it again from the same two values to compare, so
// requests that go no further leave no connection behind.
void NetInterface::handleChallengeRequest(const NetAddress& address, BitStream& stream) {
    char peer[PeerTextSize];
    formatPeer(address, peer);
    Con::logDebugIn(Con::LogSystem::Network, "Got Connect challenge Request from %s", peer);
    if (!mAllowConnections) {
        return;
    }
    U32 sequence = 0;
    U32 digest[ChallengeDigestWords];
    if (!stream.read(&sequence) || !makeChallengeDigest(address, sequence, digest)) {
        return;
    }
    Datagram response(ChallengeResponse);
    response.stream.write(sequence);
    writeDigest(response.stream, digest);
    sendDatagram(address, response.stream);
}

void NetInterface::handleChallengeResponse(const NetAddress& address, BitStream& stream) {
    char peer[PeerTextSize];
    formatPeer(address, peer);
    Con::logDebugIn(Con::LogSystem::Network, "Got Connect challenge Response from %s", peer);
    U32 sequence = 0;
    if (!stream.read(&sequence)) {
        return;
    }
    NetConnection* connection = findPending(address, sequence);
    U32 digest[ChallengeDigestWords];
    // The state test makes a second copy of the response harmless, since the first one moved the
    // state on. The digest is read last and into a local array, so a datagram that ends early
    // leaves the connection as it was.
    if (!connection || connection->mHandshakeState != NetConnection::AwaitingChallengeResponse ||
        !readDigest(stream, digest)) {
        return;
    }
    memoryCopy(connection->mChallengeDigest, digest, sizeof(digest));
    connection->mHandshakeState = NetConnection::AwaitingConnectResponse;
    // From here the count is for connect requests. It must be cleared before sendConnectRequest,
    // which raises it to 1 for the first of them.
    connection->mHandshakeTries = 0;
    Con::logInfoIn(Con::LogSystem::Network, "Sending Connect Request");
    sendConnectRequest(connection);
}

// The field order is a contract with handleConnectRequest: sequence, digest and class name are
// read there, and what writeConnectRequest adds is left for readRemoteConnectRequest. The stored
// digest makes it possible to repeat the request without a new challenge.
void NetInterface::sendConnectRequest(NetConnection* connection) {
    Datagram request(ConnectRequest);
    request.stream.write(connection->mHandshakeSeq);
    writeDigest(request.stream, connection->mChallengeDigest);
    request.stream.writeSizedString(connection->getClassRep()->className());
    connection->writeConnectRequest(request.stream);
    sendDatagram(connection->getNetAddress(), request.stream);
    ++connection->mHandshakeTries;
    connection->mHandshakeSentAtMs = getAccumulatedTimeMs();
}

// The digest is checked first: only a client that got this server's challenge at its own
// address may have an accept resent or an older connection replaced. Sequences compare
// across their wrap, so a delayed request of an earlier handshake is never taken. A repeat
// of a request waiting for the script's answer changes nothing; a newer one from the same
// address and port (the client began again) takes its place.
void NetInterface::handleConnectRequest(const NetAddress& address, BitStream& stream) {
    if (!mAllowConnections) {
        return;
    }
    Con::logDebugIn(Con::LogSystem::Network, "Got Connect Request");
    U32 sequence = 0;
    U32 digest[ChallengeDigestWords];
    U32 expected[ChallengeDigestWords];
    stream.read(&sequence);
    if (!readDigest(stream, digest) || !makeChallengeDigest(address, sequence, expected)) {
        return;
    }
    for (U32 i = 0; i < ChallengeDigestWords; ++i) {
        if (digest[i] != expected[i]) {
            return;
        }
    }
    NetConnection* waiting = findAwaitingFrom(address);
    // The unsigned difference read as signed gives the order across the wrap. With 0xFFFFFFFE
    // waiting, sequence 2 differs by 4 and is newer; with 2 waiting, 0xFFFFFFFE differs by -4 and
    // is ignored. Zero is a repeat of the waiting request.
    if (waiting && S32(sequence - waiting->mHandshakeSeq) <= 0) {
        return;
    }
    NetConnection* existing = NetConnection::findByAddress(address);
    // The same sequence means this request was already accepted and the client is still asking, as
    // when the accept was lost. It is sent again and the connection stays untouched.
    if (existing && existing->mHandshakeSeq == sequence) {
        sendConnectAccept(existing);
        return;
    }
    if (existing && S32(sequence - existing->mHandshakeSeq) < 0) {
        return;
    }
    char className[Stream::SizedStringBufferSize];
    stream.readSizedString(className);
    // The order of the tests counts: admit comes last because it may send a reject, while a short
    // datagram or an unsuitable class name has to stay unanswered.
    if (stream.hasError() || !isNetConnectionClass(className) ||
        !admit(address, sequence, existing, waiting)) {
        return;
    }
    // The older connection and waiting request go only once the new request is admitted; a refused
    // one leaves both in place. admitRequest has already left them out of its counts.
    if (existing) {
        existing->deleteSelf();
    }
    if (waiting) {
        removeAwaitingAnswer(waiting);
        waiting->discard();
    }
    makeRequestedConnection(address, sequence, className, stream);
}

// Past the limits on waiting requests the request is ignored (the client asks again);
// past those on connections it is rejected.
bool NetInterface::admit(const NetAddress& address, U32 sequence, const NetConnection* existing,
                         const NetConnection* waiting) {
    // Only Full produces a datagram. Both refusals return false, and handleConnectRequest then
    // stops before it removes or creates anything.
    switch (admitRequest(address, existing, waiting)) {
    case Admission::Admit:
        return true;
    case Admission::Full:
        Con::logDebugIn(Con::LogSystem::Network, "NetInterface: server full for a request");
        sendReject(address, sequence, ServerFullReason, "");
        return false;
    case Admission::Wait:
        Con::logDebugIn(Con::LogSystem::Network, "NetInterface: too many requests waiting");
        return false;
    }
    return false;
}

// The connection stays in the waiting list when the script did not answer at once.
void NetInterface::makeRequestedConnection(const NetAddress& address, U32 sequence,
                                           const char* className, BitStream& stream) {
    NetConnection* connection =
        static_cast<NetConnection*>(AbstractClassRep::createByName(className));
    if (!connection) {
        return;
    }
    // Until addToSim succeeds the object is simply deleted; after that it leaves through
    // deleteSelf or discard.
    if (!connection->isRemoteCreatable() || !connection->addToSim()) {
        delete connection;
        return;
    }
    // Address, flag and sequence must be set before readRemoteConnectRequest, because an answer
    // given during that call goes through acceptConnection or rejectConnection, which take the
    // address and sequence from the connection.
    connection->setNetAddress(address);
    connection->setConnectionFlag(NetConnection::NetworkConnection, true);
    connection->mHandshakeSeq = sequence;
    SimObjectPtr<NetConnection> guard(connection);
    connection->readRemoteConnectRequest(this, stream);
    // Three outcomes are possible after the call. A null guard means the connection was deleted,
    // for example by a rejection; one in the connection list was accepted; anything else is still
    // undecided and joins the waiting list.
    if (!guard.isNull() && !connection->isInConnectionList()) {
        awaitAnswer(connection);
    }
}

// Serves the first accept and the resent ones alike. The sequence comes from the connection, so
// the client's findPending can match either.
void NetInterface::sendConnectAccept(NetConnection* connection) {
    Datagram accept(ConnectAccept);
    accept.stream.write(connection->mHandshakeSeq);
    connection->writeConnectAccept(accept.stream);
    sendDatagram(connection->getNetAddress(), accept.stream);
}

void NetInterface::acceptConnection(NetConnection* connection) {
    // Does nothing when the script answers at once, since the connection is put on the list only
    // after readRemoteConnectRequest returns.
    removeAwaitingAnswer(connection);
    SimObjectPtr<NetConnection> guard(connection);
    connection->setConnectionFlag(NetConnection::NetworkConnection, true);
    // False marks the server's end; handleConnectAccept passes true for the client's. The call may
    // delete the connection, so the guard is asked before the pointer is used again.
    connection->onConnectionEstablished(false);
    if (guard.isNull()) {
        return;
    }
    connection->onConnected();
    connection->setConnectSeq(connection->mHandshakeSeq);
    sendConnectAccept(connection);
}

void NetInterface::rejectConnection(NetConnection* connection, const char* reason,
                                    const char* extra) {
    // A null reason drops the connection without telling the client. The reject has to go out
    // before deleteSelf, as it needs the connection's address and sequence.
    if (reason) {
        sendReject(connection->getNetAddress(), connection->mHandshakeSeq, reason, extra);
    }
    connection->deleteSelf();
}

void NetInterface::sendReject(const NetAddress& address, U32 sequence, const char* reason,
                              const char* extra) {
    Datagram reject(ConnectReject);
    reject.stream.write(sequence);
    reject.stream.writeSizedString(reason);
    reject.stream.writeLongString(MaxExtraTextLength, extra ? extra : "");
    sendDatagram(address, reject.stream);
}

void NetInterface::handleConnectReject(const NetAddress& address, BitStream& stream) {
    U32 sequence = 0;
    if (!stream.read(&sequence)) {
        return;
    }
    NetConnection* connection = findPending(address, sequence);
    // Both waiting states accept a reject: the server can refuse as long as the client is still
    // connecting.
    if (!connection || connection->mHandshakeState == NetConnection::NotConnecting) {
        return;
    }
    char reason[Stream::SizedStringBufferSize];
    char extra[MaxExtraTextLength + 1] = "";
    stream.readSizedString(reason);
    stream.readLongString(MaxExtraTextLength, extra);
    // Both strings are checked before anything changes, so a damaged reject leaves the connection
    // pending and its handshake goes on.
    if (stream.hasError() || stream.getStatus() != IoStatus::Ok) {
        return;
    }
    // Taken off the pending list before the callback, so that nothing running there finds it still
    // pending. The callback may delete the connection itself, hence the guard before deleteSelf.
    removePending(connection);
    SimObjectPtr<NetConnection> guard(connection);
    connection->onConnectionRejected(reason, extra);
    if (NetConnection* still = guard.getObject()) {
        still->deleteSelf();
    }
}

void NetInterface::handleConnectAccept(const NetAddress& address, BitStream& stream) {
    U32 sequence = 0;
    if (!stream.read(&sequence)) {
        return;
    }
    NetConnection* connection = findPending(address, sequence);
    if (!connection || connection->mHandshakeState != NetConnection::AwaitingConnectResponse) {
        return;
    }
    const char* error = "";
    const bool accepted = connection->readConnectAccept(stream, &error);
    // Checked before the result is used: a truncated accept also may give false, and must not
    // count as a refusal. The connection stays pending, so a resent accept can still complete it.
    if (stream.hasError()) {
        return;
    }
    removePending(connection);
    SimObjectPtr<NetConnection> guard(connection);
    // The accept was whole but the connection turned it down. The error text goes to
    // handleStartupError, and the connection is deleted unless that call already did so.
    if (!accepted) {
        connection->handleStartupError(error);
        if (NetConnection* still = guard.getObject()) {
            still->deleteSelf();
        }
        return;
    }
    connection->setConnectionFlag(NetConnection::NetworkConnection, true);
    connection->onConnectionEstablished(true);
    if (guard.isNull()) {
        return;
    }
    connection->onConnected();
    // Both ends set the same number: the server uses the mHandshakeSeq that it took from the
    // request, the client the sequence echoed in the accept.
    connection->setConnectSeq(sequence);
}

// Sent once, with no try count and no reply expected. The sequence tells the peer which connection
// is meant.
void NetInterface::sendDisconnect(NetConnection* connection, const char* reason) {
    Con::logInfoIn(Con::LogSystem::Network, "Issuing Disconnect packet. reason: \"%s\"", reason);
    Datagram notice(Disconnect);
    notice.stream.write(connection->mHandshakeSeq);
    notice.stream.writeSizedString(reason);
    sendDatagram(connection->getNetAddress(), notice.stream);
}

void NetInterface::handleDisconnect(const NetAddress& address, BitStream& stream) {
    NetConnection* connection = NetConnection::findByAddress(address);
    if (!connection) {
        return;
    }
    U32 sequence = 0;
    char reason[Stream::SizedStringBufferSize];
    stream.read(&sequence);
    stream.readSizedString(reason);
    // The sequence must be that of the present connection. Otherwise a delayed notice from an
    // earlier connection at the same address and port would close the one that replaced it.
    if (stream.hasError() || sequence != connection->mHandshakeSeq) {
        return;
    }
    SimObjectPtr<NetConnection> guard(connection);
    connection->onDisconnect(reason);
    if (NetConnection* still = guard.getObject()) {
        still->deleteSelf();
    }
}
