// spkEffectWrapper: timing, placement, fades and life conditions of one running effect.
#include "spk/spkEffectWrapper.h"

#include "spk/spkChoreographer.h"
#include "spk/spkConstraint.h"
#include "spk/spkEffectAdapterDesc.h"
#include "spk/spkXM_Base.h"

#include "console/consoleTypes.h"
#include "core/log.h"

#include <algorithm>

IMPLEMENT_CONOBJECT(spkEffectWrapper);

namespace {

const char* nameOf(const SimObject* object) {
    const char* name = object ? object->getObjectName() : nullptr;
    return name ? name : "";
}

} // namespace

spkEffectWrapper::spkEffectWrapper() = default;

spkEffectWrapper::~spkEffectWrapper() {
    // The name is set even without a choreographer, so mNamed records that addNamedEffect was
    // really called and has to be undone.
    if (mNamed && mChoreographer) {
        mChoreographer->removeNamedEffect(this);
    }
    if (mManager && mEffectSourceId != spkConstraintMgr::NullId) {
        mManager->setReferenceEffectById(mEffectSourceId, nullptr);
    }
}

void spkEffectWrapper::registerFields() {
    Parent::registerFields();
    declareScalarField("liveScaleFactor", TypeF32, Offset(liveScaleFactor, spkEffectWrapper));
    declareScalarField("liveFadeFactor", TypeF32, Offset(liveFadeFactor, spkEffectWrapper));
}

// The wrapper comes back with unscaled timing and no end times: prepTiming must run before start.
spkEffectWrapper* spkEffectWrapper::create(spkChoreographer* choreographer,
                                           spkEffectWrapperData* data, spkConstraintMgr* manager,
                                           F32 timeFactor) {
    if (!data || !data->adapterDesc) {
        return nullptr;
    }
    spkEffectWrapper* wrapper = data->adapterDesc->createWrapper();
    if (wrapper) {
        wrapper->init(choreographer, data, manager, timeFactor);
    }
    return wrapper;
}

void spkEffectWrapper::init(spkChoreographer* choreographer, spkEffectWrapperData* data,
                            spkConstraintMgr* manager, F32 timeFactor) {
    mChoreographer = choreographer;
    mData = data;
    mManager = manager;
    // The adapter binds its datablock before the timing is copied, so delay(), lifetime() and the
    // fades still read 0 inside bindEffectData.
    bindEffectData(data->effect);

    mDelay = data->timing[spkEffectWrapperData::Delay];
    mLifetime = data->timing[spkEffectWrapperData::Lifetime];
    mFadeIn = data->timing[spkEffectWrapperData::FadeIn];
    mFadeOut = data->timing[spkEffectWrapperData::FadeOut];
    mResidueLifetime = data->timing[spkEffectWrapperData::ResidueLifetime];
    mResidueFade = data->timing[spkEffectWrapperData::ResidueFade];
    if (manager) {
        mPositionId = manager->getConstraintId(data->posConstraintDef);
        mOrientationId = manager->getConstraintId(data->orientConstraintDef);
        mAimId = manager->getConstraintId(data->posConstraint2Def);
        mLifeId = manager->getConstraintId(data->lifeConstraintDef);
    }

    mTimeFactor = data->ignoreTimeFactor ? 1.0f : timeFactor;
    if (data->propagateTimeFactor) {
        mPropagatedTimeFactor = timeFactor;
    }

    // Without a choreographer the modifiers are made for the server side. The first empty slot
    // ends the list, here and in start and update, so a modifier after a gap is not used.
    const bool onServer = !choreographer || choreographer->isServerObject();
    for (U32 i = 0; i < spkEffectWrapperData::MaxModifiers && data->xfmModifiers[i]; ++i) {
        mModifiers[i].reset(data->xfmModifiers[i]->createModifier(this, onServer));
    }

    if (data->effectName && data->effectName[0]) {
        setObjectName(data->effectName);
        if (choreographer) {
            choreographer->addNamedEffect(this);
            mNamed = true;
        }
        if (data->isConstraintSrc && manager) {
            mEffectSourceId = manager->setReferenceEffect(internString(data->effectName), this);
        }
    }
}

void spkEffectWrapper::prepTiming() {
    const F32 f = mTimeFactor;
    if (mLifetime > 0.0f) {
        mLifetime *= f;
    }
    mDelay *= f;
    mFadeIn *= f;
    mFadeOut *= f;
    if (mLifetime < 0.0f) {
        mStop = Forever;
        mStopTime = Forever;
    } else {
        mStop = mFadeOut + mLifetime;
        mStopTime = mDelay + mLifetime;
    }
    if (mFadeIn + mFadeOut > 0.0f) {
        mFadeInEnd = mDelay + mFadeIn;
        mFadeOutStart = mStop == Forever ? Forever : mDelay + mLifetime;
        mFadesEnabled = true;
    }
}

bool spkEffectWrapper::isDone() {
    return !mData->isLooping && mStopTime + mFadeOut <= mElapsed;
}

bool spkEffectWrapper::start(F32 startTime) {
    // Sampled once, so that the FAILING condition can later tell an object that died since the
    // start from one that was already dead.
    if (spkConstraint* life = mManager ? mManager->getConstraint(mLifeId) : nullptr) {
        mLivingAtStart = life->getLivingState() != 0;
    }
    mElapsed = startTime;
    for (U32 i = 0; i < spkEffectWrapperData::MaxModifiers && mModifiers[i]; ++i) {
        mModifiers[i]->start(startTime);
    }
    if (!ea_start()) {
        Con::logError("spkEffectWrapper::start() -- effect %s failed to start.", nameOf(mData));
        return false;
    }
    // Places the effect at once when its delay is 0. The result is ignored because false also
    // means still delayed; only mFailed tells a failure.
    update(0.0f);
    return !mFailed;
}

