// The script text functions over single characters and codes: characters and their
// values, the text scrambler, escape sequences and tagged strings.
#include "console/stringFunctions.h"

#include "console/consoleFunctions.h"
#include "console/scriptEscapes.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

namespace {

// The scrambler's constant. Texts scrambled by one build are read back only by builds
// with the same value.
constexpr U8 MungeKey = 0xA7;

// The byte that starts a tagged string: byte 1, the tag, then a space and the text.
constexpr char TagMarker = '\x01';

// The two characters "testExpandEscape" escapes, and their escaped length.
const char TestEscapeSource[] = "\x1E\x1F";
constexpr S32 TestEscapeFittingSize = 9;

} // namespace

ConsoleFunction(intToChar, const char*, 2, 2, "") {
    char* result = Con::allocReturnString(2);
    result[0] = char(stringToInt(argv[1]) & 0xFF);
    result[1] = '\0';
    return result;
}

ConsoleFunction(charToInt, S32, 2, 2, "") {
    return U8(argv[1][0]);
}

// munge and unmunge only disguise a text from a casual reader: anyone can undo them
// without a key. They are no protection; nothing may keep passwords or tokens with them.
//
// munge writes byte (n / 2 + j) mod n of an n-byte text, subtracted from MungeKey, as the
// j-th pair of upper-case hexadecimal digits; unmunge reverses it.
ConsoleFunction(munge, const char*, 2, 2, "") {
    static const char hexDigits[] = "0123456789ABCDEF";
    U32 length = stringLength(argv[1]);
    char* result = allocResultText(U64(length) * 2 + 1, "munge");
    if (!result) {
        return "";
    }
    for (U32 j = 0; j < length; ++j) {
        U8 value = U8(MungeKey - U8(argv[1][(length / 2 + j) % length]));
        result[2 * j] = hexDigits[value >> 4];
        result[2 * j + 1] = hexDigits[value & 15];
    }
    result[2 * length] = '\0';
    return result;
}

// A text that is not pairs of hexadecimal digits gives the empty text.
ConsoleFunction(unmunge, const char*, 2, 2, "") {
    U32 digits = stringLength(argv[1]);
    if (digits % 2 != 0) {
        return "";
    }
    U32 length = digits / 2;
    char* result = allocResultText(U64(length) + 1, "unmunge");
    if (!result) {
        return "";
    }
    for (U32 j = 0; j < length; ++j) {
        S32 high = hexDigitValue(argv[1][2 * j]);
        S32 low = hexDigitValue(argv[1][2 * j + 1]);
        if (high < 0 || low < 0) {
            return "";
        }
        result[(length / 2 + j) % length] = char(U8(MungeKey - U8(high * 16 + low)));
    }
    result[length] = '\0';
    return result;
}

ConsoleFunction(expandEscape, const char*, 2, 2, "") {
    U64 size = U64(stringLength(argv[1])) * 4 + 1;
    char* result = allocResultText(size, "expandEscape");
    if (!result) {
        return "";
    }
    expandEscape(result, argv[1], S32(size));
    return result;
}

ConsoleFunction(collapseEscape, const char*, 2, 2, "") {
    char* result = allocResultText(U64(stringLength(argv[1])) + 1, "collapseEscape");
    if (!result) {
        return "";
    }
    stringCopy(result, argv[1]);
    collapseEscapeInPlace(result);
    return result;
}

// With false the buffer is one byte short, so the escaping reports its overflow.
ConsoleFunction(testExpandEscape, const char*, 2, 2, "") {
    S32 size = stringToBool(argv[1]) ? TestEscapeFittingSize : TestEscapeFittingSize - 1;
    char* result = Con::allocReturnString(U32(size));
    expandEscape(result, TestEscapeSource, size);
    return result;
}

ConsoleFunction(detag, const char*, 2, 2, "") {
    if (argv[1][0] != TagMarker) {
        return argv[1];
    }
    const char* space = stringFindChar(argv[1], ' ');
    return space ? space + 1 : "";
}

ConsoleFunction(getTag, const char*, 2, 2, "") {
    if (argv[1][0] != TagMarker) {
        return argv[1];
    }
    const char* tag = argv[1] + 1;
    U32 length = stringSpanNotIn(tag, " ");
    char* result = allocResultText(U64(length) + 1, "getTag");
    if (!result) {
        return "";
    }
    stringCopyN(result, tag, length);
    result[length] = '\0';
    return result;
}
