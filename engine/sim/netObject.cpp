// NetObject: the dirty mask and the process-wide list of dirty objects.
#include "sim/netObject.h"

IMPLEMENT_CO_NETOBJECT(NetObject);

NetObject* NetObject::smDirtyList = nullptr;

NetObject::~NetObject() {
    unlinkFromDirtyList();
}

void NetObject::markDirty(U32 bits) {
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
    if (mDirtyMask == 0) {
        return;
    }
    if (mPrevDirty) {
        mPrevDirty->mNextDirty = mNextDirty;
    } else {
        smDirtyList = mNextDirty;
    }
    if (mNextDirty) {
        mNextDirty->mPrevDirty = mPrevDirty;
    }
    mPrevDirty = nullptr;
    mNextDirty = nullptr;
    mDirtyMask = 0;
}
