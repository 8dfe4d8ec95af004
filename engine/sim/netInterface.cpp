// NetInterface: the datagram entry, the pending list, handshake timers, send passes, local
// pairs, the random values of the handshake, and the network's script variables.
#include "sim/netInterface.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "platform/gameInterface.h"
#include "platform/platformEvent.h"
#include "platform/platformJournal.h"
#include "platform/platformNet.h"
#include "platform/platformRandom.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"
#include "sim/remoteCommandLog.h"

// Moves connections from handshake to regular sending. Packet events become datagrams, which go by
// their first byte to a connection, the query handler or the handshake handler. A connecting
// client sits in the pending list, where a periodic check resends its request or gives up. Timers
// and send passes walk snapshots of guarded pointers, because callbacks can delete connections on
// the way. Local pairs send no datagrams and instead pass the same request and accept data through
// a memory stream.
const char* gMasterServerAddress = "";

namespace {

bool routeDatagram(const PlatformEvent& event) {
    NetInterface::get()->receiveDatagram(event);
    return true;
}

// Unpredictable words: the system's random source, written to the journal while one
// records and read back from it while one plays, so a replayed run draws the same words.
bool takeRandomWords(U32* words, U32 count) {
    GameInterface* application = GameInterface::existing();
    // Without an application object there is no journal, so the words come straight from the
    // system.
    const U32 mode = application ? application->journalMode() : GameInterface::JournalNone;
    if (mode == GameInterface::JournalPlaying) {
        for (U32 i = 0; i < count; ++i) {
            // A failure partway leaves the earlier words already stored in the array, so callers
            // may use it only when the result is true.
            if (!readJournalWord(&words[i])) {
                Con::logError("NetInterface: the journal holds no random word to replay");
                return false;
            }
        }
        return true;
    }
    if (!fillSecureRandom(words, count * sizeof(U32))) {
        Con::logError("NetInterface: the system gives no random words");
        return false;
    }
    // Recording comes after the draw has succeeded, so a failed draw leaves no words in the
    // journal that playback would then read.
    if (mode == GameInterface::JournalRecording) {
        for (U32 i = 0; i < count; ++i) {
            writeJournalWord(words[i]);
        }
    }
    return true;
}

// What a connection snapshot keeps: a connection a callback deletes reads null.
Vector<SimObjectPtr<NetConnection>> snapshot(const Vector<NetConnection*>& connections) {
    Vector<SimObjectPtr<NetConnection>> copies;
    for (NetConnection* connection : connections) {
        copies.pushBack(SimObjectPtr<NetConnection>(connection));
    }
    return copies;
}

// Whether a time given in ms of accumulated time is past, across the clock's wrap.
bool isPast(U32 timeMs, U32 nowMs) {
    // The unsigned difference wraps and is then read as signed. With timeMs 0xFFFFFFF0 and nowMs
    // 0x10 it is 32, so the time is past; swapped, it is -32 and is not. Equal times are not past.
    // The answer holds while the two are less than 2^31 ms apart, about 24 days.
    return S32(nowMs - timeMs) > 0;
}

} // namespace

NetInterface* NetInterface::get() {
    static NetInterface netInterface;
    return &netInterface;
}

void NetInterface::installEventHandler() {
    GameInterface::setEventHandler(GameInterface::EventRoute::NetPacket, routeDatagram);
}

// ---- Datagrams ----------------------------------------------------------------------------

void NetInterface::receiveDatagram(const PlatformEvent& event) {
    // An event without a single body byte is dropped here, which also keeps the unsigned size
    // subtraction below from wrapping.
    if (event.size() <= PlatformEvent::PacketBodyOffset) {
        return;
    }
    NetAddress address;
    for (U32 i = 0; i < 4; ++i) {
        address.ip[i] = event.byteAt(PlatformEvent::PacketAddressOffset + i);
    }
    address.port = event.u16At(PlatformEvent::PacketPortOffset);
    processDatagram(address, event.bytes() + PlatformEvent::PacketBodyOffset, event.size() - PlatformEvent::PacketBodyOffset);
}

