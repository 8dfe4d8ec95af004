// TSAnimThread: sequence choice, keyframe choice, position advance with trigger firing and
// the ground transform of the sequence at a position.
#include "ts/tsAnimThread.h"

#include "core/log.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsTransform.h"

#include <cmath>
#include <limits>

namespace {

// Positions kept in steps of this much pass no dirty bits on.
constexpr F32 MovedEnough = 0.00001f;
// A cyclic sequence never stands at its end: that is its start.
constexpr F32 CyclicLast = 0.9999f;
// The last ground frame is reached just before position 1.
constexpr F32 GroundFrameScale = 0.999999f;

// A trigger's state word holds its number in the low 30 bits, then the invert bit, then the on/off
// bit: 0x80000003 turns trigger 3 on.
constexpr U32 TriggerNumberMask = 0x3FFFFFFF;
constexpr U32 TriggerInvertBackwards = 0x40000000;
constexpr U32 TriggerValue = 0x80000000;

// The limits are tested before the cast because converting an out-of-range F64 to S32 is
// undefined. Callers pass finite values.
S32 saturatedS32(F64 value) {
    constexpr F64 low = F64(std::numeric_limits<S32>::min());
    constexpr F64 high = F64(std::numeric_limits<S32>::max());
    return value <= low    ? std::numeric_limits<S32>::min()
           : value >= high ? std::numeric_limits<S32>::max()
                           : S32(value);
}

// A position for keyframe and ground-frame choice: inside 0..1, NaN as 0.
F32 unitPosition(F32 position) {
    return position > 0.0f ? (position < 1.0f ? position : 1.0f) : 0.0f;
}

} // namespace

// No sequence is chosen yet, so sequence() is null; setSequence or startSequence must run before
// the methods that read times or move the position.
TSAnimThread::TSAnimThread(TSShapeInstance* instance) : owner(instance) {}

F32 TSAnimThread::getTime() const {
    return inTransition ? transitionPos * transitionDuration : sequence()->duration * pos;
}

F32 TSAnimThread::getDuration() const {
    return inTransition ? transitionDuration : sequence()->duration;
}

// The absolute rate keeps the result positive when playing backwards: a 4 second sequence at rate
// -2 takes 2 seconds.
F32 TSAnimThread::getScaledDuration() const {
    return getDuration() / std::fabs(timeScale);
}

void TSAnimThread::advanceTime(F32 seconds) {
    const F32 duration = getDuration();
    // Written as a negated test so that a NaN duration is turned away along with zero and negative
    // ones.
    if (!(duration > 0.0f)) {
        return;
    }
    advancePos(timeScale * seconds / duration);
}

const TSShape::Sequence* TSAnimThread::sequence() const {
    return sequenceIndex >= 0 ? &owner->shape->sequences[U32(sequenceIndex)] : nullptr;
}

// Moves by the difference instead of storing the position, so the triggers in between fire: going
// from 0.7 to 0.2 plays -0.5, backwards.
void TSAnimThread::setPos(F32 position) {
    advancePos(position - getPos());
}

void TSAnimThread::setSequence(S32 index, F32 position) {
    owner->clearTransition(this);
    startSequence(index, position);
}

// Leaves any transition alone, unlike setSequence. The index must be a real sequence, as it is
// looked up at once.
void TSAnimThread::startSequence(S32 index, F32 position) {
    sequenceIndex = index;
    pos = std::isfinite(position) ? position : 0.0f;
    priority = sequence()->priority;
    triggersEnabled = (sequence()->flags & TSShape::SeqGroundTransform) != 0;
    if (!triggersEnabled && sequence()->numTriggers > 0) {
        Con::logDebug("Warning: animation sequence:\"%s\" uses triggers, but does not have a "
                      "ground transform exported. Triggers will not fire.",
                      owner->shape->names[sequence()->nameIndex]);
    }
    if (pos > CyclicLast && (sequence()->flags & TSShape::SeqCyclic)) {
        pos = CyclicLast;
    }
    // Ground motion is counted from the new start; keeping the old values would mix in movement of
    // the previous sequence.
    groundFromPos = pos;
    groundLoops = 0;
    selectKeyframes(pos);
}

