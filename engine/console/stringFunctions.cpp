// The script text functions: comparison, searching, trimming, case, replacement,
// sub-strings and character filters; and the result buffers every text function uses.
#include "console/stringFunctions.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "console/tokenLists.h"
#include "core/log.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

// ---- Results and shared helpers -----------------------------------------------------------

char* allocResultText(U64 sizeBytes, const char* function) {
    // The size includes the NUL, so the longest text has 33554431 characters. Comparing in 64 bits
    // before the cast below keeps a huge size from wrapping to a small buffer.
    if (sizeBytes > MaxScriptResultBytes) {
        Con::logErrorIn(Con::LogSystem::Script, "%s: a result of %llu bytes is too long", function,
                        static_cast<unsigned long long>(sizeBytes));
        return nullptr;
    }
    return Con::allocReturnString(U32(sizeBytes));
}

U32 countSubstrings(const char* text, const char* part) {
    U32 partLength = stringLength(part);
    // The loop resumes partLength characters after each match, so a length of 0 would never move
    // on.
    if (partLength == 0) {
        return 0;
    }
    U32 count = 0;
    // Resuming after the whole match rules out overlaps: "aa" occurs twice in "aaaa", at 0 and 2.
    for (const char* found = stringFindSubstring(text, part); found;
         found = stringFindSubstring(found + partLength, part)) {
        ++count;
    }
    return count;
}

// The NUL is not counted. Replacing "-" by "--" in "a-b-c" gives 5 - 2 * 1 + 2 * 2 = 7. The 64-bit
// count keeps the products from wrapping when a long replacement occurs often.
U64 replacedLength(const char* text, const char* part, const char* replacement) {
    U64 count = countSubstrings(text, part);
    return U64(stringLength(text)) - count * stringLength(part) + count * stringLength(replacement);
}

// Steps through the matches just as countSubstrings does, so it writes exactly the size
// replacedLength predicts; the two must keep the same matching rule. Nothing here checks the room
// in out, which must not overlap the inputs.
void replaceAllSubstrings(char* out, const char* text, const char* part, const char* replacement) {
    U32 partLength = stringLength(part);
    U32 replacementLength = stringLength(replacement);
    const char* rest = text;
    for (const char* found = partLength ? stringFindSubstring(rest, part) : nullptr; found;
         found = stringFindSubstring(rest, part)) {
        memoryCopy(out, rest, U32(found - rest));
        out += found - rest;
        memoryCopy(out, replacement, replacementLength);
        out += replacementLength;
        rest = found + partLength;
    }
    // Copies what follows the last match, or the whole text when there was none, and the NUL.
    stringCopy(out, rest);
}

void Con::removeControlChars(char* text) {
    char* write = text;
    // Write never gets ahead of read, so no byte is overwritten before it has been read.
    for (const char* read = text; *read; ++read) {
        const U8 c = U8(*read);
        // Bytes 18 to 31 and 127 pass this test. The unsigned copy matters: as a signed char, a
        // byte from 128 up would be negative and count as below 128.
        const bool kept = c < 128 && (c >= 18 || c == 8 || c == 9 || c == 10 || c == 13);
        if (kept) {
            *write++ = char(c);
        }
    }
    *write = '\0';
}

