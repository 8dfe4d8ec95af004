// Escape sequences of string literals: decoding, encoding, the round trip and truncation.
#include "console/scriptEscapes.h"

#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// Checks the two directions of string escapes through small wrappers that copy text into a
// writable buffer and return the result as a string. Tables cover each direction alone, then a
// round trip joins them, and the last test gives the encoder too little room.
std::string collapsed(const std::string& text, bool* ok) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    *ok = collapseEscapeInPlace(buffer.data());
    return buffer.data();
}

std::string expanded(const std::string& text) {
    // The longest escape, such as \x1F, turns one byte into four; the extra byte is for the NUL.
    std::vector<char> buffer(text.size() * 4 + 1);
    expandEscape(buffer.data(), text.c_str(), -1);
    return buffer.data();
}
} // namespace

TEST(CollapseEscape, DecodesEverySequence) {
    struct Case { const char* text; bool ok; const char* decoded; };
    // The colour codes skip tab, newline and carriage return: \c6 is 7, \c7 is 11, \c8 is 12 and
    // \c9 is 14.
    const Case cases[] = {
        {"plain", true, "plain"},
        {"a\\nb\\rc\\td", true, "a\nb\rc\td"},
        {"\\x41\\x7a\\x7F", true, "Az\x7f"},
        {"\\\\ \\\" \\' \\q", true, "\\ \" ' q"},
        {"\\c0abc", true, "\x02\x01" "abc"}, // a leading byte 1 would mark a tagged string
        {"x\\c0", true, "x\x01"},
        {"\\c1\\c2\\c3\\c4\\c5\\c6\\c7\\c8\\c9", true, "\x02\x03\x04\x05\x06\x07\x0b\x0c\x0e"},
        {"\\cr\\cp\\co", true, "\x0f\x10\x11"},
        // Failures keep the decoded start and the rest unchanged.
        {"ok\\x4", false, "ok\\x4"},
        {"a\\n\\xg1", false, "a\n\\xg1"},
        {"\\cz", false, "\\cz"},
        {"\\cR", false, "\\cR"},
        {"end\\", false, "end\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        EXPECT_EQ(collapsed(c.text, &ok), c.decoded);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(ExpandEscape, EncodesQuotesLineEndsColoursAndControlBytes) {
    struct Case { const char* text; const char* encoded; };
    // Control bytes without a short form become \x and two upper-case digits, while 0x7F and bytes
    // above it pass unchanged.
    const Case cases[] = {
        {"plain \x7f\xe9", "plain \x7f\xe9"},
        {"\"'\\", "\\\"\\'\\\\"},
        {"\r\n\t", "\\r\\n\\t"},
        {"\x01\x02\x03\x04\x05\x06\x07\x0b\x0c\x0e", "\\c0\\c1\\c2\\c3\\c4\\c5\\c6\\c7\\c8\\c9"},
        {"\x0f\x10\x11", "\\cr\\cp\\co"},
        {"\x08\x12\x1f", "\\x08\\x12\\x1F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(expanded(c.text), c.encoded);
    }
}

TEST(ExpandEscape, CollapseRestoresEveryByte) {
    // The leading x keeps byte 1 off the start, where decoding would turn it into 2, 1.
    std::string all = "x";
    // Zero is left out because it would end the text.
    for (U32 byte = 1; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    bool ok = false;
    EXPECT_EQ(collapsed(expanded(all), &ok), all);
    EXPECT_TRUE(ok);
    // A text that really begins with 2, 1 survives too.
    EXPECT_EQ(collapsed(expanded("\x02\x01z"), &ok), "\x02\x01z");
}

TEST(ExpandEscape, CutsAtTheRoomLeftAndNamesTheLostCharacters) {
    CapturedLog log;
    char buffer[10];
    // Filled with a visible character so that a missing NUL would show in the comparison.
    std::memset(buffer, '?', sizeof(buffer));
    expandEscape(buffer, "abcdefghij", sizeof(buffer));
    // Each byte needs room for the longest escape and the NUL: six fit in ten bytes.
    EXPECT_STREQ(buffer, "abcdef");
    ASSERT_EQ(log.containing("Lost chars = [ghij]").size(), 1u);
    EXPECT_EQ(log.containing("Buffer overflow in expandEscape(). String truncated.").size(), 1u);

    // Three bytes are fewer than the five asked for per character, so even "\n", whose escape
    // takes two, is dropped. An empty text needs only the NUL.
    char tiny[3] = {'?', '?', '?'};
    expandEscape(tiny, "\n", sizeof(tiny));
    EXPECT_STREQ(tiny, "");
    expandEscape(tiny, "", sizeof(tiny));
    EXPECT_STREQ(tiny, "");
}
