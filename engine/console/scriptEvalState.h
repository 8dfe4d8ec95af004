// ScriptEvalState: the one script evaluation state: the global variables, the stack of
// call frames, the object of the native method being called and the trace switch. Script
// runs on the main thread only; pushing or popping a frame from any other thread is a
// fatal error.
#pragma once

#include "console/dictionary.h"
#include "core/vector.h"

class SimObject;

class ScriptEvalState {
public:
    // The identity of the constructing thread becomes the one allowed to run script.
    ScriptEvalState();
    ~ScriptEvalState();
    ScriptEvalState(const ScriptEvalState&) = delete;
    ScriptEvalState& operator=(const ScriptEvalState&) = delete;

    bool onMainThread() const { return smOwnedState == this; }
    void pushFrame(StringTableEntry scopeName, Namespace* scopeNamespace) {
        checkThread();
        pushCallFrame(scopeName, scopeNamespace);
    }
    void popFrame() {
        checkThread();
        popCallFrame();
    }
    // The same for script calls, which run on the main thread (CodeBlock::run asks); gives
    // the frame pushed.
    // Inline at every script call, as is the pop.
    inline __attribute__((always_inline)) Dictionary* pushCallFrame(StringTableEntry scopeName,
                                                                   Namespace* scopeNamespace) {
        if (mDepth == mFrames.size()) {
            addSpareFrame();
        }
        Dictionary* frame = mFrames[mDepth++];
        frame->setScope(scopeName, scopeNamespace);
        updateLogIndent();
        return frame;
    }
    inline __attribute__((always_inline)) void popCallFrame() {
        if (mDepth == 0) {
            return;
        }
        mFrames[--mDepth]->endCall();
        if (mDepth < mSpareFloor) {
            dropSpareFrame();
        }
        updateLogIndent();
    }

    U32 frameCount() const { return mDepth; }
    // depth 0 is the bottom (outermost) frame.
    Dictionary* frame(U32 index) const { return mFrames[index]; }
    Dictionary* topFrame() const { return mDepth == 0 ? nullptr : mFrames[mDepth - 1]; }

    void setTrace(bool on);
    bool traceOn() const { return mTraceOn; }

    Dictionary globalVars;
    SimObject* thisObject = nullptr;
    Dictionary::Entry* currentVariable = nullptr;
    S32 callTiming = 0;

private:
    // Spare frames kept beyond this many are freed.
    static constexpr U32 MaxSpareFrames = 64;

    // The state whose constructing thread this is: every call and variable access asks, and
    // a thread-local read costs less than asking the platform for the thread's identity.
    static thread_local const ScriptEvalState* smOwnedState;

    void checkThread() const {
        if (!onMainThread()) {
            reportWrongThread();
        }
    }
    void reportWrongThread() const;
    // Out of the way of the push and pop at every call, which mostly reuse a frame.
    __attribute__((cold)) void addSpareFrame();
    void dropSpareFrame();
    // Sets the log's trace indent when it differs from the one last set (its lock is taken
    // only then, not at every call). Untraced, the indent stays the 0 setTrace left.
    void updateLogIndent() {
        if (mTraceOn && mDepth != mLogIndent) {
            setLogIndent(mDepth);
        }
    }
    void setLogIndent(U32 indent);

    // The frames of the calls being run, the innermost at mDepth - 1, then popped frames,
    // emptied, kept for the next calls.
    Vector<Dictionary*> mFrames;
    U32 mDepth = 0;
    // A pop below this depth leaves more than MaxSpareFrames spare frames (set whenever
    // the frames are added or dropped).
    U32 mSpareFloor = 0;
    void setSpareFloor() {
        mSpareFloor = mFrames.size() > MaxSpareFrames ? mFrames.size() - MaxSpareFrames : 0;
    }
    bool mTraceOn = false;
    U32 mLogIndent = U32_MAX; // none set yet
};

extern ScriptEvalState gEvalState;
