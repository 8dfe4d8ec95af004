// The engine's number texts against the C library's "%d", "%g" and strtof, which they must
// match exactly: at the edges of the plain forms, around them, and over sweeps of values.
#include "console/scriptNumbers.h"
#include "platform/platformString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string printed(const char* format, F64 value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// Checks both the text and the returned length, which excludes the terminator. A failed ASSERT
// leaves this function but not the calling test, so a sweep goes on after a mismatch. The message
// uses %.17g because that identifies an F64 exactly, where %g would show 0.1 + 0.2 as 0.3.
void expectFloatText(F64 value) {
    char text[NumberTextBytes];
    U32 length = formatFloatText(text, value);
    std::string expected = printed("%g", value);
    ASSERT_EQ(std::string(text), expected) << "value " << printed("%.17g", value);
    ASSERT_EQ(length, expected.size()) << expected;
}

void expectReadsAsStrtof(const std::string& text) {
    F32 expected = std::strtof(text.c_str(), nullptr);
    F32 actual = textToFloat(text.c_str());
    U32 expectedBits = 0;
    U32 actualBits = 0;
    std::memcpy(&expectedBits, &expected, sizeof(expected));
    std::memcpy(&actualBits, &actual, sizeof(actual));
    // Every NaN strtof gives is the same one; compare bits otherwise, so -0 counts.
    if (std::isnan(expected)) {
        ASSERT_TRUE(std::isnan(actual)) << "\"" << text << "\"";
        return;
    }
    ASSERT_EQ(actualBits, expectedBits) << "\"" << text << "\"";
}

} // namespace

