// Small platform services: ending the program, converting path separators, and asking for
// the iTunes player.
#pragma once

#include "platform/types.h"

// Asks the main loop to quit: the message goes to the main thread's queue, and the next
// platform step turns it into a quit event. Any thread may call it; answers 0.
S32 postAppQuit(S32 exitCode);
// Ends the process at once with the exit code; no shutdown runs.
[[noreturn]] void forceExit(S32 exitCode);

// Every backslash becomes a slash (in place).
void forwardSlashes(char* text);
// Every slash becomes a backslash (in place).
void backSlashes(char* text);

// Whether the iTunes player is installed: never on this platform.
bool isITunesInstalled();
