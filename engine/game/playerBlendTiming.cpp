// Player: the bone-blend slots' timing. The server ends one-shot slots once their sequence
// has run; a client, each frame, moves the head slots, runs the loop and drift slots and the
// face and dance solvers, and gives every general slot its value by its flavour rule, with
// the replacing blend's weight, the transition fade and the wind-down's completion; a
// received update of the slots takes effect at once, without waiting for the next frame.
#include "game/player.h"

#include "console/simEvent.h"
#include "core/log.h"
#include "game/playerData.h"
#include "math/mScalar.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr U32 HeadSlots[] = {0, 1};
constexpr U32 LoopSlot = 2;
constexpr U32 PlayerBlendTimingDriftSlot = 3;
constexpr U32 PlayerBlendTimingFirstGeneralSlot = 7;
// The head, loop and drift slots show their values even while their threads are paused.
constexpr U32 AlwaysShownSlots = 4;
constexpr U32 PlayerBlendTimingFaceSlotsB[] = {27, 28};
// The replacing blend's weight before it has begun: none.
constexpr F32 NoBlendWeight = -0.01f;
constexpr F32 DoneTolerance = 0.001f;
// Per second: the fades' return while no slot drives them.
constexpr F32 FadeReturnRate = 10.0f;

// The update rules.
enum Flavor : S32 {
    OneShot = 1,
    Modulate = 2,
    Drift = 3,
    Approach = 4,
    Hold = 6,
    HoldToEnd = 7,
    HoldThenRest = 8,
};

// What one frame's slot rules work with.
struct BlendFrame {
    TSShapeInstance* instance;
    F32 seconds;
    F32 nowMs;
    // The avatar-wide rate, scale and offset percentages.
    const S32* percents;
};

F32 durationMs(const BlendFrame& frame, const Player::BlendSlot& slot) {
    return slot.thread ? frame.instance->threadDuration(slot.thread) * 1000.0f : 0.0f;
}

// How far the sequence has run since the start; one without length has run at once.
F32 progress(const BlendFrame& frame, const Player::BlendSlot& slot) {
    const F32 duration = durationMs(frame, slot);
    return duration > 0.0f ? (frame.nowMs - slot.startTime) / duration : 1.0f;
}

F32 approach(F32 value, F32 target, F32 fraction) {
    return value + (target - value) * fraction;
}

bool timesFromStart(S32 flavor) {
    return flavor == OneShot || flavor == Modulate || flavor == Hold || flavor == HoldToEnd ||
           flavor == HoldThenRest;
}

bool completesOnCancel(S32 flavor) {
    return flavor == OneShot || flavor == Modulate || flavor == Approach || flavor == Hold ||
           flavor == HoldToEnd || flavor == HoldThenRest;
}

// The slot at rest: not playing, not winding down, its thread paused at its rest value.
void finish(const BlendFrame& frame, Player::BlendSlot& slot) {
    slot.doAnim = false;
    slot.cancel = false;
    slot.transition = false;
    slot.startTime = 0.0f;
    slot.position = slot.defaultPosition;
    frame.instance->setThreadPlaying(slot.thread, false);
}

void finishLayered(const BlendFrame& frame, Player::BlendSlot& slot) {
    finish(frame, slot);
    frame.instance->clearLayerNodes();
}

// The transition fade a slot in transition takes on, and the thread's layer flags.
void advanceTransition(const BlendFrame& frame, Player::BlendSlot& slot) {
    if (slot.transition && !slot.cancel) {
        F32& fade = frame.instance->layerCrossFade;
        fade = fade == 1.0f ? 0.001f : fade + frame.seconds;
        if (fade > 1.0f) {
            fade = 1.0f;
            slot.transition = false;
        }
    }
    if (slot.thread) {
        frame.instance->setThreadLayerFlags(slot.thread, slot.transition, slot.cancel);
    }
}

void runOneShot(const BlendFrame& frame, Player::BlendSlot& slot) {
    if (slot.doAnim) {
        if (slot.position < 1.0f) {
            slot.position = progress(frame, slot);
        }
        if (slot.position >= 1.0f) {
            finish(frame, slot);
        }
        return;
    }
    if (!slot.transition) {
        finish(frame, slot);
        return;
    }
    // A one-shot wound down during a transition plays on until the fade has all but come.
    slot.position = std::min(progress(frame, slot), 1.0f);
    const F32 fade = frame.instance->layerCrossFade;
    if (slot.position >= 1.0f || (fade >= 0.98f && fade <= 1.0f)) {
        finishLayered(frame, slot);
    }
}

