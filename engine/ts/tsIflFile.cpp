// The ".ifl" line format and reading a list's frames.
#include "ts/tsIflFile.h"

#include "core/stream.h"

#include <charconv>

namespace {

// Turns the text of an image-file list into frames. readIflFrames pulls one line at a time from
// the stream and passes it to parseIflLine, which splits it into a name and a count; a line it
// rejects adds no frame.
bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

bool parseIflLine(const char* line, IflFrame& frame) {
    const char* cursor = line;
    while (isSpace(*cursor)) {
        ++cursor;
    }
    U32 length = 0;
    while (cursor[length] != '\0' && !isSpace(cursor[length])) {
        ++length;
    }
    if (length == 0) {
        return false;
    }
    U32 nameLength = 0;
    // With "fire.png 3" the name stops at the dot and becomes "fire"; the size test keeps one byte
    // for the terminator.
    while (nameLength < length && cursor[nameLength] != '.' &&
           nameLength + 1 < IflFrame::LineSize) {
        frame.name[nameLength] = cursor[nameLength];
        ++nameLength;
    }
    frame.name[nameLength] = '\0';
    if (nameLength == 0) {
        return false;
    }
    // Steps over the whole word, not just nameLength, so the extension is never taken for the
    // count.
    cursor += length;
    while (isSpace(*cursor)) {
        ++cursor;
    }
    const char* end = cursor;
    while (*end >= '0' && *end <= '9') {
        ++end;
    }
    U32 count = 0;
    const std::from_chars_result parsed = std::from_chars(cursor, end, count);
    // An empty digit run or a number too large for U32 sets an error and gives 1.
    frame.frameCount = parsed.ec == std::errc() && count > 0 ? count : 1;
    return true;
}

void readIflFrames(Stream& stream, Vector<IflFrame>& frames) {
    char line[IflFrame::LineSize];
    while (stream.getStatus() == IoStatus::Ok) {
        stream.readTextLine(line, sizeof(line));
        const IoStatus status = stream.getStatus();
        if (status != IoStatus::Ok && status != IoStatus::EndOfStream) {
            return;
        }
        IflFrame frame;
        if (parseIflLine(line, frame)) {
            frames.pushBack(frame);
        }
    }
}
