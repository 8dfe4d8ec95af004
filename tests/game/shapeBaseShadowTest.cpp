// The shadow detail level script function: clamping, small changes ignored, the preference.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "lighting/shapeShadow.h"

#include <gtest/gtest.h>

#include <string>

// Calls setShadowDetailLevel from script for a chain of levels and checks gShadowDetail and the
// stored preference after each. Every case starts from the level the one before left, so the order
// counts: 0.5005 is ignored because 0.5 is current, while 0.502 differs by 0.002 and is taken.
TEST(ShadowDetailLevelFunction, ClampsIgnoresSmallChangesAndStoresThePreference) {
    struct Case {
        const char* level;
        F32 shadowLevel;
        const char* pref; // "$Pref::shadows" afterwards
    } cases[] = {
        {"0.5", 0.5f, "0.500000"},     {"0.5005", 0.5f, "0.500000"}, // under 0.001 from the current
                                                                     // level
        {"0.502", 0.502f, "0.502000"}, {"-3", 0.0f, "0.000000"},     {"7", 1.0f, "1.000000"},
        {"1.0004", 1.0f, "1.000000"},  {"0.3", 0.3f, "0.300000"},
    };
    Con::setVariableValue("$Pref::shadows", "");
    setShadowDetail(1.0f);
    for (const Case& c : cases) {
        Con::evaluateScript((std::string("setShadowDetailLevel(") + c.level + ");").c_str(), false,
                            nullptr);
        EXPECT_FLOAT_EQ(gShadowDetail.shadowLevel, c.shadowLevel) << c.level;
        EXPECT_STREQ(Con::getVariableValue("$Pref::shadows"), c.pref) << c.level;
    }
    // The last case leaves 0.3 in force, so this must run before the level is put back.
    EXPECT_EQ(gShadowDetail.shadowMinProjectedSize, 9.0f); // derived from 0.3
    setShadowDetail(1.0f);
}
