// The script text functions: comparison, search, trimming, filters, replacement, URLs,
// UTF-8, single characters, the scrambler, escapes and tags.
#include "console/stringFunctions.h"

#include "console/scriptFunctionCall.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Checks script text functions mostly through tables: each row holds a call, function name first,
// and the text it has to return, so positions and truth values appear as "5", "-1" or "1". Calls
// that must also log are made one at a time with a CapturedLog already open. Two helpers,
// Con::removeControlChars and urlEncodeInto, are called directly because they work on a caller's
// buffer. No test leaves state for another.
TEST(StringFunctions, CompareAndSearch) {
    // Positions count from the start of the text even with an offset: searching "abcabc" for "c"
    // from 3 gives 5, not 2. An empty search text matches at the end (3 in "abc") but not past it.
    expectScriptResults({
        {{"strcmp", "a", "b"}, "-1"},
        {{"strcmp", "b", "a"}, "1"},
        {{"strcmp", "B", "a"}, "-1"},
        {{"strncmp", "abcX", "abcY", "3"}, "0"},
        {{"strncmp", "abcX", "abcY", "4"}, "-1"},
        {{"stricmp", "ABC", "abc"}, "0"},
        {{"strnicmp", "ABCx", "abcy", "3"}, "0"},
        {{"strlen", "hello"}, "5"},
        {{"strlen", ""}, "0"},
        {{"strstr", "hello", "ll"}, "2"},
        {{"strstr", "hello", "x"}, "-1"},
        {{"strpos", "abcabc", "b"}, "1"},
        {{"strpos", "abcabc", "c", "3"}, "5"},
        {{"strpos", "abcabc", "c", "-1"}, "-1"},
        {{"strpos", "abc", "c", "9"}, "-1"},
        {{"strpos", "abc", "", "3"}, "3"},
        {{"strpos", "abc", "", "4"}, "-1"},
        {{"strchr", "a/b/c", "/"}, "/b/c"},
        {{"strrchr", "a/b/c", "/"}, "/c"},
        {{"strchr", "abc", ""}, ""},
        {{"strrchr", "abc", "x"}, ""},
        {{"strchrpos", "a/b/c", "/"}, "1"},
        {{"strrchrpos", "a/b/c", "/"}, "3"},
        {{"strchrpos", "abc", ""}, "3"},
        {{"strrchrpos", "abc", ""}, "3"},
        {{"strrchrpos", "abc", "x"}, "-1"},
        {{"strhaschr", "abc", "c"}, "1"},
        {{"strhaschr", "abc", "x"}, "0"},
        {{"strhaschr", "abc", ""}, "1"},
    });
}

TEST(StringFunctions, TrimCaseAndFilters) {
    // A run of white space collapses to its first character, so "a\t  b" keeps the tab. An empty
    // set of characters changes nothing, while an empty replacement deletes the matches.
    expectScriptResults({
        {{"ltrim", " \t\r\nab  "}, "ab  "},
        {{"rtrim", "  ab \t\r\n"}, "  ab"},
        {{"trim", " \tab c\n"}, "ab c"},
        {{"trim", "   "}, ""},
        {{"trim", "\vab"}, "\vab"}, // a vertical tab is not white space here
        {{"collapseWhiteSpace", "a\t  b"}, "a\tb"},
        {{"collapseWhiteSpace", "  a \n\n"}, " a "},
        {{"strlwr", "AbC1"}, "abc1"},
        {{"strupr", "aBc\xE9"}, "ABC\xE9"},
        {{"stripChars", "a-b_c", "-_"}, "abc"},
        {{"stripChars", "abc", ""}, "abc"},
        {{"stripVeryAgressively", "a-b_c 9!"}, "ab_c9"},
        {{"stripString", "a-b_c", "abc"}, "abc"},
        {{"stripString", "a-b_c", "abc", "."}, "a.b.c"},
        {{"stripString", "a-b_c", "abc", ""}, "abc"},
        {{"stripUnprintables", "a\x01\tb\x7F\xE9"}, "ab\xE9"},
        {{"replaceChars", "a.b.c", ".", "/"}, "a/b/c"},
        {{"replaceChars", "a.b.c", ".", ""}, "abc"},
        {{"replaceChars", "a.b", "", "x"}, "a.b"},
    });
}

