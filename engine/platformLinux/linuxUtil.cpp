// Ending the process at once, and the iTunes query.
#include "platform/platformUtil.h"

#include "platformLinux/terminalMode.h"

#include <cstdio>
#include <cstdlib>

void forceExit(S32 exitCode) {
    // Whatever was printed before the end must still reach its file or terminal.
    std::fflush(nullptr);
    restoreConsoleTerminal();
    std::_Exit(exitCode);
}

// The player exists only for other systems.
bool isITunesInstalled() {
    return false;
}
