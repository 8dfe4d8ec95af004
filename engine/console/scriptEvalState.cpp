// The evaluation state and its frame stack.
#include "console/scriptEvalState.h"

#include "core/log.h"
#include "platform/platformAssert.h"
#include "platform/platformThread.h"

ScriptEvalState gEvalState;

ScriptEvalState::ScriptEvalState() : mMainThread(currentThreadIdentity()) {
    globalVars.init(this, nullptr, nullptr);
}

ScriptEvalState::~ScriptEvalState() {
    while (!mFrames.empty()) {
        delete mFrames.last();
        mFrames.popBack();
    }
}

bool ScriptEvalState::onMainThread() const {
    return currentThreadIdentity() == mMainThread;
}

void ScriptEvalState::checkThread() const {
    if (!onMainThread()) {
        reportAssert(AssertFatal, "consoleInternal", 0,
                     "cannot call script VM from background thread!");
    }
}

void ScriptEvalState::pushFrame(StringTableEntry scopeName, Namespace* scopeNamespace) {
    checkThread();
    Dictionary* frame = new Dictionary();
    frame->init(this, scopeName, scopeNamespace);
    mFrames.pushBack(frame);
    updateLogIndent();
}

void ScriptEvalState::popFrame() {
    checkThread();
    if (mFrames.empty()) {
        return;
    }
    delete mFrames.last();
    mFrames.popBack();
    updateLogIndent();
}

void ScriptEvalState::setTrace(bool on) {
    mTraceOn = on;
    updateLogIndent();
}

void ScriptEvalState::updateLogIndent() const {
    Con::setLogTraceIndent(mTraceOn ? mFrames.size() : 0);
}
