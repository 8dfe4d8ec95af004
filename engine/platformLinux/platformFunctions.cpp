// Script functions reporting on and adjusting the running program.
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "platform/platformCrash.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformWindow.h"

// Gives scripts the process's memory use, the operating system's description and a switch for
// resizing the window by hand; a byte count above S32_MAX comes back as S32_MAX instead of
// wrapping to a negative number.
ConsoleFunction(getCurrentMemoryUsage, S32, 1, 1, "") {
    const U64 bytes = getProcessMemoryUsage();
    return bytes > U64(S32_MAX) ? S32_MAX : S32(bytes);
}

// The description crash reports carry.
ConsoleFunction(getSystemVersion, const char*, 1, 1, "") {
    return describeOperatingSystem();
}

ConsoleFunction(enableManualWindowResize, void, 2, 2, "") {
    // The check reads the stored preference, not the mode the display layer is in.
    if (Con::getVariableBool("$UserPref::Video::Fullscreen", false)) {
        Con::logWarningIn(Con::LogSystem::General, "Ignoring enableManualWindowResize %s", argv[1]);
        return;
    }
    setWindowResizable(stringToBool(argv[1]));
}