void runModulate(const BlendFrame& frame, Player::BlendSlot& slot) {
    constexpr F32 Follow = 0.032f;
    slot.blendRate = approach(slot.blendRate, F32(frame.percents[0]) * 12.0f * 0.01f, Follow);
    slot.blendScale = approach(slot.blendScale, F32(frame.percents[1]) * 0.01f, Follow);
    slot.blendOffset = approach(slot.blendOffset, F32(frame.percents[2]) * 0.01f, Follow);
    if (!slot.doAnim) {
        slot.position = approach(slot.position, slot.defaultPosition, Follow);
        return;
    }
    F32 angle = (frame.nowMs - slot.startTime) * slot.blendRate * 0.001f;
    if (angle >= Math::TwoPi) {
        slot.startTime = frame.nowMs;
        angle = 0.0f;
    }
    slot.position = slot.blendOffset + std::sin(angle) * slot.blendScale * 0.5f;
    slot.targetPosition = slot.position;
}

void runDrift(const BlendFrame& frame, Player::BlendSlot& slot) {
    constexpr F32 Follow = 0.064f;
    if (!slot.doAnim) {
        slot.position = approach(slot.position, slot.defaultPosition, Follow);
        return;
    }
    const F32 wave = 0.3f * (1.0f + std::sin((frame.nowMs - slot.startTime) * 0.0005f));
    slot.position += Follow * (Follow + wave);
    if (slot.position > 1.0f) {
        slot.position -= 1.0f;
    }
}

void runApproach(const BlendFrame& frame, Player::BlendSlot& slot) {
    if (slot.doAnim) {
        slot.position = approach(slot.position, slot.targetPosition,
                                 std::clamp(slot.attackRate * frame.seconds, 0.0f, 1.0f));
    } else if (slot.cancel) {
        slot.position = approach(slot.position, slot.defaultPosition,
                                 std::clamp(slot.decayRate * frame.seconds, 0.0f, 1.0f));
    }
    slot.position = std::clamp(slot.position, 0.0f, 1.0f);
}

void runHold(const BlendFrame& frame, Player::BlendSlot& slot) {
    if (slot.doAnim) {
        slot.position = std::min(progress(frame, slot), slot.holdPosition);
    } else if (slot.flavor == HoldThenRest) {
        slot.position = slot.defaultPosition;
    } else {
        slot.position = std::max(slot.holdPosition - progress(frame, slot), slot.defaultPosition);
    }
}

void runHoldToEnd(const BlendFrame& frame, Player::BlendSlot& slot) {
    const F32 run = progress(frame, slot);
    if (!slot.doAnim) {
        slot.position = std::min(run, 1.0f);
    } else if (run < slot.holdPosition) {
        slot.position = run;
    } else {
        slot.position = slot.holdPosition;
        slot.startTime = frame.nowMs - slot.holdPosition * durationMs(frame, slot);
    }
}

void runFlavor(const BlendFrame& frame, Player::BlendSlot& slot) {
    if (slot.startTime == 0.0f && timesFromStart(slot.flavor)) {
        slot.startTime = frame.nowMs;
    }
    switch (slot.flavor) {
    case OneShot:
        runOneShot(frame, slot);
        break;
    case Modulate:
        runModulate(frame, slot);
        break;
    case Drift:
        runDrift(frame, slot);
        break;
    case Approach:
        runApproach(frame, slot);
        break;
    case Hold:
    case HoldThenRest:
        runHold(frame, slot);
        break;
    case HoldToEnd:
        runHoldToEnd(frame, slot);
        break;
    default:
        break;
    }
}

void completeWindDown(const BlendFrame& frame, Player::BlendSlot& slot) {
    if (!slot.cancel || !completesOnCancel(slot.flavor)) {
        return;
    }
    const F32 rest = slot.flavor == HoldToEnd ? 1.0f : slot.defaultPosition;
    if (std::fabs(slot.position - rest) < DoneTolerance) {
        finishLayered(frame, slot);
    }
}

