// The application object's creation and destruction, its quit and idle state, and the
// console control reaction.
#include "platform/gameInterface.h"

#include "platform/platformMemory.h"
#include "platform/platformTime.h"

std::atomic<GameInterface*> GameInterface::smInstance{nullptr};
std::atomic<U32> GameInterface::smScriptInterrupts{0};
GameInterface::MillisecondClock GameInterface::smClock = getRealMilliseconds;
GameInterface::EventHandler
    GameInterface::smEventHandlers[static_cast<U32>(GameInterface::EventRoute::Count)] = {};

// A new object's stop request is clear: so is the interrupt word's before it is installed.
GameInterface* GameInterface::get() {
    if (!smInstance.load()) {
        GameInterface* created = new GameInterface;
        smScriptInterrupts.fetch_and(~ScriptStopRequested);
        smInstance.store(created);
    }
    return smInstance.load();
}

// The pointer goes before the object, so a signal handler finds either a live object or
// none.
void GameInterface::destroy() {
    GameInterface* old = smInstance.exchange(nullptr);
    smScriptInterrupts.fetch_and(~ScriptStopRequested);
    delete old;
}

GameInterface::GameInterface() : mLastActivityMs(nowMs()), mTimerStartMs(nowMs()) {}

GameInterface::~GameInterface() {
    for (U8* record : mEventQueue) {
        memoryFree(record);
    }
}

void GameInterface::quit(S32 exitCode) {
    mExitCode.store(exitCode);
    mRunning.store(false);
}

void GameInterface::setIdle(bool idle) {
    mIdle = idle;
    if (!idle) {
        noteActivity();
    }
}

void GameInterface::onConsoleControl() {
    requestScriptStop();
    if (mInMainLoop.load()) {
        quit(ExitConsoleClosed);
    } else {
        mRunning.store(false);
    }
}

void GameInterface::setEventHandler(EventRoute route, EventHandler handler) {
    smEventHandlers[static_cast<U32>(route)] = handler;
}

void GameInterface::setMillisecondClock(MillisecondClock clock) {
    smClock = clock ? clock : getRealMilliseconds;
    if (GameInterface* application = existing()) {
        application->mTimerStartMs = nowMs();
    }
}