namespace {

// A result holding the length characters at text.
const char* resultFromRange(const char* text, U32 length, const char* function) {
    // The range may end in the middle of a longer text, so the NUL is added here. A refused size
    // gives the empty text.
    char* result = allocResultText(U64(length) + 1, function);
    if (!result) {
        return "";
    }
    memoryCopy(result, text, length);
    result[length] = '\0';
    return result;
}

// Stops at the NUL, which is not white space, and returns a pointer into the same text.
const char* skipScriptSpace(const char* text) {
    while (isScriptSpace(*text)) {
        ++text;
    }
    return text;
}

// The length of text without its trailing white space.
U32 lengthWithoutTrailingSpace(const char* text) {
    U32 length = stringLength(text);
    // The length test comes first so that an empty or all-white text never reads the byte before
    // its start.
    while (length > 0 && isScriptSpace(text[length - 1])) {
        --length;
    }
    return length;
}

// The shape shared by filterText's keep tests. The set may be null for a test that ignores it.
typedef bool (*CharTest)(const char* set, char c);

// A copy of text keeping the characters keep accepts; each other character is dropped,
// or replaced by replacement when that is not NUL.
const char* filterText(const char* text, CharTest keep, const char* set, char replacement,
                       const char* function) {
    // Each character yields at most one, so the input's length is always enough.
    char* result = allocResultText(U64(stringLength(text)) + 1, function);
    if (!result) {
        return "";
    }
    char* out = result;
    for (const char* c = text; *c; ++c) {
        if (keep(set, *c)) {
            *out++ = *c;
        } else if (replacement) {
            *out++ = replacement;
        }
    }
    *out = '\0';
    return result;
}

bool notInSet(const char* set, char c) {
    return !charInSet(set, c);
}

bool isIdentifierChar(const char*, char c) {
    return isAlnumChar(U8(c)) || c == '_';
}

// Drops tabs and line ends as well as other control bytes, but keeps bytes from 128 up.
bool isPrintableByte(const char*, char c) {
    return U8(c) >= 32 && U8(c) != 127;
}

// Only the first character of the set counts. With an empty set that is the NUL, which filterText
// never passes, so every character is kept.
bool differsFromFirst(const char* set, char c) {
    return c != set[0];
}

// Both pointers must lie in the same text; null, meaning no match, becomes -1.
S32 indexIn(const char* text, const char* found) {
    return found ? S32(found - text) : -1;
}

const char* caseCopy(const char* text, bool upper, const char* function) {
    char* result = allocResultText(U64(stringLength(text)) + 1, function);
    if (!result) {
        return "";
    }
    // The conversion works in place, so it is given a copy and the script's argument stays
    // unchanged.
    stringCopy(result, text);
    return upper ? stringToUpper(result) : stringToLower(result);
}

} // namespace

// ---- Comparison and searching -------------------------------------------------------------

ConsoleFunction(strcmp, S32, 3, 3, "") {
    return stringCompare(argv[1], argv[2]);
}

// A negative count reads as a very large one: the whole texts are compared.
ConsoleFunction(strncmp, S32, 4, 4, "") {
    return stringCompareN(argv[1], argv[2], U32(stringToInt(argv[3])));
}

ConsoleFunction(stricmp, S32, 3, 3, "") {
    return stringCompareNoCase(argv[1], argv[2]);
}

ConsoleFunction(strnicmp, S32, 4, 4, "") {
    return stringCompareNoCaseN(argv[1], argv[2], U32(stringToInt(argv[3])));
}

ConsoleFunctionArguments(strlen, S32, 2, 2, "") {
    return S32(stringLength(args.text(1)));
}

ConsoleFunction(strstr, S32, 3, 3, "") {
    return indexIn(argv[1], stringFindSubstring(argv[1], argv[2]));
}

ConsoleFunctionArguments(strpos, S32, 3, 4, "") {
    const char* text = args.text(1);
    S32 offset = args.count() > 3 ? args.integer(3) : 0;
    // An offset equal to the length is allowed and searches the empty tail; a larger one would
    // start reading past the NUL.
    if (offset < 0 || U32(offset) > stringLength(text)) {
        return -1;
    }
    // The index counts from the start of the text, not from the offset: "c" in "abcabc" from
    // offset 3 gives 5.
    return indexIn(text, stringFindSubstring(text + offset, args.text(2)));
}

ConsoleFunction(strchr, const char*, 3, 3, "") {
    // Only the first character of the second argument is sought. The result is the rest of the
    // text from the match on: "." in "a.b.c" gives ".b.c", where strrchr gives ".c".
    const char* found = argv[2][0] ? stringFindChar(argv[1], argv[2][0]) : nullptr;
    return found ? found : "";
}

ConsoleFunction(strrchr, const char*, 3, 3, "") {
    const char* found = argv[2][0] ? stringFindLastChar(argv[1], argv[2][0]) : nullptr;
    return found ? found : "";
}

// An empty second argument finds the terminating NUL: the text's length.
ConsoleFunction(strchrpos, S32, 3, 3, "") {
    return indexIn(argv[1], stringFindChar(argv[1], argv[2][0]));
}

ConsoleFunction(strrchrpos, S32, 3, 3, "") {
    return indexIn(argv[1], stringFindLastChar(argv[1], argv[2][0]));
}

ConsoleFunction(strhaschr, bool, 3, 3, "") {
    // There is no guard for an empty second argument: the search then finds the terminating NUL
    // and the answer is true.
    return stringFindChar(argv[1], argv[2][0]) != nullptr;
}

// ---- Trimming and case --------------------------------------------------------------------

ConsoleFunction(ltrim, const char*, 2, 2, "") {
    // Needs no buffer, since the tail of the argument is already a complete text. rtrim has to
    // copy in order to end the text earlier.
    return skipScriptSpace(argv[1]);
}

