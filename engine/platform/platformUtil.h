// Small platform services: ending the process and converting path separators.
#pragma once

#include "platform/types.h"

// Ends the process at once with the exit code; no shutdown runs.
[[noreturn]] void forceExit(S32 exitCode);

// Every backslash becomes a slash (in place).
void forwardSlashes(char* text);
// Every slash becomes a backslash (in place).
void backSlashes(char* text);
