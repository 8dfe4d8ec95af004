// Descriptions of the script call stack and script path expansion.
#pragma once

#include "platform/types.h"

namespace Con {

// "Namespace::function()" of the frame depthFromTop below the top (0 = innermost), or
// "(no scope)".
void describeFrame(char* buffer, S32 size, S32 depthFromTop);
// The innermost depth frames (all for -1) joined with " <- "; a null buffer uses a
// shared one.
const char* getCallStackString(S32 depth, char* buffer, S32 size);
// Outermost frame first, joined with "->".
const char* getBackTraceString();
// While a scheduled script call runs, its origin text ends every call-stack string.
void setScheduledCallOrigin(const char* origin);

// Expands "~/" (the mod folder) and "./" (the running file's folder) against the file of
// the code block being run. False, with out empty, when that is impossible.
bool resolveScriptPath(char* out, U32 size, const char* path);

} // namespace Con
