// Tests of the platform string, conversion and formatting functions.
#include "platform/platformString.h"

#include "platform/platformMemory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace {

// Some case tables hold a null text; this gives it a printable name for the trace.
const char* traceName(const char* text) {
    return text ? text : "(null)";
}

// Gives -1, 0 or 1, since the case-blind comparisons are held only to the sign of their result,
// while the exact ones must return those very values.
S32 signOf(S32 value) {
    return (value > 0) - (value < 0);
}

} // namespace

TEST(StringCompare, OrdersByUnsignedBytesAndFoldsOnlyAsciiLetters) {
    struct Case {
        const char* a;
        const char* b;
        S32 exact;
        S32 noCase;
    };
    // "_" is 0x5F, between "A" (0x41) and "a" (0x61). It sorts after "A" exactly but before it
    // without case, so letters must be folded to lower case. "\xE9" sorting after "e" shows that
    // bytes compare as unsigned, and "\xC9" against "\xE9" that accented letters are not folded.
    const Case cases[] = {
        {"abc", "abc", 0, 0},     {"abc", "abd", -1, -1},   {"abc", "ab", 1, 1},
        {"ABC", "abc", -1, 0},    {"_", "A", 1, -1},        {"_", "a", -1, -1},
        {"\xE9", "e", 1, 1},      {"\xC9", "\xE9", -1, -1}, {"", "", 0, 0},
        {"Zeta", "alpha", -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(stringCompare(c.a, c.b), c.exact);
        EXPECT_EQ(signOf(stringCompareNoCase(c.a, c.b)), c.noCase);
        // Swapping the arguments must turn the sign round; a sort relies on that.
        EXPECT_EQ(signOf(stringCompareNoCase(c.b, c.a)), -c.noCase);
    }
}

TEST(StringCompare, NFormsStopAfterNCharacters) {
    struct Case {
        const char* a;
        const char* b;
        U32 n;
        S32 exact;
        S32 noCase;
    };
    // "abcX" and "abcY" are equal over 3 characters and differ at the fourth. With n of 10 the
    // comparison of "ab" and "abc" ends at the NUL, and with n of 0 any two texts are equal.
    const Case cases[] = {
        {"abcX", "abcY", 3, 0, 0}, {"abcX", "abcY", 4, -1, -1}, {"ABcX", "abcY", 3, -1, 0},
        {"ab", "abc", 10, -1, -1}, {"x", "y", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b + " n=" + std::to_string(c.n));
        EXPECT_EQ(stringCompareN(c.a, c.b, c.n), c.exact);
        EXPECT_EQ(signOf(stringCompareNoCaseN(c.a, c.b, c.n)), c.noCase);
    }
}

TEST(StringCopy, CopyNPadsShortSourcesAndLeavesLongOnesUnterminated) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    stringCopyN(buffer, "ab", 5);
    // Five bytes are written, "ab" and three NULs, and the last three keep their fill. Comparing
    // memory rather than strings is what makes the padding visible.
    EXPECT_EQ(std::memcmp(buffer, "ab\0\0\0xxx", 8), 0);

    std::memset(buffer, 'x', sizeof(buffer));
    stringCopyN(buffer, "abcdef", 3);
    // No NUL is added when the source has n characters or more, so a caller must terminate the
    // copy itself.
    EXPECT_EQ(std::memcmp(buffer, "abcxxxxx", 8), 0);
}

