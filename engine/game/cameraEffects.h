// Camera effects: short disturbances of the local player's view, and the one process-wide
// list that runs them and combines their transforms into one offset.
#pragma once

#include "core/vector.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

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

// An oscillating turn and displacement on three axes whose amplitude dies away.
class CameraShake : public CameraFX {
public:
    CameraShake() { mTransform.initIdentityOrZero(true); }

    void update(F32 dt) override;
    // Phase x 0, phases y and z two unit draws of the process-wide generator.
    void randomizePhases();
    void setDuration(F32 seconds) { mDuration = seconds; }
    void setFrequency(const Point3F& cyclesPerSecond) { mFrequency = cyclesPerSecond; }
    void setAmplitude(const Point3F& amplitude) { mAmplitude = amplitude; }
    void setFalloff(F32 falloff) { mFalloff = falloff; }
    const Point3F& amplitude() const { return mAmplitude; }

private:
    Point3F mFrequency;
    Point3F mAmplitude;
    Point3F mCurrentAmplitude;
    F32 mPhase[3] = {};
    F32 mFalloff = 10.0f;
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
