// The choreographer datablocks' effect lists: their wire form and the ids a client resolves.
#include "spk/spkEffectList.h"

#include "spk/spkEffectWrapperData.h"

#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"

#include <algorithm>

void spkEffectList::pack(BitStream* stream) const {
    const U32 limit = (1u << CountBits) - 1;
    const U32 count = std::min<U32>(U32(mIdsPending ? mIds.size() : mEffects.size()), limit);
    stream->writeUnsigned(count, CountBits);
    for (U32 i = 0; i < count; ++i) {
        U32 id = 0;
        if (mIdsPending) {
            id = mIds[i];
        } else if (mEffects[i]) {
            id = mEffects[i]->getId();
        }
        DataBlockWire::writeReference(stream, id);
    }
}

void spkEffectList::unpack(BitStream* stream) {
    const U32 count = stream->readUnsigned(CountBits);
    mIds.clear();
    for (U32 i = 0; i < count && !stream->hasError(); ++i) {
        mIds.push_back(DataBlockWire::readReference(stream));
    }
    mIdsPending = true;
}

void spkEffectList::resolveIds(const char* owner, const char* listName) {
    if (!mIdsPending) {
        return;
    }
    mIdsPending = false;
    mEffects.clear();
    for (U32 id : mIds) {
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
