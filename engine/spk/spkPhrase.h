// spkPhrase: one list of effect datablocks run as a unit. It makes a wrapper for each effect
// that should run here, starts them together, updates them, repeats the set for a number of
// loops of a fixed duration and stops or interrupts them on request. Each loop's wrappers
// form an effect group; the previous loop's group is stopped and runs out while the next
// loop's starts.
#pragma once

#include "platform/types.h"

#include <memory>
#include <vector>

class spkChoreographer;
class spkEffectWrapper;
class spkEffectWrapperData;

class spkEffectGroup {
public:
    spkEffectGroup() = default;
    ~spkEffectGroup();
    spkEffectGroup(const spkEffectGroup&) = delete;
    spkEffectGroup& operator=(const spkEffectGroup&) = delete;

    // A wrapper for each effect that runs for the choreographer: effects that need an
    // explicit stop only when the phrase will be stopped, and only within the ranking and
    // level-of-detail ranges and execution conditions.
    void init(spkChoreographer* choreographer, const std::vector<spkEffectWrapperData*>& effects,
              bool onServer, bool willStop, F32 timeFactor, F32 duration);
    void start(F32 startTime);
    void update(F32 dt);
    // Each wrapper is stopped; forced (or one ending when stopped) ones go at once.
    void stop(bool forced);
    void interrupt();

    bool isActive() const { return mActive; }
    F32 totalTime() const { return mTotalTime; }
    F32 longestFadeOut() const { return mLongestFadeOut; }
    const std::vector<spkEffectWrapper*>& wrappers() const { return mWrappers; }

private:
    void clear();

    std::vector<spkEffectWrapper*> mWrappers;
    bool mActive = false;
    bool mOnServer = false;
    F32 mDuration = 0.0f;
    F32 mTotalTime = 0.0f;
    F32 mLongestFadeOut = 0.0f;
};

class spkPhrase {
public:
    spkPhrase(bool onServer, bool willStop);
    virtual ~spkPhrase() = default;

    virtual void init(const std::vector<spkEffectWrapperData*>& effects, F32 duration,
                      spkChoreographer* choreographer, F32 timeFactor, S32 loopLimit,
                      F32 extraTime);
    virtual void start(F32 startTime, F32 now);
    virtual void update(F32 dt, F32 now);
    virtual void stop(F32 now);
    virtual void interrupt(F32 now);
    virtual bool isExpired(F32 now) const;
    virtual bool nextLoop(F32 now);
    virtual F32 elapsed(F32 now) const { return now - mStartTime; }

    F32 effectsEndTime() const { return mCurrent->totalTime() + mStartTime; }
    F32 longestFadeOut() const { return mCurrent->longestFadeOut(); }
    F32 loopDuration() const { return mLoopDuration; }
    S32 loopCounter() const { return mLoopCounter; }
    // Wrappers still running, of both groups.
    U32 runningCount() const;
    spkEffectGroup& currentGroup() { return *mCurrent; }

private:
    std::unique_ptr<spkEffectGroup> makeGroup();

    std::vector<spkEffectWrapperData*> mEffects;
    F32 mDuration = 0.0f;
    spkChoreographer* mChoreographer = nullptr;
    F32 mTimeFactor = 1.0f;
    F32 mExtraTime = 0.0f;
    std::unique_ptr<spkEffectGroup> mCurrent;
    std::unique_ptr<spkEffectGroup> mPrevious;
    bool mOnServer;
    bool mWillStop;
    F32 mStartTime = 0.0f;
    F32 mLoopDuration = 0.0f;
    S32 mLoopLimit = 1;
    S32 mLoopCounter = 1;
    F32 mStopTime = 0.0f;
};