bool spkEffectWrapper::update(F32 dt) {
    mElapsed += dt;
    mLifeElapsed = std::min(mElapsed - mDelay, mStop);
    if (mElapsed < mDelay) {
        setInScope(false);
        return false;
    }
    // A one-shot has no lifetime yet needs no stop, so its overrun counts from the end of the
    // delay: it is driven once and then counts as past its end.
    const bool oneShot = !mData->adapterDesc->needsExplicitStop(mData) && mLifetime < 0.0f;
    const F32 t = oneShot ? mElapsed - mDelay : mElapsed - (mStop + mDelay);
    // The first update may come up to 1 second late, so a long frame does not swallow a short
    // effect: one ending at 0.02 and first updated at 0.05 is still driven once.
    if (t > 1.0f || (t > 0.0f && mUpdateCount != 0)) {
        setInScope(mResidueLifetime > 0.0f);
        return false;
    }
    // Life conditions are tested only before the first drive. A failure moves the clock to the end
    // and counts an update, so the next step forward stops at the check above instead of testing
    // again.
    if (mUpdateCount == 0 && !testLifeConditions()) {
        mElapsed = mStop + mDelay;
        setInScope(false);
        ++mUpdateCount;
        return false;
    }
    setInScope(true);
    ++mUpdateCount;

    if (mFadesEnabled) {
        // With delay 1 and fade in 2, an elapsed time of 2 gives 0.5. The tests for a zero fade in
        // and fade out keep both divisions valid.
        if (mFadeIn > 0.0f && mElapsed <= mFadeInEnd) {
            mFadeValue = std::clamp((mElapsed - mDelay) / mFadeIn, 0.0f, 1.0f);
        } else if (mElapsed <= mFadeOutStart) {
            mFadeValue = 1.0f;
        } else if (mFadeOut == 0.0f) {
            mFadeValue = 0.0f;
        } else {
            mFadeValue = std::clamp(1.0f - (mElapsed - mFadeOutStart) / mFadeOut, 0.0f, 1.0f);
        }
    }

    // The position definition's history time also delays the orientation and aim samples, so all
    // three show the same moment.
    const F32 lag = mData->posConstraintDef.historyTime;
    Point3F position;
    if (spkConstraint* constraint = positionConstraint()) {
        setInScope(constraint->getPosition(position, lag));
    } else {
        defaultPosition(position);
        setInScope(false);
    }
    Matrix44F orientation;
    if (spkConstraint* constraint = orientConstraint()) {
        constraint->getTransform(orientation, lag);
    } else {
        defaultOrientation(orientation);
    }
    Point3F aim(0.0f, 0.0f, 0.0f);
    if (spkConstraint* constraint = aimConstraint()) {
        constraint->getPosition(aim, lag);
    }
    Point3F scale(mData->scaleFactor, mData->scaleFactor, mData->scaleFactor);
    // Modifiers run in slot order, each working on what the one before left in position,
    // orientation, aim and scale.
    for (U32 i = 0; i < spkEffectWrapperData::MaxModifiers && mModifiers[i]; ++i) {
        mModifiers[i]->applyModifier(dt, mLifeElapsed, position, orientation, aim, scale);
    }
    // The position goes in after the modifiers and replaces the translation that came with the
    // orientation constraint's transform.
    orientation.setColumn(3, position);
    mOrientation = orientation;
    mPosition = position;
    mAimPosition = aim;
    mScale = scale;

    // A failure is only flagged: this update still answers true, and callers learn of it through
    // hasFailed().
    if (!ea_update(dt)) {
        mFailed = true;
        Con::logError("spkEffectWrapper::update() -- effect %s ended unexpectedly.", nameOf(mData));
    }
    return true;
}

bool spkEffectWrapper::testLifeConditions() {
    spkConstraint* life = mManager ? mManager->getConstraint(mLifeId) : nullptr;
    const U32 conditions = U32(mData->lifeConditions);
    if (!life || conditions == 0) {
        return true;
    }
    const S32 state = life->getDamageState();
    // FAILING needs damage state 1 now and a living object at start, while DISABLED accepts state
    // 1 either way. One matching flag is enough.
    return ((conditions & DISABLED) && state == 1) || ((conditions & ENABLED) && state == 0) ||
           ((conditions & FAILING) && mLivingAtStart && state == 1);
}

void spkEffectWrapper::stop() {
    if (!mData->adapterDesc->needsExplicitStop(mData)) {
        return;
    }
    mStopped = true;
    // Turns the open end into a real one: with delay 1 and fade out 0.5, a stop at 6 sets mStop to
    // 5.5 and mStopTime to 6, so the fade runs until 6.5. An end that is already finite is kept.
    if (mStop == Forever) {
        mStop = mElapsed - mDelay + mFadeOut;
        mStopTime = mElapsed;
        if (mFadeOut > 0.0f) {
            mFadeOutStart = mElapsed;
        }
    }
}

void spkEffectWrapper::finish() {
    releaseEffectObject(false);
    if (mManager && mEffectSourceId != spkConstraintMgr::NullId) {
        mManager->setReferenceEffectById(mEffectSourceId, nullptr);
        // Forgetting the id keeps the destructor from clearing the same reference again.
        mEffectSourceId = spkConstraintMgr::NullId;
    }
}

void spkEffectWrapper::setInScope(bool inScope) {
    // The adapter hears of changes only. mInScope starts out true, so an effect that begins with a
    // delay gets its first call with false.
    if (inScope != mInScope) {
        mInScope = inScope;
        setObjectScope(inScope);
    }
}