void TSAnimThread::selectKeyframes(F32 position) {
    const S32 count = sequence()->numKeyframes;
    keyNum1 = 0;
    keyNum2 = 0;
    keyPos = 0.0f;
    if (count <= 0) {
        return; // nothing to animate
    }
    const F32 p = unitPosition(position);
    // A cyclic sequence has as many intervals as keyframes, the last one leading back to key 0.
    // With 4 keyframes at 0.9, x is 3.6: keys 3 and 0, 0.6 of the way.
    if (sequence()->flags & TSShape::SeqCyclic) {
        const F32 x = F32(count) * p;
        keyNum1 = S32(x) < count ? S32(x) : count - 1;
        keyPos = x - F32(keyNum1);
        keyNum2 = keyNum1 == count - 1 ? 0 : keyNum1 + 1;
        return;
    }
    if (p == 1.0f) {
        keyNum1 = count - 1;
        keyNum2 = count - 1;
        return;
    }
    // Without a cycle there is one interval fewer than keyframes. With 5 keyframes at 0.6, x is
    // 2.4: keys 2 and 3, 0.4 of the way. Position 1 was handled above.
    const F32 x = F32(count - 1) * p;
    keyNum1 = S32(x);
    keyPos = x - F32(keyNum1);
    // One keyframe: both keys are that one.
    keyNum2 = keyNum1 + 1 < count ? keyNum1 + 1 : count - 1;
}

void TSAnimThread::advancePos(F32 delta) {
    if (!std::isfinite(delta)) {
        return;
    }
    if (std::fabs(delta) > MovedEnough) {
        owner->markSubShapesDirty(sequence()->dirtyFlags |
                                  (inTransition ? U32(TSShape::TransformDirty) : 0u));
    }
    if (inTransition) {
        // A transition ends at either side: reaching 1 leaves the target sequence playing, while
        // falling below 0 goes back to fromSequence at fromPos.
        transitionPos += transitionDirection * delta;
        if (transitionPos < 0.0f || transitionPos >= 1.0f) {
            const bool returning = transitionPos < 0.0f;
            owner->clearTransition(this);
            if (returning) {
                owner->assignThreadSequence(this, fromSequence, fromPos);
            }
        }
        // Transition units into units of the sequence played now.
        const F32 duration = sequence()->duration;
        // The duration is read after a possible return to the old sequence, so the conversion uses
        // the one now playing. A delta of 0.5 with scale 1, a 0.2 second transition and a 2 second
        // sequence moves it by 0.05.
        delta =
            duration > 0.0f ? delta * transitionTargetScale * transitionDuration / duration : 0.0f;
    }
    const F32 start = pos;
    S32 wraps = 0;
    movePosition(delta, wraps);
    // Summed in S64 so that the addition cannot overflow before it is saturated.
    const S64 total = S64(groundLoops) + wraps;
    groundLoops = saturatedS32(F64(total));
    if (triggersEnabled) {
        triggerFromPos = start;
        loops = wraps;
        triggerToPos = pos;
        animateTriggers();
    }
    selectKeyframes(pos);
}

void TSAnimThread::movePosition(F32 delta, S32& wraps) {
    const F32 p = pos + delta;
    if (!std::isfinite(p)) {
        return;
    }
    if (!(sequence()->flags & TSShape::SeqCyclic)) {
        pos = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
        return;
    }
    // Whole wraps toward minus infinity; the remainder is the new position.
    F64 whole = std::trunc(F64(p));
    if (p < 0.0f) {
        whole -= 1.0;
    }
    F32 rest = F32(F64(p) - whole);
    if (rest < 0.0f) {
        rest += 1.0f;
    }
    if (rest >= 1.0f) {
        rest -= 1.0f;
    }
    pos = rest;
    wraps = saturatedS32(whole);
}

