// spkEffectWrapper: one running effect of a choreographer. It owns the effect's timing (a
// delay, a lifetime, fades), its placement (sampled from its constraints and bent by its
// transform modifiers every update) and its life conditions; its adapter's subclass starts,
// drives and releases the engine effect through the ea_ operations. Phrases create, start,
// update, stop and delete wrappers in groups.
#pragma once

#include "console/simObject.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "spk/spkConstraintMgr.h"
#include "spk/spkEffectDefs.h"
#include "spk/spkEffectWrapperData.h"

#include <memory>

class TSShape;
class TSShapeInstance;
class spkChoreographer;
class spkXM_Base;

class spkEffectWrapper : public SimObject, public spkEffectDefs {
public:
    DECLARE_CONOBJECT(spkEffectWrapper, SimObject);

    // The life-relative end of an effect that runs until stopped.
    static constexpr F32 Forever = 86400.0f;

    spkEffectWrapper();
    ~spkEffectWrapper() override;

    static void registerFields();

    // A wrapper of the datablock's adapter, initialised; null without an adapter.
    static spkEffectWrapper* create(spkChoreographer* choreographer, spkEffectWrapperData* data,
                                    spkConstraintMgr* manager, F32 timeFactor);

    virtual bool isDone();
    virtual bool endsWhenStopped() { return false; }
    virtual void bindEffectData(SimDataBlock* effect) {}
    virtual bool ea_start() { return true; }
    virtual bool ea_update(F32 dt) { return true; }
    virtual void releaseEffectObject(bool wasStopped) {}
    virtual void setObjectScope(bool inScope) {}
    virtual void boxCenter(Point3F& out) { out = mPosition; }
    virtual void defaultPosition(Point3F& out) { out = Point3F(0.0f, 0.0f, 0.0f); }
    virtual void defaultOrientation(Matrix44F& out) { out = Matrix44F(); }
    virtual TSShape* effectShape() { return nullptr; }
    virtual TSShapeInstance* effectShapeInstance() { return nullptr; }

    void init(spkChoreographer* choreographer, spkEffectWrapperData* data,
              spkConstraintMgr* manager, F32 timeFactor);
    // Scales the timing by the time factor and derives the ends and fade times.
    void prepTiming();
    bool start(F32 startTime);
    // True when the effect was driven this frame.
    bool update(F32 dt);
    void stop();
    void finish();
    void setInScope(bool inScope);
    bool testLifeConditions();

    spkEffectWrapperData* data() const { return mData; }
    // The constraints of the position, orientation and aim definitions; null for none.
    spkConstraint* positionConstraint() const { return constraintOf(mPositionId); }
    spkConstraint* orientConstraint() const { return constraintOf(mOrientationId); }
    spkConstraint* aimConstraint() const { return constraintOf(mAimId); }
    spkChoreographer* choreographer() const { return mChoreographer; }
    F32 elapsed() const { return mElapsed; }
    F32 lifeElapsed() const { return mLifeElapsed; }
    F32 delay() const { return mDelay; }
    F32 lifetime() const { return mLifetime; }
    F32 fadeIn() const { return mFadeIn; }
    F32 fadeOut() const { return mFadeOut; }
    F32 residueLifetime() const { return mResidueLifetime; }
    F32 residueFade() const { return mResidueFade; }
    F32 fadeValue() const { return mFadeValue; }
    bool fadesEnabled() const { return mFadesEnabled; }
    // The life-relative end (86400 while the effect runs until stopped).
    F32 lifeStop() const { return mStop; }
    F32 fadeOutStart() const { return mFadeOutStart; }
    F32 timeFactor() const { return mTimeFactor; }
    F32 propagatedTimeFactor() const { return mPropagatedTimeFactor; }
    U32 updateCount() const { return mUpdateCount; }
    bool isStopped() const { return mStopped; }
    bool isInScope() const { return mInScope; }
    bool hasFailed() const { return mFailed; }
    const Point3F& lastPosition() const { return mPosition; }
    const Matrix44F& lastOrientation() const { return mOrientation; }
    const Point3F& lastAimPosition() const { return mAimPosition; }
    const Point3F& lastScale() const { return mScale; }

    F32 liveScaleFactor = 1.0f;
    F32 liveFadeFactor = 1.0f;

protected:
    // Marks the effect as failed, as the adapter's update does when it ends unexpectedly.
    void setFailed() { mFailed = true; }
    // For adapters whose object fades itself.
    void setFadesEnabled(bool enabled) { mFadesEnabled = enabled; }
    // For adapters whose object moves by itself: constraints on the effect follow it.
    void overridePlacement(const Matrix44F& transform) {
        mOrientation = transform;
        transform.getColumn(3, mPosition);
    }

    spkEffectWrapperData* mData = nullptr;
    spkChoreographer* mChoreographer = nullptr;
    spkConstraintMgr* mManager = nullptr;

private:
    spkConstraint* constraintOf(spkConstraintId id) const {
        return mManager ? mManager->getConstraint(id) : nullptr;
    }

    F32 mDelay = 0.0f;
    F32 mLifetime = 0.0f;
    F32 mFadeIn = 0.0f;
    F32 mFadeOut = 0.0f;
    F32 mResidueLifetime = 0.0f;
    F32 mResidueFade = 0.0f;
    F32 mFadeInEnd = 0.0f;
    F32 mFadeOutStart = 0.0f;
    F32 mStop = 0.0f;
    F32 mStopTime = 0.0f;
    F32 mTimeFactor = 1.0f;
    F32 mPropagatedTimeFactor = 1.0f;
    spkConstraintId mPositionId = spkConstraintMgr::NullId;
    spkConstraintId mOrientationId = spkConstraintMgr::NullId;
    spkConstraintId mAimId = spkConstraintMgr::NullId;
    spkConstraintId mLifeId = spkConstraintMgr::NullId;
    spkConstraintId mEffectSourceId = spkConstraintMgr::NullId;
    F32 mElapsed = 0.0f;
    F32 mLifeElapsed = 0.0f;
    U32 mUpdateCount = 0;
    bool mStopped = false;
    bool mLivingAtStart = true;
    bool mInScope = true;
    bool mFailed = false;
    F32 mFadeValue = 1.0f;
    bool mFadesEnabled = false;
    bool mNamed = false;
    Matrix44F mOrientation;
    Point3F mPosition = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mAimPosition = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mScale = Point3F(1.0f, 1.0f, 1.0f);
    std::unique_ptr<spkXM_Base> mModifiers[spkEffectWrapperData::MaxModifiers];
};
