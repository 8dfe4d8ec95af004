// SimObject: construction, registration and removal, ids and names, the default virtual
// operations and the relations to namespaces and groups.
#include "console/simObject.h"

#include "console/callStack.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/objectCallbacks.h"
#include "console/scriptEvalState.h"
#include "console/scriptNumbers.h"
#include "console/sim.h"
#include "console/simDictionary.h"
#include "console/simEvent.h"
#include "console/simFieldDictionary.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

// Takes an object from construction through registration, naming and removal to destruction.
// addToSim enters it in the global id and name dictionaries and then calls onAdd; removeFromSim
// undoes this under the guard of the Removed flag, and is reached from deleteSelf, a failed onAdd
// or the owning group. The destructor repeats the unlinking for objects that skipped those paths.
// A new name or id is set only while the object is out of the dictionaries concerned.
IMPLEMENT_CONOBJECT(SimObject);

namespace {

const char* callStackText() {
    return Con::getCallStackString(-1, nullptr, 0);
}

StringTableEntry internedNameOrNull(const char* name) {
    return name && name[0] ? internString(name, false) : nullptr;
}

} // namespace

SimObject::SimObject() = default;

// An object destroyed without deleteSelf (never registered, unregistered by its group, or
// deleted natively) still leaves its group, the dictionaries and the event queue and tells
// its watchers, so nothing keeps pointing at it.
SimObject::~SimObject() {
    // Leaving the group would otherwise call the script's onGroupRemove on an object already being
    // destroyed.
    mGroupCallbacks = false;
    if (mGroup) {
        mGroup->dropObject(this);
    }
    leaveGlobalDictionaries();
    Sim::cancelEventsFor(this);
    dropHeldWatches();
    notifyWatchers();
    delete mFieldDictionary;
    if (gEvalState.thisObject == this) {
        gEvalState.thisObject = nullptr;
    }
}

void SimObject::registerFields() {
    declareScalarField("internalName", TypeString, Offset(mInternalName, SimObject));
}

// ---- Registration -------------------------------------------------------------------------

bool SimObject::addToSim() {
    SimIdDictionary* ids = Sim::idDictionary();
    if (!ids) {
        Con::logError("SimObject::addToSim: the object model is not started; %s not registered",
                      debugString());
        return false;
    }
    if (isProperlyAdded()) {
        Con::logError("SimObject::addToSim: %s is registered already", debugString());
        return false;
    }
    // Lets a removed object register again, and makes the removal after a failed onAdd run in
    // full.
    mFlags &= ~(Deleted | Removed);
    if (mId == 0) {
        mId = Sim::takeNextObjectId();
    }
    ids->insert(this);
    Sim::nameDictionary()->insert(this);
    // The object is in both dictionaries while onAdd runs. On failure it is unregistered but not
    // deleted, so the caller still has it to dispose of.
    if (!onAdd()) {
        removeFromSim();
        return false;
    }
    return true;
}

bool SimObject::addToSimWithId(SimObjectId id) {
    // An object not yet registered just stores the id, which addToSim then keeps; 0 makes addToSim
    // take the next one.
    setId(id);
    return addToSim();
}

bool SimObject::addToSimNamed(const char* name) {
    setObjectName(name);
    return addToSim();
}

// A second removal (a member unregistered with its group, deleted later) only leaves the
// group: the steps before ran once already.
void SimObject::removeFromSim() {
    if (isRemoved()) {
        if (mGroup) {
            mGroup->dropObject(this);
        }
        return;
    }
    // Set before any callback, so a nested call during onRemove takes the short path above.
    mFlags |= Removed;
    onRemove();
    dropHeldWatches();
    // A group unregistering its members clears this link first, so they stay on its list for its
    // destructor to delete.
    if (mGroup) {
        mGroup->dropObject(this);
    }
    notifyWatchers();
    leaveGlobalDictionaries();
    Sim::cancelEventsFor(this);
}

void SimObject::deleteSelf() {
    if (isDeleted()) {
        return;
    }
    // Set before the callback: if onDelete deletes the object again, that call returns at once,
    // and the event loop skips events for it.
    mFlags |= Deleted;
    if (ObjectCallbacks::isDefined(this, "onDelete")) {
        Con::executeObjectMethod(this, 1, "onDelete");
    }
    // Must come before delete, since virtual calls made from the destructor would no longer reach
    // a derived class's onRemove.
    removeFromSim();
    delete this;
}

void SimObject::leaveGlobalDictionaries() {
    // The flags are not consulted, because removal gets here after SimObject::onRemove has cleared
    // Added.
    if (SimNameDictionary* names = Sim::nameDictionary()) {
        names->remove(this);
    }
    if (SimIdDictionary* ids = Sim::idDictionary()) {
        ids->remove(this);
    }
}

// ---- Ids and names ------------------------------------------------------------------------