TEST(StringAppend, AppendNTakesAtMostNCharactersAndTerminates) {
    struct Case {
        U32 n;
        const char* expected;
    };
    // n limits the characters taken from the source, not the size of the buffer: with n of 2, "ab"
    // grows to "abcd" and the NUL goes into a fifth byte.
    const Case cases[] = {{0, "ab"}, {2, "abcd"}, {4, "abcdef"}, {100, "abcdef"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        char buffer[16];
        std::memset(buffer, 'x', sizeof(buffer));
        stringCopy(buffer, "ab");
        EXPECT_EQ(stringAppendN(buffer, "cdef", c.n), buffer);
        EXPECT_STREQ(buffer, c.expected);
    }
    char buffer[16] = "ab";
    EXPECT_STREQ(stringAppend(buffer, "cd"), "abcd");
}

TEST(StringConcat, KeepsAtMostSizeMinusOneCharacters) {
    struct Case {
        U32 size;
        const char* expected;
    };
    // The size includes the NUL: size 4 keeps "abc", and 7 is the smallest that holds all of
    // "abcdef". The empty string among the arguments adds nothing and does not end the list; only
    // the nullptr does.
    const Case cases[] = {{4, "abc"}, {1, ""}, {5, "abcd"}, {7, "abcdef"}, {16, "abcdef"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[16];
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(stringConcat(buffer, c.size, "ab", "", "cd", "ef", nullptr), buffer);
        EXPECT_STREQ(buffer, c.expected);
        // Nothing is written past the terminating NUL.
        for (U32 i = stringLength(c.expected) + 1; i < sizeof(buffer); ++i) {
            EXPECT_EQ(buffer[i], 'x') << i;
        }
    }
    // With a size of 0 there is no room even for the NUL, so nothing may be written.
    char untouched = 'x';
    stringConcat(&untouched, 0, "ab", nullptr);
    EXPECT_EQ(untouched, 'x');
}

TEST(StringCase, ConvertsOnlyAsciiLettersInPlace) {
    // The bytes 0xE9 and 0xC9 must stay as they are. Each hex escape ends before the last letter
    // because "z" and "Z" are not hex digits.
    char upper[] = "aZ_1\xE9z";
    char lower[] = "aZ_1\xC9Z";
    EXPECT_EQ(stringToUpper(upper), upper);
    EXPECT_STREQ(upper, "AZ_1\xE9Z");
    EXPECT_EQ(stringToLower(lower), lower);
    EXPECT_STREQ(lower, "az_1\xC9z");
}

TEST(StringFind, FindsCharactersSubstringsAndSpans) {
    const char* text = "a/b/c";
    EXPECT_EQ(stringFindChar(text, '/'), text + 1);
    EXPECT_EQ(stringFindLastChar(text, '/'), text + 3);
    // The terminator counts as a character that can be found, so searching for NUL gives the end
    // of the text.
    EXPECT_EQ(stringFindChar(text, '\0'), text + 5);
    EXPECT_EQ(stringFindLastChar(text, '\0'), text + 5);
    EXPECT_EQ(stringFindChar(text, 'x'), nullptr);
    EXPECT_EQ(stringFindSubstring(text, "b/c"), text + 2);
    // The "c" matches but the text ends before the "/", so a partial match at the end is no match.
    EXPECT_EQ(stringFindSubstring(text, "c/"), nullptr);
    EXPECT_EQ(stringSpanNotIn(text, "/"), 1u);
    // When none of the listed characters occurs, the span is the whole length.
    EXPECT_EQ(stringSpanNotIn(text, "xyz"), 5u);
    EXPECT_EQ(stringLength(text), 5u);

    char mutableText[] = "key=value";
    char* equals = stringFindChar(mutableText, '=');
    ASSERT_NE(equals, nullptr);
    *equals = '\0';
    EXPECT_STREQ(mutableText, "key");
}

TEST(StringTokenize, SkipsRunsOfSeparators) {
    char text[] = ",a,,b;c;";
    // The first call names the text and the calls with null carry on from where the last one
    // stopped, so their order matters. Leading, doubled and trailing separators give no empty
    // tokens.
    EXPECT_STREQ(stringTokenize(text, ",;"), "a");
    EXPECT_STREQ(stringTokenize(nullptr, ",;"), "b");
    EXPECT_STREQ(stringTokenize(nullptr, ",;"), "c");
    EXPECT_EQ(stringTokenize(nullptr, ",;"), nullptr);
}

TEST(StringDuplicate, CopiesIntoNewMemory) {
    const char* text = "hello";
    char* copy = stringDuplicate(text, __FILE__, __LINE__);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, text);
    // The copy belongs to the caller, who frees it with memoryFree.
    memoryFree(copy);
    EXPECT_EQ(stringDuplicate(nullptr, __FILE__, __LINE__), nullptr);
}

TEST(StringToInt, ReadsDecimalAndClampsToTheS32Range) {
    struct Case {
        const char* text;
        S32 value;
    };
    // Reading skips leading white space, takes one sign and stops at the first character that is
    // not a digit. So "0x1F" gives 0, and "- 5" gives 0 because a space follows the sign. Values
    // beyond the range stop at its nearer end, however many digits there are.
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"  42", 42},
        {"\t\n-17x", -17},
        {"+5", 5},
        {"- 5", 0},
        {"12.9", 12},
        {"0x1F", 0},
        {"2147483647", S32_MAX},
        {"2147483648", S32_MAX},
        {"-2147483648", S32_MIN},
        {"-2147483649", S32_MIN},
        {"99999999999999999999999", S32_MAX},
        {"-99999999999999999999999", S32_MIN},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(traceName(c.text));
        EXPECT_EQ(stringToInt(c.text), c.value);
    }
}