// The weight W with which a replacing slot takes its bones from the action animation: it
// fades in up to attackTime and out from decayTime.
void updateReplacementWeight(const BlendFrame& frame, const Player::BlendSlot& slot,
                             bool anyTransition) {
    F32& weight = frame.instance->boneBlendWeight;
    const F32 value = std::clamp(slot.position, 0.0f, 1.0f);
    if (slot.startTime == 0.0f && !anyTransition) {
        weight = NoBlendWeight;
    }
    if (slot.transition) {
        weight = weight < 1.0f ? weight + frame.seconds : 1.0f;
        return;
    }
    if (value == 0.0f) {
        weight = NoBlendWeight;
        return;
    }
    const F32 attack = slot.attackTime;
    const F32 decay = slot.decayTime;
    if (slot.flavor != Approach && slot.flavor != Hold) {
        if (value <= attack) {
            weight = value / attack;
        } else if (value < decay) {
            weight = 1.0f;
        } else {
            weight = decay < 1.0f ? (1.0f - value) / (1.0f - decay) : 0.0f;
        }
    } else if (slot.doAnim) {
        weight = value <= attack && weight != 1.0f ? value / attack : 1.0f;
    } else {
        weight = value <= decay ? value / decay : 1.0f;
    }
}

// One general slot's frame; a playing thread whose slot neither plays nor winds down is
// shut down.
void advanceGeneralSlot(const BlendFrame& frame, U32 index, Player::BlendSlot& slot,
                        bool anyTransition, const char* shapeName) {
    if (!slot.thread || !frame.instance->isThreadPlaying(slot.thread)) {
        return;
    }
    if (!slot.doAnim && !slot.cancel) {
        Con::logWarning("%d mismatch - enabled blend not active, shutting it down... %s", index,
                        shapeName);
        slot.position = slot.defaultPosition;
        frame.instance->setThreadPosition(slot.thread, slot.defaultPosition);
        frame.instance->setThreadPlaying(slot.thread, false);
        return;
    }
    if (slot.isReplacement) {
        updateReplacementWeight(frame, slot, anyTransition);
    }
    advanceTransition(frame, slot);
    runFlavor(frame, slot);
    completeWindDown(frame, slot);
}

} // namespace

void Player::advanceBlendSlots(F32 seconds) {
    if (!mShapeInstance) {
        return;
    }
    const F32 nowMs = F32(Sim::currentTime());
    if (isGhost()) {
        advanceClientBlendSlots(seconds, nowMs);
    } else {
        advanceServerBlendSlots(seconds, nowMs);
    }
}

// Clients compute the values; the server keeps only the one-shot slots' ends, so that
// slots triggered there end without a client.
void Player::advanceServerBlendSlots(F32 seconds, F32 nowMs) {
    const BlendFrame frame{mShapeInstance, seconds, nowMs, mBlendPercent};
    for (BlendSlot& slot : mBlendSlots) {
        if (!slot.doAnim || slot.flavor != OneShot) {
            advanceTransition(frame, slot);
            continue;
        }
        if (slot.startTime == 0.0f) {
            slot.startTime = nowMs;
            if (!slot.transition && slot.isReplacement) {
                mShapeInstance->boneBlendWeight = 0.0f;
            }
        }
        advanceTransition(frame, slot);
        if (durationMs(frame, slot) < nowMs - slot.startTime) {
            slot.doAnim = false;
            slot.startTime = 0.0f;
            slot.transition = false;
            slot.cancel = false;
        }
    }
}

bool Player::anyGeneralSlotInTransition() const {
    for (U32 i = PlayerBlendTimingFirstGeneralSlot; i < BlendSlotCount; ++i) {
        if (mBlendSlots[i].transition) {
            return true;
        }
    }
    return false;
}

const char* Player::blendShapeName() const {
    return mPlayerData && mPlayerData->shapeFile ? mPlayerData->shapeFile : "";
}

// The rule of each slot not in transition, run with no time passed, so that a received
// start or wind-down shows before the next frame.
void Player::evaluateReceivedBlendSlots() {
    if (!mShapeInstance) {
        return;
    }
    const BlendFrame frame{mShapeInstance, 0.0f, F32(Sim::currentTime()), mBlendPercent};
    const bool anyTransition = anyGeneralSlotInTransition();
    for (U32 i = 0; i < BlendSlotCount; ++i) {
        BlendSlot& slot = mBlendSlots[i];
        if (slot.transition) {
            continue;
        }
        if (i >= PlayerBlendTimingFirstGeneralSlot) {
            advanceGeneralSlot(frame, i, slot, anyTransition, blendShapeName());
        }
        if (slot.thread && mShapeInstance->isThreadPlaying(slot.thread)) {
            showBlendValue(slot, 0.0f);
        }
    }
}

