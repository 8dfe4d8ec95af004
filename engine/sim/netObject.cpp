// NetObject: registration and removal, the dirty mask and the process-wide list of dirty
// objects, the ghost records, the scope-always set, effect ids and the default operations.
#include "sim/netObject.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/log.h"
#include "platform/platformString.h"
#include "sim/effectIds.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_NETOBJECT(NetObject);

// Head of a doubly linked list threaded through the objects themselves. Outside a flush, an object
// is linked exactly when its mDirtyMask is not zero; the functions below use the mask as the
// membership test.
NetObject* NetObject::smDirtyList = nullptr;
bool NetObject::smEditorActive = false;

namespace {

// An object passed over 5 times gets priority 0.5, so waiting raises its turn.
constexpr F32 SkipPriorityStep = 0.1f;

// "isNetCacheable": only a value that begins with "0" marks the object non-cacheable.
bool setNetCacheable(ConsoleObject* object, const char* data) {
    NetObject* netObject = static_cast<NetObject*>(object);
    // The flag has the opposite sense of the field. Null data counts as cacheable, and so does
    // "false"; "0.5" marks the object non-cacheable by its first character.
    if (data && data[0] == '0') {
        netObject->setNetFlags(NetObject::NonCacheable);
    } else {
        netObject->clearNetFlags(NetObject::NonCacheable);
    }
    return false;
}

const char* getNetCacheable(ConsoleObject* object, const char* data) {
    return static_cast<NetObject*>(object)->isNonCacheable() ? "0" : "1";
}

} // namespace

NetObject::~NetObject() {
    // The list holds plain pointers, so an object destroyed while dirty would leave its neighbours
    // or the head pointing at freed memory.
    unlinkFromDirtyList();
    // Never registered or never removed: its records must not outlive it.
    while (!mGhostRecords.empty()) {
        mGhostRecords.last()->connection->detachObject(mGhostRecords.last());
    }
}

void NetObject::registerFields() {
    Parent::registerFields();
    declareAccessorField("isNetCacheable", TypeS32, Offset(mNetFlags, NetObject), setNetCacheable,
                         getNetCacheable, "Whether the object may be stored in the mission cache");
}

bool NetObject::onAdd() {
    // Ghosts are left out: the variable concerns objects being loaded on the server side.
    if (!isGhost() && Con::getVariableBool("$LoadingNonCacheableObjects", false)) {
        setNetFlags(NonCacheable);
    }
    // The flag may have been set before registration, when the object was not yet in the
    // ghost-always set; setScopeAlways adds it now.
    if (isScopeAlways()) {
        setScopeAlways();
    }
    return Parent::onAdd();
}

void NetObject::onRemove() {
    // The connections let go of the object before the parent's removal runs. A ghost has a tie in
    // the other direction too: the connection that is its group keeps track of it and is told to
    // forget it.
    removeAllGhosts();
    if (isGhost()) {
        SimGroup* group = getGroup();
        if (group && group->isClassNetConnection()) {
            static_cast<NetConnection*>(group)->forgetLocalGhost(this);
        }
    }
    Parent::onRemove();
}

const char* NetObject::debugString() {
    const char* text = Parent::debugString();
    char* buffer = debugTextBuffer();
    if (text == buffer) {
        const U32 length = stringLength(buffer);
        formatBuffer(buffer + length, DebugTextSize - length, "%s", isGhost() ? "-c" : "-s");
    }
    return buffer;
}

// ---- Default operations -------------------------------------------------------------------

F32 NetObject::updatePriority(CameraScopeQuery* query, U32 updateMask, S32 skipCount) {
    return F32(skipCount) * SkipPriorityStep;
}

U32 NetObject::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    // Clients that cached a scope-always object would miss a later change, hence the error. It is
    // not logged in the editor, for non-cacheable objects or before ghosting has started. It is a
    // report only; the default packs nothing and returns 0.
    if (!smEditorActive && isScopeAlways() && !isNonCacheable() && connection &&
        connection->isGhostingStarted()) {
        Con::logError("ScopeAlways object is changing after ghost always objects were sent,  "
                      "This will break the CACHE file object: %s",
                      debugString());
    }
    return 0;
}

// Every ghostable server object of the tree, unless it is scope-always (those are scoped
// by the ghost-always set).
void NetObject::cameraScopeQuery(NetConnection* connection, CameraScopeQuery* query) {
    for (SimSetTreeIterator it(Sim::rootGroup()); it.current(); it.advance()) {
        SimObject* object = it.current();
        if (!object->isClassNetObject()) {
            continue;
        }
        NetObject* netObject = static_cast<NetObject*>(object);
        // Ghosts are skipped because they stand for another process's objects and are not to be
        // passed on.
        if (netObject->isGhostable() && !netObject->isScopeAlways() && !netObject->isGhost()) {
            connection->scopeObject(netObject);
        }
    }
}

void NetObject::cleanDirtyUnpackMasks() {
    if (getId() == 0) {
        Con::logError("simID = 0 in cleanDirtyUnpackMasks! %s", debugString());
    }
}

// ---- Dirty state --------------------------------------------------------------------------

void NetObject::markDirty(U32 bits) {
    // Only the step from clean to dirty links the object; linking it twice would corrupt the list.
    // From mask 0, markDirty(4) puts it at the head, and markDirty(1) then just makes the mask 5.
    if (mDirtyMask == 0 && bits != 0) {
        mPrevDirty = nullptr;
        mNextDirty = smDirtyList;
        if (smDirtyList) {
            smDirtyList->mPrevDirty = this;
        }
        smDirtyList = this;
    }
    mDirtyMask |= bits;
}

