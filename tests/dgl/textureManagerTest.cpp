// The texture table and handles: which binds share an entry, holds and held entries, the
// script functions and preferences, and reading pictures by name.
#include "textureTestSupport.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "platform/glCapabilities.h"
#include "platform/platformAssert.h"
#include "support/capturedLog.h"

namespace {

// Returns the script's result as a string of its own, so it can be kept or compared after further
// script calls.
std::string evaluate(const std::string& script) {
    return Con::evaluateScript(script.c_str(), false, nullptr);
}

} // namespace

TEST_F(TextureTest, EntriesAreOneTextureForEachNameInAnyCaseKindAndClamp) {
    addSolid("art/stone.png", 8, 8, ColorI(10, 20, 30));
    TextureHandle first("art/stone", KindBitmap, false);
    ASSERT_FALSE(first.isNull());
    struct Case {
        const char* name;
        TextureKind kind;
        bool clamp;
        bool same;
    };
    // Only the spelling in another case shares the entry. A different clamp or kind gives a
    // separate texture, even between KindBitmap and KindBitmapRetained.
    const Case cases[] = {
        {"art/stone", KindBitmap, false, true},          {"ART/Stone", KindBitmap, false, true},
        {"art/stone", KindBitmap, true, false},          {"art/stone", KindMesh, false, false},
        {"art/stone", KindBitmapRetained, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(c.kind) +
                     (c.clamp ? " clamped" : ""));
        // This handle ends with each pass while the first lives on, so every row is compared with
        // the same entry.
        TextureHandle other(c.name, c.kind, c.clamp);
        ASSERT_FALSE(other.isNull());
        EXPECT_EQ(other.getEntry() == first.getEntry(), c.same);
        EXPECT_STREQ(other.getEntry()->name, "art/stone"); // the first spelling is kept
        EXPECT_EQ(other.getEntry()->clamp, c.clamp);
        EXPECT_EQ(TextureManager::find("Art/STONE", c.kind, c.clamp), other.getEntry());
    }
}

TEST_F(TextureTest, HoldsFreeAnEntryWithItsLastHandleExceptHeldMeshTextures) {
    addSolid("art/a.png", 4, 4, ColorI(1, 2, 3));
    {
        TextureHandle a("art/a");
        TextureEntry* entry = a.getEntry();
        EXPECT_EQ(entry->holdCount, 1);
        TextureHandle copy(a);
        TextureHandle assigned;
        assigned = a;
        // One hold each for the original, the copy and the assigned handle.
        EXPECT_EQ(entry->holdCount, 3);
        TextureHandle& same = a;
        // The reference makes this a self-assignment. The count must stay at 3: neither a lost
        // hold nor an extra one.
        a = same; // assigning a handle to itself keeps its texture
        EXPECT_EQ(a.getEntry(), entry);
        EXPECT_EQ(entry->holdCount, 3);
        // Assigning an empty handle gives up one hold, taking the count from 3 to 2.
        assigned = TextureHandle();
        EXPECT_EQ(entry->holdCount, 2);
    }
    // The two remaining handles ended with the block, so the count reached 0 and the entry was
    // freed.
    EXPECT_EQ(TextureManager::find("art/a", KindBitmap, false), nullptr);

    { TextureHandle mesh("art/a", KindMesh); }
    // A KindMesh entry is marked as held, so it stays in the table with a count of 0 after its
    // only handle has gone.
    TextureEntry* held = TextureManager::find("art/a", KindMesh, false);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->held);
    EXPECT_EQ(held->holdCount, 0);
    // The result is the number of entries freed, here the one without a handle.
    EXPECT_EQ(evaluate("return clearTextureHolds();"), "1");
    EXPECT_EQ(TextureManager::find("art/a", KindMesh, false), nullptr);

    // A held entry that still has a handle stops being held and goes with the handle.
    auto kept = std::make_unique<TextureHandle>("art/a", KindMesh);
    // Nothing is freed because a handle still uses the entry. Only the mark is cleared, and from
    // then on the entry ends with its last handle like any other.
    EXPECT_EQ(TextureManager::clearTextureHolds(), 0);
    EXPECT_FALSE(kept->getEntry()->held);
    kept.reset();
    EXPECT_EQ(TextureManager::find("art/a", KindMesh, false), nullptr);
}

