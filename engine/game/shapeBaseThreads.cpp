// ShapeBase: the four script threads, each playing one sequence of the object's shape, and
// the end-of-sequence callback.
#include "game/shapeBase.h"

#include "console/callbackText.h"
#include "console/simObjectPtr.h"
#include "platform/platformString.h"
#include "ts/tsAnimThread.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

namespace {

// A client running to a pause position stops when it is this close.
constexpr F32 PauseReach = 0.05f;

} // namespace

// Checks everything before changing the slot, so a refused sequence leaves the thread as it was.
// Without a shape instance the choice is only recorded, and the call still succeeds.
bool ShapeBase::setThreadSequence(U32 slot, S32 sequence, bool reset, bool force) {
    if (slot >= MaxScriptThreads) {
        return false;
    }
    Thread& thread = mScriptThread[slot];
    // Asking again for the sequence already playing does nothing, unless force demands a replay.
    if (!force && thread.thread && thread.sequence == sequence && thread.state == Thread::Play) {
        return true;
    }
    if (sequence < 0 || sequence > MaxSequenceIndex) {
        return false;
    }
    // The sequence count is known only once there is a shape; until then MaxSequenceIndex is the
    // only upper limit.
    if (mShapeInstance && sequence >= S32(mShapeInstance->getShape()->sequences.size())) {
        return false;
    }
    markDirty(ThreadMask0 << slot);
    thread.sequence = sequence;
    // Without reset or force the slot keeps its state, direction and pause position, so a paused
    // thread takes the new sequence and stays paused.
    if (reset || force) {
        thread.state = Thread::Play;
        thread.position = 0.0f;
        thread.atEnd = false;
        thread.forward = true;
    }
    thread.forceReplay = force;
    if (!mShapeInstance) {
        return true;
    }
    // The animation thread is created on first use and then reused for later sequences.
    if (!thread.thread) {
        thread.thread = mShapeInstance->newAnimThread();
    }
    if (thread.thread) {
        mShapeInstance->assignThreadSequence(thread.thread, sequence, 0.0f);
        // Runs after the assignment, so that the slot's state has the last word on rate and
        // position.
        updateThread(thread);
    }
    return true;
}

// Refuses a slot with no sequence or one already playing, and so marks nothing dirty for it.
bool ShapeBase::playThread(U32 slot) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0 ||
        mScriptThread[slot].state == Thread::Play) {
        return false;
    }
    mScriptThread[slot].state = Thread::Play;
    markDirty(ThreadMask0 << slot);
    updateThread(mScriptThread[slot]);
    return true;
}

bool ShapeBase::stopThread(U32 slot) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0 ||
        mScriptThread[slot].state == Thread::Stop) {
        return false;
    }
    mScriptThread[slot].state = Thread::Stop;
    markDirty(ThreadMask0 << slot);
    updateThread(mScriptThread[slot]);
    return true;
}

// Position 0 means hold wherever the sequence is now, not go to the start; any other value is a
// target to reach.
bool ShapeBase::pauseThread(U32 slot, F32 position) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0) {
        return false;
    }
    Thread& thread = mScriptThread[slot];
    // Holding a thread that is already paused would change nothing, but a paused thread may still
    // be given a new target.
    if (thread.state == Thread::Pause && position == 0.0f) {
        return false;
    }
    thread.position = position;
    thread.state = Thread::Pause;
    markDirty(ThreadMask0 << slot);
    updateThread(thread);
    return true;
}

// Succeeds even if the direction is unchanged, but marks the slot dirty only on a real change.
bool ShapeBase::setThreadDir(U32 slot, bool forward) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0) {
        return false;
    }
    Thread& thread = mScriptThread[slot];
    if (thread.forward != forward) {
        thread.forward = forward;
        // A sequence that ended can now run the other way and reach the opposite end, so the mark
        // is cleared.
        thread.atEnd = false;
        markDirty(ThreadMask0 << slot);
        updateThread(thread);
    }
    return true;
}