void TSAnimThread::animateTriggers() {
    if (sequence()->numTriggers <= 0) {
        return;
    }
    if (loops == 0) {
        activateTriggers(triggerFromPos, triggerToPos);
    } else if (loops == 1) {
        activateTriggers(triggerFromPos, 1.0f);
        activateTriggers(0.0f, triggerToPos);
    } else if (loops > 1) {
        activateTriggers(triggerToPos, 1.0f);
        activateTriggers(0.0f, triggerToPos);
    } else if (loops == -1) {
        activateTriggers(triggerFromPos, 0.0f);
        activateTriggers(1.0f, triggerToPos);
    } else {
        activateTriggers(triggerToPos, 0.0f);
        activateTriggers(1.0f, triggerToPos);
    }
}

void TSAnimThread::activateTriggers(F32 from, F32 to) {
    const Vector<TSShape::Trigger>& triggers = owner->shape->triggers;
    const S32 first = sequence()->firstTrigger;
    const S32 end = first + sequence()->numTriggers;
    // Trigger t owns the positions above the previous trigger's, up to its own.
    S32 fromIndex = end;
    S32 toIndex = end;
    // Relies on trigger positions in ascending order. With triggers at 0.2, 0.5 and 0.8, a move
    // from 0.3 to 0.6 gives indices 1 and 2 and fires the one at 0.5. Stopping exactly at 0.5 does
    // not fire it yet; the next forward move does.
    for (S32 t = end; t-- > first;) {
        if (from <= triggers[t].pos) {
            fromIndex = t;
        }
        if (to <= triggers[t].pos) {
            toIndex = t;
        }
    }
    // Trigger numbers start at 1, so number 3 is mask 4. Numbers outside 1 to 32 have no bit and
    // are ignored.
    const auto fire = [this](U32 state, bool on) {
        const U32 number = state & TriggerNumberMask;
        if (number >= 1 && number <= 32) {
            owner->setTriggerStates(1u << (number - 1), on);
        }
    };
    if (toIndex < fromIndex) {
        // Backwards, the triggers fire in reverse order, and those with the invert bit set the
        // opposite state.
        for (S32 t = fromIndex; t-- > toIndex;) {
            const U32 state = triggers[t].state;
            const bool value = (state & TriggerValue) != 0;
            fire(state, (state & TriggerInvertBackwards) ? !value : value);
        }
        return;
    }
    for (S32 t = fromIndex; t < toIndex; ++t) {
        fire(triggers[t].state, (triggers[t].state & TriggerValue) != 0);
    }
}

void TSAnimThread::groundTransformAt(F32 position, Matrix44F& out) const {
    out.initIdentityOrZero(true);
    const S32 count = sequence()->numGroundFrames;
    if (count <= 0) {
        return;
    }
    const TSShape& shape = *owner->shape;
    // Stored ground frame i is the transform at the end of interval i, and interval 0 starts from
    // the identity, which is not stored. With 4 frames at 0.6, x is about 2.4, so stored frames 1
    // and 2 are blended 0.4 of the way.
    const F32 x = F32(count) * unitPosition(position) * GroundFrameScale;
    const S32 frame = S32(x) < count ? S32(x) : count - 1;
    const F32 fraction = x - F32(frame);
    const S32 second = sequence()->firstGroundFrame + frame;
    const Quat4F start =
        frame == 0 ? Quat4F(0.0f, 0.0f, 0.0f, 1.0f) : shape.groundRots[second - 1].toQuat4F();
    const Point3F startTranslation = frame == 0 ? Point3F() : shape.groundTrans[second - 1];
    Quat4F rotation;
    blendRotations(start, shape.groundRots[second].toQuat4F(), fraction, rotation);
    Point3F translation;
    blendPoints(startTranslation, shape.groundTrans[second], fraction, translation);
    rotation.toMatrix(out);
    out.setColumn(3, translation);
}
