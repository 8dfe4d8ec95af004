// GuiControlProfile's font and "getStrWidth": a profile declared by script loads its face
// through the font cache (real fonts through fontconfig and FreeType, no GL: the texture
// entries wait for a context) and measures text with it.
#include "gui/guiControlProfile.h"

#include "console/consoleCall.h"
#include "core/resManager.h"
#include "dgl/gFont.h"
#include "dgl/textureManager.h"
#include "platform/platformFont.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares script-side text widths with those of the font itself. The fixture brings up the
// resource manager and its .gft constructor, the texture manager and the rasterizer before a
// profile can ask for a font. TearDown deletes the profiles first, then purges the cached
// resources while the managers still exist.
class ProfileFontTest : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".gft", constructFont);
        TextureManager::init();
        initFontRasterizer();
        Con::evaluateScript("$GUI::fontCacheDirectory = \"cache/fonts\";", false, nullptr);
    }
    void TearDown() override {
        // Each test makes different objects, so each profile is checked for before it is deleted.
        Con::evaluateScript("if (isObject(GuiDefaultProfile)) GuiDefaultProfile.delete();"
                            "if (isObject(BigProfile)) BigProfile.delete();",
                            false, nullptr);
        ResManager::get()->purgeAll();
        shutdownFontRasterizer();
        ResManager::destroy();
        TextureManager::shutdown();
    }

    static S32 evaluateInt(const char* text) {
        // stoi throws on an empty result, so a script that returns nothing fails the test instead
        // of passing as 0.
        return std::stoi(Con::evaluateScript(text, false, nullptr));
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans all use
    // of the relative cache path.
    WorkingFolder mFolder;
};

} // namespace

TEST_F(ProfileFontTest, GetStrWidthMeasuresWithTheNamedOrDefaultProfilesFont) {
    Con::evaluateScript("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\";"
                        " fontSize = 14; };"
                        "new GuiControlProfile(BigProfile) { fontType = \"DejaVu Sans\";"
                        " fontSize = 28; };",
                        false, nullptr);
    const S32 small = evaluateInt("return getStrWidth(\"Hello world\");");
    const S32 big = evaluateInt("return getStrWidth(\"Hello world\", BigProfile);");
    EXPECT_GT(small, 40);
    // Doubling the size must widen the text by more than half; an exact doubling is not required
    // of rasterized fonts.
    EXPECT_GT(big, small + small / 2);

    ResourceObject* entry = GFont::acquire("DejaVu Sans", 14, "cache/fonts");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(small, S32(GFont::fromEntry(entry)->widthOf("Hello world")));
    // Gives back the reference from acquire before TearDown purges the resources.
    ResManager::get()->release(entry);
    EXPECT_EQ(evaluateInt("return getStrWidth(\"\");"), 0);
}

TEST_F(ProfileFontTest, GetStrWidthIsZeroWithoutAProfile) {
    // SetUp creates no GuiDefaultProfile, so the call without a profile name has nothing to fall
    // back on.
    EXPECT_EQ(evaluateInt("return getStrWidth(\"Hello\");"), 0);
    Con::evaluateScript("new SimObject(NotAProfile);", false, nullptr);
    EXPECT_EQ(evaluateInt("return getStrWidth(\"Hello\", NotAProfile);"), 0);
    EXPECT_EQ(evaluateInt("return getStrWidth(\"Hello\", NoSuchObject);"), 0);
    Con::evaluateScript("NotAProfile.delete();", false, nullptr);
}