void NetObject::unlinkFromDirtyList() {
    // A zero mask means not linked, which makes repeated calls harmless and lets clearDirtyBits
    // call this for a clean object.
    if (mDirtyMask == 0) {
        return;
    }
    if (mPrevDirty) {
        mPrevDirty->mNextDirty = mNextDirty;
    } else {
        // No predecessor means the object is the head, so the head moves on.
        smDirtyList = mNextDirty;
    }
    if (mNextDirty) {
        mNextDirty->mPrevDirty = mPrevDirty;
    }
    mPrevDirty = nullptr;
    mNextDirty = nullptr;
    mDirtyMask = 0;
}

void NetObject::clearDirtyBits(U32 bits) {
    if (isDeleted()) {
        return;
    }
    // With mask 6, clearing 2 leaves 4 and the object stays linked; clearing 6 leaves 0 and it
    // must be unlinked, or the mask would no longer tell membership.
    const U32 remaining = mDirtyMask & ~bits;
    if (remaining == 0) {
        unlinkFromDirtyList();
    } else {
        mDirtyMask = remaining;
    }
    // Bits from an earlier flush are already with the connections, so clearing the object's own
    // mask alone would still let them be sent.
    for (GhostInfo* record : mGhostRecords) {
        record->connection->clearPendingBits(record, bits);
    }
}

// Hands each object's dirty bits to all connections that have a ghost record for it, then empties
// the list. An object without records simply loses its bits.
void NetObject::flushDirtyObjects() {
    NetObject* object = smDirtyList;
    smDirtyList = nullptr;
    while (object) {
        // Fetched first, because the links are cleared below.
        NetObject* next = object->mNextDirty;
        if (!object->isDeleted() && object->mDirtyMask) {
            for (GhostInfo* record : object->mGhostRecords) {
                record->connection->addPendingBits(record, object->mDirtyMask);
            }
        }
        // Done for deleted objects too, although their bits go nowhere: every object leaves the
        // list clean and can be linked again by markDirty.
        object->mDirtyMask = 0;
        object->mPrevDirty = nullptr;
        object->mNextDirty = nullptr;
        object = next;
    }
}

// ---- Ghost records ------------------------------------------------------------------------

void NetObject::attachGhostRecord(GhostInfo* record) {
    // The record remembers its own place, so detachGhostRecord can find it without a search.
    record->objectRecordIndex = mGhostRecords.size();
    mGhostRecords.pushBack(record);
}

// The last record takes the place of the one that leaves.
void NetObject::detachGhostRecord(GhostInfo* record) {
    const U32 at = record->objectRecordIndex;
    // Catches a record that was already detached: its index was reset to 0, and place 0 is empty
    // or holds another record.
    if (at >= mGhostRecords.size() || mGhostRecords[at] != record) {
        return;
    }
    GhostInfo* moved = mGhostRecords.last();
    mGhostRecords[at] = moved;
    // From A, B, C, detaching A gives C, B, and C must now carry index 0. If the record is itself
    // the last one, this writes its old index back, which is why its reset comes after.
    moved->objectRecordIndex = at;
    mGhostRecords.popBack();
    record->objectRecordIndex = 0;
}

void NetObject::removeAllGhosts() {
    // The loop ends only because detachObject takes the record out of mGhostRecords. Taking the
    // last one each time means no other record has to move.
    while (!mGhostRecords.empty()) {
        mGhostRecords.last()->connection->detachObject(mGhostRecords.last());
    }
}

// ---- Scope always -------------------------------------------------------------------------

void NetObject::setScopeAlways() {
    if (!isGhostable() || isGhost()) {
        return;
    }
    setNetFlags(ScopeAlways);
    SimSet* ghostAlways = Sim::ghostAlwaysSet();
    // Membership of the set decides, not the flag, since onAdd calls this with the flag already
    // set. A second call ends here.
    if (!ghostAlways || ghostAlways->isMember(this)) {
        return;
    }
    if (ghostAlways->size() >= MaxGhostAlwaysObjects) {
        Con::logError("Attempting to ghost more than %d network objects.",
                      S32(MaxGhostAlwaysObjects));
        return;
    }
    ghostAlways->addObject(this);
    // Clients whose ghosting has already started are given the object directly, as they began
    // before it joined the set.
    if (SimGroup* clients = Sim::clientGroup()) {
        for (SimObject* member : *clients) {
            if (!member->isClassNetConnection()) {
                continue;
            }
            NetConnection* connection = static_cast<NetConnection*>(member);
            if (connection->isGhostingStarted()) {
                connection->scopeObject(this);
            }
        }
    }
}

void NetObject::clearScopeAlways() {
    if (isGhost()) {
        return;
    }
    clearNetFlags(ScopeAlways);
    if (SimSet* ghostAlways = Sim::ghostAlwaysSet()) {
        ghostAlways->dropObject(this);
    }
    // Existing ghosts go as well. With the flag cleared, a ghostable object is again one that
    // cameraScopeQuery may scope, and it can then be ghosted anew.
    removeAllGhosts();
}

// ---- Effect ids ---------------------------------------------------------------------------

U16 NetObject::acquireEffectId() {
    // The users share one id, counted. The first acquire takes a new id and reports the change;
    // further ones return the same id without a report. Each acquire needs one releaseEffectId.
    if (mEffectIdCount == 0) {
        mEffectId = EffectIds::next();
        onEffectIdChanged();
    }
    ++mEffectIdCount;
    return mEffectId;
}

void NetObject::releaseEffectId() {
    // A release without an acquire is ignored; otherwise the count would wrap below zero and the
    // id would stay in use.
    if (mEffectIdCount == 0) {
        return;
    }
    // The last release sets the id to 0 before the report, so onEffectIdChanged sees the new
    // value. After two acquires, the first release changes nothing visible.
    if (--mEffectIdCount == 0) {
        mEffectId = 0;
        onEffectIdChanged();
    }
}
