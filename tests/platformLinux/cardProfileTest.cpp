// Card profiling: the capability score and the performance script it picks, profiles
// matched by vendor and renderer, the preferences they set, and profile scripts read from
// the working folder.
#include "platformLinux/cardProfile.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "platform/glCapabilities.h"
#include "platformLinux/openGLDevice.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

namespace {

void evaluate(const std::string& text) {
    Con::evaluateScript(text.c_str(), false, nullptr);
}

// An unset variable reads as false here, so an expected false does not prove that profiling wrote
// the variable; an expected true does prove it is set.
bool preference(const char* name) {
    return Con::getVariableBool(name, false);
}

class CardProfileTest : public testing::Test {
protected:
    void SetUp() override {
        // Capabilities with nothing set score 25, and with no processor clock that picks
        // LowProfile.cs. The tests below count on this when they expect "Low".
        gGLCapabilities = GLCapabilities();
        clearProfilingVariables();
    }
    // Later tests in the same process profile the real card: leave nothing switched off.
    void TearDown() override { clearProfilingVariables(); }

    static void clearProfilingVariables() {
        // The list covers the remembered card, the off switch and the marker set by the test
        // scripts. The preferences a profile sets are not cleared, so they carry over from one
        // test to the next.
        for (const char* name : {"$pref::Video::profiledVendor", "$pref::Video::profiledRenderer",
                                 "$pref::Video::defaultsVendor", "$pref::Video::defaultsRenderer",
                                 "$DisableSystemProfiling", "$profileRan"}) {
            Con::setVariableValue(name, "");
        }
    }
    WorkingFolder mFolder; // the profile scripts are read from here
};

} // namespace