ConsoleFunction(rtrim, const char*, 2, 2, "") {
    return resultFromRange(argv[1], lengthWithoutTrailingSpace(argv[1]), "rtrim");
}

ConsoleFunction(trim, const char*, 2, 2, "") {
    // The length is measured from the new start, so an all-white text leaves 0 characters.
    const char* start = skipScriptSpace(argv[1]);
    return resultFromRange(start, lengthWithoutTrailingSpace(start), "trim");
}

// Each run of white space keeps its first character.
ConsoleFunction(collapseWhiteSpace, const char*, 2, 2, "") {
    char* result = allocResultText(U64(stringLength(argv[1])) + 1, "collapseWhiteSpace");
    if (!result) {
        return "";
    }
    char* out = result;
    for (const char* c = argv[1]; *c; ++c) {
        // The test for the first character must precede c[-1], which would otherwise read before
        // the text. The look back is at the source, not the output: in "a \t b" the space stays
        // and the tab and second space go.
        if (!isScriptSpace(*c) || c == argv[1] || !isScriptSpace(c[-1])) {
            *out++ = *c;
        }
    }
    *out = '\0';
    return result;
}

ConsoleFunction(strlwr, const char*, 2, 2, "") {
    return caseCopy(argv[1], false, "strlwr");
}

ConsoleFunction(strupr, const char*, 2, 2, "") {
    return caseCopy(argv[1], true, "strupr");
}

// ---- Replacement and sub-strings ----------------------------------------------------------

// An empty pattern matches nowhere: the text comes back unchanged.
ConsoleFunction(strreplace, const char*, 4, 4, "") {
    // These cases hand back the argument itself and take no buffer.
    if (!argv[1][0] || !argv[2][0]) {
        return argv[1];
    }
    char* result = allocResultText(replacedLength(argv[1], argv[2], argv[3]) + 1, "strreplace");
    if (!result) {
        return "";
    }
    replaceAllSubstrings(result, argv[1], argv[2], argv[3]);
    return result;
}

ConsoleFunctionArguments(getSubStr, const char*, 3, 4, "") {
    const char* text = args.text(1);
    S32 start = args.integer(2);
    if (start < 0) {
        Con::logErrorIn(Con::LogSystem::Script,
                        "getSubStr(...): error, starting position must be >= 0: (%d)", start);
        return "";
    }
    U32 length = stringLength(text);
    // A start beyond the end gives the empty text without an error, unlike a negative one.
    if (U32(start) > length) {
        return "";
    }
    U32 count = length - U32(start);
    S32 asked = args.count() > 3 ? args.integer(3) : -1;
    // A missing or negative count means up to the end. From "abcdef", start 2 and count 3 give
    // "cde", while start 4 and count 10 give "ef". Comparing with what is left avoids adding start
    // and count, which could overflow.
    if (asked >= 0 && U32(asked) < count) {
        count = U32(asked);
    }
    return resultFromRange(text + start, count, "getSubStr");
}

// ---- Character filters --------------------------------------------------------------------

ConsoleFunction(stripChars, const char*, 3, 3, "") {
    // Removes the listed characters, the reverse of stripString, which keeps them.
    return filterText(argv[1], &notInSet, argv[2], '\0', "stripChars");
}

ConsoleFunction(stripVeryAgressively, const char*, 2, 2, "") {
    // Keeps letters, digits and underscores: "a-b c_1" becomes "abc_1".
    return filterText(argv[1], &isIdentifierChar, nullptr, '\0', "stripVeryAgressively");
}

// With a fourth argument the other characters become its first character; an empty one
// drops them, as without it.
ConsoleFunction(stripString, const char*, 3, 4, "") {
    char replacement = argc > 3 ? argv[3][0] : '\0';
    // For "a1b2" and the set "12" the result is "12", or ".1.2" with "." as the fourth argument.
    return filterText(argv[1], &charInSet, argv[2], replacement, "stripString");
}

ConsoleFunction(stripUnprintables, const char*, 2, 2, "") {
    return filterText(argv[1], &isPrintableByte, nullptr, '\0', "stripUnprintables");
}

ConsoleFunction(replaceChars, const char*, 4, 4, "") {
    // Swaps one character for another, using the first of each argument: "-" and "+" turn "a-b"
    // into "a+b". An empty last argument removes the character instead.
    return filterText(argv[1], &differsFromFirst, argv[2], argv[3][0], "replaceChars");
}
