// Helpers shared by the console types' conversions between text and values.
#include "console/consoleTypeText.h"

#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <cstdarg>

namespace Con {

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

} // namespace Con
