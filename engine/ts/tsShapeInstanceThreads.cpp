// TSShapeInstance: its animation threads: creation and deletion, sequence assignment,
// transitions between sequences, the thread order and the per-thread forwarding calls.
#include "ts/tsShapeInstance.h"

#include "core/log.h"
#include "ts/tsAnimThread.h"

#include <algorithm>
#include <cmath>

namespace {

// Manages animation threads and keeps the instance state derived from them in step: the transition
// list and its node sets, the scale flag, the chosen ground thread and the dirty bits. Changing a
// sequence follows a fixed order. Where a transition is involved, the pose is first evaluated with
// the old sequence; then the thread changes, the dirty bits are set, and captureTransitionValues
// runs last. The remaining calls mostly forward to the thread or set its flags.
bool hasScale(const TSShape::Sequence& sequence) {
    return (sequence.flags & TSShape::SeqScaleKinds) != 0;
}

void removeThread(Vector<TSAnimThread*>& list, const TSAnimThread* thread) {
    for (U32 i = 0; i < list.size(); ++i) {
        if (list[i] == thread) {
            list.eraseAt(i);
            return;
        }
    }
}

bool holdsThread(const Vector<TSAnimThread*>& list, const TSAnimThread* thread) {
    return std::find(list.begin(), list.end(), thread) != list.end();
}

} // namespace

// Returns null when there is no shape or it has no sequences. The thread is put on sequence 0
// before it joins the list, because code walking the list dereferences sequence() without a test.
// deleteAnimThread is what removes and frees it.
TSAnimThread* TSShapeInstance::newAnimThread() {
    if (!shape || shape->sequences.empty()) {
        return nullptr;
    }
    TSAnimThread* thread = new TSAnimThread(this);
    thread->setSequence(0, 0.0f);
    threads.pushBack(thread);
    markSubShapesDirty(AllDirty);
    updateScaleAnimated(*thread->sequence());
    return thread;
}

void TSShapeInstance::deleteAnimThread(TSAnimThread* thread) {
    if (!thread) {
        return;
    }
    // The transition is ended while the thread still exists, since that step reads its state and
    // takes it out of transitionThreads. Together with the removal below, no list holds the
    // pointer when it is deleted.
    clearTransition(thread);
    removeThread(threads, thread);
    if (groundThread == thread) {
        groundThread = nullptr;
    }
    delete thread;
    markSubShapesDirty(AllDirty);
    // Recounted after the removal, since the deleted thread may have been the only one with a
    // scaling sequence.
    recomputeScaleAnimated();
}

// Switches at once, without a blend. A sequence number out of range is logged and leaves the
// thread as it was.
void TSShapeInstance::assignThreadSequence(TSAnimThread* thread, S32 sequenceIndex, F32 position) {
    if (sequenceIndex < 0 || sequenceIndex >= S32(shape->sequences.size())) {
        Con::logError("TSShapeInstance::assignThreadSequence: no sequence %d in a shape of %u",
                      sequenceIndex, shape->sequences.size());
        return;
    }
    // Running transitions are captured anew at the end of this method, so the pose has to be
    // evaluated before the sequence changes under it.
    if (!transitionThreads.empty()) {
        updateDirtyTransforms(true);
    }
    thread->setSequence(sequenceIndex, position);
    markSubShapesDirty(AllDirty);
    groundThread = nullptr;
    updateScaleAnimated(*thread->sequence());
    captureTransitionValues();
}

// Starts a timed transition from the thread's current sequence to another. It may be called during
// a transition, which then restarts from the pose reached so far.
void TSShapeInstance::blendThreadToSequence(TSAnimThread* thread, S32 sequenceIndex, F32 position,
                                            F32 duration, bool continuePlaying) {
    // Written as a negated comparison so that NaN is caught along with zero and negative
    // durations; isfinite catches infinity.
    if (!(duration > 0.0f) || !std::isfinite(duration)) {
        assignThreadSequence(thread, sequenceIndex, position); // nothing to blend over
        return;
    }
    if (sequenceIndex < 0 || sequenceIndex >= S32(shape->sequences.size())) {
        Con::logError("TSShapeInstance::blendThreadToSequence: no sequence %d in a shape of %u",
                      sequenceIndex, shape->sequences.size());
        return;
    }
    updateDirtyTransforms(true);
    const TSShape::Sequence& current = *thread->sequence();
    // A thread already in transition keeps its earlier source nodes and adds those of the sequence
    // it is leaving, so nodes still moving from the interrupted blend stay covered.
    if (!thread->inTransition) {
        thread->fromRotationNodes.clearAll();
        thread->fromTranslationNodes.clearAll();
        thread->fromScaleNodes.clearAll();
    }
    thread->fromRotationNodes.insertAll(current.rotationMatters);
    thread->fromTranslationNodes.insertAll(current.translationMatters);
    thread->fromScaleNodes.insertAll(current.scaleMatters);
    // The source sequence and position are recorded before startSequence, which replaces the
    // sequence they describe.
    thread->fromSequence = threadSequenceIndex(thread);
    thread->fromPos = thread->pos;
    thread->transitionDuration = duration;
    thread->transitionPos = 0.0f;
    // A time scale of exactly 0 counts as backward here.
    thread->transitionDirection = thread->timeScale > 0.0f ? 1.0f : -1.0f;
    thread->transitionTargetScale = continuePlaying ? 1.0f : 0.0f;
    thread->inTransition = true;
    thread->startSequence(sequenceIndex, position);

    markSubShapesDirty(AllDirty);
    groundThread = nullptr;
    updateScaleAnimated(*thread->sequence());
    // The shared sets only grow here. Nodes no longer needed are dropped when clearTransition
    // rebuilds them.
    transitionRotationNodes.insertAll(thread->fromRotationNodes);
    transitionRotationNodes.insertAll(thread->sequence()->rotationMatters);
    transitionTranslationNodes.insertAll(thread->fromTranslationNodes);
    transitionTranslationNodes.insertAll(thread->sequence()->translationMatters);
    transitionScaleNodes.insertAll(thread->fromScaleNodes);
    transitionScaleNodes.insertAll(thread->sequence()->scaleMatters);
    // A restarted transition is already listed. A second entry would outlive clearTransition,
    // because removeThread erases only the first match.
    if (!holdsThread(transitionThreads, thread)) {
        transitionThreads.pushBack(thread);
    }
    captureTransitionValues();
}