TEST(CardCapabilityScore, RangesFrom25To105) {
    struct Case {
        const char* name;
        void (*set)(GLCapabilities&);
        U32 score;
    };
    // Read as a sum, the base is 25 and multitexture adds 25, compiled arrays 15, the array range
    // 10 and the three compression flags together 15. That makes 90, which leaves 15 of the full
    // 105 for packed pixels, texture combine and mipmap generation together.
    const Case cases[] = {
        {"nothing", [](GLCapabilities&) {}, 25},
        {"multitexture", [](GLCapabilities& c) { c.multitextureSupported = true; }, 50},
        {"compiled arrays", [](GLCapabilities& c) { c.compiledVertexArraySupported = true; }, 40},
        {"array range", [](GLCapabilities& c) { c.vertexArrayRangeSupported = true; }, 35},
        {"compression",
         [](GLCapabilities& c) {
             c.fxt1Supported = c.s3tcSupported = c.textureCompressionSupported = true;
         },
         40},
        {"everything",
         [](GLCapabilities& c) {
             c.multitextureSupported = c.compiledVertexArraySupported = true;
             c.vertexArrayRangeSupported = c.fxt1Supported = c.s3tcSupported = true;
             c.textureCompressionSupported = c.packedPixelsSupported = true;
             c.texEnvCombineSupported = c.generateMipmapSupported = true;
             c.anisotropySupported = c.cubeMapSupported = true; // not scored
         },
         105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh capabilities for each case keep the flags of one row from adding to the score of
        // the next.
        GLCapabilities caps;
        c.set(caps);
        EXPECT_EQ(cardCapabilityScore(caps), c.score);
    }
}

TEST(PerformanceProfileScript, TheScoreAndTheProcessorClockPickTheScript) {
    struct Case {
        U32 score;
        U32 mhz;
        const char* script;
    };
    // The rows sit close to the limits. At 400 MHz the step from low to medium lies between scores
    // 28 and 29, at 800 MHz the step from medium to high between 51 and 52. At score 60 the clock
    // decides: 500 gives medium, 700 gives high. A clock of 0 is accepted too, and the score alone
    // then leads to low for 25 and high for 105.
    const Case cases[] = {
        {25, 0, "LowProfile.cs"},      {28, 400, "LowProfile.cs"},  {29, 400, "MediumProfile.cs"},
        {60, 500, "MediumProfile.cs"}, {60, 700, "HighProfile.cs"}, {51, 800, "MediumProfile.cs"},
        {52, 800, "HighProfile.cs"},   {105, 0, "HighProfile.cs"},  {105, 3000, "HighProfile.cs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " at " + std::to_string(c.mhz));
        EXPECT_STREQ(performanceProfileScript(c.score, c.mhz), c.script);
    }
}

TEST_F(CardProfileTest, AMatchingProfileSetsThePreferencesAndNamesThePerformanceScript) {
    // The scripts must be in the folder before profileCard runs. The vendor "Acme" is part of the
    // driver's "Acme Graphics", and the renderer "*" accepts any text.
    mFolder.folder().write("CardProfiles.cs",
                           "addCardProfile(\"Acme\", \"*\", 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 0, "
                           "\"AcmeProfile\");\n");
    mFolder.folder().write("AcmeProfile.cs", "$profileRan = \"Acme\";\n");
    mFolder.folder().write("LowProfile.cs", "$profileRan = \"Low\";\n");
    // This system profile is added directly from script rather than from a file. Its flags 1, 0, 1
    // come back as allowOpenGL true, allowD3D false and preferOpenGL true.
    evaluate("addOSCardProfile(\"Acme\", \"Rocket\", 1, 0, 1);");
    OpenGLDevice::profileCard("Acme Graphics", "Rocket 3000");

    struct Expected {
        const char* name;
        bool value;
    };
    // The first twelve rows follow the order of the twelve flags 0,1,0,1,1,1,0,1,0,1,1,0 of the
    // profile. The three disable preferences expect the opposite of their flag: the second flag,
    // 1, gives disableEXTCompiledVertexArray false, and the third, 0, gives disableSubImage true.
    // The last three rows come from the system profile.
    const Expected expected[] = {
        {"$pref::Video::safeModeOn", false},
        {"$pref::OpenGL::disableEXTCompiledVertexArray", false},
        {"$pref::OpenGL::disableSubImage", true},
        {"$pref::TS::fogTexture", true},
        {"$pref::OpenGL::noEnvColor", true},
        {"$pref::Video::clipHigh", true},
        {"$pref::Video::deleteContext", false},
        {"$pref::OpenGL::disableARBTextureCompression", false},
        {"$pref::Interior::lockArrays", false},
        {"$pref::TS::skipFirstFog", true},
        {"$pref::Video::only16", true},
        {"$pref::OpenGL::noDrawArraysAlpha", false},
        {"$pref::Video::allowOpenGL", true},
        {"$pref::Video::allowD3D", false},
        {"$pref::Video::preferOpenGL", true},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(preference(e.name), e.value);
    }
    // Both scripts write the same variable, so "Acme" shows that LowProfile.cs, which score 25
    // would pick, did not have the last word.
    EXPECT_STREQ(Con::getVariableValue("$profileRan"), "Acme");
    EXPECT_STREQ(Con::getVariableValue("$pref::Video::profiledVendor"), "Acme Graphics");
    EXPECT_STREQ(Con::getVariableValue("$pref::Video::defaultsRenderer"), "Rocket 3000");

    // The lists were emptied: the same card again finds no profile and gets the defaults.
    Con::setVariableValue("$pref::Video::defaultsVendor", "");
    // An empty file keeps the second run from adding the profile again, so a match could come only
    // from a list that had not been emptied.
    mFolder.folder().write("CardProfiles.cs", "");
    OpenGLDevice::profileCard("Acme Graphics", "Rocket 3000");
    EXPECT_TRUE(preference("$pref::Video::safeModeOn"));
    EXPECT_STREQ(Con::getVariableValue("$profileRan"), "Low"); // score 25
}

TEST_F(CardProfileTest, ProfilesMatchByVendorAndRendererTexts) {
    struct Case {
        const char* renderer; // of the profile
        const char* driver;   // the driver's renderer string
        bool matches;
    };
    // The profile's text need not be the whole renderer string: "Rocket" matches "Rocket 3000
    // Pro". The row without a match comes last and expects safe mode on after two rows that turned
    // it off, so a leftover value cannot make it pass.
    const Case cases[] = {
        {"*", "Anything At All", true},
        {"Rocket", "Rocket 3000 Pro", true},
        {"Rocket", "Turbo 9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.renderer) + " / " + c.driver);
        // The profile is added again in every round because profiling empties the list. No file
        // stands behind "Matched"; the name just must not be empty, since a profile with an empty
        // one leaves the defaults in place.
        evaluate(std::string("addCardProfile(\"Acme\", \"") + c.renderer +
                 "\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, \"Matched\");");
        OpenGLDevice::profileCard("Acme Inc.", c.driver);
        // The defaults turn safe mode on; this profile turns it off.
        EXPECT_EQ(preference("$pref::Video::safeModeOn"), !c.matches);
    }
}

TEST_F(CardProfileTest, AProfileWithoutAScriptKeepsTheDefaults) {
    evaluate("addCardProfile(\"Acme\", \"*\", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, \"\");");
    mFolder.folder().write("LowProfile.cs", "$profileRan = \"Low\";\n");
    OpenGLDevice::profileCard("Acme", "Rocket");
    // Had the twelve zero flags been applied, deleteContext, safeModeOn and lockArrays would be
    // false and disableEXTCompiledVertexArray true. All four expectations are the reverse of that.
    EXPECT_TRUE(preference("$pref::Video::deleteContext"));
    EXPECT_TRUE(preference("$pref::Video::safeModeOn"));
    EXPECT_TRUE(preference("$pref::Interior::lockArrays"));
    EXPECT_FALSE(preference("$pref::OpenGL::disableEXTCompiledVertexArray"));
    EXPECT_STREQ(Con::getVariableValue("$profileRan"), "Low"); // score 25, no clock
    // No system profile: Direct3D allowed, OpenGL not.
    EXPECT_FALSE(preference("$pref::Video::allowOpenGL"));
    EXPECT_TRUE(preference("$pref::Video::allowD3D"));
    EXPECT_FALSE(preference("$pref::Video::preferOpenGL"));
}

TEST_F(CardProfileTest, KnownDefaultsAndSwitchedOffProfilingRunNoPerformanceScript) {
    mFolder.folder().write("LowProfile.cs", "$profileRan = \"Low\";\n");
    // When the remembered vendor and renderer equal the card's, its defaults count as known and
    // the performance script is not run again.
    Con::setVariableValue("$pref::Video::defaultsVendor", "Acme");
    Con::setVariableValue("$pref::Video::defaultsRenderer", "Rocket");
    OpenGLDevice::profileCard("Acme", "Rocket");
    EXPECT_STREQ(Con::getVariableValue("$profileRan"), "");

    // Forgetting the vendor makes the defaults unknown again, so now the switch alone must hold
    // the script back. The card is still recorded as profiled.
    Con::setVariableValue("$pref::Video::defaultsVendor", "");
    Con::setVariableBool("$DisableSystemProfiling", true);
    OpenGLDevice::profileCard("Acme", "Rocket");
    EXPECT_STREQ(Con::getVariableValue("$profileRan"), "");
    EXPECT_STREQ(Con::getVariableValue("$pref::Video::profiledRenderer"), "Rocket");
}
