// The one-number texts native code hands to scripts: each form writes what its format of the
// C library writes, cut where a buffer of NumberTextSize cuts it, and the variable setters
// that use them store those texts.
#include "console/callbackText.h"

#include "console/consoleVariables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string printed(const char* format, double value) {
    char text[Con::NumberTextSize];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

} // namespace

TEST(NumberText, EachFormWritesTheTextOfItsFormat) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"the lowest S32", Con::NumberText{S32(-2147483647 - 1)}.text, "-2147483648"},
        {"a U32 above every S32", Con::NumberText{U32(4000000000u)}.text, "4000000000"},
        {"an F32 in %g", Con::NumberText{1.0f / 3.0f}.text, printed("%g", double(1.0f / 3.0f))},
        {"a large value in %g", Con::NumberText{-3.0e38}.text, "-3e+38"},
        {"fixed notation", Con::NumberText{0.5, "%f"}.text, "0.500000"},
        {"three places", Con::NumberText{2.0, "%0.3f"}.text, "2.000"},
        {"width and one place", Con::NumberText{7.25, "%4.1f"}.text, " 7.2"},
        {"fixed notation past the buffer", Con::NumberText{3.0e38, "%f"}.text,
         printed("%f", 3.0e38)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
    EXPECT_EQ(std::string(Con::NumberText{3.0e38, "%f"}.text).size(), Con::NumberTextSize - 1);
}

TEST(NumberText, TheVariableSettersStoreTheNumbersTexts) {
    Con::setVariableInt("$numberTextInt", -17);
    EXPECT_STREQ(Con::getVariableValue("$numberTextInt"), "-17");
    Con::setVariableFloat("$numberTextFloat", 0.25f);
    EXPECT_STREQ(Con::getVariableValue("$numberTextFloat"), "0.250000");
    Con::setVariableFloat("$numberTextFloat", 1.0e30f);
    EXPECT_EQ(std::string(Con::getVariableValue("$numberTextFloat")),
              printed("%f", double(1.0e30f)));
}
