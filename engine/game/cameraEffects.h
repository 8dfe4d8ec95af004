// Camera effects: short disturbances of the local player's view, and the one process-wide
// list that runs them and combines their transforms into one offset.
#pragma once

#include "core/vector.h"
#include "math/mMatrix.h"

class CameraFX {
public:
    virtual ~CameraFX() = default;
    // Advances the effect by dt seconds and rebuilds its transform.
    virtual void update(F32 dt) { mElapsed += dt; }
    const Matrix44F& transform() const { return mTransform; }
    bool isDone() const { return mDuration <= mElapsed; }

protected:
    F32 mElapsed = 0.0f;
    F32 mDuration = 1.0f;
    Matrix44F mTransform;
};

class CameraEffectList {
public:
    static CameraEffectList& get();
    ~CameraEffectList() { clear(); }

    // The list owns the effect from now on.
    void add(CameraFX* effect) { mEffects.pushBack(effect); }
    // Removes and destroys every effect.
    void clear();
    // Advances every effect, combines their transforms in list order and drops the
    // finished ones (which still count for this frame).
    void update(F32 dt);
    const Matrix44F& combinedTransform() const { return mCombined; }
    U32 count() const { return mEffects.size(); }

private:
    Vector<CameraFX*> mEffects;
    Matrix44F mCombined;
};
