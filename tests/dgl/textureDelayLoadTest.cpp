// Delayed loading of world textures through real GL: placeholders under the textures' own
// names, drawn placeholders given their pictures within the frame budget during a loading
// period, the script's count of waiting textures, and binds with delayed loading off.
#include "textureTestSupport.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/stringTable.h"
#include "dgl/textureDownloader.h"
#include "dgl/textureLoader.h"
#include "support/capturedLog.h"

#include <algorithm>
#include <string>

namespace {

// The placeholder picture's file; the texture entries record the same path without its extension.
const char* const GreyChecks = "platform/client/ui/paperdolls/greychecks.png";

// Turns delayed loading on over TextureTest and supplies the grey placeholder. bindMesh writes a
// real picture and binds it, glName stands for drawing the texture, and processDelayedLoads ends a
// frame. The script callback gathers the reported counts in $DelayReports, which reports() reads
// back.
class DelayedTextureTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        TextureManager::smPreferences.delayLoadTextures = true;
        // Pictures are read on the main thread here; the loader's tests read them ahead.
        TextureLoaderManager::smBackgroundLoadTextures = false;
        addSolid(GreyChecks, 2, 2, ColorI(128, 128, 128));
        // Each report appends its number and a space, so the variable keeps the whole sequence and
        // not just the last count.
        Con::evaluateScript("$DelayReports = \"\";"
                            "function TextureManager_OnDelayedLoad(%n) {"
                            "   $DelayReports = $DelayReports @ %n @ \" \"; }",
                            false, nullptr);
    }
    // The handles go first, while the base fixture is still up. The loader flag and the callback
    // are global, so both are put back for tests outside this fixture.
    void TearDown() override {
        mHandles.clear();
        TextureLoaderManager::smBackgroundLoadTextures = true;
        Con::evaluateScript("function TextureManager_OnDelayedLoad(%n) {}", false, nullptr);
        TextureTest::TearDown();
    }
    // A mesh texture whose real picture is on disk, red by its index.
    TextureHandle* bindMesh(const std::string& name, U8 red) {
        // The picture is written before the bind, so the texture is found on disk and waits only
        // for its delayed load.
        addSolid(name + ".png", 4, 4, ColorI(red, 0, 0));
        // Each handle lives in its own allocation, so the pointer returned here stays valid when a
        // later bind makes the vector grow.
        mHandles.push_back(std::make_unique<TextureHandle>(name.c_str(), KindMesh));
        return mHandles.back().get();
    }
    static bool isReal(const TextureHandle& handle) {
        return handle.getEntry() && handle.getEntry()->realLoaded;
    }
    static std::string reports() { return Con::getVariableValue("$DelayReports"); }

    std::vector<std::unique_ptr<TextureHandle>> mHandles;
};

TEST_F(DelayedTextureTest, ABindShowsThePlaceholderUnderTheTexturesName) {
    TextureHandle* wall = bindMesh("art/wall", 200);
    ASSERT_NE(wall->getEntry(), nullptr);
    EXPECT_STREQ(wall->getEntry()->name, "art/wall");
    EXPECT_STREQ(wall->getEntry()->placeholderFile, "platform/client/ui/paperdolls/greychecks");
    // Grey 128 comes from the placeholder; the real picture would give 200.
    EXPECT_EQ(texel(wall->glName(), 0, 0).red, 128);
    EXPECT_FALSE(isReal(*wall));
    // A "small/" copy is preferred.
    addSolid("small/art/roof.png", 2, 2, ColorI(0, 60, 0));
    TextureHandle* roof = bindMesh("art/roof", 10);
    EXPECT_EQ(texel(roof->glName(), 0, 0).green, 60);
}

