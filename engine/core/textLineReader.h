// TextLineReader: reads received bytes line by line as the header and playlist readers
// do: a line ends at every carriage return and every line feed, empty lines are skipped,
// and each line is handed over as a copy cut to the caller's buffer.
#pragma once

#include "platform/types.h"

class TextLineReader {
public:
    // The text need not end with a NUL and may hold NUL bytes; it must outlive the reader.
    TextLineReader(const char* text, U32 size) : mAt(text), mEnd(text + size) {}

    // Copies the next non-empty line into line, NUL-terminated, at most capacity - 1
    // characters of it; false once the text is used up.
    bool next(char* line, U32 capacity);

private:
    const char* mAt;
    const char* mEnd;
};
