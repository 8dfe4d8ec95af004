// Tests of the Windows-1252 conversions, checked against the C library's own converter.
#include "platform/textEncoding.h"

#include "platform/platformMemory.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The Windows-1252 byte iconv gives for a code point, or 0 when it has none.
U8 iconvWindows1252(iconv_t converter, U32 codePoint) {
    // The converter is opened for UCS-4LE and reads the bytes of the U32 as they lie in memory, so
    // this needs a little-endian machine.
    char* in = reinterpret_cast<char*>(&codePoint);
    std::size_t inLeft = sizeof(codePoint);
    char out[4] = {};
    char* outPointer = out;
    std::size_t outLeft = sizeof(out);
    // A call without buffers puts the converter back in its initial state, so one code point
    // cannot affect the next.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &inLeft, &outPointer, &outLeft) == std::size_t(-1)) {
        return 0;
    }
    // Accepts the result only if exactly one of the four output bytes was used.
    return outLeft == sizeof(out) - 1 ? U8(out[0]) : 0;
}

// The lead byte carries the top bits and each following byte six more: U+20AC becomes E2 82 AC.
// Surrogates are not refused here, so callers skip them first.
std::string encodeUtf8(U32 codePoint) {
    std::string out;
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
    return out;
}

bool isSurrogate(U32 codePoint) {
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// Units laid out as a Windows BSTR: a U32 byte length, then the units and a NUL unit.
std::vector<U16> makeBstr(const std::vector<U16>& units, U32 sizeBytes) {
    // Two units hold the 4-byte length, so the text starts at index 2. The length is passed
    // separately so that a case can make it differ from the number of units.
    std::vector<U16> storage(2);
    std::memcpy(storage.data(), &sizeBytes, sizeof(sizeBytes));
    storage.insert(storage.end(), units.begin(), units.end());
    storage.push_back(0);
    return storage;
}

std::string hexBytes(const std::string& text) {
    std::string out;
    // Room for two digits, a space and the NUL. The cast to U8 below keeps a negative char from
    // printing as eight digits.
    char hex[4];
    for (char c : text) {
        std::snprintf(hex, sizeof(hex), "%02X ", U8(c));
        out += hex;
    }
    return out;
}

} // namespace

TEST(UnicodeToWindows1252, AgreesWithIconvOnEveryCodePoint) {
    iconv_t converter = iconv_open("WINDOWS-1252", "UCS-4LE");
    ASSERT_NE(converter, iconv_t(-1));
    for (U32 codePoint = 0x80; codePoint <= 0x2FFFF; ++codePoint) {
        if (isSurrogate(codePoint)) {
            continue;
        }
        ASSERT_EQ(unicodeToWindows1252(codePoint), iconvWindows1252(converter, codePoint))
            << std::hex << "U+" << codePoint;
    }
    iconv_close(converter);
    for (U32 codePoint = 0; codePoint < 0x80; ++codePoint) {
        // ASCII gives 0, the same answer as for a character without a byte, so callers must handle
        // code points below 0x80 themselves.
        ASSERT_EQ(unicodeToWindows1252(codePoint), 0) << codePoint;
    }
    EXPECT_EQ(unicodeToWindows1252(0x10FFFF), 0);
    // The low 16 bits are 0x00A9, which does have a byte; cutting the code point to 16 bits would
    // wrongly find it.
    EXPECT_EQ(unicodeToWindows1252(0x1000A9), 0);
}

TEST(Windows1252ToUnicode, EveryUsedByteComesBackAndTheUnusedOnesGiveAQuestionMark) {
    for (U32 byte = 1; byte < 0x100; ++byte) {
        const U32 codePoint = windows1252ToUnicode(U8(byte));
        // A question mark is the answer for unused bytes, but also the true value of byte 0x3F,
        // which must go on to the check below.
        if (codePoint == '?' && byte != '?') {
            EXPECT_TRUE(byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 ||
                        byte == 0x9D)
                << std::hex << byte;
            continue;
        }
        const U32 back = codePoint < 0x80 ? codePoint : unicodeToWindows1252(codePoint);
        EXPECT_EQ(back, byte) << std::hex << byte;
    }
}

