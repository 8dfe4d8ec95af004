// The evaluation state and its frame stack.
#include "console/scriptEvalState.h"

#include "core/log.h"
#include "platform/platformAssert.h"

// Manages the pool of call frames behind the inline push and pop, along with the thread check and
// the log indent. The state owns its frames, in use or spare, and deletes them.
ScriptEvalState gEvalState;

thread_local const ScriptEvalState* ScriptEvalState::smOwnedState = nullptr;

ScriptEvalState::ScriptEvalState() {
    smOwnedState = this;
    globalVars.init(this, nullptr, nullptr);
}

ScriptEvalState::~ScriptEvalState() {
    if (smOwnedState == this) {
        smOwnedState = nullptr;
    }
    while (!mFrames.empty()) {
        delete mFrames.last();
        mFrames.popBack();
    }
}

void ScriptEvalState::reportWrongThread() const {
    reportAssert(AssertFatal, "consoleInternal", 0,
                 "cannot call script VM from background thread!");
}

void ScriptEvalState::addSpareFrame() {
    Dictionary* frame = new Dictionary();
    frame->init(this, nullptr, nullptr);
    mFrames.pushBack(frame);
    // The floor follows the new size: with 70 frames it is 6, so a pop to depth 5 drops one and
    // leaves 64 spare.
    setSpareFloor();
}

void ScriptEvalState::dropSpareFrame() {
    delete mFrames.last();
    mFrames.popBack();
    setSpareFloor();
}

void ScriptEvalState::setTrace(bool on) {
    mTraceOn = on;
    // Tracing switched on inside a call starts at the current depth.
    U32 indent = on ? mDepth : 0;
    if (indent != mLogIndent) {
        setLogIndent(indent);
    }
}

void ScriptEvalState::setLogIndent(U32 indent) {
    mLogIndent = indent;
    Con::setLogTraceIndent(indent);
}
