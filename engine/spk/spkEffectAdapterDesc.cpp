// The adapter registry and the identification of an effect datablock's adapter.
#include "spk/spkEffectAdapterDesc.h"

#include "spk/spkEffectWrapperData.h"

#include "core/log.h"

// A null pointer is set before any constructor runs, so descriptors that are static objects in
// other source files can register whatever order those files are initialised in.
std::vector<spkEffectAdapterDesc*>* spkEffectAdapterDesc::smRegistry = nullptr;

spkEffectAdapterDesc::spkEffectAdapterDesc() {
    if (!smRegistry) {
        smRegistry = new std::vector<spkEffectAdapterDesc*>;
    }
    smRegistry->push_back(this);
}

// Erasing keeps the order of the remaining descriptors, and so their precedence. The vector itself
// stays allocated when it empties, which is why identifyEffect tells an empty registry from a null
// one.
spkEffectAdapterDesc::~spkEffectAdapterDesc() {
    if (!smRegistry) {
        return;
    }
    for (U32 i = 0; i < smRegistry->size(); ++i) {
        if ((*smRegistry)[i] == this) {
            smRegistry->erase(smRegistry->begin() + i);
            break;
        }
    }
}

bool spkEffectAdapterDesc::needsExplicitStop(const spkEffectWrapperData* data) const {
    return data->lifetime < 0.0f;
}

U32 spkEffectAdapterDesc::registeredCount() {
    return smRegistry ? smRegistry->size() : 0;
}

// On failure the datablock's adapterDesc is left as it was; while that is null,
// spkEffectWrapper::create answers null for the datablock.
bool spkEffectAdapterDesc::identifyEffect(spkEffectWrapperData* data) {
    if (!data || !data->effect) {
        Con::logError("spkEffectAdapterDesc::identifyEffect() -- effect datablock was not "
                      "specified.");
        return false;
    }
    if (!smRegistry) {
        Con::logError("spkEffectAdapterDesc::identifyEffect() -- adapter registration list has "
                      "not been allocated.");
        return false;
    }
    if (smRegistry->empty()) {
        Con::logError("spkEffectAdapterDesc::identifyEffect() -- no effect adapters have been "
                      "registered.");
        return false;
    }
    // The first match in registration order wins. The descriptor is stored before prepEffect runs,
    // so an override of it can already read data->adapterDesc.
    for (spkEffectAdapterDesc* desc : *smRegistry) {
        if (desc->acceptsDatablock(data->effect)) {
            data->adapterDesc = desc;
            desc->prepEffect(data);
            return true;
        }
    }
    const char* name = data->effect->getObjectName();
    Con::logError("spkEffectAdapterDesc::identifyEffect() -- effect %s has an undefined type. "
                  "-- %d",
                  name ? name : "", S32(smRegistry->size()));
    return false;
}
