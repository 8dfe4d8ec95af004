// The item walks behind the word, field and record list functions.
#include "console/tokenLists.h"

#include "console/stringFunctions.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

// The separator ending the item that starts at at, or the text's NUL.
const char* itemEnd(const char* at, const char* set) {
    while (*at && !charInSet(set, *at)) {
        ++at;
    }
    return at;
}

// The start of item index; null when the text ends before it. *complete, when given,
// receives the number of items passed that a separator ended.
const char* itemStart(const char* text, U32 index, const char* set, U32* complete = nullptr) {
    const char* at = text;
    U32 passed = 0;
    for (; passed < index; ++passed) {
        at = itemEnd(at, set);
        if (!*at) {
            break;
        }
        ++at;
    }
    if (complete) {
        *complete = passed;
    }
    return passed == index ? at : nullptr;
}

// A script result made of up to three pieces of text, each given by start and length.
struct Piece {
    const char* start;
    U64 length;
};

const char* joinPieces(const Piece* pieces, U32 count, const char* function) {
    U64 total = 1;
    for (U32 i = 0; i < count; ++i) {
        total += pieces[i].length;
    }
    char* result = allocResultText(total, function);
    if (!result) {
        return "";
    }
    char* out = result;
    for (U32 i = 0; i < count; ++i) {
        memoryCopy(out, pieces[i].start, pieces[i].length);
        out += pieces[i].length;
    }
    *out = '\0';
    return result;
}

// The text followed by count copies of separator and then item.
const char* appendAfterSeparators(const char* text, U64 count, char separator, const char* item) {
    U64 textLength = stringLength(text);
    U64 itemLength = stringLength(item);
    char* result = allocResultText(textLength + count + itemLength + 1, "replaceToken");
    if (!result) {
        return "";
    }
    memoryCopy(result, text, textLength);
    memorySet(result + textLength, U8(separator), count);
    memoryCopy(result + textLength + count, item, itemLength + 1);
    return result;
}

bool itemEquals(const char* at, U32 length, const char* item, U32 itemLength, bool caseSensitive) {
    if (length != itemLength) {
        return false;
    }
    return caseSensitive ? stringCompareN(at, item, length) == 0
                         : stringCompareNoCaseN(at, item, length) == 0;
}

} // namespace

bool charInSet(const char* set, char c) {
    return c != '\0' && stringFindChar(set, c) != nullptr;
}

U32 countTokens(const char* text, const char* set) {
    if (!text[0]) {
        return 0;
    }
    U32 count = 0;
    const char* at = text;
    for (; *at; ++at) {
        count += charInSet(set, *at) ? 1 : 0;
    }
    return charInSet(set, at[-1]) ? count : count + 1;
}

const char* extractToken(const char* text, S32 index, const char* set) {
    const char* start = index >= 0 ? itemStart(text, U32(index), set) : nullptr;
    if (!start) {
        return "";
    }
    Piece item = {start, U64(itemEnd(start, set) - start)};
    return joinPieces(&item, 1, "extractToken");
}

const char* extractTokenRange(const char* text, S32 start, S32 end, const char* set) {
    const char* first = start >= 0 && end >= start ? itemStart(text, U32(start), set) : nullptr;
    if (!first) {
        return "";
    }
    // A separator ending the text starts no further item.
    const char* last = itemEnd(first, set);
    for (S32 number = start; *last && last[1] && number < end; ++number) {
        last = itemEnd(last + 1, set);
    }
    Piece range = {first, U64(last - first)};
    return joinPieces(&range, 1, "extractTokenRange");
}

const char* replaceToken(const char* text, S32 index, const char* item, const char* set) {
    if (index < 0) {
        return text;
    }
    U32 complete = 0;
    const char* start = itemStart(text, U32(index), set, &complete);
    if (!start) {
        return appendAfterSeparators(text, U64(index) - complete, set[0], item);
    }
    const char* rest = itemEnd(start, set);
    Piece pieces[] = {
        {text, U64(start - text)}, {item, stringLength(item)}, {rest, stringLength(rest)}};
    return joinPieces(pieces, 3, "replaceToken");
}

const char* removeToken(const char* text, S32 index, const char* set) {
    if (index < 0 || U32(index) >= countTokens(text, set)) {
        return text;
    }
    const char* start = itemStart(text, U32(index), set);
    const char* end = itemEnd(start, set);
    if (*end) {
        Piece pieces[] = {{text, U64(start - text)}, {end + 1, stringLength(end + 1)}};
        return joinPieces(pieces, 2, "removeToken");
    }
    // The last item takes the separator before it along.
    Piece before = {text, start > text ? U64(start - text - 1) : 0};
    return joinPieces(&before, 1, "removeToken");
}

S32 findToken(const char* text, const char* item, const char* set, bool caseSensitive) {
    U32 itemLength = stringLength(item);
    const char* at = text;
    for (S32 index = 0; *at; ++index) {
        const char* end = itemEnd(at, set);
        if (itemEquals(at, U32(end - at), item, itemLength, caseSensitive)) {
            return index;
        }
        if (!*end) {
            break;
        }
        at = end + 1;
    }
    return -1;
}
