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
    for (Dictionary* frame : mSpareFrames) {
        delete frame;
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
    Dictionary* frame = nullptr;
    if (mSpareFrames.empty()) {
        frame = new Dictionary();
    } else {
        frame = mSpareFrames.last();
        mSpareFrames.popBack();
    }
    frame->init(this, scopeName, scopeNamespace);
    mFrames.pushBack(frame);
    updateLogIndent();
}

void ScriptEvalState::popFrame() {
    checkThread();
    if (mFrames.empty()) {
        return;
    }
    Dictionary* frame = mFrames.last();
    frame->reset();
    mFrames.popBack();
    if (mSpareFrames.size() < MaxSpareFrames) {
        mSpareFrames.pushBack(frame);
    } else {
        delete frame;
    }
    updateLogIndent();
}

void ScriptEvalState::setTrace(bool on) {
    mTraceOn = on;
    updateLogIndent();
}

void ScriptEvalState::updateLogIndent() {
    U32 indent = mTraceOn ? mFrames.size() : 0;
    if (indent != mLogIndent) {
        mLogIndent = indent;
        Con::setLogTraceIndent(indent);
    }
}
