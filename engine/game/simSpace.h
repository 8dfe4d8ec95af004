// SimSpace: a group standing for a room or area. Its trigger children report the objects
// they hold; the space counts, per object, how many children hold it, and tells script
// "onEnter" when the first one takes it and "onLeave" when the last one lets it go, passing
// the news to enclosing spaces (outermost first on entering, innermost first on leaving).
#pragma once

#include "console/scriptClassLinks.h"
#include "console/simGroup.h"
#include "core/vector.h"

class SimSpace : public SimGroup {
public:
    DECLARE_CONOBJECT(SimSpace, SimGroup);

    SimSpace();

    bool onAdd() override;
    void onRemove() override;
    bool isClassSimSpace() const override { return true; }

    static void registerFields();

    void onObjectEnterChild(SimObject* object);
    void onObjectLeaveChild(SimObject* object);
    // How many children hold the object; 0 when it is not inside.
    U32 holdCount(SimObject* object) const;

private:
    S32 indexOf(SimObject* object) const;

    StringTableEntry mClassName;
    StringTableEntry mSuperClassName;
    ScriptClassLinks mLinks;
    Vector<SimObject*> mOccupants;
    Vector<U32> mHoldCounts;
};