void NetInterface::processDatagram(const NetAddress& address, const U8* bytes, U32 length) {
    // Length 0 has to be refused before bytes[0] is read.
    if (length == 0 || length > BitStream::PacketSizeBytes) {
        return;
    }
    BitStream stream(const_cast<U8*>(bytes), length);
    // Bit 0 is only peeked at, so the connection reads its packet from the very first bit. A
    // connection packet from an address with no connection is dropped without an answer.
    if (bytes[0] & 1) {
        if (NetConnection* connection = NetConnection::findByAddress(address)) {
            connection->processRawPacket(stream);
        }
        return;
    }
    U8 type = 0;
    stream.read(&type);
    // Only even types get this far. Types 0 to 24 go to the query handler and 26 to 38 to the
    // handshake handler, including unassigned ones such as 28; 40 and above are ignored.
    if (type < ChallengeRequest) {
        handleQueryPacket(address, type, stream);
    } else if (type <= Disconnect) {
        handleHandshakePacket(address, type, stream);
    }
}

// ---- Handshake values ---------------------------------------------------------------------

// A client's first sequence is random and never 0; each later handshake takes the next, so
// a peer can neither guess one nor mistake an earlier handshake's datagrams for this one's.
U32 NetInterface::nextHandshakeSeq() {
    if (mLastHandshakeSeq == 0) {
        U32 first = 0;
        if (!takeRandomWords(&first, 1)) {
            // The stored sequence stays 0 here, so the next call draws again. Callers take 0 as
            // failure.
            return 0;
        }
        // A drawn 0 becomes 1, because 0 is reserved for "not drawn yet".
        mLastHandshakeSeq = first ? first : 1;
        return mLastHandshakeSeq;
    }
    ++mLastHandshakeSeq;
    // After 0xFFFFFFFF the increment wraps to 0, which would read as a failure, so the count skips
    // on to 1.
    if (mLastHandshakeSeq == 0) {
        mLastHandshakeSeq = 1;
    }
    return mLastHandshakeSeq;
}

// The secret words are made once per process, at the first challenge request; they never
// leave it.
bool NetInterface::makeSecretWords() {
    if (!mSecretMade) {
        // A failed draw leaves the flag false, and the next request tries again. Once it is true
        // the words must stay fixed, or digests already handed out would no longer match.
        mSecretMade = takeRandomWords(mSecretWords, ChallengeSecretWords);
    }
    return mSecretMade;
}

bool NetInterface::makeChallengeDigest(const NetAddress& address, U32 sequence,
                                       U32 (&digest)[ChallengeDigestWords]) {
    if (!makeSecretWords()) {
        return false;
    }
    computeChallengeDigest(address, sequence, mSecretWords, digest);
    return true;
}

// ---- Pending connections ------------------------------------------------------------------

void NetInterface::startConnection(NetConnection* connection) {
    // Drawn before anything else changes, so on failure the connection keeps its old handshake
    // state and list place.
    const U32 sequence = nextHandshakeSeq();
    if (sequence == 0) {
        Con::logError("NetInterface::startConnection: no handshake sequence; not connecting");
        return;
    }
    // A client that never chose a port gets one the system picks.
    if (!isUDPOpen()) {
        openUDP(0);
    }
    // Starting a connection that is already pending must not list it twice: removePending erases
    // one entry only.
    removePending(connection);
    Con::logInfoIn(Con::LogSystem::Network, "Adding a pending connection");
    mPending.pushBack(connection);
    // The new sequence, try count and state are set before the request goes out, since findPending
    // matches replies by this sequence.
    connection->mHandshakeSeq = sequence;
    connection->mHandshakeTries = 0;
    connection->mHandshakeState = NetConnection::AwaitingChallengeResponse;
    sendChallengeRequest(connection);
}

NetConnection* NetInterface::findPending(const NetAddress& address, U32 sequence) const {
    for (NetConnection* connection : mPending) {
        const NetAddress& peer = connection->getNetAddress();
        // Both must match: a late reply to an earlier attempt carries an older sequence and finds
        // nothing.
        if (connection->mHandshakeSeq == sequence && peer.sameHostAndPort(address)) {
            return connection;
        }
    }
    return nullptr;
}

void NetInterface::removePending(NetConnection* connection) {
    for (U32 i = 0; i < mPending.size(); ++i) {
        if (mPending[i] == connection) {
            mPending.eraseAt(i);
            return;
        }
    }
}

bool NetInterface::isPending(const NetConnection* connection) const {
    for (const NetConnection* pending : mPending) {
        if (pending == connection) {
            return true;
        }
    }
    return false;
}

// ---- Timers -------------------------------------------------------------------------------

