// The background texture loader on its real thread: request states, handing the picture
// over, failures, the switch, the manifest, the statistics, and delayed textures made real
// from pictures read in the background.
#include "textureTestSupport.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "dgl/textureLoader.h"
#include "platform/platformTime.h"
#include "support/capturedLog.h"

#include <fstream>
#include <string>

namespace {

class TextureLoaderTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        TextureLoaderManager::init();
        // Set on every start, because the switch is static and a test may have turned it off.
        TextureLoaderManager::smBackgroundLoadTextures = true;
    }
    void TearDown() override {
        // The loader is stopped before the base fixture is taken down, so its thread is not
        // working on the files of a test that has ended.
        TextureLoaderManager::shutdown();
        TextureLoaderManager::smBackgroundLoadTextures = true;
        TextureTest::TearDown();
    }
    // Asks the key's state until the loader thread has tried it (each query queues it).
    static S32 settledStatus(const char* key) {
        S32 status = TextureLoaderManager::Pending;
        // Bounded at 10000 tries with 1 ms of sleep, at least 10 seconds. After that Pending is
        // returned and the caller's check fails instead of the test hanging. A key that was never
        // requested returns NotRequested on the first try.
        for (U32 tries = 0; tries < 10000 && status == TextureLoaderManager::Pending; ++tries) {
            status = TextureLoaderManager::status(key);
            if (status == TextureLoaderManager::Pending) {
                sleepMs(1);
            }
        }
        return status;
    }
};

} // namespace

TEST_F(TextureLoaderTest, ARequestIsReadOnTheThreadAndHandedOver) {
    addSolid("art/wall.png", 8, 4, ColorI(200, 0, 0));
    EXPECT_EQ(TextureLoaderManager::status("art/wall"), TextureLoaderManager::NotRequested);
    EXPECT_EQ(TextureLoaderManager::bitmapFor("art/wall"), nullptr);
    // The first argument is the file to read and the second the key for every later query, so the
    // two may differ.
    ASSERT_TRUE(TextureLoaderManager::request("art/wall.png", "art/wall"));
    // Nothing is read before a status query queues the request.
    EXPECT_EQ(TextureLoaderManager::bitmapFor("art/wall"), nullptr);
    ASSERT_EQ(settledStatus("art/wall"), TextureLoaderManager::Loaded);
    // Keys ignore case.
    GBitmap* picture = TextureLoaderManager::bitmapFor("ART/Wall");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 8u);
    EXPECT_EQ(picture->height, 4u);

    // Takes ownership before consume is called. consume makes the loader let go of the picture
    // without deleting it, so the taker must free it.
    std::unique_ptr<GBitmap> taken(picture);
    ASSERT_TRUE(TextureLoaderManager::consume("art/wall"));
    EXPECT_EQ(TextureLoaderManager::bitmapFor("art/wall"), nullptr);
    // After the hand-over the request can be read again.
    EXPECT_EQ(settledStatus("art/wall"), TextureLoaderManager::Loaded);
    // The first picture is still alive here, so a second one cannot share its address. Different
    // pointers therefore prove a new read.
    EXPECT_NE(TextureLoaderManager::bitmapFor("art/wall"), taken.get());
}

TEST_F(TextureLoaderTest, AMissingFileFailsWithOneError) {
    CapturedLog log;
    // Without a key the file name serves as the key.
    ASSERT_TRUE(TextureLoaderManager::request("art/missing.png", nullptr));
    EXPECT_EQ(settledStatus("art/missing.png"), TextureLoaderManager::Failed);
    // A failed request stays failed: asking again does not queue another read, which would log a
    // second error.
    EXPECT_EQ(TextureLoaderManager::status("art/missing.png"), TextureLoaderManager::Failed);
    EXPECT_EQ(log.containing("Could not load art/missing.png").size(), 1u);
}

TEST_F(TextureLoaderTest, RequestsAreRefusedWhenSwitchedOffOrStopped) {
    addSolid("art/a.png", 2, 2, ColorI(1, 2, 3));
    // The script variable is bound to the loader's switch, so the change takes effect on the next
    // request.
    Con::setVariableValue("$pref::OpenGL::backgroundLoadTextures", "0");
    EXPECT_FALSE(TextureLoaderManager::request("art/a.png", "art/a"));
    EXPECT_EQ(TextureLoaderManager::status("art/a"), TextureLoaderManager::NotRequested);
    Con::setVariableValue("$pref::OpenGL::backgroundLoadTextures", "1");
    EXPECT_TRUE(TextureLoaderManager::request("art/a.png", "art/a"));
    // Stopping forgets the requests already made, as the last check shows. The tear-down calls
    // shutdown again, so a second call must do no harm.
    TextureLoaderManager::shutdown();
    EXPECT_FALSE(TextureLoaderManager::request("art/a.png", "art/b"));
    EXPECT_FALSE(TextureLoaderManager::consume("art/a"));
    EXPECT_EQ(TextureLoaderManager::status("art/a"), TextureLoaderManager::NotRequested);
}

