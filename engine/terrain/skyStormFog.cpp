// Sky: storm fog (the fog volumes thickening or thinning over a time, one after another)
// and real fog (the volumes rising and falling between two bounds). The server keeps and
// sends the settings; clients step them from their drawing.
#include "terrain/sky.h"

#include "core/log.h"

#include <utility>

// ---- Server -------------------------------------------------------------------------------

void Sky::setStormFog(F32 percentage, F32 time) {
    mStormFogDuration = time;
    // A target of zero or more was set by an earlier call, and the new storm starts from it. After
    // 0.3, a call with 0.8 starts at 0.3 and rises, direction 1; a lower percentage gives
    // direction 2. An equal one counts as rising.
    if (mStormFogTarget >= 0.0f) {
        mStormFogDirection = mStormFogTarget <= percentage ? 1 : 2;
        mStormFogStartPercentage = mStormFogTarget;
    } else {
        mStormFogDirection = mStormFogStartPercentage <= percentage ? 1 : 2;
    }
    mStormFogTarget = percentage;
    markDirty(StormFogMask);
}

void Sky::setRealFog(S32 enable, F32 high, F32 low, F32 speed) {
    mRealFog = enable;
    mRealFogHigh = high;
    mRealFogLow = low;
    mRealFogSpeed = speed;
    markDirty(RealFogMask);
}

void Sky::setStormFogOn(bool on) {
    mStormFogOn = on;
    markDirty(StormFogOnMask);
}

void Sky::setCloudsVisible(bool show) {
    mCloudsVisible = show;
    markDirty(CloudsVisibleMask);
}

void Sky::setStormClouds(bool show, F32 duration) {
    // The state holds 1 for showing and 2 for hiding.
    mStormCloudsState = show ? 1 : 2;
    mStormCloudsDuration = duration;
    markDirty(StormCloudsMask);
}

// ---- Client: what arrives -----------------------------------------------------------------

void Sky::applyStormFogOn(bool on) {
    mStormFogOn = on;
    if (!on) {
        // Switching off clears just the volumes marked fogStorm; the others keep their percentage.
        // The dirty flag lets the next render hand the volumes on.
        for (U32 i = 0; i < mNumFogVolumes; ++i) {
            if (mStormFog[i].fogStorm) {
                mFogVolumes[i].percentage = 0.0f;
            }
        }
        mFogDirty = true;
    }
}

void Sky::applyRealFog(S32 enable, F32 high, F32 low, F32 speed) {
    mRealFog = enable;
    mRealFogHigh = high;
    mRealFogLow = low;
    mRealFogSpeed = speed;
    // Switching off leaves the volumes and their records as they stand.
    if (enable == 0) {
        return;
    }
    const U32 n = mNumFogVolumes;
    for (U32 i = 0; i < n; ++i) {
        // Earlier volumes get larger weights, by the square: 9, 4 and 1 for three volumes.
        const F32 weight = F32((n - i) * (n - i));
        // The volumes head for the low bound first, hence the negative speed for a positive
        // setting; updateRealFog exchanges bound and target at each end.
        mStormFog[i].bound = high;
        mStormFog[i].target = low;
        mStormFog[i].speed = -(speed * weight);
    }
    std::swap(mStormFog[0].speed, mStormFog[1].speed);
}

// A client joining during a storm fog: the clock is set back by the server's elapsed time,
// so that the first step covers it.
void Sky::catchUpStormFog(U32 now, U32 elapsed) {
    // No volumes or no positive time: nothing can run (a negative time would move away
    // from the target for ever).
    if (mStormFogDuration <= 0.0f || mNumFogVolumes == 0) {
        return;
    }
    Con::logInfo("Server Storm Time: %u", elapsed);
    Con::logInfo("Get Current Time: %u", now);
    mStormFogOn = true;
    // Unsigned subtraction: if it wraps, the matching subtraction in updateStormFog wraps back and
    // still yields the elapsed time.
    mStormFogClock = now - elapsed;
    mStormFogClockSet = true;
    Con::logInfo("READ OFFSET: %f", F32(elapsed) / StepMs);
    // Each volume gets an equal share of the duration, since they move one after another.
    const F32 steps = mStormFogDuration * StepMs / F32(mNumFogVolumes);
    for (U32 i = 0; i < mNumFogVolumes; ++i) {
        FogVolume& volume = mFogVolumes[i];
        StormFogRecord& record = mStormFog[i];
        // A volume outside the storm targets its own percentage, so its speed is 0 and it counts
        // as finished as soon as its turn comes.
        if (record.fogStorm) {
            volume.percentage = mStormFogStartPercentage;
            record.target = mStormFogTarget;
        } else {
            record.target = volume.percentage;
        }
        // Change per step, negative when falling: from 0.2 to 0.8 in 300 steps is 0.002. The start
        // percentage must be in place before this.
        record.speed = (record.target - volume.percentage) / steps;
        record.state = mStormFogDirection;
    }
    // Rising storms work from the first volume up and falling ones from the last down, matching
    // the way updateStormFog moves its index.
    mCurrentStormFogVolume = mStormFogDirection == 1 ? 0 : mNumFogVolumes - 1;
}

