// Effect groups and phrases: which effects run, their common start, updates, loops and
// stops.
#include "spk/spkPhrase.h"

#include "spk/spkChoreographer.h"
#include "spk/spkEffectAdapterDesc.h"
#include "spk/spkEffectWrapper.h"
#include "spk/spkEffectWrapperData.h"

#include <algorithm>
#include <cmath>

// ---- Groups

spkEffectGroup::~spkEffectGroup() {
    // The forced stop finishes and deletes every wrapper, so clear() then finds an empty list;
    // clear() alone would delete wrappers without stopping or finishing them.
    stop(true);
    clear();
}

void spkEffectGroup::clear() {
    for (spkEffectWrapper* wrapper : mWrappers) {
        delete wrapper;
    }
    mWrappers.clear();
    mActive = false;
}

// Appends to mWrappers without emptying it, so it needs a fresh group, which makeGroup() provides.
// The group stays inactive until start(). A null effect, or one without an adapter description, is
// passed over.
void spkEffectGroup::init(spkChoreographer* choreographer,
                          const std::vector<spkEffectWrapperData*>& effects, bool onServer,
                          bool willStop, F32 timeFactor, F32 duration) {
    mDuration = duration;
    mOnServer = onServer;
    for (spkEffectWrapperData* data : effects) {
        if (!data || !data->adapterDesc) {
            continue;
        }
        if (!willStop && data->adapterDesc->needsExplicitStop(data)) {
            continue; // it would never end
        }
        if (!data->rankingRange.contains(choreographer->ranking())) {
            continue;
        }
        if (!data->levelOfDetailRange.contains(choreographer->levelOfDetail()) ||
            !data->testExecConditions(choreographer->execConditions())) {
            continue;
        }
        if (spkEffectWrapper* wrapper = spkEffectWrapper::create(
                choreographer, data, &choreographer->constraintManager(), timeFactor)) {
            mWrappers.push_back(wrapper);
        }
    }
}

// Times all wrappers before dropping those that don't run on this side, so totalTime() and
// longestFadeOut() also cover the dropped ones. The group owns its wrappers and deletes one that
// is dropped or refuses to start.
void spkEffectGroup::start(F32 startTime) {
    mTotalTime = 0.0f;
    mLongestFadeOut = 0.0f;
    for (spkEffectWrapper* wrapper : mWrappers) {
        wrapper->prepTiming();
        F32 end;
        // A lifetime of 2 with delay 1 and fade-out 0.5 ends at 3.5. A negative lifetime lasts as
        // long as the group: with duration 4 the same delay and fade-out end at 4.5. A delay of 6
        // lies past that duration, so only delay and fade-out count, giving 6.5.
        if (wrapper->lifetime() >= 0.0f) {
            end = wrapper->lifetime() + wrapper->delay() + wrapper->fadeOut();
        } else if (wrapper->delay() < mDuration) {
            end = mDuration + wrapper->fadeOut();
        } else {
            end = wrapper->delay() + wrapper->fadeOut();
        }
        mTotalTime = std::max(mTotalTime, end);
        mLongestFadeOut = std::max(mLongestFadeOut, wrapper->fadeOut());
    }
    std::vector<spkEffectWrapper*> kept;
    for (spkEffectWrapper* wrapper : mWrappers) {
        const spkEffectAdapterDesc* desc = wrapper->data()->adapterDesc;
        const bool here =
            mOnServer ? desc->runsOnServer(wrapper->data()) : desc->runsOnClient(wrapper->data());
        if (here) {
            kept.push_back(wrapper);
        } else {
            delete wrapper;
        }
    }
    mWrappers.clear();
    mActive = true;
    for (spkEffectWrapper* wrapper : kept) {
        if (wrapper->start(startTime)) {
            mWrappers.push_back(wrapper);
        } else {
            delete wrapper;
        }
    }
    if (mWrappers.empty()) {
        mActive = false;
    }
}

// Updates every wrapper before removing any, so none is deleted while others still wait for this
// step. Failed wrappers are finished like completed ones.
void spkEffectGroup::update(F32 dt) {
    for (spkEffectWrapper* wrapper : mWrappers) {
        wrapper->update(dt);
    }
    std::vector<spkEffectWrapper*> kept;
    for (spkEffectWrapper* wrapper : mWrappers) {
        if (wrapper->isDone() || wrapper->hasFailed()) {
            wrapper->finish();
            delete wrapper;
        } else {
            kept.push_back(wrapper);
        }
    }
    mWrappers.swap(kept);
    if (mWrappers.empty()) {
        mActive = false;
    }
}

