// NetConnection: construction and removal, the connection list and address map, the base
// connect request, the packet error and the preferences.
#include "sim/netConnection.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "sim/ghostInfo.h"
#include "sim/netEvent.h"
#include "sim/netInterface.h"
#include "sim/netStringCache.h"

#include <cstdarg>
#include <map>

// Manages the life of a connection and the process-wide records of all connections. onConnected
// enters it in the connection list and, when networked, in the address map; both hold plain
// pointers, so it must leave them before its memory goes. The packet helpers measure stream space
// and create class instances, and the connect-request methods compare class group and checksum
// with the connection's own. Send rates, their derived periods and the last packet error are
// static and so shared by every connection.
IMPLEMENT_CONOBJECT(NetConnection);

S32 NetConnection::smPacketRateToServer = 32;
S32 NetConnection::smPacketRateToClient = 10;
S32 NetConnection::smPacketSize = 1000;
S32 NetConnection::smPingRetries = 15;
S32 NetConnection::smPingTimeoutMs = 4500;
// Far above what a world's ghost-always objects and datablocks queue at once.
S32 NetConnection::smMaxQueuedEvents = 32768;
S32 NetConnection::smMaxQueuedBytes = 16 * 1024 * 1024;
S32 NetConnection::smBytesSent = 0;
S32 NetConnection::smGhostUpdates = 0;
Vector<NetConnection*> NetConnection::smConnectionList;
SimObjectPtr<NetConnection> NetConnection::smConnectionToServer;
SimObjectPtr<NetConnection> NetConnection::smLocalClientConnection;
char NetConnection::smPacketError[PacketErrorSize] = {};
// Periods in milliseconds for the default rates: 1024 / 32 = 32 and, with integer division, 1024 /
// 10 = 102. checkMaxRate recomputes them.
U32 NetConnection::smSendPeriodToServerMs = 1024 / 32;
U32 NetConnection::smSendPeriodToClientMs = 1024 / 10;

namespace {

// The class checksum of each class group: nothing changes them.
constexpr U32 ClassGroupChecksums[AbstractClassRep::ClassGroupCount] = {0xFFFFFFFFu, 0, 0, 0};

constexpr S32 MinRateToServer = 8;
constexpr S32 MinRateToClient = 1;
constexpr S32 MaxRate = 32;
constexpr S32 MinPacketSize = 1000;
constexpr S32 MaxPacketSize = 1500;

// Networked connections by address, then port.
std::map<U64, NetConnection*>& addressMap() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static std::map<U64, NetConnection*> map;
    return map;
}

// Packs the four address bytes above the 16 port bits: bytes 1, 2, 3, 4 with port 5 give
// 0x010203040005. The bytes are widened to U64 first, as the result needs 48 bits.
U64 addressKey(const NetAddress& address) {
    const U64 ip = (U64(address.ip[0]) << 24) | (U64(address.ip[1]) << 16) |
                   (U64(address.ip[2]) << 8) | U64(address.ip[3]);
    return (ip << 16) | address.port;
}

S32 clampS32(S32 value, S32 low, S32 high) {
    return value < low ? low : (value > high ? high : value);
}

bool isNullAddress(const NetAddress& address) {
    // Zero needs both address and port to be 0; a zero address with a port set is not null.
    return addressKey(address) == 0;
}

} // namespace

// ---- Life ---------------------------------------------------------------------------------

NetConnection::NetConnection() : mLastHeardTimeMs(getAccumulatedTimeMs()) {
    // Script can write the rates directly, so each new connection brings them back into range.
    checkMaxRate();
}

NetConnection::~NetConnection() {
    NetInterface::get()->removePending(this);
    NetInterface::get()->removeAwaitingAnswer(this);
    leaveConnectionList();
    // A connection that never got as far as onConnected has no map entry, and looking for one
    // would log a false error.
    if (mWasConnected) {
        leaveAddressMap();
    }
    freeNotifies();
    closeSentFile();
    clearMissingFileList();
    clearEvents();
    allocGhostRecords(false);
    allocLocalGhosts(false);
    closeDemoReadStream();
}

// The packets in flight are judged lost, so their events return to the queues, which are
// then emptied; the ghost records let go of their objects.
void NetConnection::onRemove() {
    leaveConnectionList();
    while (mNotifyHead) {
        handleNotify(false);
    }
    clearEvents();
    resetGhosting();
    clearGhostAlwaysLoadList();
    closeSentFile();
    clearMissingFileList();
    Parent::onRemove();
}

// Joins the list in every case, but the map only when networked. If the address is already mapped,
// emplace keeps the first connection and this one is only logged, so findByAddress goes on
// returning the first.
void NetConnection::onConnected() {
    smConnectionList.pushBack(this);
    mInConnectionList = true;
    mWasConnected = true;
    if (!isNetworkConnection()) {
        return;
    }
    auto inserted = addressMap().emplace(addressKey(mAddress), this);
    if (!inserted.second) {
        char text[NetAddressTextSize];
        netAddressToText(mAddress, text);
        Con::logErrorIn(Con::LogSystem::Communication, "connection already in map: %s", text);
    }
}

