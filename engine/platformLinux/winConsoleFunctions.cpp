// The script functions of the text console: enabling it and the level of the lines shown.
#include "platformLinux/winConsole.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "platform/platformString.h"

ConsoleFunction(enableWinConsole, void, 2, 2, "") {
    WinConsole::enable(stringToBool(argv[1]));
}

ConsoleFunction(setConsoleLogLevel, void, 2, 2, "") {
    U32 level = 0;
    if (Con::findLogLevelArgument(argv[1], "setLogLevel", level)) {
        WinConsole::setLevel(S32(level));
    }
}