TEST_F(TextureTest, AHeldTextureLosingMoreHoldsThanItHadStopsTheProgram) {
    addSolid("art/a.png", 4, 4, ColorI(1, 2, 3));
    { TextureHandle mesh("art/a", KindMesh); }
    TextureEntry* held = TextureManager::find("art/a", KindMesh, false);
    ASSERT_NE(held, nullptr);
    // An owner that lost track of its holds: its handle is the second drop of one hold.
    const auto dropOnceTooOften = [held] {
        // Binding the handle raises the count from 0 to 1. The next line sets it back to 0, so the
        // handle's destructor takes it to -1.
        TextureHandle stray(held);
        held->holdCount = 0;
    };
    // Without the handler a failed assertion prints its message and the program goes on, which
    // lets the text be checked in this process.
    removeAssertHandler();
    testing::internal::CaptureStdout();
    dropOnceTooOften();
    // The message gives the count twice, as a signed number and as its 32 bits in hexadecimal.
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "Texture holding out of balance: -1 (0xffffffff)"),
              std::string::npos);
    // The entry is still in the table after the bad drop, so it can be used again for the second
    // half of the test.
    EXPECT_EQ(TextureManager::find("art/a", KindMesh, false), held);
    // The block runs in a child process, so the handler and variable set there do not reach this
    // one. The count is reset first because the earlier drop left it at -1. The program must end
    // with code 1 even though the variable for disabling asserts is set.
    EXPECT_EXIT(
        {
            installAssertHandler();
            Con::setVariableValue("$FP::DisableAsserts", "1");
            held->holdCount = 0;
            dropOnceTooOften();
        },
        testing::ExitedWithCode(1), "");
}

TEST_F(TextureTest, SetRebindsAndLeavesTheOldTextureToItsOtherHolders) {
    addSolid("art/a.png", 4, 4, ColorI(1, 2, 3));
    addSolid("art/b.png", 4, 4, ColorI(4, 5, 6));
    TextureHandle a("art/a");
    TextureHandle handle(a);
    EXPECT_TRUE(handle.set("art/b"));
    EXPECT_STREQ(handle.getEntry()->name, "art/b");
    // The rebind gave up just one of the two holds on "art/a", so the other handle keeps its
    // texture.
    EXPECT_EQ(a.getEntry()->holdCount, 1);
    // A set that fails still lets go of the old texture. This handle was the only holder of
    // "art/b", so that entry is freed.
    EXPECT_FALSE(handle.set(""));
    EXPECT_TRUE(handle.isNull());
    EXPECT_EQ(TextureManager::find("art/b", KindBitmap, false), nullptr);
}

