// RenderQualityManager: frame-rate sampling, quality steps and pooled detail records.
#include "sceneGraph/renderQualityManager.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "platform/platformTime.h"
#include "platform/platformWindow.h"

#include <cstdio>

namespace {
// Chooses a detail for each shape or part, keeps it in a pooled record and hands it back when the
// target draws. Between beginFrame and endFrame, adjustForFrameRate and choosePartDetail stamp
// records with the frame number; applyDetail and applyPartDetail read them, and endFrame recycles
// those without the current stamp. Record and target point at each other, so whichever goes first
// must clear the other's pointer. The quality level is shared by all shapes and moves with the
// sampled frame rate only in automatic mode.
RenderQualityManager* gManager = nullptr;
// Stays 0 until the first report; a length of 0 is treated as a frame rate of 0 rather than
// divided by.
F32 gLastFrameSeconds = 0.0f;

U32 realClock() {
    return getRealMilliseconds();
}
} // namespace

// The record itself belongs to the manager and stays in its list; without an owner it is no longer
// stamped, and endFrame moves it to the pool.
RenderDetailTarget::~RenderDetailTarget() {
    if (!mDetailRecord) {
        return;
    }
    if (mDetailRecord->shape == this) {
        mDetailRecord->shape = nullptr;
    }
    if (mDetailRecord->part == this) {
        mDetailRecord->part = nullptr;
    }
}

RenderQualityManager::RenderQualityManager(Clock clock) : mClock(clock ? clock : realClock) {
    // Starting from the present tick makes the first sample wait a full interval.
    mLastSampleTick = mClock();
}

// Targets may outlive the manager, so their pointers are cleared before the records are deleted;
// otherwise their destructors would read freed memory.
RenderQualityManager::~RenderQualityManager() {
    for (DetailRecord* record : mRecords) {
        if (record->shape) {
            record->shape->mDetailRecord = nullptr;
        }
        if (record->part) {
            record->part->mDetailRecord = nullptr;
        }
        delete record;
    }
    for (DetailRecord* record : mFreeRecords) {
        delete record;
    }
}

void RenderQualityManager::create() {
    Con::logDebugIn(Con::LogSystem::Initialization, "RenderQualityManager::create");
    // A repeated call replaces the manager. The preferences are bound to its own fields, so they
    // have to be bound again for the new one.
    delete gManager;
    gManager = new RenderQualityManager;
    const struct {
        const char* name;
        F32* value;
    } bindings[] = {
        {"$Pref::LOD::FPSThreshold", &gManager->fpsThreshold},
        {"$Pref::LOD::ModLow", &gManager->modLow},
        {"$Pref::LOD::ModMed", &gManager->modMed},
        {"$Pref::LOD::ModHigh", &gManager->modHigh},
        {"$Pref::LOD::LODAdjustment", &gManager->lodAdjustment},
    };
    for (const auto& binding : bindings) {
        Con::bindNativeVariable(binding.name, TypeF32, binding.value);
    }
}

void RenderQualityManager::destroy() {
    Con::logDebugIn(Con::LogSystem::Initialization, "RenderQualityManager::destroy");
    delete gManager;
    gManager = nullptr;
}

RenderQualityManager* RenderQualityManager::instance() {
    return gManager;
}

RenderQualityManager::Settings RenderQualityManager::currentSettings() {
    Settings settings;
    settings.qualitySetting =
        Con::getVariableInt("$UserPref::Video::renderQualitySetting", QualityMedium);
    settings.windowActive = isMainWindowForeground();
    settings.lastFrameSeconds = gLastFrameSeconds;
    return settings;
}

void RenderQualityManager::setLastFrameSeconds(F32 seconds) {
    gLastFrameSeconds = seconds;
}

void RenderQualityManager::beginFrame() {
    ++mFrameNumber;
    mInFrame = true;
}

void RenderQualityManager::endFrame() {
    mInFrame = false;
    // Runs from the back so that erasing at i moves only records already visited. The test comes
    // before the decrement, so the unsigned index ends at 0 without wrapping inside the body.
    for (U32 i = mRecords.size(); i-- > 0;) {
        DetailRecord* record = mRecords[i];
        // Chosen in this frame, so the record stays and the next choice can carry its detail over
        // as previousDetail.
        if (record->lastFrame == mFrameNumber) {
            continue;
        }
        if (record->shape) {
            record->shape->mDetailRecord = nullptr;
        }
        if (record->part) {
            record->part->mDetailRecord = nullptr;
        }
        record->shape = nullptr;
        record->part = nullptr;
        mRecords.eraseAt(i);
        mFreeRecords.pushBack(record);
    }
}

