// The text console's mode and its control events: Ctrl+C (SIGINT), and the end of the
// terminal session or a request to end (SIGHUP, SIGTERM), which close the console.
//
// The handler only stores flags: it stops every running script and makes the application
// quit with -2 inside its main loop, or end its run before the loop. A close also starts a
// grace period on the watcher thread "ConsoleControl": when the process has not ended
// 4,500 ms later, it is ended with exit code -2, as the system ends a process whose console
// was closed.
#pragma once

#include "platform/types.h"

constexpr U32 ConsoleCloseGraceMs = 4500;

// Notes whether standard input and output are redirected, installs the handler and starts
// the watcher thread.
void setupConsoleMode();
// Restores the default handling and joins the watcher thread.
void removeConsoleControlHandler();
// True when neither standard input nor standard output is redirected to a file or a pipe:
// the text console is then interactive.
bool isConsoleEnabled();
