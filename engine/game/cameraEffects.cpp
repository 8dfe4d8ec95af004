// CameraEffectList: the process-wide list of running camera effects.
#include "game/cameraEffects.h"

CameraEffectList& CameraEffectList::get() {
    static CameraEffectList list;
    return list;
}

void CameraEffectList::clear() {
    for (CameraFX* effect : mEffects) {
        delete effect;
    }
    mEffects.clear();
}

void CameraEffectList::update(F32 dt) {
    mCombined.initIdentityOrZero(true);
    for (U32 i = 0; i < mEffects.size();) {
        CameraFX* effect = mEffects[i];
        effect->update(dt);
        mCombined.postMultiply(effect->transform());
        if (effect->isDone()) {
            delete effect;
            mEffects.eraseAt(i);
        } else {
            ++i;
        }
    }
}
