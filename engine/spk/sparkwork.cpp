// The effects pack's start and shutdown, its registries and the zone-in notice.
#include "spk/sparkwork.h"

#include "spk/clientZoneInEvent.h"
#include "spk/spkChoreographer.h"
#include "spk/sparkworkPreferences.h"
#include "spk/spkParticlePaths.h"
#include "spk/spkResidueMgr.h"
#include "spk/spkSelectron.h"
#include "spk/spkZodiacList.h"

#include "game/effectsPackLink.h"
#include "game/gameConnection.h"
#include "sim/effectIds.h"
#include "sim/netObject.h"

#include "core/log.h"

#include <vector>

namespace {
// Made on first use and never deleted, so the list can still be reached while static objects are
// being destroyed. It holds plain pointers in registration order and owns none of the objects;
// findScopeAlwaysObject depends on that order.
std::vector<NetObject*>& registeredObjects() {
    static std::vector<NetObject*>* objects = new std::vector<NetObject*>;
    return *objects;
}

// Starts at 1 because registerChoreographer returns 0 for "no choreographer".
U32 gNextChoreographerId = 1;

std::vector<spkChoreographer*>& serverChoreographers() {
    static std::vector<spkChoreographer*>* list = new std::vector<spkChoreographer*>;
    return *list;
}

std::vector<spkChoreographer*>& clientChoreographers() {
    static std::vector<spkChoreographer*>* list = new std::vector<spkChoreographer*>;
    return *list;
}

// Removes the first match and keeps the order of the rest. The loop must end at the erase, which
// shifts the later entries down; false tells the caller that nothing was listed.
bool removeFrom(std::vector<spkChoreographer*>& list, spkChoreographer* choreographer) {
    for (U32 i = 0; i < list.size(); ++i) {
        if (list[i] == choreographer) {
            list.erase(list.begin() + i);
            return true;
        }
    }
    return false;
}

std::vector<spkSelectronData*>& selectronData() {
    static std::vector<spkSelectronData*>* list = new std::vector<spkSelectronData*>;
    return *list;
}

// The flags have to drop before the list is emptied: registerSelectronData turns away data whose
// flag is set, so a datablock left flagged could not be listed again.
void clearSelectronData() {
    for (spkSelectronData* data : selectronData()) {
        data->setInRegistry(false);
    }
    selectronData().clear();
}

// Every listed object leaves the registry, its in-registry flag cleared.
void clearScopeAlwaysObjects() {
    for (NetObject* object : registeredObjects()) {
        object->setEffectsPackRegistered(false);
    }
    registeredObjects().clear();
}

// The calls that game objects make into the pack. The address also serves as identity: shutdown
// compares it with the installed link.
const EffectsPackLink Link = {
    Sparkwork::registerScopeAlwaysObject,
    Sparkwork::unregisterScopeAlwaysObject,
    Sparkwork::notifyClientZoneIn,
};

// The index is signed so that -1 can mean "not listed"; callers test for >= 0 before they use it.
S32 findRegistered(const NetObject* object) {
    const std::vector<NetObject*>& objects = registeredObjects();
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
    gNextChoreographerId = 1;
    SparkworkPreferences::bind();
    spkZodiacList::installHooks();
    spkParticlePaths::install();
    spkResidueMgr::create();
    // Installed last, so the hooks, the particle paths and the residue manager are in place before
    // a game object can reach the pack through the link.
    setEffectsPackLink(&Link);
}

void Sparkwork::shutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "Sparkwork::shutdown");
    // Withdrawn before anything is torn down, so no game object calls in halfway. A link that
    // someone else has installed since stays as it is.
    if (effectsPackLink() == &Link) {
        setEffectsPackLink(nullptr);
    }
    spkResidueMgr::destroy();
    clearScopeAlwaysObjects();
    serverChoreographers().clear();
    clientChoreographers().clear();
    clearSelectronData();
    spkZodiacList::removeHooks();
    spkParticlePaths::remove();
}

U16 Sparkwork::nextEffectId() {
    return EffectIds::next();
}

// Returns the counter's value from before the increment: after init the first choreographer gets 1
// and the second 2. A null one gets 0 and uses up no number.
U32 Sparkwork::registerChoreographer(spkChoreographer* choreographer) {
    if (!choreographer) {
        return 0;
    }
    serverChoreographers().push_back(choreographer);
    return gNextChoreographerId++;
}

void Sparkwork::unregisterChoreographer(spkChoreographer* choreographer) {
    if (!removeFrom(serverChoreographers(), choreographer)) {
        Con::logError("Sparkwork::unregisterChoreographer() -- failed to find choreographer in "
                      "list.");
    }
}

void Sparkwork::addClientChoreographer(spkChoreographer* choreographer) {
    // Id 0 means no server copy has named this choreographer, so no lookup by id could ask for it
    // and it stays off the list.
    if (choreographer && choreographer->choreographerId() != 0) {
        clientChoreographers().push_back(choreographer);
    }
}

