// The script methods of NetObject.
#include "sim/netObject.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "core/log.h"
#include "sim/netConnection.h"

namespace {

// Gives scripts access to a NetObject's scope and network flags. The two per-connection methods
// resolve the connection through one helper, log an error and change nothing when it isn't found,
// and otherwise hand the object to the connection; the remaining methods set or read the object's
// own state.
NetConnection* findConnection(const char* name) {
    SimObject* object = Sim::lookupObject(name);
    // The class test comes before the cast, so the name of some other kind of object gives null
    // just as an unknown name does.
    return object && object->isClassNetConnection() ? static_cast<NetConnection*>(object) : nullptr;
}

} // namespace

ConsoleMethod(NetObject, scopeToClient, void, 3, 3, "(connection)") {
    NetConnection* connection = findConnection(argv[2]);
    if (!connection) {
        Con::logError("NetObject::scopeToClient: Couldn't find connection %s", argv[2]);
        return;
    }
    connection->keepInScope(object);
}

ConsoleMethod(NetObject, clearScopeToClient, void, 3, 3, "(connection)") {
    NetConnection* connection = findConnection(argv[2]);
    if (!connection) {
        Con::logError("NetObject::clearScopeToClient: Couldn't find connection %s", argv[2]);
        return;
    }
    connection->releaseFromScope(object);
}

ConsoleMethod(NetObject, setScopeAlways, void, 2, 2, "()") {
    object->setScopeAlways();
}

ConsoleMethod(NetObject, isGhostAlways, S32, 2, 2, "()") {
    // Both flags must be set: a scope-always object that isn't ghostable answers 0.
    return object->isGhostable() && object->isScopeAlways() ? 1 : 0;
}

ConsoleMethod(NetObject, isNonCacheable, S32, 2, 2, "()") {
    return object->isNonCacheable() ? 1 : 0;
}

ConsoleMethod(NetObject, isCacheable, S32, 2, 2, "()") {
    return object->isNonCacheable() ? 0 : 1;
}

ConsoleMethod(NetObject, getGhostID, S32, 2, 2, "()") {
    // Gives -1 as long as no ghost index has been set.
    return object->ghostIndex();
}

ConsoleMethod(NetObject, isServerObject, bool, 2, 2, "()") {
    return object->isServerObject();
}

ConsoleMethod(NetObject, isClientObject, bool, 2, 2, "()") {
    return object->isGhost();
}

ConsoleMethod(NetObject, isGhost, bool, 2, 2, "()") {
    return object->isGhost();
}
