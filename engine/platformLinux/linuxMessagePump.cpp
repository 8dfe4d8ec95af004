// The main thread's message queue and the platform step of the main loop: posted quit
// messages become quit events, and command lines forwarded by later copies of the program
// go to the script function "gotOURLCommandLineList".
#include "platform/platformPump.h"

#include "console/consoleCall.h"
#include "core/vector.h"
#include "platform/gameInterface.h"
#include "platform/platformMutex.h"
#include "platform/platformTime.h"
#include "platform/platformUtil.h"
#include "platformLinux/singleInstance.h"

namespace {

constexpr U32 LoopPauseMs = 1;

// Made on first use, so that any thread may post at any time.
Mutex& messageMutex() {
    static Mutex* mutex = new Mutex;
    return *mutex;
}

Vector<S32>& postedQuitCodes() {
    static Vector<S32>* codes = new Vector<S32>;
    return *codes;
}

void deliverQuitMessages() {
    Vector<S32> codes;
    {
        ScopedMutexLock lock(messageMutex());
        codes = postedQuitCodes();
        postedQuitCodes().clear();
    }
    for (S32 code : codes) {
        U8 record[PlatformEvent::QuitSize];
        buildQuitEvent(record, code);
        GameInterface::get()->queueEvent(record);
    }
}

void deliverForwardedCommandLines() {
    SingleInstanceApp* app = singleInstanceApp();
    char line[SingleInstanceApp::CommandLineSize];
    while (app && app->takeForwardedCommandLine(line, sizeof(line))) {
        Con::executeFunction(2, "gotOURLCommandLineList", line);
    }
}

} // namespace

S32 postAppQuit(S32 exitCode) {
    ScopedMutexLock lock(messageMutex());
    postedQuitCodes().pushBack(exitCode);
    return 0;
}

void processPlatform() {
    deliverQuitMessages();
    deliverForwardedCommandLines();
    sleepMs(LoopPauseMs);
}