TEST_F(DelayedTextureTest, OnePerFrameMostRecentlyDrawnFirstWithTheScriptsCounts) {
    TextureHandle* a = bindMesh("art/a", 10);
    TextureHandle* b = bindMesh("art/b", 20);
    TextureHandle* c = bindMesh("art/c", 30);
    // Opens the loading period; without it, drawn placeholders stay as they are.
    Con::evaluateScript("setNowRendering();", false, nullptr);
    const TextureEntry* entryOfC = c->getEntry();
    std::vector<std::string> realOrder;
    for (U32 frame = 0; frame < 5; ++frame) {
        // Drawn in the order a, b, c, which makes c the most recent at the end of each frame and
        // so the first to be loaded.
        for (TextureHandle* handle : {a, b, c}) {
            handle->glName(); // drawn
        }
        TextureManager::processDelayedLoads();
        for (TextureHandle* handle : {c, b, a}) {
            const std::string name = handle->getEntry()->name;
            if (isReal(*handle) &&
                std::find(realOrder.begin(), realOrder.end(), name) == realOrder.end()) {
                realOrder.push_back(name);
            }
        }
        // One more texture is real after each frame until all three are: 1, 2, 3, 3, 3.
        EXPECT_EQ(realOrder.size(), std::min<size_t>(frame + 1, 3)) << frame;
    }
    EXPECT_EQ(realOrder, (std::vector<std::string>{"art/c", "art/b", "art/a"}));
    // The same entry now shows the real picture.
    EXPECT_EQ(c->getEntry(), entryOfC);
    EXPECT_EQ(texel(c->glName(), 0, 0).red, 30);
    // The count runs from the three waiting textures down to 0, and the final 0 is not repeated
    // although the loop runs for five frames.
    EXPECT_EQ(reports(), "3 2 1 0 ");
}

TEST_F(DelayedTextureTest, ANegativeBudgetLoadsOneEveryFewFrames) {
    // A budget of -2 lets two frames pass and loads one texture in the third, so the counts rise
    // in frames 2 and 5 of the loop.
    Con::setVariableInt("$pref::OpenGL::MaxTexturesLoadPerFrame", -2);
    TextureHandle* a = bindMesh("art/a", 10);
    TextureHandle* b = bindMesh("art/b", 20);
    TextureManager::beginDelayedLoading();
    std::vector<U32> realCounts;
    for (U32 frame = 0; frame < 6; ++frame) {
        a->glName();
        b->glName();
        TextureManager::processDelayedLoads();
        realCounts.push_back(U32(isReal(*a)) + U32(isReal(*b)));
    }
    EXPECT_EQ(realCounts, (std::vector<U32>{0, 0, 1, 1, 1, 2}));
    // A budget of 0 loads nothing. Four frames are enough to tell it from -2, which would have
    // loaded by the third.
    Con::setVariableInt("$pref::OpenGL::MaxTexturesLoadPerFrame", 0);
    TextureHandle* z = bindMesh("art/z", 5);
    for (U32 frame = 0; frame < 4; ++frame) {
        z->glName();
        TextureManager::processDelayedLoads();
    }
    EXPECT_FALSE(isReal(*z));
}

TEST_F(DelayedTextureTest, ATextureDrawnTwiceIsListedTwiceButLoadedOnce) {
    Con::setVariableInt("$pref::OpenGL::MaxTexturesLoadPerFrame", 2);
    TextureHandle* a = bindMesh("art/a", 10);
    TextureHandle* b = bindMesh("art/b", 20);
    TextureManager::beginDelayedLoading();
    // With the most recent draw first, the list is worked through as a, a, b. If the repeated a
    // used up budget, b would be left out.
    b->glName();
    a->glName();
    a->glName();
    EXPECT_EQ(TextureManager::notedInViewCount(), 3u);
    TextureManager::processDelayedLoads();
    // The second "a" is not counted, so "b" fits the budget of two.
    EXPECT_TRUE(isReal(*a));
    EXPECT_TRUE(isReal(*b));
    EXPECT_EQ(TextureManager::notedInViewCount(), 0u);
}

// The first half never opens a period; the second opens and closes one before the next draw.
// Neither may load anything or report a count.
TEST_F(DelayedTextureTest, NothingBecomesRealOutsideALoadingPeriod) {
    TextureHandle* a = bindMesh("art/a", 10);
    for (U32 frame = 0; frame < 3; ++frame) {
        a->glName();
        TextureManager::processDelayedLoads();
    }
    EXPECT_FALSE(isReal(*a));
    Con::evaluateScript("setNowRendering(); setDoneRendering();", false, nullptr);
    a->glName();
    TextureManager::processDelayedLoads();
    EXPECT_FALSE(isReal(*a));
    EXPECT_EQ(reports(), "");
    // Closing forgot the name's properties: drawn in a new period it is skipped.
    TextureManager::beginDelayedLoading();
    CapturedLog log;
    a->glName();
    TextureManager::processDelayedLoads();
    EXPECT_FALSE(isReal(*a));
    EXPECT_TRUE(!log.containing("DelayLoad: no properties for art/a. Skipping...").empty());
}