void Player::advanceClientBlendSlots(F32 seconds, F32 nowMs) {
    const BlendFrame frame{mShapeInstance, seconds, nowMs, mBlendPercent};
    advanceHeadSlots(nowMs);
    if (mBlendSlots[LoopSlot].thread) {
        advanceLoopSlot(nowMs);
    }
    if (mBlendSlots[PlayerBlendTimingDriftSlot].thread) {
        runDrift(frame, mBlendSlots[PlayerBlendTimingDriftSlot]);
    }
    if (mFaceObject && mFaceObjectVariant && mBlendSlots[PlayerBlendTimingFaceSlotsB[0]].thread &&
        mBlendSlots[PlayerBlendTimingFaceSlotsB[1]].thread && !mFaceSolved) {
        solveFaceObject();
    }
    if (mDanceWith) {
        solveDance(nowMs);
    }
    const bool anyTransition = anyGeneralSlotInTransition();
    bool anyReplacing = false;
    for (U32 i = PlayerBlendTimingFirstGeneralSlot; i < BlendSlotCount; ++i) {
        anyReplacing = anyReplacing || (mBlendSlots[i].doAnim && mBlendSlots[i].isReplacement);
    }
    if (!anyTransition) {
        F32& fade = mShapeInstance->layerCrossFade;
        fade = std::min(fade + FadeReturnRate * seconds, 1.0f);
    }
    if (!anyReplacing) {
        F32& weight = mShapeInstance->boneBlendWeight;
        weight = std::max(weight - FadeReturnRate * seconds, 0.0f);
    }
    for (U32 i = PlayerBlendTimingFirstGeneralSlot; i < BlendSlotCount; ++i) {
        advanceGeneralSlot(frame, i, mBlendSlots[i], anyTransition, blendShapeName());
    }
    driveBlendThreads(seconds);
}

void Player::advanceHeadSlots(F32 nowMs) {
    if (mHeadUpdateMs < 0.0f) {
        mHeadUpdateMs = nowMs;
        return;
    }
    const F32 step = (nowMs - mHeadUpdateMs) * 0.001f;
    mHeadUpdateMs = nowMs;
    for (U32 index : HeadSlots) {
        BlendSlot& slot = mBlendSlots[index];
        const F32 gap = slot.holdPosition - slot.position;
        slot.position += std::clamp(gap, -step, step);
    }
}

// The free-running loop: startTime holds the previous update's time.
void Player::advanceLoopSlot(F32 nowMs) {
    BlendSlot& slot = mBlendSlots[LoopSlot];
    if (!slot.doAnim && !slot.cancel) {
        return;
    }
    const F32 durationMs = mShapeInstance->threadDuration(slot.thread) * 1000.0f;
    if (slot.startTime == 0.0f || durationMs <= 0.0f) {
        slot.startTime = nowMs;
        return;
    }
    const F32 moved = slot.position + (nowMs - slot.startTime) / durationMs;
    slot.startTime = nowMs;
    const F32 rest = slot.defaultPosition;
    if (slot.cancel && std::floor(moved - rest) > std::floor(slot.position - rest)) {
        slot.position = rest;
        slot.cancel = false;
        slot.startTime = 0.0f;
        return;
    }
    slot.position = moved - std::floor(moved);
}

void Player::showBlendValue(BlendSlot& slot, F32 seconds) {
    mShapeInstance->setThreadPosition(slot.thread, std::clamp(slot.position, 0.0f, 1.0f));
    mShapeInstance->advanceThreadTime(seconds, slot.thread);
}

// Each playing slot thread shows its slot's value; then the head, loop and drift slots'
// threads once more, playing or not.
void Player::driveBlendThreads(F32 seconds) {
    for (BlendSlot& slot : mBlendSlots) {
        if (slot.thread && mShapeInstance->isThreadPlaying(slot.thread)) {
            showBlendValue(slot, seconds);
        }
    }
    for (U32 i = 0; i < AlwaysShownSlots; ++i) {
        if (mBlendSlots[i].thread) {
            showBlendValue(mBlendSlots[i], seconds);
        }
    }
}
