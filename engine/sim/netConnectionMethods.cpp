// The script methods of NetConnection.
#include "sim/netConnection.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "core/resManager.h"
#include "platform/platformString.h"
#include "sim/netInterface.h"

// The two counts are the least and most arguments accepted, and they include the method name and
// the object, so the first script argument is argv[2]. An address that does not parse is logged
// and leaves the connection as it was.
ConsoleMethod(NetConnection, connect, void, 3, 3, "(address)") {
    NetAddress address;
    if (!parseNetAddress(argv[2], address)) {
        Con::logError("NetConnection::connect: invalid address - %s", argv[2]);
        return;
    }
    object->setNetAddress(address);
    // The address has to be set by now, since this call is handed only the connection.
    NetInterface::get()->startConnection(object);
}

ConsoleMethod(NetConnection, connectLocal, const char*, 2, 2, "()") {
    char error[NetInterface::ErrorTextSize];
    if (NetInterface::get()->connectLocal(object, error)) {
        return "";
    }
    // The error array ends with this call, so its text moves into a return string of the same
    // size.
    char* result = Con::allocReturnString(NetInterface::ErrorTextSize);
    stringCopy(result, error);
    return result;
}

ConsoleMethod(NetConnection, getAddress, const char*, 2, 2, "()") {
    char* text = Con::allocReturnString(NetAddressTextSize);
    char address[NetAddressTextSize];
    object->describeAddress(address);
    stringCopy(text, address);
    return text;
}

// Restarts the silence clock that checkPeerAlive reads and zeroes the ping count, calling
// onRestored first if pings were outstanding.
ConsoleMethod(NetConnection, keepAlive, void, 2, 2, "()") {
    object->keepAlive();
}

ConsoleMethod(NetConnection, checkMaxRate, void, 2, 2, "()") {
    NetConnection::checkMaxRate();
}

ConsoleMethod(NetConnection, setSimulatedNetParams, void, 4, 4, "(packetLoss, latencyMs)") {
    object->setSimulatedNetParams(stringToFloat(argv[2]), stringToInt(argv[3]));
}

ConsoleMethod(NetConnection, getPing, S32, 2, 2, "()") {
    return S32(object->getRoundTripTime());
}

// Scales a fraction to whole percent and drops the rest: 0.129 gives 12.
ConsoleMethod(NetConnection, getPacketLoss, S32, 2, 2, "()") {
    return S32(object->getPacketLoss() * 100.0f);
}

// Gives 0 for an index out of range, an empty slot, or a connection with no local ghost table.
ConsoleMethod(NetConnection, resolveGhostID, S32, 3, 3, "(ghostIndex)") {
    NetObject* ghost = object->clientGhostAt(stringToInt(argv[2]));
    return ghost ? S32(ghost->getId()) : 0;
}

// Looks in the server's records whatever their flags, so an object whose creation is still unsent
// resolves here, though getGhostIndex gives -1 for it. A record already detached from its object
// gives 0.
ConsoleMethod(NetConnection, resolveObjectFromGhostIndex, S32, 3, 3, "(ghostIndex)") {
    NetObject* served = object->serverGhostObjectAt(stringToInt(argv[2]));
    return served ? S32(served->getId()) : 0;
}

ConsoleMethod(NetConnection, getGhostID, S32, 3, 3, "(object)") {
    SimObject* named = Sim::lookupObject(argv[2]);
    // The class test must come before the static_cast below, which checks nothing itself.
    if (!named || !named->isClassNetObject()) {
        Con::logError("NetConnection::serverToGhostID - could not find specified object");
        return -1;
    }
    return object->getGhostIndex(static_cast<NetObject*>(named));
}

ConsoleMethod(NetConnection, getGhostsActive, S32, 2, 2, "()") {
    return object->ghostsActive();
}

// ---- Mission cache ------------------------------------------------------------------------

ConsoleMethod(NetConnection, startCache, bool, 3, 3, "(missionPath)") {
    return object->startCache(argv[2]);
}

ConsoleMethod(NetConnection, stopCache, S32, 2, 2, "()") {
    return object->stopCache();
}

ConsoleMethod(NetConnection, deleteCacheFile, bool, 3, 3, "(missionPath)") {
    return object->deleteCacheFile(argv[2]);
}

ConsoleMethod(NetConnection, getCacheCRC, S32, 3, 3, "(missionPath)") {
    return object->getCacheCRC(argv[2]);
}

ConsoleMethod(NetConnection, readCacheFile, bool, 3, 3, "(missionPath)") {
    return object->readCacheFile(argv[2]);
}

ConsoleMethod(NetConnection, loadCachePhase1, void, 4, 4, "(sequence, missionPath)") {
    object->loadCachePhase1(stringToInt(argv[2]), argv[3]);
}

// Both arguments are ignored, yet the counts still oblige scripts to pass them.
ConsoleMethod(NetConnection, loadCachePhase2, void, 4, 4, "(unused, unused)") {
    object->loadCachePhase2();
}

// The checksum of the mission's cache file through the resource manager, with no date
// check; 0 when there is none.
ConsoleFunction(getCacheCRC, S32, 2, 2, "(missionPath)") {
    char name[ResManager::PathBufferSize];
    U32 crc = 0;
    ResManager* resources = ResManager::get();
    if (!resources || !NetConnection::cacheFileName(argv[1], name, sizeof(name)) ||
        !resources->getCRC(name, crc, InitialCrc)) {
        return 0;
    }
    // A checksum above 0x7FFFFFFF reaches scripts as a negative number: 0xFFFFFFFF becomes -1.
    return S32(crc);
}
