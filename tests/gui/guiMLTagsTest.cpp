// The mark-up scans, colours and numbers, and the tag stripper with its script function.
#include "guiTestSupport.h"

#include "gui/guiMLTags.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The view is built from the string's own pointer and length, so the string has to stay alive and
// unchanged for as long as the view is used.
MLTags::Text textOf(const std::string& s) {
    return MLTags::Text{s.data(), U32(s.size())};
}

std::string stripped(const std::string& s, bool removeNewlines) {
    // The longest result is the whole text. The extra byte leaves room past it and keeps the
    // vector non-empty for an empty text.
    std::vector<char> out(s.size() + 1);
    const U32 length = MLTags::stripInto(textOf(s), removeNewlines, out.data());
    // Stripping removes characters and adds none, so a length above the input's would mean the
    // result below takes in bytes that are not text.
    EXPECT_LE(length, s.size());
    return std::string(out.data(), length);
}

} // namespace

TEST(MLTags, FieldsStopOnlyOnTheirDelimiterAndFreeScansOnlyOnTheirSet) {
    struct Case { const char* text; bool free; const char* set; U32 end; };
    const U32 No = MLTags::NoMatch;
    // A field scan fails on a colon or newline met before its delimiter: "ab:c>" gives no match
    // for '>', while the free scan passes the colon of "a:b>" and returns 3. Neither kind accepts
    // an empty stretch, so a delimiter at offset 0 is no match. In the last row the space at
    // offset 1 comes before the bracket at 3, and the first member of the set wins.
    const Case cases[] = {
        {"abc>", false, ">", 3},  {">", false, ">", No},     {"ab:c>", false, ">", No},
        {"ab\nc>", false, ">", No}, {"abc", false, ">", No}, {"ab:c", false, ":", 2},
        {"a:b>", true, ">", 3},   {"ab", true, ">", No},     {">", true, ">", No},
        {"x y)z", true, "<>() \t\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string s = c.text;
        // A field has a single delimiter, so just the first character of the set is used for it.
        const U32 end = c.free ? MLTags::scanFree(textOf(s), 0, c.set)
                               : MLTags::scanField(textOf(s), 0, c.set[0]);
        EXPECT_EQ(end, c.end);
    }
}

TEST(MLTags, ScansStopAtTheTextsEndNotAtItsTerminator) {
    // The bytes after the length are never read as part of the text.
    const char bytes[] = "abc>";
    const MLTags::Text cut{bytes, 3};
    EXPECT_EQ(MLTags::scanField(cut, 0, '>'), MLTags::NoMatch);
    EXPECT_EQ(MLTags::scanFree(cut, 0, ">"), MLTags::NoMatch);
    // The pattern needs four characters and the view has three, although the fourth byte in memory
    // would fit.
    EXPECT_FALSE(cut.matches(0, "abc>"));
}

TEST(MLTags, ColoursReadPairsWithLettersPastF) {
    struct Case { const char* text; bool ok; ColorI color; };
    // Six digits give an alpha of 255, eight bring their own, and other lengths are refused. As
    // bytes, 595 becomes 595 - 512 = 83 and -16 + 1 = -15 becomes 241.
    const Case cases[] = {
        {"102030", true, ColorI(16, 32, 48, 255)},
        {"FFfe0080", true, ColorI(255, 254, 0, 128)},
        // Letters count 10-35: "zz" is 35 x 16 + 35 = 595, cut to a byte.
        {"zz0000", true, ColorI(U8(595), 0, 0, 255)},
        // Another character counts -1.
        {"-10000", true, ColorI(U8(-16 + 1), 0, 0, 255)},
        {"1234", false, ColorI()},
        {"1234567", false, ColorI()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string s = c.text;
        ColorI color;
        EXPECT_EQ(MLTags::readColor(textOf(s), 0, U32(s.size()), color), c.ok);
        // After a refusal the colour is not compared, so its content is left open here.
        if (c.ok) {
            EXPECT_EQ(color, c.color);
        }
    }
}

TEST(MLTags, NumbersReadLikeTheStandardConversion) {
    struct Case { const char* text; S32 value; };
    // Reading ends at the first character that is not a digit, no digits at all give 0, and a
    // value out of range is held at the nearest limit of S32.
    const Case cases[] = {
        {"12", 12},   {"-7", -7},   {"+3", 3},     {"12ab", 12},
        {"ab", 0},    {"", 0},      {"99999999999", S32_MAX}, {"-99999999999", S32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string s = c.text;
        EXPECT_EQ(MLTags::readNumber(textOf(s), 0, U32(s.size())), c.value);
    }
}

TEST(MLTags, TheStripperRemovesExactlyTheTagsOfTheLanguage) {
    struct Case { const char* text; const char* result; };
    // A tag with a wrong form stays as text: an empty font face, four colour digits, an empty
    // address or a second number in div. Names match in either case, and a closing b is not a tag.
    // The last row loses its tab and control byte but keeps the byte 0xe9, which is negative where
    // char is signed.
    const Case cases[] = {
        {"<b>bold</b>", "bold</b>"},
        {"<BR>a<spush><spop><sbreak>b", "ab"},
        {"<just:left><just:right><just:center>x", "x"},
        {"<strikethrough><outline>x<outline>", "x"},
        {"<font:Arial:12>a<font:Arial:99>b<font::12>c", "ab<font::12>c"},
        {"<color:ff0000>a<color:ff000080>b<color:ff00>c", "ab<color:ff00>c"},
        {"<shadowcolor:000000><linkcolor:111111><linkcolorhl:222222>x", "x"},
        {"<modulationColor:123456>a<modulationcolor:12345678>b", "ab"},
        {"<tag:3><tip:hello there><shadow:1:2><shadow:1>x", "<shadow:1>x"},
        {"<bitmap:a/b:1:top>x<bitmapk:c>y<bitmap:>", "x<bitmapk:c>y<bitmap:>"},
        {"<a:http://x.y/z?a:b>link</a>", "link"},
        {"<a:>x", "<a:>x"},
        {"<lmargin:5><lmargin%:50><rmargin:5><rmargin%:50>x", "x"},
        {"<clip:10>x</clip><div:1><tab:10,20>", "x"},
        {"<tab:>x<div:1:2>", "<tab:>x<div:1:2>"},
        {"<unknown>x<", "<unknown>x<"},
        {"a\tb\x01" "c\xe9", "abc\xe9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(stripped(c.text, true), c.result);
    }
}

TEST(MLTags, EveryTagCutShortIsKeptAsText) {
    const char* tags[] = {"<font:Arial:12>", "<color:ff0000>", "<shadow:1:2>", "<bitmap:x>",
                          "<a:http://x>",    "<tab:1,2>",      "<just:center>", "<b>"};
    for (const char* tag : tags) {
        const std::string whole = tag;
        // The cut runs from 1 to one less than the tag's length, so "<b>" is tried as "<" and
        // "<b".
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            const std::string part = whole.substr(0, cut);
            SCOPED_TRACE(part);
            // A copy of exactly the cut length, so that a read past it is caught.
            std::vector<char> bytes(part.begin(), part.end());
            std::vector<char> out(bytes.size() + 1);
            const U32 n = MLTags::stripInto(MLTags::Text{bytes.data(), U32(bytes.size())}, true,
                                            out.data());
            EXPECT_EQ(std::string(out.data(), n), part);
        }
    }
}

TEST_F(GuiTest, StripMLControlCharsRemovesNewlinesUnlessAskedToKeepThem) {
    eval("$text = \"<b>x<color:ff0000>y\\tz\\nw\";");
    // Without a second argument the newline goes as well; with 0 it stays, but the tab is still
    // removed.
    EXPECT_EQ(eval("return StripMLControlChars($text);"), "xyzw");
    EXPECT_EQ(eval("return StripMLControlChars($text, 0);"), "xyz\nw");
    EXPECT_EQ(stripMarkupTags(nullptr, true), nullptr);
}
