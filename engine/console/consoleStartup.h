// Console start and stop: the script engine's registry, variables and loggers come up
// early in platform start-up, before the resource manager and the object model, and go
// near the end of shutdown.
#pragma once

#include "platform/types.h"

namespace Con {

// Starts the console in the order of consoleStartup.cpp. A call while the console is
// active does nothing and returns true. False when a log option of the command line is
// wrong; the console counts as active all the same, and stopConsole stops it.
bool startUp(S32 argc, const char** argv);
// Stops what startUp started; script cannot run afterwards.
void stopConsole();
// True from startUp to stopConsole.
bool isActive();

} // namespace Con