TEST(Utf8ToWindows1252, ConvertsEveryWellFormedCharacter) {
    for (U32 codePoint = 1; codePoint <= 0x10FFFF; ++codePoint) {
        if (isSurrogate(codePoint)) {
            continue;
        }
        std::string text = "<" + encodeUtf8(codePoint) + ">";
        U8 byte = codePoint < 0x80 ? U8(codePoint) : unicodeToWindows1252(codePoint);
        // Converting in place works because a character never needs more bytes afterwards than
        // before. The string object keeps its old length, so the result is read through c_str() up
        // to the new NUL.
        bool clean = utf8ToWindows1252InPlace(&text[0]);
        std::string expected = std::string("<") + char(byte ? byte : '@') + ">";
        ASSERT_EQ(clean, byte != 0) << std::hex << "U+" << codePoint;
        ASSERT_STREQ(text.c_str(), expected.c_str()) << std::hex << "U+" << codePoint;
    }
}

TEST(Utf8ToWindows1252, ReplacesMalformedBytesOneByOne) {
    struct Case {
        const char* text;
        const char* expected;
        bool clean;
    };
    // A well-formed character without a Windows-1252 byte gives one "@" for its whole sequence,
    // but malformed input gives one for each byte: E2 82 41 becomes "@@A", keeping the "A".
    // Overlong forms such as C0 AF, encoded surrogates and values above U+10FFFF count as
    // malformed.
    const Case cases[] = {
        {"", "", true},
        {"plain text", "plain text", true},
        {"\xC3\xA9", "\xE9", true},
        {"\xC2\xA3", "\xA3", true},
        {"\xC5\x92", "\x8C", true},
        {"\xE2\x82\xAC", "\x80", true},
        {"don\xE2\x80\x99t", "don\x92t", true},
        {"\xA9", "@", false},
        {"a\xC3", "a@", false},
        {"\xC3\x41", "@A", false},
        {"\xE2\x82\x41", "@@A", false},
        {"\xE2\x82", "@@", false},
        {"\xF0\x9F\x98\x80!", "@!", false},
        {"\xC0\xAF", "@@", false},
        {"\xE0\x82\xA9", "@@@", false},
        {"\xED\xA0\x80", "@@@", false},
        {"\xF4\x90\x80\x80", "@@@@", false},
        {"\xFF\xFE", "@@", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hexBytes(c.text));
        std::string text = c.text;
        EXPECT_EQ(utf8ToWindows1252InPlace(&text[0]), c.clean);
        EXPECT_STREQ(text.c_str(), c.expected);
    }
    EXPECT_TRUE(utf8ToWindows1252InPlace(nullptr));
}

TEST(BstrToAnsi, ConvertsThePrefixedLengthToWindows1252) {
    struct Case {
        const char* name;
        std::vector<U16> units;
        U32 sizeBytes;
        const char* expected;
    };
    // The prefix counts bytes and decides the length: 4 takes two units of "abcd", and an odd 5 is
    // rounded down to two. A surrogate pair gives a single "?", and so does a lone surrogate.
    const Case cases[] = {
        {"ascii", {'a', 'b', 'c'}, 6, "abc"},
        {"latin", {'c', 'a', 'f', 0xE9}, 8, "caf\xE9"},
        {"euro", {0x20AC, '5'}, 4, "\x80\x35"},
        {"missing", {0x0100, 'x'}, 4, "?x"},
        {"pair", {0xD83D, 0xDE00, 'x'}, 6, "?x"},
        {"lone surrogate", {0xD800, 'x'}, 4, "?x"},
        {"length from prefix", {'a', 'b', 'c', 'd'}, 4, "ab"},
        {"odd length", {'a', 'b', 'c'}, 5, "ab"},
        {"empty", {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<U16> bstr = makeBstr(c.units, c.sizeBytes);
        // A BSTR pointer points at the first unit, just past the length.
        char* text = bstrToAnsi(bstr.data() + 2);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.expected);
        memoryFree(text);
    }
    EXPECT_EQ(bstrToAnsi(nullptr), nullptr);
}
