// SimGroup ownership: joining and leaving, removal of the members with the group and their
// destruction with it.
#include "console/simGroup.h"

#include "core/log.h"

IMPLEMENT_CONOBJECT(SimGroup);
IMPLEMENT_CONOBJECT(SimDataBlockGroup);

// The members were unregistered by onRemove; those of a group destroyed while still
// registered are unregistered here first.
SimGroup::~SimGroup() {
    mObjectList.sortById();
    while (!mObjectList.empty()) {
        SimObject* member = mObjectList.last();
        mObjectList.popBack();
        member->mGroup = nullptr;
        if (!member->isRemoved()) {
            member->removeFromSim();
        }
        delete member;
    }
}

bool SimGroup::isSelfOrAncestor(const SimObject* object) const {
    for (const SimGroup* group = this; group; group = group->mGroup) {
        if (group == object) {
            return true;
        }
    }
    return false;
}

void SimGroup::addObject(SimObject* object) {
    if (!object || object->mGroup == this) {
        return;
    }
    if (isSelfOrAncestor(object)) {
        Con::logError("SimGroup::addObject: %s cannot hold %s, which holds it", debugString(),
                      object->debugString());
        return;
    }
    if (SimGroup* oldGroup = object->mGroup) {
        SimObjectPtr<SimObject> alive(object);
        oldGroup->dropObject(object);
        if (!alive) {
            return; // deleted by its onGroupRemove callback
        }
    }
    object->mGroup = this;
    mNameDictionary.insert(object);
    mObjectList.pushBack(object);
    object->onGroupAdd();
}

void SimGroup::dropObject(SimObject* object) {
    if (!object || object->mGroup != this) {
        return;
    }
    mNameDictionary.remove(object);
    mObjectList.remove(object);
    object->mGroup = nullptr;
    object->onGroupRemove(this);
}

void SimGroup::appendObjectLast(SimObject* object) {
    if (object && object->mGroup == this) {
        mObjectList.appendOrMoveToEnd(object);
        return;
    }
    addObject(object);
}

void SimGroup::dropLastObject() {
    if (!mObjectList.empty()) {
        dropObject(mObjectList.last());
    }
}

void SimGroup::addObject(SimObject* object, const char* name) {
    addObject(object);
    if (object && object->mGroup == this) {
        object->setObjectName(name);
    }
}

// The id goes through setId, so the id dictionary keeps finding the object.
void SimGroup::addObject(SimObject* object, SimObjectId id) {
    if (!object) {
        return;
    }
    object->setId(id);
    addObject(object);
}

SimObject* SimGroup::findMemberByName(StringTableEntry name) {
    return mNameDictionary.find(name);
}

// Members go from the highest id to the lowest; each stays listed, with its group link,
// for the destructor. A walk step may lose members (a callback deletes one), so the index
// is kept inside the list.
void SimGroup::onRemove() {
    mObjectList.sortById();
    for (U32 i = mObjectList.size(); i-- > 0;) {
        if (i >= mObjectList.size()) {
            i = mObjectList.size();
            continue;
        }
        if (!mObjectList[i]->isRemoved()) {
            unregisterMember(mObjectList[i]);
        }
    }
    SimObject::onRemove();
}

void SimGroup::unregisterMember(SimObject* member) {
    SimObjectPtr<SimObject> alive(member);
    member->onGroupRemove(this);
    if (!alive) {
        return; // deleted by its callback, and so gone from the list
    }
    member->mGroup = nullptr;
    member->removeFromSim();
    member->mGroup = this;
}