TEST(StringToUnsigned, BehavesLikeA32BitStrtoul) {
    struct Case {
        const char* text;
        S32 base;
        U32 value;
        U32 endOffset;
    };
    // Base 0 takes the base from the prefix, so "017" is octal, 1 * 8 + 7 = 15. A minus sign
    // negates modulo 2^32: "-5" gives 0xFFFFFFFB. A number too large gives U32_MAX with or without
    // a sign, yet the end still moves past all its digits. With no digit at all, as for "zz" in
    // base 10, the end stays at the start.
    const Case cases[] = {
        {"123", 10, 123, 3},
        {"  7z", 10, 7, 3},
        {"0x1F", 16, 31, 4},
        {"0x1F", 0, 31, 4},
        {"017", 0, 15, 3},
        {"zz", 10, 0, 0},
        {"zz", 36, 1295, 2},
        {"4294967295", 10, U32_MAX, 10},
        {"4294967296", 10, U32_MAX, 10},
        {"99999999999999999999999", 10, U32_MAX, 23},
        {"-1", 10, U32_MAX, 2},
        {"-5", 10, 0xFFFFFFFBu, 2},
        {"-4294967295", 10, 1, 11},
        {"-4294967296", 10, U32_MAX, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " base " + std::to_string(c.base));
        const char* end = nullptr;
        EXPECT_EQ(stringToUnsigned(c.text, &end, c.base), c.value);
        EXPECT_EQ(end, c.text + c.endOffset);
        // The end pointer is optional, and leaving it out must not change the value.
        EXPECT_EQ(stringToUnsigned(c.text, nullptr, c.base), c.value);
    }
}