TEST_F(TextureTest, ScriptFunctionsSetTheModesWithinTheirLimits) {
    struct Case {
        const char* script;
        const S32* value;
        S32 expected;
    };
    const S32* general = &TextureManager::smMipReduction;
    const S32* sky = &TextureManager::smSkyMipReduction;
    const S32* interior = &TextureManager::smInteriorMipReduction;
    // Reads the mode through an integer pointer so that one table serves all settings. This needs
    // the mode to be stored in 32 bits.
    const S32* small = reinterpret_cast<const S32*>(&TextureManager::smSmallTexturesMode);
    // Reductions are clamped to 0 through 5, so 9 becomes 5 and -2 becomes 0. An unknown mode is
    // refused instead and the old one stays. The rows depend on their order: the two refused modes
    // expect the 2 set just before them.
    const Case cases[] = {
        {"setOpenGLMipReduction(\"9\");", general, 5},
        {"setOpenGLMipReduction(\"-2\");", general, 0},
        {"setOpenGLMipReduction(3);", general, 3},
        {"setOpenGLSkyMipReduction(4);", sky, 4},
        {"setOpenGLInteriorMipReduction(7);", interior, 5},
        {"setSmallTexturesMode(2);", small, 2},
        {"setSmallTexturesMode(\"-1\");", small, 2},
        {"setSmallTexturesMode(3);", small, 2},
        {"setSmallTexturesMode(0);", small, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CapturedLog log;
        evaluate(c.script);
        EXPECT_EQ(*c.value, c.expected);
        // Picks out the two refused rows by their script text. Every other row must log no
        // complaint.
        const bool refused = std::string(c.script).find("Mode(3)") != std::string::npos ||
                             std::string(c.script).find("\"-1\"") != std::string::npos;
        EXPECT_EQ(log.containing("setSmallTexturesMode: unknown mode: ").size(), refused ? 1u : 0u);
    }
    EXPECT_EQ(evaluate("return getSmallTexturesMode();"), "0");
    evaluate("setSmallTexturesMode(1);");
    EXPECT_EQ(evaluate("return getSmallTexturesMode();"), "1");
    EXPECT_TRUE(TextureManager::useSmallTextures());
    evaluate("setSmallTexturesMode(2);");
    // Mode 1 uses the small textures at all times, while mode 2 uses them only as long as
    // smDrawingSmall is set.
    EXPECT_FALSE(TextureManager::useSmallTextures());
    TextureManager::smDrawingSmall = true;
    EXPECT_TRUE(TextureManager::useSmallTextures());
    // The flag is static, so it is put back before anything else is bound.
    TextureManager::smDrawingSmall = false;

    const struct {
        const char* hint;
        U32 value;
    } hints[] = {{"gl_nicest", GL_NICEST}, {"GL_FASTEST", GL_FASTEST}, {"fast", GL_DONT_CARE}};
    // Hints are matched without regard to case, and a word that is not known falls back to
    // GL_DONT_CARE.
    for (const auto& hint : hints) {
        SCOPED_TRACE(hint.hint);
        evaluate(std::string("setOpenGLTextureCompressionHint(\"") + hint.hint + "\");");
        EXPECT_EQ(TextureManager::smCompressionHint, hint.value);
    }
    evaluate("setOpenGLAnisotropy(1000);");
    // The request for 1000 is cut to what the graphics driver reports. The maximum with 0 covers a
    // reported value below 0, since the setting itself does not go under 0.
    EXPECT_EQ(Con::getVariableFloat("$pref::OpenGL::textureAnisotropy", -1),
              std::max(0.0f, gGLCapabilities.maxAnisotropy));
    evaluate("setOpenGLAnisotropy(-3);");
    EXPECT_EQ(TextureManager::smPreferences.textureAnisotropy, 0.0f);
    EXPECT_EQ(evaluate("return getNumMissingTextures();"), "0");
}

TEST_F(TextureTest, PreferencesAreScriptVariablesWithTheirStartingValues) {
    TextureManager::init(); // the starting values, before the fixture's own
    EXPECT_TRUE(Con::getVariableBool("$pref::OpenGL::delayLoadTextures", false));
    EXPECT_EQ(Con::getVariableInt("$pref::OpenGL::MaxTexturesLoadPerFrame", 0), 1);
    EXPECT_FALSE(Con::getVariableBool("$pref::OpenGL::force16BitTexture", true));
    // Writing the script variable must change the C++ field itself, which shows that they share
    // storage and no separate update is needed.
    Con::setVariableBool("$pref::OpenGL::force16BitTexture", true);
    EXPECT_TRUE(TextureManager::smPreferences.force16BitTexture);
    Con::setVariableValue("$DevPref::OpenGL::WorldTextureLobotomyFile", "art/zen");
    EXPECT_STREQ(TextureManager::smPreferences.worldTextureLobotomyFile, "art/zen");
}

TEST_F(TextureTest, HashStatsListEveryBucket) {
    addSolid("art/a.png", 4, 4, ColorI(1, 2, 3));
    TextureHandle a("art/a");
    CapturedLog log;
    evaluate("printTextureHashStats();");
    // Empty buckets are listed too, so the number of lines is fixed whatever the table holds.
    EXPECT_EQ(log.containing("Key, count ").size(), TextureManager::BucketCount);
    U32 total = 0;
    for (U32 bucket = 0; bucket < TextureManager::BucketCount; ++bucket) {
        total += TextureManager::bucketLength(bucket);
    }
    // The sum is exactly 1: the entry sits in one bucket, and no entry of another test was left
    // behind.
    EXPECT_EQ(total, 1u);
}

// ---- Reading pictures ----------------------------------------------------------------------

TEST_F(TextureTest, PicturesAreFoundUnderTheExtensionsInTheirOrder) {
    struct Case {
        std::vector<std::string> files;
        ColorI shown;
    };
    const ColorI red(200, 0, 0), green(0, 200, 0), blue(0, 0, 200);
    // The first file of each row is the one that must win: ".png" before ".jpg", and ".jpg" before
    // ".dbm". The last picture lies only in the download cache but is asked for without that
    // prefix.
    const std::vector<Case> cases = {
        {{"a/p.png", "a/p.jpg"}, red},
        {{"b/p.jpg", "b/p.dbm"}, green},
        {{"c/p.dbm"}, blue},
        {{"dc/cache/d/p.png"}, red},
    };
    const ColorI colours[] = {red, green, blue, red};
    for (U32 i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.files.front());
        for (U32 f = 0; f < c.files.size(); ++f) {
            // The files that must lose are dark grey, so choosing one of them fails the colour
            // check.
            addSolid(c.files[f], 4, 4, f == 0 ? colours[i] : ColorI(9, 9, 9));
        }
        const std::string folder = c.files.front().substr(0, c.files.front().rfind('/'));
        // The cache prefix has 9 characters. Cutting it turns "dc/cache/d" into "d", and the name
        // asked for becomes "d/p".
        const std::string name =
            (folder.rfind("dc/cache/", 0) == 0 ? folder.substr(9) : folder) + "/p";
        std::unique_ptr<GBitmap> picture(TextureManager::loadBitmapFile(name.c_str()));
        ASSERT_NE(picture, nullptr);
        ColorI colour;
        ASSERT_TRUE(picture->readPixel(1, 1, colour));
        // JPEG does not keep colours exactly, so a difference of up to 3 is allowed.
        EXPECT_NEAR(colour.red, c.shown.red, 3);
        EXPECT_NEAR(colour.green, c.shown.green, 3);
        EXPECT_NEAR(colour.blue, c.shown.blue, 3);
    }
    EXPECT_EQ(TextureManager::loadBitmapFile("e/none"), nullptr);
}

