// The choreographer datablocks' effect lists: what they send and the ids a client resolves.
#include "spk/spkEffectList.h"

#include "spk/spkEffectWrapperData.h"

#include "console/sim.h"
#include "core/log.h"

// Until resolveIds runs, a received list answers with its raw ids, so it can be sent on unchanged;
// index must be below sentCount().
U32 spkEffectList::sentCount() const {
    return U32(mIdsPending ? mIds.size() : mEffects.size());
}

SimObjectId spkEffectList::sentId(U32 index) const {
    if (mIdsPending) {
        return mIds[index];
    }
    return mEffects[index] ? mEffects[index]->getId() : 0;
}

void spkEffectList::receive(const std::vector<SimObjectId>& ids) {
    mIds = ids;
    mIdsPending = true;
}

void spkEffectList::resolveIds(const char* owner, const char* listName) {
    if (!mIdsPending) {
        return;
    }
    // Clearing the flag makes a second call return at once, so resolved effects are not wiped by
    // the emptied id list.
    mIdsPending = false;
    mEffects.clear();
    for (U32 id : mIds) {
        // Each id pushes one entry, null or not, so positions match the sender's. Id 0 is a legal
        // empty entry and logs nothing; an object of another class fails the cast and is logged as
        // bad.
        spkEffectWrapperData* effect = nullptr;
        if (id != 0) {
            effect = dynamic_cast<spkEffectWrapperData*>(Sim::lookupObjectById(id));
            if (!effect && listName) {
                Con::logError("%s -- bad datablockId: 0x%x (%s)", owner, id, listName);
            } else if (!effect) {
                Con::logError("%s -- bad datablockId: 0x%x", owner, id);
            }
        }
        mEffects.push_back(effect);
    }
    mIds.clear();
}

void spkEffectList::gatherConstraintDefs(std::vector<spkConstraintSpec>& definitions) const {
    for (const spkEffectWrapperData* effect : mEffects) {
        if (effect) {
            effect->gatherConstraintDefs(definitions);
        }
    }
}
