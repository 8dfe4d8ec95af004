// Ending the process at once.
#include "platform/platformUtil.h"

#include <cstdio>
#include <cstdlib>

void forceExit(S32 exitCode) {
    // Whatever was printed before the end must still reach its file or terminal.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
