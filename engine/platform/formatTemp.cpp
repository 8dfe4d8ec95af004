// The per-thread format buffer.
#include "platform/formatTemp.h"

#include "platform/platformString.h"

#include <cstdarg>

const char* formatTemp(const char* format, ...) {
    // One buffer per thread: assertions may be reported from any thread at once.
    thread_local char buffer[FormatTempBufferSize];
    va_list arguments;
    va_start(arguments, format);
    formatBufferV(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return buffer;
}
