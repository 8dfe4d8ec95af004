// Small helpers shared by the console types' conversions between text and values.
#pragma once

#include "platform/types.h"

namespace Con {

// Longest text of one number a console type writes ("%d", "%u", "%g" of one value).
constexpr U32 NumberTextSize = 32;

// True when argc is 1; otherwise logs the type's message and the value stays unchanged.
bool isSingleArgument(S32 argc, const char* multipleArgsMessage);

// Formats into a fresh return text of size bytes, cut to fit.
const char* formatReturnText(U32 size, const char* format, ...) ENV_PRINTF_FORMAT(2, 3);

// Copies the text whole into a fresh return text of at least minimumSize bytes, larger when
// the text needs it: an object's name is never cut, so it still names the object.
const char* copyToReturnText(const char* text, U32 minimumSize);

} // namespace Con
