// SimObjectList, SimSet membership and paths, and the depth-first tree walk.
#include "console/simSet.h"

#include "console/callStack.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

#include <algorithm>

// Keeps ordered lists of objects that a set refers to but does not own, and finds or walks the
// objects nested in them. SimSet pairs each membership with one delete watch, begun when an object
// joins and ended when it leaves, so a deleted member reports through onDeleteNotify() and drops
// out. Code that changes mObjectList must keep that pairing. The tree iterator reads the live
// lists by position, while snapshotMembers() gives weak pointers that outlast changes to the set.
IMPLEMENT_CONOBJECT(SimSet);

// ---- SimObjectList ------------------------------------------------------------------------

bool SimObjectList::addUnique(SimObject* object) {
    if (contains(object)) {
        return false;
    }
    pushBack(object);
    return true;
}

void SimObjectList::appendOrMoveToEnd(SimObject* object) {
    // Erasing before appending keeps the object single: moving a in [a, b, c] gives [b, c, a].
    S32 index = indexOf(object);
    if (index >= 0) {
        eraseAt(U32(index));
    }
    pushBack(object);
}

// The last member is looked at first: objects are mostly deleted newest first, and a list
// emptied from its end then costs nothing per object.
bool SimObjectList::remove(SimObject* object) {
    if (size() > 0 && last() == object) {
        popBack();
        return true;
    }
    S32 index = indexOf(object);
    if (index < 0) {
        Con::logWarning("SimObjectList::remove() - tried to remove object (%s) from a container "
                        "that doesn't contain it. - %s",
                        object ? object->debugString() : "null",
                        Con::getCallStackString(-1, nullptr, 0));
        // The false result tells SimSet::dropObject() to leave the watches alone.
        return false;
    }
    eraseAt(U32(index));
    return true;
}

void SimObjectList::sortById() {
    // The comparison reads both ids, so the list must hold no null.
    std::sort(begin(), end(),
              [](const SimObject* a, const SimObject* b) { return a->getId() < b->getId(); });
}

// ---- SimSet -------------------------------------------------------------------------------

void SimSet::addObject(SimObject* object) {
    // A repeated add must not register a second watch, because dropObject() ends only one.
    if (object && object != this && mObjectList.addUnique(object)) {
        addDeleteWatch(object);
    }
}

void SimSet::dropObject(SimObject* object) {
    if (mObjectList.remove(object)) {
        removeDeleteWatch(object);
    }
}

void SimSet::appendObjectLast(SimObject* object) {
    if (!object || object == this) {
        return;
    }
    // Membership has to be read before the move, since afterwards the object is a member either
    // way.
    bool wasMember = isMember(object);
    mObjectList.appendOrMoveToEnd(object);
    if (!wasMember) {
        addDeleteWatch(object);
    }
}

void SimSet::dropLastObject() {
    if (mObjectList.empty()) {
        return;
    }
    SimObject* last = mObjectList.last();
    mObjectList.popBack();
    removeDeleteWatch(last);
}

// A removed set lets go of its members: it no longer watches them, so it must not keep
// pointers that their deletion would leave dangling.
void SimSet::onRemove() {
    for (SimObject* member : mObjectList) {
        removeDeleteWatch(member);
    }
    mObjectList.clear();
    Parent::onRemove();
}

void SimSet::onDeleteNotify(SimObject* object) {
    // notifyWatchers() has already taken off the pair of nodes behind this call. The membership
    // test avoids the warning in remove() when the watch was not for a member.
    if (isMember(object)) {
        dropObject(object);
    }
    Parent::onDeleteNotify(object);
}

