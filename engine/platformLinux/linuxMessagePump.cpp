// The main thread's messages and the platform step of the main loop: posted quit messages
// become quit events, command lines forwarded by later copies of the program go to the script
// function "gotOURLCommandLineList", the window's events go to the window procedure and the
// window input, and the loop pauses so that it does not spin.
#include "platform/platformPump.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/vector.h"
#include "platform/gameInterface.h"
#include "platform/platformInput.h"
#include "platform/platformMutex.h"
#include "platform/platformTime.h"
#include "platform/platformUtil.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindow.h"
#include "platformLinux/linuxWindowInput.h"
#include "platformLinux/singleInstance.h"
#include "platformLinux/winConsole.h"

namespace {

// With a window the loop only yields; without one it rests until its next step is due.
constexpr U32 WindowPauseMs = 0;
// How long the loop waits for input while nothing needs it.
constexpr S32 IdleWaitMs = 100;

// Made on first use, so that any thread may post at any time.
Mutex& messageMutex() {
    static Mutex* mutex = new Mutex;
    return *mutex;
}

Vector<S32>& postedQuitCodes() {
    static Vector<S32>* codes = new Vector<S32>;
    return *codes;
}

// The first quit message posted, when there is one.
bool takeQuitMessage(S32& exitCode) {
    ScopedMutexLock lock(messageMutex());
    if (postedQuitCodes().empty()) {
        return false;
    }
    exitCode = postedQuitCodes()[0];
    postedQuitCodes().eraseAt(0);
    return true;
}

void deliverForwardedCommandLines() {
    SingleInstanceApp* app = singleInstanceApp();
    char line[SingleInstanceApp::CommandLineSize];
    while (app && app->takeForwardedCommandLine(line, sizeof(line))) {
        Con::executeFunction(2, "gotOURLCommandLineList", line);
    }
}

// Signals are ours and closing comes as a window event, so the system's quit is not used.
void dispatchWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        mainWindowProc(event.window);
        return;
    }
    handleWindowInput(event);
}

bool windowEventsRunning() {
    return SDL_WasInit(SDL_INIT_EVENTS) != 0;
}

// Waits until an event arrives or the time passes; without an event system, just the time.
void waitForInput(S32 timeoutMs) {
    if (windowEventsRunning()) {
        SDL_WaitEventTimeout(nullptr, timeoutMs);
    } else {
        sleepMs(U32(timeoutMs));
    }
}

// The loop may rest while the window is not in front, when the scripts allow it.
void restInBackground() {
    if (!hasMainWindow() || !Con::getVariableBool("Platform::CanSleepInBackground", false)) {
        return;
    }
    if (!isMainWindowForeground() || isWindowMinimized()) {
        waitForInput(IdleWaitMs);
    }
}

} // namespace

S32 postAppQuit(S32 exitCode) {
    ScopedMutexLock lock(messageMutex());
    postedQuitCodes().pushBack(exitCode);
    return 0;
}

bool pumpMessages(S32& exitCode) {
    if (takeQuitMessage(exitCode)) {
        return false;
    }
    deliverForwardedCommandLines();
    if (!windowEventsRunning()) {
        return true;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        dispatchWindowEvent(event);
    }
    return true;
}

void processPlatform() {
    if (!inputDevicesOwnMouse()) {
        recentreLockedMouse();
    }
    WinConsole::process();
    S32 exitCode = 0;
    while (!pumpMessages(exitCode)) {
        U8 record[PlatformEvent::QuitSize];
        buildQuitEvent(record, exitCode);
        GameInterface::get()->queueEvent(record);
    }
    GameInterface* application = GameInterface::get();
    if (application->journalMode() != GameInterface::JournalPlaying) {
        if (hasMainWindow()) {
            sleepMs(WindowPauseMs);
        } else {
            application->restUntilDue();
        }
    }
    if (!isDisplayEnabled()) {
        waitForInput(IdleWaitMs);
    } else {
        restInBackground();
    }
    processInput();
}
