// System strings: UTF-8 text to UTF-16 and back, with malformed input replaced.
#include "sysString.h"

#include <gtest/gtest.h>

#include <string>

// Sends each table row through allocSysString and then sysStringToNarrow, checking the wide text
// and the text that comes back. A malformed run such as E2 82 becomes a single U+FFFD, so the way
// back gives EF BF BD instead of the input bytes.
TEST(SysString, ConvertsBothWaysAndReplacesMalformedText) {
    struct Case { const char* name; std::string narrow; std::u16string wide; std::string back; };
    const Case cases[] = {
        {"ascii", "http://a/b.wrl", u"http://a/b.wrl", "http://a/b.wrl"},
        {"two bytes", "caf\xc3\xa9", u"caf\u00e9", "caf\xc3\xa9"},
        {"four bytes", "\xf0\x9f\x8c\x8d", u"\U0001F30D", "\xf0\x9f\x8c\x8d"},
        {"cut sequence", "a\xe2\x82", u"a\uFFFD", "a\xef\xbf\xbd"},
        {"stray continuation", "\x80z", u"\uFFFDz", "\xef\xbf\xbdz"},
        {"overlong", "\xc0\xafz", u"\uFFFDz", "\xef\xbf\xbdz"},
        {"encoded surrogate", "\xed\xa0\x80", u"\uFFFD", "\xef\xbf\xbd"},
        {"empty", "", u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SysChar* wide = allocSysString(c.narrow.data(), static_cast<U32>(c.narrow.size()));
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(std::u16string(wide), c.wide);
        EXPECT_EQ(sysStringToNarrow(wide), c.back);
        freeSysString(wide);
    }
    // An unpaired D800 is replaced alone; the b behind it survives.
    const SysChar loneSurrogate[] = {u'a', 0xD800, u'b', 0};
    // The literal is split because \xbdb would be read as one hex escape.
    EXPECT_EQ(sysStringToNarrow(loneSurrogate), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(sysStringToNarrow(nullptr), "");
}