bool SimSet::moveBefore(SimObject* object, SimObject* target) {
    S32 from = mObjectList.indexOf(object);
    if (from < 0) {
        return false;
    }
    if (target == object) {
        return true;
    }
    // A null target means the end of the list; an object already last stays put.
    if (!target) {
        if (U32(from) + 1 != mObjectList.size()) {
            mObjectList.eraseAt(U32(from));
            mObjectList.pushBack(object);
        }
        return true;
    }
    if (!isMember(target)) {
        return false;
    }
    mObjectList.eraseAt(U32(from));
    // The target's index is looked up after the erase, which may have shifted it. Moving a before
    // c in [a, b, c] leaves [b, c], finds c at 1 and gives [b, a, c].
    mObjectList.insertAt(U32(mObjectList.indexOf(target)), object);
    return true;
}

SimObject* SimSet::findMemberByName(StringTableEntry name) {
    for (SimObject* member : mObjectList) {
        // Names are compared by pointer, so the caller must pass an interned name; the first match
        // wins.
        if (member->getObjectName() == name) {
            return member;
        }
    }
    return nullptr;
}

SimObject* SimSet::findChildByPath(const char* path) {
    // Only the first segment is resolved here. For "a/b/c" that is "a" with length 1, and the
    // member found gets "b/c".
    const char* slash = stringFindChar(path, '/');
    U32 length = slash ? U32(slash - path) : stringLength(path);
    StringTableEntry name = StringTable::global()->findExistingN(path, length, false);
    SimObject* member = name ? findMemberByName(name) : nullptr;
    if (!member || !slash) {
        return member;
    }
    return member->findChildByPath(slash + 1);
}

S32 SimSet::childIndex(SimObject* object) {
    return mObjectList.indexOf(object);
}

SimObject* SimSet::findObjectByInternalName(const char* internalName, bool searchChildren) {
    StringTableEntry name = StringTable::global()->findExisting(internalName, false);
    if (!name) {
        return nullptr;
    }
    for (SimObject* member : mObjectList) {
        if (member->getInternalNameText() == name) {
            return member;
        }
        // A member's descendants are searched before its later siblings, so a deep match can win
        // over a shallower one further on.
        if (searchChildren && member->isClassSimSet()) {
            SimSet* nested = static_cast<SimSet*>(member);
            if (SimObject* found = nested->findObjectByInternalName(internalName, true)) {
                return found;
            }
        }
    }
    return nullptr;
}

void SimSet::snapshotMembers(Vector<SimObjectPtr<SimObject>>& out) const {
    for (SimObject* member : mObjectList) {
        out.pushBack(SimObjectPtr<SimObject>(member));
    }
}

// ---- SimSetTreeIterator -------------------------------------------------------------------

SimSetTreeIterator::SimSetTreeIterator(SimSet* root) {
    // A frame is pushed only for a set with members, so the top position is valid and current()
    // needs no range check.
    if (root && !root->empty()) {
        mStack.pushBack({root, 0});
    }
}

SimObject* SimSetTreeIterator::current() const {
    if (mStack.empty()) {
        return nullptr;
    }
    const Frame& top = mStack.last();
    return top.set->at(top.position);
}

void SimSetTreeIterator::step(bool groupsOnly) {
    SimObject* object = current();
    if (!object) {
        return;
    }
    bool descends = groupsOnly ? object->isClassSimGroup() : object->isClassSimSet();
    if (descends && !static_cast<SimSet*>(object)->empty()) {
        // The outer frame stays on this set while its members are walked; popExhausted() advances
        // it afterwards. A set is thus visited before its members.
        mStack.pushBack({static_cast<SimSet*>(object), 0});
        return;
    }
    ++mStack.last().position;
    popExhausted();
}

void SimSetTreeIterator::popExhausted() {
    // Leaving one set can exhaust the next one out, hence the loop. With root [S, x] and S = [a],
    // stepping past a pops S and moves root from 0 to 1, which is x.
    while (!mStack.empty() && mStack.last().position >= mStack.last().set->size()) {
        mStack.popBack();
        if (!mStack.empty()) {
            ++mStack.last().position;
        }
    }
}