void NetConnection::leaveConnectionList() {
    // Both onRemove and the destructor come here; the flag turns the second call into a no-op.
    if (!mInConnectionList) {
        return;
    }
    mInConnectionList = false;
    for (U32 i = 0; i < smConnectionList.size(); ++i) {
        if (smConnectionList[i] == this) {
            smConnectionList.eraseAt(i);
            return;
        }
    }
}

// Only this connection's own entry goes: a refused duplicate leaves the first one mapped.
void NetConnection::leaveAddressMap() {
    auto found = addressMap().find(addressKey(mAddress));
    if (found != addressMap().end() && found->second == this) {
        addressMap().erase(found);
        return;
    }
    // A connection that is not networked never joined the map; with a null address it passes here
    // without an error.
    if (!isNullAddress(mAddress)) {
        char text[NetAddressTextSize];
        netAddressToText(mAddress, text);
        Con::logErrorIn(Con::LogSystem::Communication, "connection not found in map: %s", text);
    }
}

// Drops the connection without an answer to the other side. The map entry does not depend on the
// flag cleared here: it goes in the destructor, by address.
void NetConnection::discard() {
    mDiscarded = true;
    setConnectionFlag(NetworkConnection, false);
    deleteSelf();
}

// Releases the packets still in flight without giving them a verdict, whereas onRemove runs each
// through handleNotify. The head moves on before the notify is deleted, so the list never starts
// at freed memory.
void NetConnection::freeNotifies() {
    while (PacketNotify* notify = mNotifyHead) {
        mNotifyHead = notify->next;
        releasePacketRecords(notify);
        delete notify;
    }
    mNotifyTail = nullptr;
}

void NetConnection::releasePacketRecords(PacketNotify* notify) {
    while (NetEventRecord* record = notify->events) {
        // The next record is read first, because release gives this one away. decRef drops the
        // reference the packet held on its event.
        notify->events = record->next;
        record->event->decRef();
        NetEventRecord::release(record);
    }
    releaseGhostRefs(notify);
}

// ---- Packet sections ----------------------------------------------------------------------

bool NetConnection::hasRoomForBits(const BitStream& stream, U32 bits) {
    // A stream of 1000 bytes holds 8000 bits: at position 7990, 10 more fit and 11 do not. The sum
    // is made in 64 bits so that it cannot wrap.
    return U64(stream.getBitPosition()) + bits <= U64(stream.size()) * 8;
}

bool NetConnection::hasPassedEnd(const BitStream& stream) {
    // Standing exactly at the end is not past it: with 1000 bytes, position 8000 gives false and
    // 8001 true.
    return U64(stream.getBitPosition()) > U64(stream.size()) * 8;
}

bool NetConnection::overranEstimate(const BitStream& stream, U32 entryBits, U32 estimateBits) {
    // Both conditions are needed: an entry larger than estimated that still ended inside the
    // stream does not count, nor does one that kept to its estimate.
    return entryBits > estimateBits && hasPassedEnd(stream);
}

// The stream's end may be passed, not its write limit: past that an entry would be cut.
bool NetConnection::entryFits(const BitStream& stream, U32 tailBits) {
    return !stream.hasError() && U64(stream.getBitPosition()) + tailBits <= stream.writeLimitBits();
}

// Reads a class number and creates the instance. A negative classId tells the caller that the
// number was invalid and the packet error is already set, with the caller's own source and line.
// The bit width depends on the class group, so both ends must use the same one, which the connect
// request checks.
ConsoleObject* NetConnection::readClassInstance(BitStream& stream, U32 classType,
                                                const char* errorSource, U32 errorLine,
                                                S32& classId) {
    const U32 group = mNetClassGroup;
    classId = stream.readClassNumber(AbstractClassRep::classIdBits(group, classType),
                                     AbstractClassRep::classCount(group, classType));
    if (classId < 0) {
        setPacketErrorAt(errorSource, errorLine);
        return nullptr;
    }
    return AbstractClassRep::create(group, classType, U32(classId));
}

NetConnection* NetConnection::findByAddress(const NetAddress& address) {
    auto found = addressMap().find(addressKey(address));
    return found == addressMap().end() ? nullptr : found->second;
}

void NetConnection::setConnectionToServer(NetConnection* connection) {
    smConnectionToServer = connection;
}

void NetConnection::setLocalClientConnection(NetConnection* connection) {
    smLocalClientConnection = connection;
}

// ---- State --------------------------------------------------------------------------------

void NetConnection::setConnectionFlag(U32 flag, bool on) {
    mConnectionFlags = on ? (mConnectionFlags | flag) : (mConnectionFlags & ~flag);
}