void Sparkwork::unregisterClientChoreographer(spkChoreographer* choreographer) {
    // The same test as in addClientChoreographer: one that was kept off the list for its id 0
    // leaves quietly instead of logging an error.
    if (!choreographer || choreographer->choreographerId() == 0) {
        return;
    }
    if (!removeFrom(clientChoreographers(), choreographer)) {
        Con::logError("Sparkwork::unregisterClientChoreographer() -- failed to find "
                      "choreographer in list.");
    }
}

spkChoreographer* Sparkwork::findClientChoreographer(U32 id) {
    for (spkChoreographer* choreographer : clientChoreographers()) {
        if (choreographer->choreographerId() == id) {
            return choreographer;
        }
    }
    return nullptr;
}

void Sparkwork::registerSelectronData(spkSelectronData* data) {
    // The flag mirrors membership of the list, so a repeated registration is caught without a
    // search.
    if (!data || data->isInRegistry()) {
        return;
    }
    selectronData().push_back(data);
    data->setInRegistry(true);
}

// Null is never listed, so a null or unlisted datablock falls through to the log without being
// dereferenced.
void Sparkwork::unregisterSelectronData(spkSelectronData* data) {
    std::vector<spkSelectronData*>& list = selectronData();
    for (U32 i = 0; i < list.size(); ++i) {
        if (list[i] == data) {
            list.erase(list.begin() + i);
            data->setInRegistry(false);
            return;
        }
    }
    Con::logError("Sparkwork::unregisterSelectronData() -- failed to find selectron in list.");
}

// When several datablocks serve the same types and style, the one registered first wins.
spkSelectronData* Sparkwork::findSelectronData(U32 typeMask, U8 style) {
    for (spkSelectronData* data : selectronData()) {
        if (data->serves(typeMask, style)) {
            return data;
        }
    }
    return nullptr;
}

void Sparkwork::registerScopeAlwaysObject(NetObject* object) {
    if (!object || findRegistered(object) >= 0) {
        return;
    }
    // Listed before the choreographers hear of it, so a lookup by effect id made while they bind
    // already finds the object. An object that is no SceneObject is listed too, but no
    // choreographer is told.
    registeredObjects().push_back(object);
    if (SceneObject* arrived = dynamic_cast<SceneObject*>(object)) {
        // A copy: binding may make a choreographer register or leave.
        const std::vector<spkChoreographer*> waiting = clientChoreographers();
        for (spkChoreographer* choreographer : waiting) {
            choreographer->restoreScopedObject(arrived);
        }
    }
}

// An object that is not listed is ignored without a log. Its in-registry flag is not changed here,
// unlike in clearScopeAlwaysObjects.
void Sparkwork::unregisterScopeAlwaysObject(NetObject* object) {
    const S32 index = findRegistered(object);
    if (index >= 0) {
        registeredObjects().erase(registeredObjects().begin() + U32(index));
    }
}

bool Sparkwork::isRegistered(const NetObject* object) {
    return findRegistered(object) >= 0;
}

NetObject* Sparkwork::findScopeAlwaysObject(U16 id) {
    // 0 is never handed out as an effect id; without this test the search could return an object
    // that merely has no id yet.
    if (id == 0) {
        return nullptr;
    }
    const std::vector<NetObject*>& objects = registeredObjects();
    // Searched from the newest back, because ids start again at 1 after 0x3FFF and two objects may
    // share one: the later registration wins. The test comes before the decrement takes effect, so
    // three objects give 2, 1, 0 and an empty list gives no step.
    for (U32 i = objects.size(); i-- > 0;) {
        if (objects[i]->effectId() == id) {
            return objects[i];
        }
    }
    return nullptr;
}

U32 Sparkwork::registeredCount() {
    return registeredObjects().size();
}

// The connection must not be null; both callers make sure of that. The script function does not
// look at the zoned-in flag first, so each call from script marks the choreographers dirty again.
void Sparkwork::newClientNotify(GameConnection* connection) {
    connection->setZonedIn(true);
    for (spkChoreographer* choreographer : serverChoreographers()) {
        choreographer->markStateDirty();
    }
}

// Server choreographers and the id counter are left alone, so ids keep rising from one mission to
// the next.
void Sparkwork::endMissionNotify() {
    clearScopeAlwaysObjects();
    for (spkChoreographer* choreographer : clientChoreographers()) {
        // With its id gone, a choreographer that unregisters later returns early in
        // unregisterClientChoreographer instead of logging that it is missing from the emptied
        // list.
        choreographer->clearChoreographerId();
    }
    clientChoreographers().clear();
    clearSelectronData();
}

void Sparkwork::notifyClientZoneIn() {
    GameConnection* connection = GameConnection::getConnectionToServer();
    if (connection && connection->isInConnectionList() && !connection->isZonedIn() &&
        connection->viewObject()) {
        // Set on the client's own connection as the mark that the notice went out; without it a
        // new event would be posted every frame.
        connection->setZonedIn(true);
        connection->postNetEvent(new ClientZoneInEvent);
    }
    // Outside the condition on purpose of order: the lists are emptied on every call, with or
    // without a connection.
    spkZodiacList::clear();
}
