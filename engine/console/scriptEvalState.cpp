// The evaluation state and its frame stack.
#include "console/scriptEvalState.h"

#include "core/log.h"
#include "platform/platformAssert.h"

ScriptEvalState gEvalState;

namespace {
// Spare frames kept beyond this many are freed.
constexpr U32 MaxSpareFrames = 64;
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

void ScriptEvalState::checkThread() const {
    if (!onMainThread()) {
        reportAssert(AssertFatal, "consoleInternal", 0,
                     "cannot call script VM from background thread!");
    }
}

void ScriptEvalState::pushFrame(StringTableEntry scopeName, Namespace* scopeNamespace) {
    checkThread();
    if (mDepth == mFrames.size()) {
        mFrames.pushBack(new Dictionary());
    }
    mFrames[mDepth++]->init(this, scopeName, scopeNamespace);
    updateLogIndent();
}

void ScriptEvalState::popFrame() {
    checkThread();
    if (mDepth == 0) {
        return;
    }
    mFrames[--mDepth]->reset();
    if (mFrames.size() - mDepth > MaxSpareFrames) {
        delete mFrames.last();
        mFrames.popBack();
    }
    updateLogIndent();
}

void ScriptEvalState::setTrace(bool on) {
    mTraceOn = on;
    updateLogIndent();
}

void ScriptEvalState::updateLogIndent() {
    U32 indent = mTraceOn ? mDepth : 0;
    if (indent != mLogIndent) {
        mLogIndent = indent;
        Con::setLogTraceIndent(indent);
    }
}
