// NetInterface: the server's limits on connections and on connect requests waiting for the
// script's answer, and the list of those waiting requests.
#include "sim/netInterface.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"

// Generous for one world server; a host may still hold a few members behind one address.
S32 NetInterface::smMaxPlayers = 128;
// The two limits per address compare hosts without the port, so several clients behind one address
// share them.
S32 NetInterface::smMaxConnectionsPerAddress = 16;
S32 NetInterface::smMaxPendingPerAddress = 4;
S32 NetInterface::smMaxPendingConnections = 32;
S32 NetInterface::smPendingTimeoutMs = 30000;

namespace {

// Both sides are widened to 64 bits so that a negative limit stays negative. Compared as U32, -1
// would become 4294967295 and lift the limit; here a limit of zero or less is reached even by a
// count of 0.
bool atLimit(U32 count, S32 limit) {
    return S64(count) >= S64(limit);
}

} // namespace

// The variables are bound to the statics themselves, which admitRequest and dropOverdueRequests
// read afresh on each call. The values are not range-checked here; atLimit copes with negative
// ones.
void NetInterface::registerLimitVariables() {
    Con::bindNativeVariable("Pref::Server::MaxPlayers", TypeS32, &NetInterface::smMaxPlayers);
    Con::bindNativeVariable("Pref::Server::MaxConnectionsPerAddress", TypeS32,
                            &NetInterface::smMaxConnectionsPerAddress);
    Con::bindNativeVariable("Pref::Server::MaxPendingPerAddress", TypeS32,
                            &NetInterface::smMaxPendingPerAddress);
    Con::bindNativeVariable("Pref::Server::MaxPendingConnections", TypeS32,
                            &NetInterface::smMaxPendingConnections);
    Con::bindNativeVariable("Pref::Server::PendingTimeout", TypeS32,
                            &NetInterface::smPendingTimeoutMs);
}

// ---- Admission ----------------------------------------------------------------------------

NetInterface::Admission NetInterface::admitRequest(const NetAddress& address,
                                                   const NetConnection* replacedA,
                                                   const NetConnection* replacedB) const {
    U32 clients = 0;
    U32 fromAddress = 0;
    for (const NetConnection* connection : NetConnection::connectionList()) {
        // Whatever the new request would replace is left out, so a client that begins again on a
        // full server is not refused because of its own old connection. Either pointer may be null
        // and then excludes nothing. Local connections and those to a server take no player slot.
        if (connection == replacedA || connection == replacedB ||
            !connection->isNetworkConnection() || connection->isConnectionToServer()) {
            continue;
        }
        ++clients;
        fromAddress += connection->getNetAddress().sameHost(address) ? 1 : 0;
    }
    U32 waiting = 0;
    U32 waitingFromAddress = 0;
    for (const AwaitingAnswer& entry : mAwaitingAnswer) {
        if (entry.connection == replacedA || entry.connection == replacedB) {
            continue;
        }
        ++waiting;
        if (entry.connection->getNetAddress().sameHost(address)) {
            ++waitingFromAddress;
        }
    }
    // These limits are tested first, so when both kinds are reached the request is ignored, not
    // rejected: some waiting requests may yet fail and free their places.
    if (atLimit(waitingFromAddress, smMaxPendingPerAddress) ||
        atLimit(waiting, smMaxPendingConnections)) {
        return Admission::Wait;
    }
    // Waiting requests count as if accepted, so granting all of them cannot exceed the limits.
    // With 128 players allowed, 120 clients and 8 waiting already give Full.
    if (atLimit(clients + waiting, smMaxPlayers) ||
        atLimit(fromAddress + waitingFromAddress, smMaxConnectionsPerAddress)) {
        return Admission::Full;
    }
    return Admission::Admit;
}

// ---- Requests waiting for the script's answer ---------------------------------------------

NetConnection* NetInterface::findAwaitingAnswer(const NetAddress& address, U32 sequence) const {
    // One lookup by address is enough, because handleConnectRequest removes an older waiting
    // request from the same address and port before it makes a new one.
    NetConnection* waiting = findAwaitingFrom(address);
    return waiting && waiting->getHandshakeSeq() == sequence ? waiting : nullptr;
}

NetConnection* NetInterface::findAwaitingFrom(const NetAddress& address) const {
    for (const AwaitingAnswer& entry : mAwaitingAnswer) {
        if (entry.connection->getNetAddress().sameHostAndPort(address)) {
            return entry.connection;
        }
    }
    return nullptr;
}

void NetInterface::awaitAnswer(NetConnection* connection) {
    mAwaitingAnswer.pushBack(AwaitingAnswer{connection, getAccumulatedTimeMs()});
}

// A connection that is not on the list is no error; acceptConnection calls this without knowing.
void NetInterface::removeAwaitingAnswer(NetConnection* connection) {
    for (U32 i = 0; i < mAwaitingAnswer.size(); ++i) {
        if (mAwaitingAnswer[i].connection == connection) {
            mAwaitingAnswer.eraseAt(i);
            return;
        }
    }
}

// An overdue request is dropped unanswered, as one the script never heard of: the client
// asks again or gives up by its own count.
void NetInterface::dropOverdueRequests(U32 nowMs) {
    for (U32 i = 0; i < mAwaitingAnswer.size();) {
        // A copy, not a reference: the entry is still needed after eraseAt has taken it out of the
        // array.
        const AwaitingAnswer entry = mAwaitingAnswer[i];
        // Unsigned subtraction keeps the age right when the clock wraps: from 0xFFFFFF00 to
        // 0x00000100 is 512 ms. At the default limit an age of 30000 stays and 30001 is dropped.
        if (S64(nowMs - entry.sinceMs) <= S64(smPendingTimeoutMs)) {
            ++i;
            continue;
        }
        // The index stays where it is, since the next entry moves into this place. The entry
        // leaves the list before discard, so the list does not hold a connection that is going
        // away.
        mAwaitingAnswer.eraseAt(i);
        char peer[NetAddressTextSize];
        netAddressToText(entry.connection->getNetAddress(), peer);
        Con::logInfoIn(Con::LogSystem::Network,
                       "NetInterface: the connect request of %s had no answer in %d ms; dropped",
                       peer, smPendingTimeoutMs);
        entry.connection->discard();
    }
}
