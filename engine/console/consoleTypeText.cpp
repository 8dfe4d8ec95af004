// Helpers shared by the console types' conversions between text and values.
#include "console/consoleTypeText.h"

#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <cstdarg>

namespace Con {

// A count of 0 fails just like one above 1, so a caller may read argv[0] once this has returned
// true.
bool isSingleArgument(S32 argc, const char* multipleArgsMessage) {
    if (argc == 1) {
        return true;
    }
    logInfo("%s", multipleArgsMessage);
    return false;
}

const char* formatReturnText(U32 size, const char* format, ...) {
    char* text = allocReturnString(size);
    va_list arguments;
    va_start(arguments, format);
    formatBufferV(text, size, format, arguments);
    va_end(arguments);
    return text;
}

const char* copyToReturnText(const char* text, U32 minimumSize) {
    U32 length = stringLength(text);
    // The extra byte holds the terminator: with a minimum of 32, a 5-character text gets 32 bytes
    // and a 40-character text gets 41.
    char* copy = allocReturnString(length + 1 > minimumSize ? length + 1 : minimumSize);
    memoryCopy(copy, text, length + 1);
    return copy;
}

} // namespace Con