void NetConnection::describeAddress(char (&text)[NetAddressTextSize]) const {
    if (isLocalConnection()) {
        stringCopy(text, "local");
        return;
    }
    netAddressToText(mAddress, text);
}

void NetConnection::setSimulatedNetParams(F32 packetLoss, S32 latencyMs) {
    mSimPacketLoss = packetLoss;
    mSimLatencyMs = latencyMs;
}

// ---- Connect request, base part -----------------------------------------------------------

void NetConnection::writeConnectRequest(BitStream& stream) {
    stream.write(mNetClassGroup);
    stream.write(ClassGroupChecksums[mNetClassGroup]);
}

// Reads group and checksum in the order writeConnectRequest wrote them. A stream that ends early
// is Malformed and is judged first, since the values are then not usable; a complete request that
// does not match is Refused.
NetConnection::RequestCheck NetConnection::readBaseConnectRequest(BitStream& stream) {
    U32 classGroup = 0;
    U32 classChecksum = 0;
    stream.read(&classGroup);
    stream.read(&classChecksum);
    if (stream.hasError()) {
        return RequestCheck::Malformed;
    }
    // The table is indexed with this connection's own group, never with the number received.
    if (classGroup != mNetClassGroup || classChecksum != ClassGroupChecksums[mNetClassGroup]) {
        return RequestCheck::Refused;
    }
    return RequestCheck::Valid;
}

// Here refused and malformed requests give the same error text; checkRemoteBaseRequest treats them
// differently.
bool NetConnection::readConnectRequest(BitStream& stream, const char** errorText) {
    if (readBaseConnectRequest(stream) != RequestCheck::Valid) {
        *errorText = "CHR_INVALID";
        return false;
    }
    return true;
}

// Returns true only when reading may go on. A mismatch is answered with a rejection, while an
// unreadable request is dropped with no reply. After false the caller should leave the connection
// alone.
bool NetConnection::checkRemoteBaseRequest(NetInterface* netInterface, BitStream& stream) {
    switch (readBaseConnectRequest(stream)) {
    case RequestCheck::Valid:
        return true;
    case RequestCheck::Refused:
        netInterface->rejectConnection(this, "CHR_INVALID", "");
        return false;
    case RequestCheck::Malformed:
        discard();
        return false;
    }
    return false;
}

void NetConnection::readRemoteConnectRequest(NetInterface* netInterface, BitStream& stream) {
    // The result can be ignored, as nothing follows the base part here and a failure has already
    // been dealt with.
    checkRemoteBaseRequest(netInterface, stream);
}

// ---- Packet error -------------------------------------------------------------------------

void NetConnection::setPacketError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    formatBufferV(smPacketError, PacketErrorSize, format, arguments);
    va_end(arguments);
}

void NetConnection::setPacketErrorAt(const char* file, U32 line) {
    setPacketError("invalid packet - %s:%u", file, line);
}

// ---- Preferences --------------------------------------------------------------------------

void NetConnection::checkMaxRate() {
    smPacketRateToServer = clampS32(smPacketRateToServer, MinRateToServer, MaxRate);
    smPacketRateToClient = clampS32(smPacketRateToClient, MinRateToClient, MaxRate);
    smPacketSize = clampS32(smPacketSize, MinPacketSize, MaxPacketSize);
    smSendPeriodToServerMs = 1024 / U32(smPacketRateToServer);
    smSendPeriodToClientMs = 1024 / U32(smPacketRateToClient);
}

// Binds script names straight to the static variables. Writing a rate from script does not change
// its send period until checkMaxRate runs.
void NetConnection::registerGlobals() {
    Con::bindNativeVariable("Pref::Net::PacketRateToServer", TypeS32, &smPacketRateToServer);
    Con::bindNativeVariable("Pref::Net::PacketRateToClient", TypeS32, &smPacketRateToClient);
    Con::bindNativeVariable("pref::Net::PacketSize", TypeS32, &smPacketSize);
    Con::bindNativeVariable("Pref::Net::PingRetries", TypeS32, &smPingRetries);
    Con::bindNativeVariable("Pref::Net::PingTimeout", TypeS32, &smPingTimeoutMs);
    Con::bindNativeVariable("Pref::Net::MaxQueuedEvents", TypeS32, &smMaxQueuedEvents);
    Con::bindNativeVariable("Pref::Net::MaxQueuedBytes", TypeS32, &smMaxQueuedBytes);
    Con::bindNativeVariable("Stats::netBitsSent", TypeS32, &smBytesSent);
    Con::bindNativeVariable("Stats::netBitsReceived", TypeS32,
                            &ConnectionProtocol::smBytesReceived);
    Con::bindNativeVariable("Stats::netGhostUpdates", TypeS32, &smGhostUpdates);
}