void NetInterface::retryHandshake(NetConnection* connection, U32 nowMs) {
    const bool awaitingChallenge =
        connection->mHandshakeState == NetConnection::AwaitingChallengeResponse;
    const U32 retryMs = awaitingChallenge ? ChallengeRetryMs : ConnectRetryMs;
    // The wait depends on the state. A challenge request sent at 10000 ms is due again from 12501,
    // a connect request from 17501; the resend itself happens at the first timer check after that.
    if (!isPast(connection->mHandshakeSentAtMs + retryMs, nowMs)) {
        return;
    }
    if (connection->mHandshakeTries >= MaxHandshakeTries) {
        // The time-out callback may delete the connection, so the raw pointer is not used again
        // until the guard confirms it.
        SimObjectPtr<NetConnection> guard(connection);
        connection->onConnectTimedOut();
        if (NetConnection* still = guard.getObject()) {
            // The pending list holds plain pointers, so the entry goes before the object does.
            removePending(still);
            still->deleteSelf();
        }
        return;
    }
    if (awaitingChallenge) {
        sendChallengeRequest(connection);
    } else {
        sendConnectRequest(connection);
    }
}

void NetInterface::checkHandshakeTimers() {
    const U32 nowMs = getAccumulatedTimeMs();
    // Unsigned subtraction keeps this interval right when the clock wraps.
    if (nowMs - mLastTimerCheckMs < HandshakeTimerPeriodMs) {
        return;
    }
    dropOverdueRequests(nowMs);
    for (const SimObjectPtr<NetConnection>& pending : snapshot(mPending)) {
        NetConnection* connection = pending.getObject();
        // An earlier connection's callback may have deleted this one or only taken it off the
        // pending list; either way it gets no retry.
        if (connection && isPending(connection)) {
            retryHandshake(connection, nowMs);
        }
    }
    for (const SimObjectPtr<NetConnection>& listed : snapshot(NetConnection::connectionList())) {
        NetConnection* connection = listed.getObject();
        // Despite the name, a true result leads to the time-out below, and false means there is
        // nothing to do for this connection.
        if (!connection || !connection->checkPeerAlive(nowMs)) {
            continue;
        }
        SimObjectPtr<NetConnection> guard(connection);
        connection->onTimedOut();
        if (NetConnection* still = guard.getObject()) {
            still->deleteSelf();
        }
    }
    // Stores the time read at the start, so time spent in callbacks counts towards the next
    // period.
    mLastTimerCheckMs = nowMs;
}

// ---- Send passes --------------------------------------------------------------------------

// Both send passes first hand the objects' changed state to their ghost records.
void NetInterface::sendPacketsToClients() {
    NetObject::flushDirtyObjects();
    const HeldUDPSends held;
    for (const SimObjectPtr<NetConnection>& listed : snapshot(NetConnection::connectionList())) {
        NetConnection* connection = listed.getObject();
        // Connections that are neither local nor networked are passed over, as are those leading
        // to a server, which sendPacketsToServer handles.
        if (connection && !connection->isConnectionToServer() &&
            (connection->isLocalConnection() || connection->isNetworkConnection())) {
            connection->maybeSendPacket(false, true);
        }
    }
}

void NetInterface::sendPacketsToServer(bool tick) {
    NetObject::flushDirtyObjects();
    for (const SimObjectPtr<NetConnection>& listed : snapshot(NetConnection::connectionList())) {
        NetConnection* connection = listed.getObject();
        if (connection && connection->isConnectionToServer() &&
            (connection->isLocalConnection() || connection->isNetworkConnection())) {
            connection->maybeSendPacket(false, tick);
        }
    }
}

// ---- Local pairs --------------------------------------------------------------------------