TEST_F(TextureLoaderTest, ClearForgetsEveryRequest) {
    addSolid("art/a.png", 2, 2, ColorI(1, 2, 3));
    ASSERT_TRUE(TextureLoaderManager::request("art/a.png", "art/a"));
    // This request is never queried and so never queued. Clearing must remove it as well as the
    // one that is already loaded.
    ASSERT_TRUE(TextureLoaderManager::request("art/b.png", "art/b"));
    ASSERT_EQ(settledStatus("art/a"), TextureLoaderManager::Loaded);
    Con::evaluateScript("textureLoaderManagerClear();", false, nullptr);
    EXPECT_EQ(TextureLoaderManager::status("art/a"), TextureLoaderManager::NotRequested);
    EXPECT_EQ(TextureLoaderManager::status("art/b"), TextureLoaderManager::NotRequested);
}

TEST_F(TextureLoaderTest, StatisticsListEachRequest) {
    addSolid("art/a.png", 2, 2, ColorI(1, 2, 3));
    ASSERT_TRUE(TextureLoaderManager::request("art/a.png", "art/a"));
    // Repeating a request under the same key adds nothing, so the total below is 2 and not 3.
    ASSERT_TRUE(TextureLoaderManager::request("art/a.png", "art/a"));
    ASSERT_TRUE(TextureLoaderManager::request("art/b.png", "art/b"));
    ASSERT_EQ(settledStatus("art/a"), TextureLoaderManager::Loaded);
    // The missing picture is read after the other: the queue is empty once it settled too.
    ASSERT_NE(settledStatus("art/b"), TextureLoaderManager::Pending);
    CapturedLog log;
    Con::evaluateScript("dumpTextureLoaderManagerStats();", false, nullptr);
    EXPECT_EQ(log.containing("Total objects requested: 2").size(), 1u);
    EXPECT_EQ(log.containing("Total objects in queue: 0").size(), 1u);
    EXPECT_EQ(log.containing("bg1: art/a.png=1=").size(), 1u);
    // A failed request stays in the list and is shown as not loaded.
    EXPECT_EQ(log.containing("bg1: art/b.png not loaded: 0").size(), 1u);
}

TEST_F(TextureLoaderTest, TheManifestRequestsEachListedPictureByName) {
    addSolid("art/a.png", 2, 2, ColorI(1, 2, 3));
    addSolid("art/b.jpg", 2, 2, ColorI(1, 2, 3));
    {
        std::ofstream manifest("platform/client/fullsize.txt");
        // Mixes both line endings, an empty line, a line of spaces and a name without an
        // extension. The carriage return must be cut off, or the first file would not be found.
        manifest << "art/a.png\r\n\n   \nart/b.jpg\nart/noextension\n";
    }
    ResManager::get()->addFile("platform/client/fullsize.txt");
    Con::evaluateScript("loadAlwaysLoadManifest();", false, nullptr);
    // The key is the listed name without its extension, the same form in which textures are bound.
    EXPECT_EQ(settledStatus("art/a"), TextureLoaderManager::Loaded);
    EXPECT_EQ(settledStatus("art/b"), TextureLoaderManager::Loaded);
    // A name without an extension is requested as it stands, and no extension is tried for it, so
    // the read fails.
    EXPECT_EQ(settledStatus("art/noextension"), TextureLoaderManager::Failed);
    // Neither the line of spaces nor the empty one became a request.
    EXPECT_EQ(TextureLoaderManager::status("   "), TextureLoaderManager::NotRequested);
    EXPECT_EQ(TextureLoaderManager::status(""), TextureLoaderManager::NotRequested);
}

TEST_F(TextureLoaderTest, AMissingManifestIsOnlyNoted) {
    CapturedLog log;
    // No manifest was written for this test. The call must return normally and leave one line at
    // debug level, not a warning or error.
    TextureLoaderManager::loadManifest();
    const auto lines = log.containing("DelayLoad: Could not open texture manifest "
                                      "platform/client/fullsize.txt");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, U32(Con::LevelDebug));
}

TEST_F(TextureLoaderTest, DelayedTexturesTakeTheirPicturesFromTheBackground) {
    TextureManager::smPreferences.delayLoadTextures = true;
    // The placeholder picture must exist before the bind; it is what gives a delayed texture an
    // entry at once.
    addSolid("platform/client/ui/paperdolls/greychecks.png", 2, 2, ColorI(128, 128, 128));
    addSolid("art/wall.png", 4, 4, ColorI(30, 0, 0));
    TextureHandle wall("art/wall", KindMesh);
    ASSERT_NE(wall.getEntry(), nullptr);
    TextureManager::beginDelayedLoading();
    U32 frames = 0;
    // Each pass stands for one frame. The limit ends the test with a failure if the thread never
    // delivers.
    for (; frames < 10000 && !wall.getEntry()->realLoaded; ++frames) {
        // Asking for the texture name marks the texture as used, and the step after it then works
        // on its real picture.
        wall.glName(); // drawn
        TextureManager::processDelayedLoads();
        sleepMs(1);
    }
    ASSERT_TRUE(wall.getEntry()->realLoaded);
    // The counter equals the passes made, so a value above 1 means that the picture was not read
    // within the first frame.
    EXPECT_GT(frames, 1u); // the first frame only queued the read
    EXPECT_EQ(texel(wall.glName(), 0, 0).red, 30);
    // The picture was handed over: the loader holds it no longer.
    EXPECT_EQ(TextureLoaderManager::bitmapFor("art/wall"), nullptr);
    TextureManager::endDelayedLoading();
}