// The conversions give defined results at and beyond the ends of their ranges and for NaN.
TEST(ScriptNumbers, ConversionsKeepTheirRangesEnds) {
    const F64 nan = std::nan("");
    const F64 inf = HUGE_VAL;
    struct Case {
        F64 value;
        S32 toS32;
        U32 toU32Bits;
    };
    // The S32 column stops at the ends of its range. The U32 column keeps the low 32 bits of the
    // truncated value: -1.5 becomes -1 and so 0xFFFFFFFF, and -2147483649 wraps to 2147483647.
    // Values beyond 64 bits give the low half of the nearest S64 end, 0xFFFFFFFF or 0.
    const Case cases[] = {
        {0.0, 0, 0u},
        {-1.5, -1, 0xFFFFFFFFu},
        {2147483647.0, S32_MAX, 2147483647u},
        {2147483647.5, S32_MAX, 2147483647u},
        {2147483648.0, S32_MAX, 2147483648u},
        {-2147483647.5, -2147483647, 2147483649u},
        {-2147483648.0, S32_MIN, 2147483648u},
        {-2147483649.0, S32_MIN, 2147483647u},
        {4e9, S32_MAX, 4000000000u},
        {9223372036854775808.0, S32_MAX, 0xFFFFFFFFu},
        {-9223372036854775808.0, S32_MIN, 0u},
        {-1e19, S32_MIN, 0u},
        {inf, S32_MAX, 0xFFFFFFFFu},
        {-inf, S32_MIN, 0u},
        {nan, 0, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(truncateToS32(c.value), c.toS32);
        EXPECT_EQ(truncateToU32Bits(c.value), c.toU32Bits);
    }
    const F64 largest = std::numeric_limits<F32>::max();
    EXPECT_EQ(narrowToF32(largest), std::numeric_limits<F32>::max());
    EXPECT_EQ(narrowToF32(-largest), -std::numeric_limits<F32>::max());
    // The factor adds about 1e-7 of the value, more than half the step between F32 values at this
    // size (about 3e-8), so the result has to be infinity and may not round back to the largest
    // F32.
    EXPECT_EQ(narrowToF32(largest * 1.0000001), std::numeric_limits<F32>::infinity());
    EXPECT_EQ(narrowToF32(-largest * 1.0000001), -std::numeric_limits<F32>::infinity());
    EXPECT_EQ(narrowToF32(0.1), 0.1f);
    EXPECT_TRUE(std::isnan(narrowToF32(nan)));
}

TEST(ScriptNumbers, IntegersPrintAsPercentD) {
    std::vector<S32> values = {0,       1,           -1,          9,         10,
                               -10,     999999,      1000000,     123456789, S32_MAX,
                               S32_MIN, S32_MIN + 1, -2147483647, 4096,      -65536};
    // Both sides of every change in the digit count, and odd and even digit counts.
    for (S64 power = 10; power <= S32_MAX; power *= 10) {
        // For power 100 these are 99, 100, 101 and 166. The S64 type lets the loop step from
        // 1000000000 to 10000000000 and end there, where an S32 would overflow.
        for (S64 value : {power - 1, power, power + 1, power * 5 / 3}) {
            if (value <= S32_MAX) {
                values.push_back(static_cast<S32>(value));
                values.push_back(static_cast<S32>(-value));
            }
        }
    }
    // The digit count is found from the binary length: every length's ends.
    for (U32 bits = 1; bits < 32; ++bits) {
        S64 power = S64(1) << bits;
        for (S64 value : {power - 1, power, -power + 1, -power}) {
            // At 31 bits power is 2147483648, which the cast turns into S32_MIN, the same value
            // -power gives; power - 1 is then S32_MAX.
            values.push_back(static_cast<S32>(value));
        }
    }
    for (S32 value : values) {
        char text[NumberTextBytes];
        U32 length = formatIntText(text, value);
        char expected[NumberTextBytes];
        std::snprintf(expected, sizeof(expected), "%d", value);
        EXPECT_STREQ(text, expected);
        EXPECT_EQ(length, std::strlen(expected));
        // intTextLength() must predict the length that formatIntText() returns, minus sign
        // included and terminator excluded.
        EXPECT_EQ(intTextLength(value), length) << value;
    }
}

// Exactly the texts formatIntText writes are read back as their integers.
TEST(ScriptNumbers, IntegerTextsAreRecognisedExactly) {
    struct Case {
        const char* text;
        bool integer;
        S32 value;
    };
    // A text with a number's value but not its written form is refused, such as 01, +1, -0 and
    // 1.0. 2147483648 has as many digits as S32_MAX, so the digit count alone cannot decide. The
    // value in a false row is not compared.
    const Case cases[] = {
        {"0", true, 0},
        {"7", true, 7},
        {"-7", true, -7},
        {"1234567890", true, 1234567890},
        {"2147483647", true, S32_MAX},
        {"-2147483648", true, S32_MIN},
        {"", false, 0},
        {"-", false, 0},
        {"-0", false, 0},
        {"00", false, 0},
        {"01", false, 0},
        {"+1", false, 0},
        {"1 ", false, 0},
        {" 1", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"12345678901", false, 0},
        {"1e3", false, 0},
        {"1.0", false, 0},
        {"--1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No row holds -99, so a true result that leaves value unset fails the comparison below.
        S32 value = -99;
        EXPECT_EQ(integerOfText(c.text, &value), c.integer);
        if (c.integer) {
            EXPECT_EQ(value, c.value);
            char written[NumberTextBytes];
            formatIntText(written, value);
            EXPECT_STREQ(written, c.text);
        }
    }
}

TEST(ScriptNumbers, FloatsPrintAsPercentG) {
    const F64 inf = std::numeric_limits<F64>::infinity();
    // %g keeps six significant digits and uses the exponent form from 1e6 up and below 1e-4. So
    // 999999.4999 prints as 999999 but 999999.5 rounds to 1e+06, and 1e-4 prints as 0.0001 but
    // 1e-5 as 1e-05. Negative zero keeps its sign.
    const F64 values[] = {
        0.0,
        -0.0,
        1.0,
        -1.0,
        0.5,
        -0.5,
        999999.0,
        -999999.0,
        999999.5,
        1000000.0,
        -1000000.0,
        999999.4999,
        123456.0,
        1234567.0,
        0.1 + 0.2,
        1.0 / 3.0,
        1e-5,
        1e-4,
        0.0001234,
        1e20,
        -1e20,
        16777217.0,
        4294967295.0,
        2147483648.0,
        -2147483649.0,
        std::ldexp(1.0, -1074),
        std::numeric_limits<F64>::max(),
        inf,
        -inf,
        std::nan(""),
        static_cast<F64>(0.1f),
        static_cast<F64>(16777216.0f),
        65535.0,
        1e6 - 1e-9,
    };
    for (F64 value : values) {
        expectFloatText(value);
    }
    // Every integer up to a few past the plain range, the halves between some, and
    // random values over many magnitudes.
    for (S32 i = -1000010; i <= 1000010; i += 7) {
        // The step of 7 samples the range from -1000010 to 1000009, which crosses the change to
        // the exponent form on both sides of zero.
        expectFloatText(i);
        // With six digits before the point the half is an exact tie for %g, as in 123456.5; with
        // five it still prints in full, as in 12345.5.
        expectFloatText(i + 0.5);
    }
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<F64> exponent(-40.0, 40.0);
    for (int i = 0; i < 20000; ++i) {
        // Drawing the exponent evenly spreads the values over 80 powers of ten; drawing the value
        // itself would give almost nothing but large ones. The low bit of another draw picks the
        // sign.
        F64 value = std::pow(10.0, exponent(random)) * ((random() & 1) ? -1.0 : 1.0);
        expectFloatText(value);
        expectFloatText(std::round(value));
        expectFloatText(static_cast<F32>(value));
    }
}

TEST(ScriptNumbers, TextsReadAsStrtof) {
    // Many of these test where reading stops: 5x reads as 5, --5 and -x as 0, 010 as decimal 10
    // and 0x10 as 16. 16777217 is the first positive integer an F32 cannot hold and reads as
    // 16777216, while 1e40 overflows to infinity.
    const char* const texts[] = {
        "",           "-",          "0",        "-0",
        "00",         "010",        "5",        "-5",
        "+5",         " 5",         "5 ",       "5x",
        "9999999",    "-9999999",   "10000000", "16777216",
        "16777217",   "99999999",   "0000000",  "00000001",
        "1.5",        "-1.5",       ".5",       "5.",
        "1e3",        "1E3",        "0x10",     "nan",
        "-nan",       "inf",        "-inf",     "infinity",
        "1e40",       "-1e40",      "1e-50",    "123456789012345678901234567890",
        "--5",        "-x",         "\t7",      "7\n",
        "4294967295", "2147483648",
    };
    for (const char* text : texts) {
        expectReadsAsStrtof(text);
    }
    for (S32 i = -20000000; i <= 20000000; i += 997) {
        expectReadsAsStrtof(std::to_string(i));
    }
    for (S32 i = -1000; i <= 1000; ++i) {
        expectReadsAsStrtof(std::to_string(i));
        // For a negative i this makes a text such as 0-5, which strtof reads as 0 because it stops
        // at the minus sign; otherwise it adds a leading zero, as in 05.
        expectReadsAsStrtof("0" + std::to_string(i));
    }
}

// Numbers kept beside their texts stand for what reading the text gives: the integer text
// of a float is recognised exactly when formatFloatText writes it, and an integer's text
// reads back as the integer and as the float nearest to it.
TEST(ScriptNumbers, IntegerTextsReadBackAsTheirNumbers) {
    const F64 floats[] = {0.0,       -0.0,      1.0,   -1.0,     0.5,     999999.0, -999999.0,
                          1000000.0, -1000000.0, 1e20, 0.1 + 0.2, 1.0 / 3, 65536.0,  -7.0,
                          std::nan(""), std::numeric_limits<F64>::infinity()};
    for (F64 value : floats) {
        SCOPED_TRACE(printed("%.17g", value));
        char floatText[NumberTextBytes];
        formatFloatText(floatText, value);
        S32 whole = 0;
        bool integer = floatTextIsInteger(value, &whole);
        char intText[NumberTextBytes];
        formatIntText(intText, whole);
        // 999999 has the same text both ways, so true is expected. 1000000 is written as 1e+06 and
        // negative zero as -0, which no integer text equals, so both must give false.
        EXPECT_EQ(integer, std::string(floatText) == intText);
    }
    std::vector<S32> integers = {0, 1, -1, 9999999, -9999999, 10000000, 16777217, -16777217,
                                 123456789, S32_MAX, S32_MIN};
    for (S32 value : integers) {
        SCOPED_TRACE(value);
        char text[NumberTextBytes];
        formatIntText(text, value);
        EXPECT_EQ(stringToInt(text), value);
        // The integer above must come back exactly, but the float may be rounded: 16777217 gives
        // 16777216, and textToFloat() must round the same way as this cast.
        F32 expected = static_cast<F32>(value);
        F32 actual = textToFloat(text);
        EXPECT_EQ(std::memcmp(&actual, &expected, sizeof(F32)), 0);
    }
}
