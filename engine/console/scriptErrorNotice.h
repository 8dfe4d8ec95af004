// Where a script syntax error reaches the rest of the program: the "$ScriptError"
// variable, the choice between going on and quitting, and the call stack of the report.
#pragma once

#include "platform/types.h"

constexpr U32 ScriptErrorTextBytes = 256;

// "<file> Line: <line> - Syntax error.", behind previous and a line feed when previous is
// not empty; cut to fit sizeBytes.
void formatScriptErrorText(char* buffer, U32 sizeBytes, const char* previous, const char* fileName,
                           S32 line);

// The script call stack, for the report on a text compiled without a file name.
const char* syntaxErrorCallStack();

// Adds the error to "$ScriptError". A compile-only run ("Game::Compile") then quits;
// otherwise the user is shown the text and may choose to quit (Cancel).
void noticeScriptError(const char* fileName, S32 line);
