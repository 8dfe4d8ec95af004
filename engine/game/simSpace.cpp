// SimSpace: its fields and namespace chain, and the occupant counts its triggers report.
#include "game/simSpace.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(SimSpace);

namespace {
void callWithId(SimObject* space, const char* method, SimObject* object) {
    const Con::IdText id(object);
    Con::executeObjectMethod(space, 2, method, id.text);
}

SimSpace* enclosingSpaceOf(const SimObject* object) {
    return dynamic_cast<SimSpace*>(object->findEnclosingSpace());
}
} // namespace

SimSpace::SimSpace() : mClassName(gInternedEmpty), mSuperClassName(gInternedEmpty) {}

void SimSpace::registerFields() {
    beginFieldGroup("Classes");
    declareScalarField("class", TypeString, Offset(mClassName, SimSpace));
    declareScalarField("superClass", TypeString, Offset(mSuperClassName, SimSpace));
    endFieldGroup("Classes");
}

bool SimSpace::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The namespace is linked before the callback, so that script's onAdd is looked up through the
    // finished chain.
    setNamespace(mLinks.link("SimSpace", mSuperClassName, mClassName, getObjectName()));
    callScriptLifeCallback(this, "onAdd");
    return true;
}

void SimSpace::onRemove() {
    // The reverse of onAdd: script is called while the namespace is still linked.
    callScriptLifeCallback(this, "onRemove");
    mLinks.unlink();
    Parent::onRemove();
}

// The index serves both vectors: mHoldCounts[i] belongs to mOccupants[i], so entries are added and
// erased in pairs.
S32 SimSpace::indexOf(SimObject* object) const {
    for (U32 i = 0; i < mOccupants.size(); ++i) {
        if (mOccupants[i] == object) {
            return S32(i);
        }
    }
    return -1;
}

U32 SimSpace::holdCount(SimObject* object) const {
    const S32 index = indexOf(object);
    return index < 0 ? 0 : mHoldCounts[U32(index)];
}

void SimSpace::onObjectEnterChild(SimObject* object) {
    // An object already inside only raises the count, with no callback and no news to the outer
    // space. The outer space therefore counts this space once, however many triggers hold the
    // object.
    const S32 index = indexOf(object);
    if (index >= 0) {
        ++mHoldCounts[U32(index)];
        return;
    }
    if (SimSpace* outer = enclosingSpaceOf(this)) {
        outer->onObjectEnterChild(object);
    }
    mOccupants.pushBack(object);
    mHoldCounts.pushBack(1);
    // Called after the entry is stored, so script asking holdCount sees 1.
    callWithId(this, "onEnter", object);
}

void SimSpace::onObjectLeaveChild(SimObject* object) {
    for (SimSpace* space = this; space;) {
        const S32 index = space->indexOf(object);
        if (index < 0) {
            // Each object's debug text lives in its own buffer.
            Con::logError("SimSpace::onObjectLeaveChild() - %s is not inside space %s !",
                          object->debugString(), space->debugString());
            return;
        }
        // With two triggers holding the object, the first leave makes 2 into 1 and stops here; the
        // second makes 0, erases the entry and goes on to the enclosing space.
        if (--space->mHoldCounts[U32(index)] > 0) {
            return;
        }
        space->mOccupants.eraseAt(U32(index));
        space->mHoldCounts.eraseAt(U32(index));
        callWithId(space, "onLeave", object);
        space = enclosingSpaceOf(space);
    }
}