// Called for every shape, but the clock test admits at most one sample per interval, so the number
// of shapes does not weight the average.
F32 RenderQualityManager::updateQuality(const Settings& settings) {
    if (settings.qualitySetting != QualityAutomatic) {
        // Follows the manual setting, so a switch to automatic starts from the level last used.
        mQualityLevel = settings.qualitySetting;
    }
    const F32 frameRate =
        settings.lastFrameSeconds > 0.0f ? 1.0f / settings.lastFrameSeconds : 0.0f;
    const U32 now = mClock();
    // Unsigned subtraction stays right when the tick count wraps: from 4294967000 to 800 is 1096
    // ms, which is enough for a sample.
    if (now - mLastSampleTick > SampleIntervalMs) {
        mRateSum += frameRate;
        ++mSamples;
        mLastSampleTick = now;
    }
    if (settings.qualitySetting == QualityAutomatic && settings.windowActive) {
        if (mSamples >= SamplesPerStep) {
            // The 0.1 is one over SamplesPerStep and has to change with it.
            const F32 average = mRateSum * 0.1f;
            mSamples = 0;
            mRateSum = 0.0f;
            // The 10 frames between the two tests keep the level from swinging. With a threshold
            // of 15, a sum of 140 averages 14 and lowers the level, 200 averages 20 and keeps it,
            // 260 averages 26 and raises it.
            if (fpsThreshold > average) {
                --mQualityLevel;
            } else if (average >= fpsThreshold + 10.0f) {
                ++mQualityLevel;
            }
            mQualityLevel = mQualityLevel < 0 ? 0 : mQualityLevel > 2 ? 2 : mQualityLevel;
        }
        // Scripts hear of the level when it changes, not for every shape of every frame.
        if (mQualityLevel != mReportedLevel) {
            // Stored before the script runs, so a callback that leads back here does not report
            // the same level again. The initial -1 matches no level, so the first automatic pass
            // with an active window reports.
            mReportedLevel = mQualityLevel;
            const Con::NumberText text{S32(mQualityLevel)};
            Con::executeFunction(2, "setRenderQualityValue", text.text);
        }
        return mQualityLevel == 0 ? modLow : mQualityLevel == 1 ? modMed : modHigh;
    }
    mSamples = 0;
    // Automatic mode with an inactive window also ends here; its value 3 is neither 0 nor 1, so it
    // gets modHigh.
    return settings.qualitySetting == 0 ? modLow : settings.qualitySetting == 1 ? modMed : modHigh;
}

S32 RenderQualityManager::adjustForFrameRate(RenderDetailTarget* shape, F32 distance,
                                             F32 scaleFactor, const Settings& settings) {
    // Runs whether or not m is used below, because this call is also what collects the samples.
    const F32 m = updateQuality(settings);
    const F32 frameRate =
        settings.lastFrameSeconds > 0.0f ? 1.0f / settings.lastFrameSeconds : 0.0f;
    F32 factor = scaleFactor;
    if (settings.windowActive && frameRate < fpsThreshold && fpsThreshold > 0.0f) {
        factor = scaleFactor * m * (1.0f - frameRate / fpsThreshold);
    }
    if (lodAdjustment > 1.0f) {
        factor = lodAdjustment;
    }
    // Has to come before the selection, which could otherwise drop the shape as too small.
    shape->clearSmallestVisibleSize();
    const F32 adjusted = distance * factor;
    const S32 detail = shape->selectDetailFor(adjusted);
    // Nothing is stamped for an undrawn shape, so endFrame takes back a record it still has from
    // the last frame.
    if (detail < 0) {
        return detail;
    }
    record(shape, false, detail, adjusted);
    return detail;
}

// Takes no frame-rate sample and uses no quality factor; only the distance, the scale and
// lodAdjustment count.
S32 RenderQualityManager::choosePartDetail(RenderDetailTarget* part, F32 distance, F32 scaleFactor,
                                           const Settings& settings) {
    const F32 adjusted = lodAdjustment * distance * scaleFactor;
    const S32 detail = part->selectDetailFor(adjusted);
    if (detail < 0) {
        return detail;
    }
    record(part, true, detail, adjusted);
    return detail;
}

// Updates the target's own record, or gives it one from the pool, allocating only when the pool is
// empty.
void RenderQualityManager::record(RenderDetailTarget* target, bool isPart, S32 detail,
                                  F32 adjustedDistance) {
    DetailRecord* record = target->mDetailRecord;
    const bool own = record && (isPart ? record->part : record->shape) == target;
    if (own) {
        record->previousDetail = record->detail;
    } else {
        if (!mFreeRecords.empty()) {
            record = mFreeRecords.last();
            mFreeRecords.popBack();
        } else {
            record = new DetailRecord;
        }
        *record = DetailRecord();
        // Tells a first choice from a repeated one: -2 is neither a drawn detail nor the -1 of an
        // unset one.
        record->previousDetail = -2;
        (isPart ? record->part : record->shape) = target;
        target->mDetailRecord = record;
        mRecords.pushBack(record);
    }
    record->lastFrame = mFrameNumber;
    record->detail = detail;
    // Read straight after the caller's selectDetailFor, so it belongs to the detail stored beside
    // it.
    record->intraDetail = target->currentIntraDetail();
    record->adjustedDistance = adjustedDistance;
}

// False means the target has no record in this role, and its current detail is left alone. Records
// chosen in a frame survive its endFrame, so they can still be applied until the next one.
bool RenderQualityManager::apply(RenderDetailTarget* target, bool isPart) {
    DetailRecord* record = target->mDetailRecord;
    if (!record || (isPart ? record->part : record->shape) != target) {
        return false;
    }
    target->setCurrentDetail(record->detail, record->intraDetail);
    return true;
}

bool RenderQualityManager::applyDetail(RenderDetailTarget* shape) {
    return apply(shape, false);
}

bool RenderQualityManager::applyPartDetail(RenderDetailTarget* part) {
    return apply(part, true);
}
