// Script functions reporting on and adjusting the running program.
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformWindow.h"

#include <sys/utsname.h>

namespace {
constexpr U32 SystemVersionSize = 256;
}

ConsoleFunction(getCurrentMemoryUsage, S32, 1, 1, "") {
    const U64 bytes = getProcessMemoryUsage();
    return bytes > U64(S32_MAX) ? S32_MAX : S32(bytes);
}

// The system's name and release, as crash reports carry them.
ConsoleFunction(getSystemVersion, const char*, 1, 1, "") {
    char* text = Con::allocReturnString(SystemVersionSize);
    utsname system;
    if (uname(&system) != 0) {
        text[0] = '\0';
        return text;
    }
    formatBuffer(text, SystemVersionSize, "%s %s", system.sysname, system.release);
    return text;
}

ConsoleFunction(enableManualWindowResize, void, 2, 2, "") {
    if (Con::getVariableBool("$UserPref::Video::Fullscreen", false)) {
        Con::logWarningIn(Con::LogSystem::General, "Ignoring enableManualWindowResize %s", argv[1]);
        return;
    }
    setWindowResizable(stringToBool(argv[1]));
}
