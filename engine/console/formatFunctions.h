// Formatting one integer with a printf-style format that comes from script, under the
// checks of "formatInt": exactly one integer conversion (d i u o x X) with only its own
// flags and a digit width and precision below the buffer size; "*", "%n", positions and
// length modifiers are refused.
#pragma once

#include "platform/types.h"

namespace Con {

enum class ScriptFormatResult {
    Done,
    Refused, // the format is not one integer conversion; buffer untouched
    TooLong, // the result does not fit in the buffer
};

ScriptFormatResult formatScriptInt(char* buffer, U32 size, const char* format, S32 value);

} // namespace Con
