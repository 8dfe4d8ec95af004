// TSAnimThread: one playhead of a shape instance: the sequence it plays, its position 0..1
// and rate, the two keyframes around the position, a transition from the sequence played
// before, the sequence's triggers and its ground transform at any position.
#pragma once

#include "math/mMatrix.h"
#include "platform/types.h"
#include "ts/tsIndexSet.h"
#include "ts/tsShape.h"

class TSShapeInstance;

class TSAnimThread {
public:
    // The position while in transition is the transition's own.
    F32 getPos() const { return inTransition ? transitionPos : pos; }
    F32 getTime() const;
    F32 getDuration() const;
    F32 getScaledDuration() const;
    F32 getTimeScale() const { return timeScale; }
    void setTimeScale(F32 scale) { timeScale = scale; }
    bool isInTransition() const { return inTransition; }

    // advancePos(timeScale x seconds / duration); a zero duration does not advance.
    void advanceTime(F32 seconds);
    void setPos(F32 position);
    // Moves the position by delta (transition units while in transition), fires the
    // triggers passed and chooses the keyframes. A non-finite delta moves nothing.
    void advancePos(F32 delta);
    // The sequence's ground transform at a position; the identity without ground frames.
    void groundTransformAt(F32 position, Matrix44F& out) const;

    // The sequence playing, looked up in the owner's shape: sequences added to a shape (which
    // other instances share) may move its sequence list while threads play.
    const TSShape::Sequence* sequence() const;

    S32 priority = 0;
    TSShapeInstance* owner = nullptr;
    S32 sequenceIndex = -1;
    F32 pos = 0.0f;
    F32 timeScale = 1.0f;
    S32 keyNum1 = 0;
    S32 keyNum2 = 0;
    F32 keyPos = 0.0f;
    bool blendDisabled = false;
    bool weightedBlend = false;
    bool layered = false;
    bool fadingOutLayer = false;
    bool inTransition = false;
    F32 transitionDuration = 0.0f;
    F32 transitionPos = 0.0f;
    F32 transitionDirection = 1.0f;
    F32 transitionTargetScale = 1.0f;
    TSIndexSet fromRotationNodes;
    TSIndexSet fromTranslationNodes;
    TSIndexSet fromScaleNodes;
    S32 fromSequence = 0;
    F32 fromPos = 0.0f;
    F32 triggerFromPos = 0.0f;
    F32 triggerToPos = 0.0f;
    S32 loops = 0;
    bool triggersEnabled = false;
    // Ground motion since the owner last collected it: the position then and the whole
    // wraps made since (negative backwards), saturating.
    F32 groundFromPos = 0.0f;
    S32 groundLoops = 0;

private:
    friend class TSShapeInstance;

    explicit TSAnimThread(TSShapeInstance* instance);

    // Plays sequence index at a position; the transition, if any, was ended or is kept by
    // the caller.
    void setSequence(S32 index, F32 position);
    void startSequence(S32 index, F32 position);
    void selectKeyframes(F32 position);
    // The position update of advancePos: the new position and the whole wraps made.
    void movePosition(F32 delta, S32& wraps);
    void animateTriggers();
    void activateTriggers(F32 from, F32 to);
};