// The thread's state applied to its animation thread. A stopped thread rewinds and then
// holds like a paused one. A pause at a position jumps there on the server; a client runs
// the thread there (advanceThreads) so that the motion shows.
void ShapeBase::updateThread(Thread& thread) {
    // The slot's fields stay set even when there is no animation to drive yet.
    if (!thread.thread || !mShapeInstance) {
        return;
    }
    TSAnimThread* animation = thread.thread;
    switch (thread.state) {
    case Thread::Stop:
        mShapeInstance->setThreadRate(animation, 1.0f);
        mShapeInstance->setThreadPosition(animation, 0.0f);
        [[fallthrough]];
    case Thread::Pause:
        // No target, so the animation freezes at its current position.
        if (thread.position == 0.0f) {
            mShapeInstance->setThreadRate(animation, 0.0f);
            break;
        }
        if (!isGhost()) {
            mShapeInstance->setThreadPosition(animation, thread.position);
            mShapeInstance->setThreadRate(animation, 0.0f);
            break;
        }
        // On a client the state goes back to Play while the target stays non-zero. That pair marks
        // a seeking thread, which advanceThreads hands to seekPausePosition.
        thread.atEnd = false;
        thread.state = Thread::Play;
        [[fallthrough]];
    case Thread::Play:
        // A finished sequence is pinned to its last pose, 1 when running forward and 0 when
        // running backward, with its rate at zero.
        if (thread.atEnd && thread.position == 0.0f) {
            mShapeInstance->setThreadRate(animation, 1.0f);
            mShapeInstance->setThreadPosition(animation, thread.forward ? 1.0f : 0.0f);
            mShapeInstance->setThreadRate(animation, 0.0f);
        } else {
            mShapeInstance->setThreadRate(animation, thread.forward ? 1.0f : -1.0f);
        }
        break;
    }
}

// Moves each thread on by the given time and reports ended sequences to the script. The callback
// may delete this object; false tells the caller that it is gone and must not be used.
bool ShapeBase::advanceThreads(F32 seconds) {
    SimObjectPtr<ShapeBase> self(this);
    for (U32 slot = 0; slot < MaxScriptThreads; ++slot) {
        Thread& thread = mScriptThread[slot];
        if (!thread.thread || !mShapeInstance) {
            continue;
        }
        if (reachedEnd(thread)) {
            // Set before the callback, so the same end is not reported again on the next call.
            thread.atEnd = true;
            updateThread(thread);
            const Con::NumberText text{S32(slot)};
            callDataBlockScript("onEndSequence", text.text);
            // Tested through the guarded pointer before any member is read, since the members go
            // with the object.
            if (self.isNull()) {
                return false;
            }
            if (!thread.thread || !mShapeInstance) {
                continue; // the callback gave the object another shape
            }
        }
        // The server has already jumped to a pause position, so only a client has to travel there.
        if (thread.position == 0.0f || !isGhost()) {
            mShapeInstance->advanceThreadTime(seconds, thread.thread);
        } else {
            seekPausePosition(thread, seconds);
        }
    }
    return true;
}

// A sequence that does not loop, at its end in the thread's direction for the first time.
bool ShapeBase::reachedEnd(const Thread& thread) const {
    const TSShape::Sequence* sequence = thread.thread->sequence();
    // A non-zero position is a pause target, and passing an end on the way to it is not the end of
    // the sequence.
    if (thread.position != 0.0f || thread.atEnd || !sequence ||
        (sequence->flags & TSShape::SeqCyclic)) {
        return false;
    }
    const F32 position = mShapeInstance->threadPosition(thread.thread);
    return thread.forward ? position >= 1.0f : position <= 0.0f;
}

// Runs the thread towards the target, turning it round if it is heading away, and pauses it on
// arrival. With a target of 0.5, a thread at 0.8 running forward is reversed, and one at 0.47 is
// within 0.05 and snaps to 0.5.
void ShapeBase::seekPausePosition(Thread& thread, F32 seconds) {
    TSAnimThread* animation = thread.thread;
    const F32 position = mShapeInstance->threadPosition(animation);
    const F32 distance = std::fabs(position - thread.position);
    if (distance < PauseReach) {
        mShapeInstance->setThreadPosition(animation, thread.position);
        mShapeInstance->advanceThreadTime(0.0f, animation);
        // The target must be cleared before updateThread runs; otherwise its pause case would put
        // a client straight back into Play.
        thread.position = 0.0f;
        thread.state = Thread::Pause;
        updateThread(thread);
        return;
    }
    if (position > thread.position && thread.forward) {
        mShapeInstance->setThreadRate(animation, -1.0f);
        thread.forward = false;
    } else if (position < thread.position && !thread.forward) {
        mShapeInstance->setThreadRate(animation, 1.0f);
        thread.forward = true;
    }
    if (distance > 0.0f) {
        mShapeInstance->advanceThreadTime(seconds, animation);
    }
}