TEST(StringToFloat, ReadsDecimalFloatingPoint) {
    struct Case {
        const char* text;
        F32 value;
    };
    // The expected values can be compared exactly because binary floating point holds each of them
    // without rounding.
    const Case cases[] = {
        {"1.5", 1.5f}, {"  -2.25e2", -225.0f}, {"3abc", 3.0f},
        {"", 0.0f},    {"abc", 0.0f},          {nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(traceName(c.text));
        EXPECT_EQ(stringToFloat(c.text), c.value);
    }
}

TEST(StringToBool, TrueForTrueInAnyCaseOrANonZeroNumber) {
    struct Case {
        const char* text;
        bool value;
    };
    // "0.5" is true, so the number is not cut to an integer first. "truex" is false: the word must
    // match as a whole, and read as a number it gives 0.
    const Case cases[] = {
        {"true", true}, {"TRUE", true},   {"1", true},      {"0.5", true},
        {"-2", true},   {"", false},      {"0", false},     {"false", false},
        {"no", false},  {"truex", false}, {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(traceName(c.text));
        EXPECT_EQ(stringToBool(c.text), c.value);
    }
}

TEST(CharClasses, MatchTheCLocaleForAsciiAndExcludeHighBytes) {
    for (U32 byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        U8 c = static_cast<U8>(byte);
        // Makes every byte from 128 up expected to be in no class, whatever the C library says of
        // it.
        bool ascii = byte < 128;
        EXPECT_EQ(isAlnumChar(c), ascii && std::isalnum(byte) != 0);
        EXPECT_EQ(isAlphaChar(c), ascii && std::isalpha(byte) != 0);
        EXPECT_EQ(isDigitChar(c), ascii && std::isdigit(byte) != 0);
        EXPECT_EQ(isSpaceChar(c), ascii && std::isspace(byte) != 0);
    }
    // A plain char above 127 is negative; it must still land in no class.
    EXPECT_FALSE(isAlphaChar('\xE9'));
}

TEST(FormatBuffer, ReturnsTheCountOrMinusOneAndAlwaysTerminates) {
    struct Case {
        U32 size;
        const char* expected;
        S32 count;
    };
    // The full output is "0123456789", ten characters. Size 10 leaves room for nine and the NUL,
    // so the result is cut and -1 comes back; size 11 fits, and the returned 10 leaves out the
    // NUL.
    const Case cases[] = {
        {5, "0123", -1},        {10, "012345678", -1}, {11, "0123456789", 10},
        {16, "0123456789", 10}, {1, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[16];
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(formatBuffer(buffer, c.size, "%s%d", "01234", 56789), c.count);
        EXPECT_STREQ(buffer, c.expected);
    }
    char untouched = 'x';
    // Size 0 counts as too small, and not even a terminator is written.
    EXPECT_EQ(formatBuffer(&untouched, 0, "%d", 1), -1);
    EXPECT_EQ(untouched, 'x');
}

TEST(ScanString, ReadsFieldsAndRefusesOverlongFormats) {
    S32 number = 0;
    char word[8] = {};
    F32 real = 0.0f;
    // The width 7 leaves the eighth byte of word for the NUL.
    EXPECT_EQ(scanString("12 abc 3.5", "%d %7s %f", &number, word, &real), 3);
    EXPECT_EQ(number, 12);
    EXPECT_STREQ(word, "abc");
    EXPECT_EQ(real, 3.5f);

    S32 percent = 0;
    S32 second = 0;
    // "%%" matches a percent sign in the text without storing anything, so it takes no argument
    // and is not counted.
    EXPECT_EQ(scanString("50% 7", "%d%% %d", &percent, &second), 2);
    EXPECT_EQ(second, 7);
    // Empty input gives 0 here, where the C library's sscanf would return EOF.
    EXPECT_EQ(scanString("", "%d", &number), 0);
    EXPECT_EQ(scanString("x", "%d", &number), 0);

    S32 v[21] = {};
    const char* text = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21";
    // Twenty fields are still accepted; the call below with one more is refused as a whole.
    EXPECT_EQ(scanString(text, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d", &v[0],
                         &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10],
                         &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18], &v[19]),
              20);
    EXPECT_EQ(v[19], 20);
    // The call above left 1 here. Clearing it lets the last check show that a refused format
    // stores nothing.
    v[0] = 0;
    EXPECT_EQ(scanString(text, "%d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d",
                         &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                         &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18],
                         &v[19], &v[20]),
              0);
    EXPECT_EQ(v[0], 0);
}

TEST(SortArray, SortsWithTheComparisonAndAcceptsEmptyArrays) {
    S32 values[] = {5, -1, 3, 3, 0};
    sortArray(values, 5, sizeof(S32), [](const void* a, const void* b) -> S32 {
        S32 x = *static_cast<const S32*>(a);
        S32 y = *static_cast<const S32*>(b);
        // Unlike x - y, this cannot overflow when the two values are far apart.
        return (x > y) - (x < y);
    });
    const S32 sorted[] = {-1, 0, 3, 3, 5};
    EXPECT_EQ(std::memcmp(values, sorted, sizeof(sorted)), 0);
    // With no elements, a null array and a null comparison are accepted.
    sortArray(nullptr, 0, sizeof(S32), nullptr);
}

