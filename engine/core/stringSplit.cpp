// Splitting texts into pieces.
#include "core/stringSplit.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <cstdlib>

namespace {

// Calls visit(start, length) for each piece of text; returns the number of pieces.
template <class Visit> U32 forEachPiece(const char* text, char separator, Visit visit) {
    U32 count = 0;
    if (!text || !*text) {
        return 0;
    }
    const char* start = text;
    while (*start) {
        const char* end = start;
        while (*end && *end != separator) {
            ++end;
        }
        visit(start, static_cast<U32>(end - start));
        ++count;
        start = *end ? end + 1 : end;
    }
    return count;
}

} // namespace

U32 explodeStringToStringVector(Vector<StringTableEntry>& pieces, const char* text,
                                char separator, bool caseSensitive) {
    pieces.clear();
    StringTable::createGlobal();
    return forEachPiece(text, separator, [&](const char* start, U32 length) {
        pieces.pushBack(StringTable::global()->internN(start, length, caseSensitive));
    });
}

// Sized once before the pieces are read: the vector grows in small steps, and catalogue
// lists hold tens of thousands of numbers.
U32 explodeStringToVector(Vector<S32>& values, const char* text, char separator) {
    values.setSize(forEachPiece(text, separator, [](const char*, U32) {}));
    U32 index = 0;
    return forEachPiece(text, separator, [&](const char* start, U32 length) {
        char piece[32];
        if (length >= sizeof(piece)) {
            Con::logError("explodeStringToVector(): substring too long");
            values[index++] = 0;
            return;
        }
        memoryCopy(piece, start, length);
        piece[length] = '\0';
        values[index++] = stringToInt(piece);
    });
}

Vector<S32> readWholeNumbers(const char* text) {
    Vector<S32> values;
    const char* cursor = text ? text : "";
    while (*cursor) {
        char* end = nullptr;
        const long value = std::strtol(cursor, &end, 10);
        if (end == cursor) {
            ++cursor;
            continue;
        }
        values.pushBack(S32(value));
        cursor = end;
    }
    return values;
}
