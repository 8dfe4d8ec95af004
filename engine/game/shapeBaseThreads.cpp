// ShapeBase: the four script threads, each playing one sequence of the object's shape.
#include "game/shapeBase.h"

#include "ts/tsAnimThread.h"
#include "ts/tsShapeInstance.h"

bool ShapeBase::setThreadSequence(U32 slot, S32 sequence, bool reset) {
    if (slot >= MaxScriptThreads || sequence < 0 || sequence > MaxSequenceIndex) {
        return false;
    }
    if (mShapeInstance && sequence >= S32(mShapeInstance->getShape()->sequences.size())) {
        return false;
    }
    Thread& thread = mScriptThread[slot];
    markDirty(ThreadMask0 << slot);
    thread.sequence = sequence;
    if (reset) {
        thread.state = Thread::Play;
        thread.position = 0.0f;
        thread.atEnd = false;
        thread.forward = true;
    }
    if (!mShapeInstance) {
        return true;
    }
    if (!thread.thread) {
        thread.thread = mShapeInstance->newAnimThread();
    }
    if (thread.thread) {
        mShapeInstance->assignThreadSequence(thread.thread, sequence, 0.0f);
        updateThread(thread);
    }
    return true;
}

bool ShapeBase::playThread(U32 slot) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0) {
        return false;
    }
    mScriptThread[slot].state = Thread::Play;
    markDirty(ThreadMask0 << slot);
    updateThread(mScriptThread[slot]);
    return true;
}

bool ShapeBase::stopThread(U32 slot) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0) {
        return false;
    }
    mScriptThread[slot].state = Thread::Stop;
    markDirty(ThreadMask0 << slot);
    updateThread(mScriptThread[slot]);
    return true;
}

bool ShapeBase::pauseThread(U32 slot, F32 position) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0) {
        return false;
    }
    Thread& thread = mScriptThread[slot];
    if (thread.state == Thread::Pause && position == 0.0f) {
        return false;
    }
    thread.position = position;
    thread.state = Thread::Pause;
    markDirty(ThreadMask0 << slot);
    updateThread(thread);
    return true;
}

void ShapeBase::forceThreadReplay(U32 slot) {
    if (slot < MaxScriptThreads) {
        mScriptThread[slot].forceReplay = true;
        markDirty(ThreadMask0 << slot);
    }
}

bool ShapeBase::setThreadDir(U32 slot, bool forward) {
    if (slot >= MaxScriptThreads || mScriptThread[slot].sequence < 0) {
        return false;
    }
    Thread& thread = mScriptThread[slot];
    if (thread.forward != forward) {
        thread.forward = forward;
        thread.atEnd = false;
        markDirty(ThreadMask0 << slot);
        updateThread(thread);
    }
    return true;
}

// The thread's state applied to its animation thread.
void ShapeBase::updateThread(Thread& thread) {
    if (!thread.thread || !mShapeInstance) {
        return;
    }
    switch (thread.state) {
    case Thread::Stop:
        mShapeInstance->setThreadRate(thread.thread, 1.0f);
        mShapeInstance->setThreadPosition(thread.thread, 0.0f);
        mShapeInstance->setThreadRate(thread.thread, 0.0f);
        break;
    case Thread::Pause:
        if (thread.position != 0.0f) {
            mShapeInstance->setThreadPosition(thread.thread, thread.position);
        }
        mShapeInstance->setThreadRate(thread.thread, 0.0f);
        break;
    case Thread::Play:
        if (thread.atEnd && thread.position == 0.0f) {
            mShapeInstance->setThreadPosition(thread.thread, thread.forward ? 1.0f : 0.0f);
            mShapeInstance->setThreadRate(thread.thread, 0.0f);
        } else {
            mShapeInstance->setThreadRate(thread.thread, thread.forward ? 1.0f : -1.0f);
        }
        break;
    }
}

void ShapeBase::advanceThreads(F32 seconds) {
    if (!mShapeInstance) {
        return;
    }
    for (Thread& thread : mScriptThread) {
        if (thread.thread) {
            mShapeInstance->advanceThreadTime(seconds, thread.thread);
        }
    }
}