TEST(TakeNextLine, SplitsAtAnyRunOfLineEnds) {
    // Mixed and repeated line ends count as one break, so blank lines inside the text are never
    // returned.
    const char* cursor = "first\r\nsecond\n\n\rthird";
    EXPECT_STREQ(takeNextLine(&cursor), "first");
    EXPECT_STREQ(takeNextLine(&cursor), "second");
    EXPECT_STREQ(takeNextLine(&cursor), "third");
    EXPECT_EQ(*cursor, '\0');
    EXPECT_EQ(takeNextLine(&cursor), nullptr);

    const char* leadingBlank = "\r\nafter";
    // A line end at the very start gives null although text remains. Null alone therefore does not
    // mean the end; the cursor has moved on, and only a NUL under it does.
    EXPECT_EQ(takeNextLine(&leadingBlank), nullptr);
    EXPECT_STREQ(leadingBlank, "after");

    const char* noText = nullptr;
    EXPECT_EQ(takeNextLine(&noText), nullptr);
    EXPECT_EQ(takeNextLine(nullptr), nullptr);
}

TEST(TakeNextLine, CutsLongLinesButSkipsThemWhole) {
    std::string text(2000, 'a');
    text += "\nnext";
    const char* cursor = text.c_str();
    const char* line = takeNextLine(&cursor);
    ASSERT_NE(line, nullptr);
    // Only the first TakeLineMaxChars characters are returned, but the cursor moves past the whole
    // line, so the next call gives "next" and not the rest of the run.
    EXPECT_EQ(std::string(line), std::string(TakeLineMaxChars, 'a'));
    EXPECT_STREQ(takeNextLine(&cursor), "next");
}

TEST(PowerOfTwo, NextPowerOfTwoAndFloorLog2) {
    struct Case {
        U32 n;
        U32 next;
        S32 log2;
    };
    // The edges follow no pattern a caller would guess: 0 gives 0x80000000 and a logarithm of -1,
    // and anything above 0x80000000 gives 0 because the next power does not fit in 32 bits.
    const Case cases[] = {
        {0, 0x80000000u, -1},
        {1, 1, 0},
        {2, 2, 1},
        {3, 4, 1},
        {4, 4, 2},
        {5, 8, 2},
        {0x7FFFFFFFu, 0x80000000u, 30},
        {0x80000000u, 0x80000000u, 31},
        {0x80000001u, 0, 31},
        {U32_MAX, 0, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(nextPowerOfTwo(c.n), c.next);
        EXPECT_EQ(floorLog2(c.n), c.log2);
    }
    for (U32 n = 1; n <= 70000; ++n) {
        U32 next = nextPowerOfTwo(n);
        // A power of two has a single bit set, so next & (next - 1) is 0, and next / 2 < n shows
        // that no smaller power would do. For n = 5: 8 & 7 is 0, 8 >= 5 and 4 < 5.
        ASSERT_TRUE((next & (next - 1)) == 0 && next >= n && next / 2 < n) << n;
        ASSERT_TRUE((U32(1) << floorLog2(n)) <= n && n / 2 < (U32(1) << floorLog2(n))) << n;
    }
}

TEST(IsWhitespaceOnly, TrueOnlyForNullEmptyOrSpaceClassBytes) {
    struct Case {
        const char* text;
        bool value;
    };
    // 0xA0, the no-break space of Windows-1252, does not count as white space.
    const Case cases[] = {
        {nullptr, true}, {"", true}, {" \t\r\n\v\f", true}, {" a ", false}, {"\xA0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(traceName(c.text));
        EXPECT_EQ(isWhitespaceOnly(c.text), c.value);
    }
}