TEST(StringFunctions, ReplaceAndSubstrings) {
    // Replacement goes left to right and never rescans its own output: "aaa" becomes "b" plus the
    // left-over "a", and "-" can grow to "--" without looping. A length of -1 means up to the end.
    expectScriptResults({
        {{"strreplace", "aaa", "aa", "b"}, "ba"},
        {{"strreplace", "a-b-c", "-", "--"}, "a--b--c"},
        {{"strreplace", "abab", "ab", ""}, ""},
        {{"strreplace", "abc", "", "x"}, "abc"},
        {{"strreplace", "", "a", "x"}, ""},
        {{"getSubStr", "hello", "1", "3"}, "ell"},
        {{"getSubStr", "hello", "5"}, ""},
        {{"getSubStr", "hello", "9", "1"}, ""},
        {{"getSubStr", "hello", "2", "99"}, "llo"},
        {{"getSubStr", "hello", "1", "-1"}, "ello"},
    });
    CapturedLog log;
    EXPECT_EQ(callScriptFunction({"getSubStr", "hello", "-1"}), "");
    EXPECT_EQ(log.containing("starting position must be >= 0: (-1)").size(), 1u);
}

TEST(StringFunctions, UrlEncodingAndAddresses) {
    // The script's limit counts result characters without the terminator: "a b" needs 4 for
    // "a%20", and at 3 the escape is left out whole. Decoding keeps malformed or cut-off escapes
    // such as "%zz" and "%4" as they stand.
    expectScriptResults({
        {{"urlEncode", "a b/c"}, "a%20b/c"},
        {{"urlEncode", "!'()*-._~\x7F"}, "!'()*-._~\x7F"},
        {{"urlEncode", "\"#%+:@[]{}\xE9"}, "%22%23%25%2B%3A%40%5B%5D%7B%7D%E9"},
        {{"urlEncode", "a b/c", "2"}, "a"},
        {{"urlEncode", "a b", "3"}, "a"},
        {{"urlEncode", "a b", "4"}, "a%20"},
        {{"urlEncode", "a b", "-1"}, ""},
        {{"urlDecode", "a+b%41%zz"}, "a bA%zz"},
        {{"urlDecode", "%e9%4"}, "\xE9%4"},
        {{"urlDecode", "100%"}, "100%"},
        {{"isAbsoluteURL", "/x"}, "1"},
        {{"isAbsoluteURL", "HTTP://x"}, "1"},
        {{"isAbsoluteURL", "https://x"}, "1"},
        {{"isAbsoluteURL", "x"}, "0"},
        {{"isAbsoluteURL", "httpx"}, "0"},
        {{"httpify", "x/y"}, "http://x/y"},
        {{"httpify", "/x"}, "http://x"},
        {{"httpify", "HTTP://x"}, "HTTP://x"},
        {{"httpify", "https://x"}, "https://x"},
        {{"httpify", "http:/x"}, "http://x"},
        {{"httpify", "HTTPS:/x"}, "HTTPS://x"},
        {{"absoluteURL", "http://a/b/", "c"}, "http://a/b/c"},
        {{"absoluteURL", "http://a/b", "c"}, "http://a/b/c"},
        {{"absoluteURL", "http://a/b", "/c"}, "/c"},
        {{"absoluteURL", "a", "c"}, "http://a/c"},
        {{"absoluteURL", "http://a", "https://b"}, "https://b"},
    });
}

