// "formatInt", "formatFloat" and "formatString": formats with one matching conversion are
// used, every other format is refused with the empty text.
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/stringTable.h"
#include "globalCall.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tables of a function, a format, a value and the expected text drive the three formatting
// functions. One test lists formats that are accepted, which must give their text and log nothing;
// the other lists formats that are refused, which must give the empty text and log exactly one
// message. A null result stands for a text that is checked only by its length.
struct FormatCase {
    const char* function;
    const char* format;
    const char* value;
    const char* result;
};

} // namespace

TEST(FormatFunctions, OneMatchingConversionIsFormatted) {
    // Integers are 32 bits wide, so "-1" gives eight f's with "%x" and "-2" gives 4294967294 with
    // "%u". "1.005" rounds down to "1.00" because the nearest double lies just below it. Percent
    // signs inside a value are plain text and are not read as conversions.
    const FormatCase cases[] = {
        {"formatInt", "%04d", "7", "0007"},
        {"formatInt", "%d", "abc", "0"},
        {"formatInt", "%+d items", "-3", "-3 items"},
        {"formatInt", "%-4d|", "12", "12  |"},
        {"formatInt", "%x", "255", "ff"},
        {"formatInt", "%x", "-1", "ffffffff"},
        {"formatInt", "%u", "-2", "4294967294"},
        {"formatInt", "%#o", "8", "010"},
        {"formatInt", "%.3i", "5", "005"},
        {"formatInt", "100%% is %u", "4", "100% is 4"},
        {"formatInt", "%63d", "1", nullptr}, // the widest: 63 characters
        {"formatFloat", "%.2f", "1.005", "1.00"},
        {"formatFloat", "%g", "0.5", "0.5"},
        {"formatFloat", "%+08.3f", "3.14159", "+003.142"},
        {"formatFloat", "%e", "1000", "1.000000e+03"},
        {"formatFloat", "%#.0f", "2", "2."},
        {"formatString", "[%s]", "abc", "[abc]"},
        {"formatString", "%-5s|", "ab", "ab   |"},
        {"formatString", "%.2s", "abcdef", "ab"},
        {"formatString", "%s", "%d %n %s", "%d %n %s"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.format);
        // Captured anew for each case, so a message points to the format named in the trace.
        CapturedLog log;
        std::string result = call({c.function, c.format, c.value});
        if (c.result) {
            EXPECT_EQ(result, c.result);
        } else {
            // Padding fills the width of 63 whatever the digits, so the length is enough to check.
            EXPECT_EQ(result.size(), 63u);
        }
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(FormatFunctions, OtherFormatsAreRefused) {
    const std::string tooLong(5000, 'x');
    // The limits lie right beside accepted formats: a width of 63 passes above, while 64 is
    // refused here, as is a precision of 64. Length letters, widths taken from arguments and flags
    // that do not fit the conversion are refused even though the letter itself matches. "%.60f" of
    // 1e30 would need 31 digits, a point and 60 decimals, 92 characters.
    const FormatCase cases[] = {
        {"formatInt", "no conversion", "1", ""},
        {"formatInt", "%d and %d", "1", ""},
        {"formatInt", "%s", "1", ""},
        {"formatInt", "%f", "1", ""},
        {"formatInt", "%n", "1", ""},
        {"formatInt", "%*d", "1", ""},
        {"formatInt", "%.*d", "1", ""},
        {"formatInt", "%1$d", "1", ""},
        {"formatInt", "%ld", "1", ""},
        {"formatInt", "%lld", "1", ""},
        {"formatInt", "%hhd", "1", ""},
        {"formatInt", "%c", "65", ""},
        {"formatInt", "%p", "1", ""},
        {"formatInt", "%#d", "1", ""},
        {"formatInt", "%64d", "1", ""},
        {"formatInt", "%99999999999d", "1", ""},
        {"formatInt", "%.64d", "1", ""},
        {"formatInt", "%d%", "1", ""},
        {"formatInt", "%", "1", ""},
        {"formatFloat", "%d", "1", ""},
        {"formatFloat", "%Lf", "1", ""},
        {"formatFloat", "%.9999f", "1", ""},
        {"formatFloat", "%f %f", "1", ""},
        {"formatFloat", "%.60f", "1e30", ""}, // a result cut to its buffer would be wrong
        {"formatString", "%d", "1", ""},
        {"formatString", "%s%s", "a", ""},
        {"formatString", "%s %n", "a", ""},
        {"formatString", "%0s", "a", ""},
        {"formatString", "%ls", "a", ""},
        {"formatString", "%s", tooLong.c_str(), ""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.format);
        CapturedLog log;
        EXPECT_EQ(call({c.function, c.format, c.value}), "");
        ASSERT_EQ(log.lines().size(), 1u);
        // The message has to name both the function and the format, so that a script's author can
        // find the call.
        EXPECT_NE(log.lines()[0].text.find(c.function), std::string::npos);
        EXPECT_NE(log.lines()[0].text.find(c.format), std::string::npos);
    }
}