void TSShapeInstance::clearTransition(TSAnimThread* thread) {
    if (!thread->inTransition) {
        return;
    }
    // The others restart from the pose seen now, so it must be this instance's own.
    if (transitionThreads.size() > 1) {
        updateDirtyTransforms(true);
    }
    thread->inTransition = false;
    removeThread(transitionThreads, thread);
    // The sets are rebuilt from the remaining threads instead of subtracting this one's nodes,
    // since another transition may use the same nodes. The thread must already be off the list.
    rebuildTransitionSets();
    markSubShapesDirty(ThreadOrderDirty);
    captureTransitionValues();
}

void TSShapeInstance::rebuildTransitionSets() {
    transitionRotationNodes.clearAll();
    transitionTranslationNodes.clearAll();
    transitionScaleNodes.clearAll();
    for (const TSAnimThread* thread : transitionThreads) {
        transitionRotationNodes.insertAll(thread->fromRotationNodes);
        transitionRotationNodes.insertAll(thread->sequence()->rotationMatters);
        transitionTranslationNodes.insertAll(thread->fromTranslationNodes);
        transitionTranslationNodes.insertAll(thread->sequence()->translationMatters);
        transitionScaleNodes.insertAll(thread->fromScaleNodes);
        transitionScaleNodes.insertAll(thread->sequence()->scaleMatters);
    }
}

// Turning the flag on needs only the new sequence. When the new sequence has no scale, the threads
// are recounted, because another one may still animate scale.
void TSShapeInstance::updateScaleAnimated(const TSShape::Sequence& newSequence) {
    if (!scaleAnimated && hasScale(newSequence)) {
        scaleAnimated = true;
    } else if (scaleAnimated && !hasScale(newSequence)) {
        recomputeScaleAnimated();
    }
}

void TSShapeInstance::recomputeScaleAnimated() {
    scaleAnimated = false;
    for (const TSAnimThread* thread : threads) {
        scaleAnimated = scaleAnimated || hasScale(*thread->sequence());
    }
}

// Threads without the blend flag come first, then higher priority. Equal threads compare false
// both ways, as sorting requires.
bool TSShapeInstance::threadComesBefore(const TSAnimThread* a, const TSAnimThread* b) {
    const bool aBlends = (a->sequence()->flags & TSShape::SeqBlend) != 0;
    const bool bBlends = (b->sequence()->flags & TSShape::SeqBlend) != 0;
    if (aBlends != bBlends) {
        return !aBlends;
    }
    return a->priority > b->priority;
}

void TSShapeInstance::orderThreads(Vector<TSAnimThread*>& list) {
    // The stable sort keeps equal threads in their present order, so sorting again does not change
    // which of them claims an object.
    std::stable_sort(list.begin(), list.end(), threadComesBefore);
}

// ---- Forwarding calls

void TSShapeInstance::setThreadPlaying(TSAnimThread* thread, bool playing) {
    // The flag is stored inverted: playing true clears blendDisabled.
    thread->blendDisabled = !playing;
}

bool TSShapeInstance::isThreadPlaying(const TSAnimThread* thread) const {
    return !thread->blendDisabled;
}

void TSShapeInstance::setThreadRate(TSAnimThread* thread, F32 rate) {
    thread->setTimeScale(rate);
}

F32 TSShapeInstance::threadRate(const TSAnimThread* thread) const {
    return thread->getTimeScale();
}

F32 TSShapeInstance::threadPosition(const TSAnimThread* thread) const {
    return thread->getPos();
}

F32 TSShapeInstance::threadDuration(const TSAnimThread* thread) const {
    return thread->getDuration();
}

void TSShapeInstance::setThreadPosition(TSAnimThread* thread, F32 position) {
    thread->setPos(position);
}

void TSShapeInstance::advanceThreadTime(F32 seconds, TSAnimThread* thread) {
    thread->advanceTime(seconds);
}

S32 TSShapeInstance::threadSequenceIndex(const TSAnimThread* thread) const {
    return thread->sequenceIndex;
}

void TSShapeInstance::advanceThreads(F32 seconds) {
    for (TSAnimThread* thread : threads) {
        thread->advanceTime(seconds);
    }
}

void TSShapeInstance::setThreadWeightedBlend(TSAnimThread* thread, bool weighted) {
    thread->weightedBlend = weighted;
}

// Only stores the two flags. No dirty bit is set, so this call by itself does not cause a subshape
// to be evaluated again.
void TSShapeInstance::setThreadLayerFlags(TSAnimThread* thread, bool isLayered, bool fadingOut) {
    thread->layered = isLayered;
    thread->fadingOutLayer = fadingOut;
}