TEST_F(TextureTest, AJpegTakesItsAlphaFromItsCompanionOfTheSameSize) {
    std::unique_ptr<GBitmap> colour = solid(8, 4, GBitmap::RGB, ColorI(250, 128, 0));
    addPicture("art/glass.jpg", *colour);
    addPicture("art/glass.alpha.jpg", *solid(8, 4, GBitmap::Alpha, ColorI(100, 100, 100, 100)));
    addPicture("art/other.jpg", *colour);
    // Half as wide as its picture of 8 by 4, so it must be ignored. The picture then stays RGB
    // instead of failing to load.
    addPicture("art/other.alpha.jpg", *solid(4, 4, GBitmap::Alpha, ColorI(100, 100, 100, 100)));

    std::unique_ptr<GBitmap> glass(TextureManager::loadBitmapFile("art/glass"));
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->internalFormat, GBitmap::RGBA);
    // Joining the alpha gives a picture with its full-size level only.
    EXPECT_EQ(glass->numMipLevels, 1u);
    ColorI pixel;
    ASSERT_TRUE(glass->readPixel(3, 2, pixel));
    EXPECT_NEAR(pixel.red, 250, 4);
    EXPECT_NEAR(pixel.alpha, 100, 4);

    std::unique_ptr<GBitmap> other(TextureManager::loadBitmapFile("art/other"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->internalFormat, GBitmap::RGB);

    TextureHandle texture("art/glass");
    // Follows the alpha one step further, from the bitmap into the uploaded texture.
    EXPECT_NEAR(texel(texture.glName(), 1, 1).alpha, 100, 4);
}

TEST_F(TextureTest, WorldAndCharacterTexturesCanBeReplacedByOneFile) {
    addSolid("art/zen.png", 4, 4, ColorI(7, 7, 7));
    addSolid("projects/town/wall.png", 4, 4, ColorI(1, 1, 1));
    addSolid("projects/common/characters/skin.png", 4, 4, ColorI(2, 2, 2));
    // Set before the handles are bound, because the replacement is chosen when a name is bound. It
    // applies to the wall but not to the picture under the characters folder.
    Con::setVariableValue("$DevPref::OpenGL::WorldTextureLobotomyFile", "art/zen");
    TextureHandle wall("projects/town/wall", KindMesh);
    TextureHandle skin("projects/common/characters/skin", KindMesh);
    EXPECT_STREQ(wall.getEntry()->name, "art/zen");
    EXPECT_STREQ(skin.getEntry()->name, "projects/common/characters/skin");
    // Character pictures have a setting of their own. The handle bound earlier is not looked at
    // again; only the new bind is checked.
    Con::setVariableValue("$DevPref::OpenGL::PlayerTextureLobotomyFile", "art/zen");
    // Another kind than before, which shows that the replacement is not limited to KindMesh. The
    // entry carries the name of the replacement, not the one asked for.
    TextureHandle replaced("projects/common/characters/skin", KindInterior);
    EXPECT_STREQ(replaced.getEntry()->name, "art/zen");
}