namespace {

// The server half of a local pair: a new object of the client's own class, which must
// accept being made for a peer.
NetConnection* makeServerHalf(NetConnection* client) {
    ConsoleObject* made = AbstractClassRep::createByName(client->getClassRep()->className());
    NetConnection* server = static_cast<NetConnection*>(made);
    // The class is asked first, so a refused object is never added to the simulation. In both
    // failing cases it is deleted directly, and the caller sees null.
    if (server && (!server->isRemoteCreatable() || !server->addToSim())) {
        delete server;
        return nullptr;
    }
    return server;
}

// Runs the request and accept of both halves through one stream, rewound for each step.
bool exchangeConnectData(NetConnection* client, NetConnection* server, const char** error) {
    Con::logDebugIn(Con::LogSystem::Network, "writing connect request");
    BitStream* stream = &BitStream::packetScratchStream();
    client->writeConnectRequest(*stream);
    stream->setBitPosition(0);
    Con::logDebugIn(Con::LogSystem::Network, "reading connect request");
    SimObjectPtr<NetConnection> clientGuard(client);
    SimObjectPtr<NetConnection> serverGuard(server);
    // Reading the request may delete either half, so both guards are tested before the raw
    // pointers are used again.
    if (!server->readConnectRequest(*stream, error) || clientGuard.isNull() ||
        serverGuard.isNull()) {
        return false;
    }
    Con::logDebugIn(Con::LogSystem::Network, "writing connect accept");
    stream = &BitStream::packetScratchStream();
    // The accept may be written only now that the request has been read to its end, because both
    // use the same scratch stream.
    server->writeConnectAccept(*stream);
    stream->setBitPosition(0);
    Con::logDebugIn(Con::LogSystem::Network, "reading connect accept");
    return client->readConnectAccept(*stream, error) && !clientGuard.isNull() &&
           !serverGuard.isNull();
}

} // namespace

bool NetInterface::connectLocal(NetConnection* client, char (&errorText)[ErrorTextSize]) {
    SimObjectPtr<NetConnection> clientGuard(client);
    SimObjectPtr<NetConnection> serverGuard(makeServerHalf(client));
    const char* error = nullptr;
    // When the client's class cannot supply a server half, control drops to the failure path with
    // error still null, which gives "Unknown Error".
    if (NetConnection* server = serverGuard.getObject()) {
        server->setConnectionFlag(NetConnection::LocalClientConnection, true);
        // Local halves use sequence 0, a value nextHandshakeSeq returns only on failure, so no
        // networked handshake shares it.
        client->mHandshakeSeq = 0;
        server->mHandshakeSeq = 0;
        // The halves are linked both ways before any data is exchanged.
        client->setLocalPeer(server);
        server->setLocalPeer(client);
        if (exchangeConnectData(client, server, &error)) {
            for (NetConnection* half : {clientGuard.getObject(), serverGuard.getObject()}) {
                if (half) {
                    // The argument is true for the client half and false for the server half.
                    half->onConnectionEstablished(half == client);
                }
            }
            // A second pass, so that both halves have been through onConnectionEstablished before
            // onConnected runs on either.
            for (NetConnection* half : {clientGuard.getObject(), serverGuard.getObject()}) {
                if (half) {
                    half->onConnected();
                    half->setConnectSeq(0);
                }
            }
            // The callbacks above may have deleted the server half; only a surviving one is
            // recorded and named as the local client connection.
            if (NetConnection* established = serverGuard.getObject()) {
                NetConnection::setLocalClientConnection(established);
                established->setObjectName("LocalClientConnection");
            }
            Con::logDebugIn(Con::LogSystem::Network, "connection established");
            errorText[0] = '\0';
            return true;
        }
    }
    // The "%s" keeps percent signs in the error text from being read as format codes. Null and
    // empty errors both get the fallback text.
    formatBuffer(errorText, ErrorTextSize, "%s", error && error[0] ? error : "Unknown Error");
    // The client passed in is deleted too, so the caller must not touch it after a false result.
    for (NetConnection* half : {serverGuard.getObject(), clientGuard.getObject()}) {
        if (half) {
            half->deleteSelf();
        }
    }
    Con::logError("connectlocal error: %s", errorText);
    return false;
}

// ---- Script -------------------------------------------------------------------------------

ConsoleFunction(allowConnections, void, 2, 2, "allowConnections(bool)") {
    // Changes the flag alone; connections that already exist are left as they are.
    NetInterface::get()->setAllowConnections(stringToBool(argv[1]));
}

void registerNetVariables() {
    Con::logDebugIn(Con::LogSystem::Initialization, "registerNetVariables");
    // Variables are bound by address, so script assignments land directly in them. Whatever is
    // bound here must therefore live as long as the console does.
    Con::bindNativeVariable("MasterServerAddress", TypeString, &gMasterServerAddress);
    Con::bindNativeVariable("Net::EchoOutgoingRemoteCommands", TypeBool,
                            &RemoteCommandLog::smEchoOutgoing);
    Con::bindNativeVariable("Net::EchoIncomingRemoteCommands", TypeBool,
                            &RemoteCommandLog::smEchoIncoming);
    NetInterface::registerLimitVariables();
}
