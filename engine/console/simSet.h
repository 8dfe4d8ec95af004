// SimSet: an ordered list of objects it does not own. An object may be in any number of
// sets; a set watches each member and drops it when it is deleted. SimSetTreeIterator walks
// a set and everything nested in it, depth first.
#pragma once

#include "console/simObject.h"
#include "console/simObjectPtr.h"
#include "core/vector.h"

// Object pointers in a significant order that every removal keeps.
class SimObjectList : public Vector<SimObject*> {
public:
    // Appends when absent; true when it appended.
    bool addUnique(SimObject* object);
    // Appends when absent, else moves it to the end.
    void appendOrMoveToEnd(SimObject* object);
    // Removes the first occurrence; a warning names the object when it is absent.
    bool remove(SimObject* object);
    void sortById();
};

class SimSet : public SimObject {
public:
    DECLARE_CONOBJECT(SimSet, SimObject);

    bool isClassSimSet() const override { return true; }
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    SimObject* findChildByPath(const char* path) override;
    S32 childIndex(SimObject* object) override;
    // The set's fields, then its members one level deeper.
    void writeAsScript(Stream& stream, U32 tabStop, U32 flags) override;

    // ---- Operations added by sets, in their fixed order ----
    // Appends a new member and watches it; a member already present stays where it is.
    virtual void addObject(SimObject* object);
    virtual void dropObject(SimObject* object);
    // Moves a member to the end, or appends a new one.
    virtual void appendObjectLast(SimObject* object);
    virtual void dropLastObject();

    // Moves a member just before target, or to the end for a null target. False, moving
    // nothing, when object or target is not a member.
    bool moveBefore(SimObject* object, SimObject* target);

    U32 size() const { return mObjectList.size(); }
    bool empty() const { return mObjectList.empty(); }
    SimObject* at(U32 index) const { return mObjectList[index]; }
    SimObject* const* begin() const { return mObjectList.begin(); }
    SimObject* const* end() const { return mObjectList.end(); }
    bool isMember(SimObject* object) const { return mObjectList.contains(object); }
    // The first member whose internal name is the text (any letter case); with
    // searchChildren, each member's nested set is searched right after that member.
    SimObject* findObjectByInternalName(const char* internalName, bool searchChildren);
    // Weak pointers to the members in list order, for loops whose steps may delete or
    // move members.
    void snapshotMembers(Vector<SimObjectPtr<SimObject>>& out) const;

protected:
    // The first path component resolved among the members, or null.
    virtual SimObject* findMemberByName(StringTableEntry name);

    SimObjectList mObjectList;
};

class SimSetTreeIterator {
public:
    explicit SimSetTreeIterator(SimSet* root);

    // Null once the walk has ended; the root itself is never visited.
    SimObject* current() const;
    // Descends into the current object when it is a set with members.
    void advance() { step(false); }
    // Descends only into groups.
    void advanceGroupsOnly() { step(true); }

private:
    struct Frame {
        SimSet* set;
        U32 position;
    };

    void step(bool groupsOnly);
    void popExhausted();

    Vector<Frame> mStack;
};