// A wrapper that doesn't end when stopped stays in the list and the group stays active, so
// update() must go on being called until it reports done.
void spkEffectGroup::stop(bool forced) {
    std::vector<spkEffectWrapper*> kept;
    for (spkEffectWrapper* wrapper : mWrappers) {
        wrapper->stop();
        if (forced || wrapper->endsWhenStopped()) {
            wrapper->finish();
            delete wrapper;
        } else {
            kept.push_back(wrapper);
        }
    }
    mWrappers.swap(kept);
    if (mWrappers.empty()) {
        mActive = false;
    }
}

void spkEffectGroup::interrupt() {
    for (spkEffectWrapper* wrapper : mWrappers) {
        wrapper->stop();
        wrapper->finish();
        delete wrapper;
    }
    mWrappers.clear();
    mActive = false;
}

// ---- Phrases

spkPhrase::spkPhrase(bool onServer, bool willStop)
    : mCurrent(std::make_unique<spkEffectGroup>()), mOnServer(onServer), mWillStop(willStop) {}

// Without a choreographer the group comes out empty rather than null, so callers can use the
// result unchecked.
std::unique_ptr<spkEffectGroup> spkPhrase::makeGroup() {
    auto group = std::make_unique<spkEffectGroup>();
    if (mChoreographer) {
        group->init(mChoreographer, mEffects, mOnServer, mWillStop, mTimeFactor, mDuration);
    }
    return group;
}

void spkPhrase::init(const std::vector<spkEffectWrapperData*>& effects, F32 duration,
                     spkChoreographer* choreographer, F32 timeFactor, S32 loopLimit,
                     F32 extraTime) {
    mEffects = effects;
    mDuration = duration;
    mChoreographer = choreographer;
    mTimeFactor = timeFactor;
    mLoopLimit = loopLimit;
    mExtraTime = extraTime;
    // A negative duration means endless and is kept unscaled as the mark isExpired() tests.
    // Otherwise the time factor stretches it: duration 2 with factor 1.5 gives loops of 3.
    mLoopDuration = duration < 0.0f ? duration : duration * timeFactor;
    mCurrent = makeGroup();
}

void spkPhrase::start(F32 startTime, F32 now) {
    mStartTime = startTime;
    F32 into = now - startTime;
    // A late start skips the loops already over. With loops of 2 and a start 5 ago, the counter
    // goes from 1 to 3 and the group starts 1 into its loop.
    if (mLoopDuration > 0.0f && mLoopDuration < into) {
        mLoopCounter += S32(into / mLoopDuration);
        into = std::fmod(into, mLoopDuration);
    }
    if (!mCurrent->wrappers().empty()) {
        mCurrent->start(into);
    }
}

void spkPhrase::update(F32 dt, F32 now) {
    if (mCurrent->isActive()) {
        mCurrent->update(dt);
    }
    if (mPrevious && mPrevious->isActive()) {
        mPrevious->update(dt);
    }
    if (mStopTime > 0.0f && mStopTime < now) {
        stop(now);
    }
}

// With extra time, the first call only sets the stop time; update() calls again once that has
// passed, and then the groups are stopped. A second call from outside before then stops them at
// once.
void spkPhrase::stop(F32 now) {
    if (mExtraTime <= 0.0f || mStopTime > 0.0f) {
        mCurrent->stop(false);
        if (mPrevious) {
            mPrevious->stop(false);
        }
        return;
    }
    mStopTime = now + mExtraTime;
}

void spkPhrase::interrupt(F32) {
    mCurrent->interrupt();
    if (mPrevious) {
        mPrevious->interrupt();
    }
}

// The counter starts at 1, so this compares the time since the start with the end of the current
// loop: in loop 3 with loops of 2, the phrase expires once more than 6 has passed.
bool spkPhrase::isExpired(F32 now) const {
    if (mLoopDuration < 0.0f) {
        return false;
    }
    return mLoopDuration * F32(mLoopCounter) < now - mStartTime;
}

bool spkPhrase::nextLoop(F32) {
    if (mLoopLimit >= 0 && mLoopCounter >= mLoopLimit) {
        return false;
    }
    // Only two groups are kept. Assigning here destroys the group from two loops back, and its
    // destructor force-stops whatever was still running out.
    mPrevious = std::move(mCurrent);
    mCurrent = makeGroup();
    if (!mPrevious->wrappers().empty()) {
        mPrevious->stop(false);
    }
    if (!mCurrent->wrappers().empty()) {
        mCurrent->start(0.0f);
    }
    ++mLoopCounter;
    return true;
}

U32 spkPhrase::runningCount() const {
    return U32(mCurrent->wrappers().size() + (mPrevious ? mPrevious->wrappers().size() : 0));
}
