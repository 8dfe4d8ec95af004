// Cutting received text into lines.
#include "core/textLineReader.h"

#include <cstring>

// Either character ends a line and empty lines are skipped, so CR LF counts as one break:
// "ab\r\ncd" gives "ab", then "cd".
bool TextLineReader::next(char* line, U32 capacity) {
    while (mAt < mEnd) {
        const char* lineEnd = mAt;
        while (lineEnd < mEnd && *lineEnd != '\r' && *lineEnd != '\n') {
            ++lineEnd;
        }
        const U32 length = U32(lineEnd - mAt);
        const char* start = mAt;
        // Moved past the whole line before copying, so what exceeds capacity - 1 is dropped.
        mAt = lineEnd < mEnd ? lineEnd + 1 : lineEnd;
        if (length == 0 || capacity == 0) {
            continue;
        }
        const U32 copied = length < capacity - 1 ? length : capacity - 1;
        std::memcpy(line, start, copied);
        line[copied] = '\0';
        return true;
    }
    return false;
}