void SimObject::setId(SimObjectId id) {
    SimIdDictionary* ids = Sim::idDictionary();
    // An unregistered object may hold 0 until addToSim, but a registered one given 0 takes a new
    // id at once: with 1200 next, setId(0) makes it 1200.
    if (!isProperlyAdded() || !ids) {
        mId = id;
        return;
    }
    ids->remove(this);
    mId = id ? id : Sim::takeNextObjectId();
    ids->insert(this);
}

void SimObject::setObjectName(const char* name) {
    SimObject* previous = name && name[0] ? Sim::lookupObject(name) : nullptr;
    if (previous == this) {
        Con::logDebugIn(Con::LogSystem::Initialization,
                        "naming an object the same thing twice: %s. %s", debugString(),
                        callStackText());
        return;
    }
    if (name && isDigitChar(U8(name[0]))) {
        Con::logErrorIn(Con::LogSystem::Initialization,
                        "naming an object with a leading digit: \"%s\" %s. %s", name, debugString(),
                        callStackText());
    }
    StringTableEntry interned = internedNameOrNull(name);
    // Must precede the assignment to mObjectName, so that the removal still sees the old name.
    leaveNameDictionaries();
    mObjectName = interned;
    enterNameDictionaries();
    if (previous && previous->isClassDataBlock()) {
        reportStompedName(previous);
    }
}

void SimObject::leaveNameDictionaries() {
    if (mGroup) {
        mGroup->getNameDictionary().remove(this);
    }
    if (isProperlyAdded() && Sim::nameDictionary()) {
        Sim::nameDictionary()->remove(this);
    }
}

void SimObject::enterNameDictionaries() {
    if (mGroup) {
        mGroup->getNameDictionary().insert(this);
    }
    if (isProperlyAdded() && Sim::nameDictionary()) {
        Sim::nameDictionary()->insert(this);
    }
}

void SimObject::reportStompedName(SimObject* previous) {
    // Peeking takes no id. An object named before registration may still have id 0, so the id it
    // would get next is reported: with 1200 next, script receives 1200.
    SimObjectId nextId = Sim::peekNextObjectId();
    Con::logErrorIn(Con::LogSystem::Initialization,
                    "object name already existed: \"%s\". %s stomped %s. Likely ID of the "
                    "stomper is %d. %s",
                    mObjectName, debugString(), previous->debugString(), S32(nextId),
                    callStackText());
    const Con::NumberText previousId{S32(previous->getId())};
    const Con::NumberText stomperId{S32(nextId)};
    Con::executeFunction(4, "onObjectNameStomped", mObjectName, previousId.text, stomperId.text);
}

void SimObject::setInternalNameText(const char* text) {
    if (text) {
        mInternalName = internString(text, false);
    }
}

// ---- Default virtual operations ------------------------------------------------------------

bool SimObject::processArguments(S32 argc, const char** argv) {
    return argc == 0;
}

bool SimObject::onAdd() {
    mFlags |= Added;
    // hasMethod and tabComplete work through this namespace, so an override of onAdd has to call
    // this one.
    mNameSpace = getClassRep()->nameSpace();
    return true;
}

void SimObject::onRemove() {
    mFlags &= ~Added;
}

void SimObject::onGroupAdd() {
    if (!mGroupCallbacks || mId == 0) {
        return;
    }
    char groupId[NumberTextBytes] = "";
    if (mGroup) {
        formatIntText(groupId, S32(mGroup->getId()));
    }
    Con::executeObjectMethod(this, 2, "onGroupAdd", groupId);
}

// The group comes as an argument because dropObject has already cleared mGroup.
void SimObject::onGroupRemove(SimGroup* group) {
    if (!mGroupCallbacks || mId == 0) {
        return;
    }
    char groupId[NumberTextBytes] = "";
    if (group) {
        formatIntText(groupId, S32(group->getId()));
    }
    Con::executeObjectMethod(this, 2, "onGroupRemove", groupId);
}

const char* SimObject::debugString() {
    // Object 1200 of class SimGroup named Foo gives 1200-SimGroup-Foo. The buffer belongs to the
    // object, so one log line can show two objects, but a further call on the same object
    // overwrites the text.
    formatBuffer(mDebugText, sizeof(mDebugText), "%d-%s-%s", S32(mId), getClassRep()->className(),
                 mObjectName ? mObjectName : "");
    return mDebugText;
}

// ---- Methods and relations -----------------------------------------------------------------

bool SimObject::hasMethod(const char* name) const {
    if (!mNameSpace || !name) {
        return false;
    }
    // Adds nothing to the string table: a name that was never interned cannot be a method's.
    StringTableEntry interned = StringTable::global()->findExisting(name, false);
    return interned && mNameSpace->lookupEntry(interned);
}

const char* SimObject::tabComplete(const char* prevText, S32 baseLength, bool forward) {
    return mNameSpace ? mNameSpace->tabComplete(prevText, baseLength, forward) : nullptr;
}

SimGroup* SimObject::findEnclosingSpace() const {
    // Starts at the owning group, so a space asked about itself gives the one around it, or null.
    for (SimGroup* group = mGroup; group; group = group->getGroup()) {
        if (group->isClassSimSpace()) {
            return group;
        }
    }
    return nullptr;
}
