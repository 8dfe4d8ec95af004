// The evaluation state and its frame stack.
#include "console/scriptEvalState.h"

#include "core/log.h"
#include "platform/platformAssert.h"

ScriptEvalState gEvalState;

namespace {
// The state whose constructing thread this is: every call and variable access asks, and a
// thread-local read costs less than asking the platform for the thread's identity.
thread_local const ScriptEvalState* tOwnedState = nullptr;
} // namespace

ScriptEvalState::ScriptEvalState() {
    tOwnedState = this;
    globalVars.init(this, nullptr, nullptr);
}

ScriptEvalState::~ScriptEvalState() {
    if (tOwnedState == this) {
        tOwnedState = nullptr;
    }
    while (!mFrames.empty()) {
        delete mFrames.last();
        mFrames.popBack();
    }
}

bool ScriptEvalState::onMainThread() const {
    return tOwnedState == this;
}

void ScriptEvalState::reportWrongThread() const {
    reportAssert(AssertFatal, "consoleInternal", 0,
                 "cannot call script VM from background thread!");
}

void ScriptEvalState::dropSpareFrame() {
    delete mFrames.last();
    mFrames.popBack();
}

void ScriptEvalState::setTrace(bool on) {
    mTraceOn = on;
    updateLogIndent();
}

void ScriptEvalState::setLogIndent(U32 indent) {
    mLogIndent = indent;
    Con::setLogTraceIndent(indent);
}