TEST_F(DelayedTextureTest, AnUnreadablePictureKeepsItsPlaceholderForGood) {
    TextureHandle* a = bindMesh("art/a", 10);
    // The file disappears after the bind has found it, so the failure happens in the delayed load
    // and not in the bind.
    removeFile("art/a.png");
    TextureManager::beginDelayedLoading();
    CapturedLog log;
    a->glName();
    TextureManager::processDelayedLoads();
    EXPECT_TRUE(!log.containing("No bmp for textureName: art/a").empty());
    // Here realLoaded means that no further load will be tried: it is set even though the texel
    // below still shows the placeholder's 128.
    EXPECT_TRUE(a->getEntry()->realLoaded);
    EXPECT_EQ(texel(a->glName(), 0, 0).red, 128);
    EXPECT_EQ(TextureManager::notedInViewCount(), 0u); // not noted again
}

TEST_F(DelayedTextureTest, WithDelayedLoadingOffABindLoadsAtOnce) {
    Con::setVariableBool("$pref::OpenGL::delayLoadTextures", false);
    TextureHandle* a = bindMesh("art/a", 10);
    EXPECT_EQ(texel(a->glName(), 0, 0).red, 10);
    // True although the picture was loaded at once: the record covers world textures whether or
    // not they had to wait. It is kept per kind, so the same name asked for as KindSky is unknown.
    EXPECT_TRUE(TextureManager::isDelayedLoaded(internString("art/a"), KindMesh));
    EXPECT_FALSE(TextureManager::isDelayedLoaded(internString("art/a"), KindSky));
    EXPECT_EQ(TextureManager::notedInViewCount(), 0u);
    // Freeing the entry forgets it.
    mHandles.clear();
    // Dropping the handles is followed by clearing the manager's own holds, so that nothing keeps
    // the entry alive when the record is checked.
    TextureManager::clearTextureHolds();
    EXPECT_FALSE(TextureManager::isDelayedLoaded(internString("art/a"), KindMesh));
}

TEST_F(DelayedTextureTest, WithoutAPlaceholderPictureAWorldTextureIsBoundAtOnce) {
    removeFile(GreyChecks);
    struct Case {
        const char* name;
        TextureKind kind;
    };
    const Case cases[] = {{"art/mesh", KindMesh}, {"art/sky", KindSky}, {"art/wall", KindInterior}};
    U8 red = 10;
    // The period is open, so the zero counts below come from the textures being real already and
    // not from a closed period.
    Con::evaluateScript("setNowRendering();", false, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives the three pictures the reds 50, 90 and 130, so one case cannot pass by showing the
        // picture of another.
        red += 40;
        addSolid(std::string(c.name) + ".png", 4, 4, ColorI(red, 0, 0));
        TextureHandle handle(c.name, c.kind);
        ASSERT_NE(handle.getEntry(), nullptr);
        EXPECT_EQ(handle.getEntry()->placeholderFile, nullptr);
        EXPECT_TRUE(isReal(handle));
        EXPECT_EQ(texel(handle.glName(), 0, 0).red, red);
        EXPECT_TRUE(TextureManager::isDelayedLoaded(internString(c.name), c.kind));
        // Real already: drawing it lists nothing for the frame's loads.
        EXPECT_EQ(TextureManager::notedInViewCount(), 0u);
        TextureManager::processDelayedLoads();
    }
    // With the placeholder back, binds are delayed again.
    addSolid(GreyChecks, 2, 2, ColorI(128, 128, 128));
    TextureHandle* later = bindMesh("art/later", 200);
    EXPECT_FALSE(isReal(*later));
    EXPECT_EQ(texel(later->glName(), 0, 0).red, 128);
}

TEST_F(DelayedTextureTest, AWorldTextureNotOnDiskIsAskedForAtNormalPriority) {
    // No picture is written for this name, so the bind has to register a download.
    TextureHandle sky("art/cloudy", KindSky);
    EXPECT_NE(sky.getEntry(), nullptr); // the grey checks meanwhile
    EXPECT_TRUE(sky.isDownloadRegistered());
    const DownloadJob* job = TextureDownloader::instance()->queuedJob("art/cloudy");
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->priority, 0);
    // Drawing it raises it; while it is downloading it is not loaded.
    TextureManager::beginDelayedLoading();
    sky.glName();
    sky.glName();
    // The job pointer fetched before the draws is read again, so drawing changes the queued job
    // itself: its priority has gone from 0 to 2 after two draws.
    EXPECT_EQ(job->priority, 2);
    TextureManager::processDelayedLoads();
    EXPECT_FALSE(sky.getEntry()->realLoaded);
}

} // namespace
