// SimGroup: a set that owns its members. An object is in at most one group; the group finds
// members by name, unregisters them when it is removed and destroys them when it is
// destroyed. Every object of a group's list is owned by that group. SimDataBlockGroup owns
// every datablock.
#pragma once

#include "console/simDictionary.h"
#include "console/simSet.h"

class SimGroup : public SimSet {
public:
    DECLARE_CONOBJECT(SimGroup, SimSet);

    SimGroup() = default;
    ~SimGroup() override;

    bool isClassSimGroup() const override { return true; }
    bool processArguments(S32 argc, const char** argv) override { return true; }
    void onRemove() override;

    // Takes the object from its old group. A group never takes itself or a group that
    // holds it.
    void addObject(SimObject* object) override;
    void dropObject(SimObject* object) override;
    // Moves a member to the end; any other object joins the group at the end.
    void appendObjectLast(SimObject* object) override;
    void dropLastObject() override;

    // ---- Operations added by groups, in their fixed order ----
    virtual void addObject(SimObject* object, const char* name);
    virtual void addObject(SimObject* object, SimObjectId id);

    SimNameDictionary& getNameDictionary() { return mNameDictionary; }

protected:
    SimObject* findMemberByName(StringTableEntry name) override;

private:
    bool isSelfOrAncestor(const SimObject* object) const;
    void unregisterMember(SimObject* member);

    SimNameDictionary mNameDictionary;
};

class SimDataBlockGroup : public SimGroup {
public:
    DECLARE_CONOBJECT(SimDataBlockGroup, SimGroup);
};