void Sky::startStormFog() {
    if (mStormFogDuration <= 0.0f || mNumFogVolumes == 0) {
        return;
    }
    const U32 count = mNumFogVolumes;
    // A storm still under way is completed at once, so that the new speeds are taken from settled
    // percentages.
    if (mStormFogOn) {
        for (U32 i = 0; i < count; ++i) {
            mFogVolumes[i].percentage = mStormFog[i].target;
        }
    }
    mStormFogOn = true;
    // Here this member holds the value to move to, while catchUpStormFog starts from it.
    const F32 target = mStormFogStartPercentage;
    const F32 steps = mStormFogDuration * StepMs / F32(count);
    const S32 k = mStormFogVolume;
    // An index of zero or more addresses one volume; a negative one addresses them all.
    if (k >= 0 && k < S32(count)) {
        StormFogRecord& record = mStormFog[k];
        const F32 percentage = mFogVolumes[k].percentage;
        record.speed = (target - percentage) / steps;
        record.state = percentage <= target ? 1 : 2;
        record.target = target;
        mCurrentStormFogVolume = U32(k);
    } else if (k < 0) {
        for (U32 i = 0; i < count; ++i) {
            StormFogRecord& record = mStormFog[i];
            const F32 percentage = mFogVolumes[i].percentage;
            record.speed = (target - percentage) / steps;
            record.state = record.target <= target ? 1 : 2;
            record.target = record.fogStorm ? target : percentage;
            mCurrentStormFogVolume = record.state == 1 ? 0 : count - 1;
        }
    }
}

// ---- Client: the steps --------------------------------------------------------------------

void Sky::finishStormFog() {
    // With the clock unset, the next storm starts with a step of exactly 1 and does not count the
    // idle time. Clearing mStormFogOn also ends the loop in updateStormFog.
    mStormFogClock = 0;
    mStormFogClockSet = false;
    mStormFogOn = false;
    Con::logInfo("FOG IS DONE");
}

// Moves the current volume by the time since the last call. On reaching its target, a volume
// passes any excess to its neighbour, and one call can finish several volumes after a long frame.
void Sky::updateStormFog(U32 now) {
    const U32 count = mNumFogVolumes;
    if (mCurrentStormFogVolume >= count) {
        return;
    }
    // Elapsed time in steps, so the pace does not depend on the frame rate.
    const F32 step = mStormFogClockSet ? F32(now - mStormFogClock) / StepMs : 1.0f;
    Con::logInfo("OFFSET: %f", step);
    mStormFogClock = now;
    mStormFogClockSet = true;
    S32 i = S32(mCurrentStormFogVolume);
    mFogVolumes[i].percentage += step * mStormFog[i].speed;
    // A storm addressed to one volume ends with that volume.
    const bool single = mStormFogVolume >= 0;
    F32 overshoot = 0.0f;
    do {
        FogVolume& volume = mFogVolumes[i];
        StormFogRecord& record = mStormFog[i];
        Con::logInfo("CURRENT: %d PERCENTAGE: %f TIME: %u", i, volume.percentage, now);
        overshoot = 0.0f;
        if (record.state == 1 && record.target <= volume.percentage) {
            // Rising past 0.8 to 0.85 sets this volume to 0.8 and adds 0.05 to the next one, which
            // the loop then tests in turn.
            overshoot = volume.percentage - record.target;
            volume.percentage = record.target;
            record.state = 0;
            ++i;
            if (!single && i < S32(count)) {
                mFogVolumes[i].percentage += overshoot;
                mCurrentStormFogVolume = U32(i);
            } else {
                // Brings the index back into range after the increment, since render looks up the
                // record at this index.
                mCurrentStormFogVolume = single ? U32(i - 1) : count - 1;
                finishStormFog();
            }
        } else if (record.state == 2 && record.target >= volume.percentage) {
            overshoot = record.target - volume.percentage;
            volume.percentage = record.target;
            record.state = 0;
            --i;
            if (!single && i >= 0) {
                // The excess of a falling volume is taken off the one before it.
                mFogVolumes[i].percentage -= overshoot;
                mCurrentStormFogVolume = U32(i);
            } else {
                mCurrentStormFogVolume = single ? U32(i + 1) : 0;
                finishStormFog();
            }
        } else {
            // The target is not reached yet, so the rest waits for the next call.
            break;
        }
    } while (overshoot > 0.0f && mStormFogOn);
    // Handed on after the loop, when the percentages are final for this step.
    handFogVolumes();
}

// Moves all volumes at once by a fixed amount per call, without regard to elapsed time, so the
// pace follows the number of frames drawn.
void Sky::updateRealFog() {
    for (U32 i = 0; i < mNumFogVolumes; ++i) {
        FogVolume& volume = mFogVolumes[i];
        StormFogRecord& record = mStormFog[i];
        volume.percentage += record.speed;
        // The sign of the speed tells which end is being approached. There the percentage is set
        // to the exact end, the two ends change places and the speed turns round: a fall to 0.2 is
        // followed by a rise to 0.9. A speed of 0 matches neither case.
        if ((record.speed < 0.0f && volume.percentage <= record.target) ||
            (record.speed > 0.0f && volume.percentage >= record.target)) {
            volume.percentage = record.target;
            std::swap(record.target, record.bound);
            record.speed = -record.speed;
        }
    }
    handFogVolumes();
}
