// Wildcard matching by dynamic programming over (pattern position, text position), so
// that patterns with many stars cost pattern length times text length, never more.
#include "platform/wildcard.h"

#include "platform/platformMemory.h"

#include <cstring>

namespace {

U8 wildcardFoldUpper(U8 c) {
    return c >= 'a' && c <= 'z' ? U8(c - 'a' + 'A') : c;
}

bool sameChar(U8 p, U8 t, bool caseSensitive) {
    return caseSensitive ? p == t : wildcardFoldUpper(p) == wildcardFoldUpper(t);
}

// Row of a "*" followed by pattern character next: true at t when some s >= t with
// text[s] == next (s = textLength for the NUL) has the following row true at s. Returns
// whether any entry is true.
bool starRow(U8* matches, const U8* text, U32 textLength, U8 next) {
    // Only an empty rest matches at the end of the text, and then next is the NUL there.
    bool found = matches[textLength];
    bool any = false;
    matches[textLength] = 0;
    for (U32 t = textLength; t-- > 0;) {
        found = found || (text[t] == next && matches[t]);
        matches[t] = found;
        any = any || found;
    }
    return any;
}

// Row of "?" or of a character that must equal the text's.
bool charRow(U8* matches, const U8* text, U32 textLength, U8 p, bool caseSensitive) {
    bool any = false;
    for (U32 t = 0; t < textLength; ++t) {
        bool here = (p == '?' || sameChar(p, text[t], caseSensitive)) && matches[t + 1];
        matches[t] = here;
        any = any || here;
    }
    matches[textLength] = 0;
    return any;
}

// matches[t] says whether the pattern from position p on matches the text from t on. It
// starts as the row of the empty pattern rest and is turned, in place, into the row of
// each earlier pattern position in turn. Rows for t = textLength are kept too: there a
// pattern character meets the end of the text and only an empty rest matches.
bool matchRows(U8* matches, const U8* pattern, U32 patternLength, const U8* text, U32 textLength,
               bool caseSensitive) {
    std::memset(matches, 0, textLength);
    matches[textLength] = 1;
    for (U32 p = patternLength; p-- > 0;) {
        bool any = pattern[p] == '*'
                       ? starRow(matches, text, textLength, pattern[p + 1])
                       : charRow(matches, text, textLength, pattern[p], caseSensitive);
        if (!any) {
            return false;
        }
    }
    return matches[0] != 0;
}

} // namespace

bool matchWildcard(const char* pattern, const char* text, bool caseSensitive) {
    if (!pattern || !text) {
        return false;
    }
    U32 patternLength = static_cast<U32>(std::strlen(pattern));
    U32 textLength = static_cast<U32>(std::strlen(text));
    // File and variable names fit the local row; longer texts take one from the heap.
    U8 localRow[256];
    U8* matches = textLength < sizeof(localRow)
                      ? localRow
                      : static_cast<U8*>(ENV_ALLOC(std::size_t(textLength) + 1));
    bool matched = matchRows(matches, reinterpret_cast<const U8*>(pattern), patternLength,
                             reinterpret_cast<const U8*>(text), textLength, caseSensitive);
    if (matches != localRow) {
        memoryFree(matches);
    }
    return matched;
}
