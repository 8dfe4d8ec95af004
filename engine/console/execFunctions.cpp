// Script functions that run script: files, texts, the trace switch, the slow-call
// threshold and the debugger break.
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/scriptEvalState.h"
#include "console/scriptExec.h"
#include "core/log.h"
#include "platform/platformDebug.h"
#include "platform/platformString.h"

// exec(fileName [, reportErrors [, ...]]): reportErrors counts only when it is the last
// argument; further arguments are ignored and leave the errors reported.
ConsoleFunction(exec, bool, 2, 5, "") {
    bool reportErrors = argc != 3 || stringToBool(argv[2]);
    return Con::executeFile(argv[1], reportErrors);
}

ConsoleFunction(compile, bool, 2, 2, "") {
    return Con::compileFile(argv[1]);
}

ConsoleFunction(eval, const char*, 2, 2, "") {
    return Con::evaluateScript(argv[1], false, nullptr);
}

ConsoleFunction(trace, void, 2, 2, "") {
    bool on = stringToBool(argv[1]);
    gEvalState.setTrace(on);
    Con::logInfo("Console trace is %s", on ? "on." : "off.");
}

// Milliseconds; 0 turns the timing of script calls off.
ConsoleFunction(setExecDurationWarnThreshhold, void, 2, 2, "") {
    gEvalState.callTiming = stringToInt(argv[1]);
}

ConsoleFunction(getExecDurationWarnThreshhold, S32, 1, 1, "") {
    return gEvalState.callTiming;
}

// Without a debugger the trap would end the program, so nothing happens.
ConsoleFunction(debug, void, 1, 1, "") {
    if (isDebuggerAttached()) {
        debugBreak();
    }
}
