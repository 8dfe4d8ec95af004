// The platform step of every main-loop iteration: the messages posted to the main thread
// (quit requests, command lines forwarded by a second copy of the program), the window's
// events, the pause that keeps the loop from spinning, and the input devices.
#pragma once

#include "platform/types.h"

// Handles every waiting message: false at once, with the exit code, for a posted quit;
// true once nothing waits.
bool pumpMessages(S32& exitCode);
// Re-centres a locked mouse, pumps the messages (a posted quit becomes a quit event), pauses,
// and lets the input devices read their input.
void processPlatform();