TEST(StringFunctions, RemoveControlCharsKeepsLineControlsAndPlainText) {
    // Byte 0x12 and 0x7f survive, while 0x11 and everything tested from 0x80 up is dropped.
    const struct {
        std::string text;
        std::string kept;
    } cases[] = {
        {"a\x07\tb\xe9", "a\tb"},
        {"\b\n\r\x11\x12 ~\x7f", "\b\n\r\x12 ~\x7f"},
        {"\x01\x80\xff", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        Con::removeControlChars(text.data());
        // The function gets only a pointer and shortens the text in place, so the string's own
        // size is stale; going through c_str() compares up to the new terminator.
        EXPECT_EQ(std::string(text.c_str()), c.kept) << c.text;
    }
}

TEST(StringFunctions, UrlEncodeIntoWritesOnlyWholeEscapes) {
    struct Case {
        U32 size;
        std::string expected;
    };
    // Here the size includes the terminator. Size 4 leaves three characters: "a" fits, "%20" would
    // end at four, and encoding stops there instead of going on to "b", which would fit.
    const Case cases[] = {{1, ""}, {4, "a"}, {5, "a%20"}, {6, "a%20b"}, {50, "a%20b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[64];
        // The filler shows any write past the limit; the buffer must stay larger than the biggest
        // size in the table, since buffer[c.size] is read.
        memset(buffer, '#', sizeof(buffer));
        EXPECT_EQ(urlEncodeInto(buffer, "a b", c.size), c.expected.size());
        EXPECT_EQ(std::string(buffer), c.expected);
        EXPECT_EQ(buffer[c.size], '#'); // nothing beyond the given size
    }
    // With no buffer the result is the size needed: five characters of "a%20b" plus the
    // terminator.
    EXPECT_EQ(urlEncodeInto(nullptr, "a b", 0), 6u);
}

TEST(StringFunctions, Utf8AndCharacters) {
    // Malformed or cut-off input empties the whole result, even the good "ab" before a lone lead
    // byte. intToChar keeps the low byte, so 321 - 256 = 65 gives "A".
    expectScriptResults({
        {{"utf8Encode", "a\xE9"}, "a\xC3\xA9"},
        {{"utf8Decode", "a\xC3\xA9"}, "a\xE9"},
        {{"utf8Decode", "\xE2\x82\xAC"}, " "},
        {{"utf8Decode", "a\xF0\x9F\x98\x80z"}, "a z"},
        {{"utf8Decode", "\xC4\x80z"}, " z"}, // beyond one byte: a space, never a NUL
        {{"utf8Decode", "\xFF"}, ""},
        {{"utf8Decode", "ab\xC3"}, ""},
        {{"utf8Decode", "\xC1\xA9"}, ""},
        {{"intToChar", "65"}, "A"},
        {{"intToChar", "321"}, "A"},
        {{"intToChar", "0"}, ""},
        {{"charToInt", "A"}, "65"},
        {{"charToInt", "\xE9"}, "233"},
        {{"charToInt", ""}, "0"},
    });
}

TEST(StringFunctions, EscapesAndTags) {
    // The tag byte is written in octal because an octal escape ends after three digits; a hex
    // escape would swallow the "12" too. With no space after the tag, detag has nothing left to
    // return, but getTag still finds "12".
    expectScriptResults({
        {{"expandEscape", "a\"b\n\x02"}, "a\\\"b\\n\\c1"},
        {{"collapseEscape", "a\\tb\\x41"}, "a\tbA"},
        {{"testExpandEscape", "1"}, "\\x1E\\x1F"},
        {{"detag", "\00112 hello world"}, "hello world"}, // byte 1, then the tag 12
        {{"detag", "\00112"}, ""},
        {{"detag", "plain text"}, "plain text"},
        {{"getTag", "\00112 hello"}, "12"},
        {{"getTag", "\00112"}, "12"},
        {{"getTag", "plain text"}, "plain text"},
    });
    CapturedLog log;
    // When room runs out, the second escape is dropped whole, not cut in the middle.
    EXPECT_EQ(callScriptFunction({"testExpandEscape", "0"}), "\\x1E");
    EXPECT_EQ(log.containing("Buffer overflow in expandEscape()").size(), 1u);
}

TEST(StringFunctions, UnmungeUndoesMunge) {
    const char* texts[] = {"", "a", "ab", "abc", "hello world", "\xFF\x01 x\xA7"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::string munged = callScriptFunction({"munge", text});
        // Each byte becomes two upper-case hex digits, so bytes such as 0xFF and 0x01 travel as
        // plain text.
        EXPECT_EQ(munged.size(), 2 * strlen(text));
        EXPECT_EQ(munged.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(callScriptFunction({"unmunge", munged.c_str()}), text);
    }
    EXPECT_NE(callScriptFunction({"munge", "ab"}), callScriptFunction({"munge", "ba"}));
    // An odd number of digits or a character that is no hex digit gives an empty text.
    expectScriptResults({
        {{"unmunge", "ABC"}, ""},
        {{"unmunge", "ZZ"}, ""},
    });
}
