// The effects pack's start and shutdown, its effect-id counter and the zone-in notice.
#include "spk/sparkwork.h"

#include "spk/clientZoneInEvent.h"
#include "spk/spkParticlePaths.h"
#include "spk/spkZodiacList.h"

#include "game/gameConnection.h"
#include "sim/netObject.h"

#include "core/log.h"
#include "core/vector.h"

namespace {
constexpr U16 LastEffectId = 0x3FFF;
U16 gLastEffectId = 0;

Vector<NetObject*>& registeredObjects() {
    static Vector<NetObject*>* objects = new Vector<NetObject*>;
    return *objects;
}

S32 findRegistered(const NetObject* object) {
    const Vector<NetObject*>& objects = registeredObjects();
    for (U32 i = 0; i < objects.size(); ++i) {
        if (objects[i] == object) {
            return S32(i);
        }
    }
    return -1;
}
} // namespace

void Sparkwork::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "Sparkwork::init");
    spkZodiacList::installHooks();
    spkParticlePaths::install();
}

void Sparkwork::shutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "Sparkwork::shutdown");
    spkZodiacList::removeHooks();
    spkParticlePaths::remove();
}

U16 Sparkwork::nextEffectId() {
    gLastEffectId = gLastEffectId >= LastEffectId ? 1 : U16(gLastEffectId + 1);
    return gLastEffectId;
}

void Sparkwork::registerScopeAlwaysObject(NetObject* object) {
    if (object && findRegistered(object) < 0) {
        registeredObjects().pushBack(object);
    }
}

void Sparkwork::unregisterScopeAlwaysObject(NetObject* object) {
    const S32 index = findRegistered(object);
    if (index >= 0) {
        registeredObjects().eraseAt(U32(index));
    }
}

bool Sparkwork::isRegistered(const NetObject* object) {
    return findRegistered(object) >= 0;
}

NetObject* Sparkwork::findScopeAlwaysObject(U16 id) {
    if (id == 0) {
        return nullptr;
    }
    for (NetObject* object : registeredObjects()) {
        if (object->effectId() == id) {
            return object;
        }
    }
    return nullptr;
}

U32 Sparkwork::registeredCount() {
    return registeredObjects().size();
}

void Sparkwork::newClientNotify(GameConnection* connection) {
    connection->setZonedIn(true);
}

void Sparkwork::notifyClientZoneIn() {
    GameConnection* connection = GameConnection::getConnectionToServer();
    if (connection && connection->isInConnectionList() && !connection->isZonedIn() &&
        connection->viewObject()) {
        connection->setZonedIn(true);
        connection->postNetEvent(new ClientZoneInEvent);
    }
    spkZodiacList::clear();
}
