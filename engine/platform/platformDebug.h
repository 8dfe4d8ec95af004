// Talking to an attached debugger.
#pragma once

bool isDebuggerAttached();
// Stops in the attached debugger; execution continues afterwards.
void debugBreak();
