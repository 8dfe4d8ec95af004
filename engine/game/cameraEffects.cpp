// CameraEffectList: the process-wide list of running camera effects.
#include "game/cameraEffects.h"

#include "math/mRandom.h"
#include "math/mathBackend.h"

#include <cmath>

// Makes a decaying sine shake and runs the list of live effects. Each frame the list resets its
// combined transform to identity, advances each effect, multiplies its transform in, then destroys
// it if finished. The shake divides its amplitude by the square of k: at half the duration with
// falloff 10, k is 6 and 1/36 of the amplitude is left.
void CameraShake::update(F32 dt) {
    CameraFX::update(dt);
    const F32 share = mDuration > 0.0f && mElapsed < mDuration ? mElapsed / mDuration : 1.0f;
    const F32 k = share * mFalloff + 1.0f;
    mCurrentAmplitude = mAmplitude * (1.0f / (k * k));
    Point3F offset;
    for (U32 axis = 0; axis < 3; ++axis) {
        offset[axis] = std::sin((mPhase[axis] + mElapsed) * mFrequency[axis] * 6.2831853f) *
                       mCurrentAmplitude[axis];
    }
    MathBackend::eulerToMatrix(offset * 0.17453292519943295f, mTransform);
    mTransform.setColumn(3, offset);
}

void CameraShake::randomizePhases() {
    mPhase[0] = 0.0f;
    mPhase[1] = ProcessRandom.nextUnitFloat();
    mPhase[2] = ProcessRandom.nextUnitFloat();
}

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
        // After an erase the index stays put, since the next effect has moved into this slot.
        if (effect->isDone()) {
            delete effect;
            mEffects.eraseAt(i);
        } else {
            ++i;
        }
    }
}
