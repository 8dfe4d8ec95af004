// The Theora screen on Mesa with Ogg files the test encodes: a video plays through the
// pipeline to its end, its frames reach the screen in order and its comments the player;
// a picture smaller than its coded frame fills the screen without the frame's padding;
// broken and video-less files fail with their errors; with sound the clock follows the
// buffers played. FrameClock's bookkeeping on its own.
#include "mediaTestSupport.h"
#include "screenDrawSupport.h"
#include "theoraFixtures.h"

#include "content/oggFiles.h"

#include "audio/audio.h"
#include "console/consoleCall.h"
#include "game/av/avConsumer.h"
#include "game/av/avProducer.h"
#include "game/av/frameClock.h"
#include "game/av/theoraTexture.h"
#include "game/net/curlManager.h"
#include "platform/platformTime.h"
#include "console/simEvent.h"
#include "support/capturedLog.h"
#include "support/testHttpServer.h"
#include "support/windowPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

typedef std::vector<std::string> Steps;

const char* const TheoraCallbacks =
    "function TheoraRenderer::onLoad(%this) { avScreenRecord(\"onLoad\"); }"
    "function TheoraRenderer::onError(%this) { avScreenRecord(\"onError\"); }"
    "function TheoraRenderer::onComplete(%this) { avScreenRecord(\"onComplete\"); }";

class TheoraTextureTest : public ScreenDrawTest {
protected:
    void SetUp() override {
        ScreenDrawTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        AVProducer::init();
        Con::evaluateScript(TheoraCallbacks, false, nullptr);
        clearTrace();
    }
    void TearDown() override {
        pumpFramesUntil([] { return AVConsumer::instance().isIdle(); });
        AVProducer::shutdown();
        audioShutdown();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("ALSOFT_DRIVERS");
        ScreenDrawTest::TearDown();
    }
    TheoraRenderer* newScreen(const std::string& contents) {
        mFolder->folder().write("clip.ogv", contents);
        TheoraRenderer* screen = new TheoraRenderer;
        screen->setNetFlags(NetObject::IsGhost);
        screen->setMediaFileName("clip.ogv");
        screen->mLoop = false;
        EXPECT_TRUE(screen->addToSim());
        return screen;
    }
    static bool traced(const char* step) {
        const Steps steps = tracedSteps();
        return std::find(steps.begin(), steps.end(), step) != steps.end();
    }
    // Plays the loaded screen to its end, drawing it every frame; the colours seen in the
    // window's middle, each once when it changes.
    std::vector<ColorI> playToTheEnd(TheoraRenderer* screen) {
        std::vector<ColorI> seen;
        screen->play();
        pumpFramesUntil([&] {
            beginDraw();
            screen->drawQuad();
            const ColorI colour = WindowPixels().at(WindowSide / 2, WindowSide / 2);
            if (seen.empty() || !near(seen.back(), colour)) {
                seen.push_back(colour);
            }
            return traced("onComplete") || traced("onError");
        });
        return seen;
    }
};

TEST_F(TheoraTextureTest, AVideoPlaysItsFramesInOrderToItsEndAndGivesItsComments) {
    TheoraClip clip;
    clip.frames.assign(6, TheoraRed);
    clip.frames.insert(clip.frames.end(), 6, TheoraBlue);
    // Late frames are dropped: each colour lasts long enough (1.2 s) for a loaded machine to
    // start the decoder and draw it.
    clip.fps = 5;
    clip.comments = {"ARTIST=The Band", "title=", "Album=Live"};
    TheoraRenderer* screen = newScreen(encodeTheoraClip(clip));
    screen->setTitle("Old title");
    screen->setTextureFile(FourColours);
    screen->load();
    ASSERT_TRUE(pumpFramesUntil([] { return traced("onLoad"); }));
    VideoTexture* texture = screen->texture();
    EXPECT_EQ(texture->width(), 30); // the picture, not its coded frame of 32 x 32
    EXPECT_EQ(texture->height(), 20);
    EXPECT_STREQ(screen->mArtist, "The Band");
    EXPECT_STREQ(screen->mTitle, "Old title");
    EXPECT_STREQ(screen->mAlbum, "Live");

    const std::vector<ColorI> seen = playToTheEnd(screen);
    EXPECT_EQ(tracedSteps(), (Steps{"onLoad", "onComplete"}));
    // The static picture (green at the middle's quarter), then red frames, then blue ones.
    std::vector<ColorI> frames;
    for (const ColorI& colour : seen) {
        if (near(colour, ColorI(255, 0, 0, 255)) || near(colour, ColorI(0, 0, 255, 255))) {
            frames.push_back(colour);
        }
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_PRED2(near, frames[0], ColorI(255, 0, 0, 255));
    EXPECT_PRED2(near, frames[1], ColorI(0, 0, 255, 255));
    EXPECT_TRUE(pumpFramesUntil([&] { return !texture->isBusy(); }));
    screen->deleteSelf();
}

// A picture of 30 x 20 is coded in a frame of 32 x 32: its upper ten rows red, its lower ten
// blue, the padding below given in green. The screen shows the picture alone, the two colours
// meeting at the quad's middle; the padded frame would squash the picture into the quad's
// top and smear its last rows over the rest.
TEST_F(TheoraTextureTest, AVideoShowsThePictureRegionNotItsPaddedFrame) {
    OggFiles::Video video;
    video.frameCount = 8;
    video.fps = 10;
    video.paint = [](U32, OggFiles::Picture& picture) {
        picture.fill(145, 54, 34); // green
        for (U32 y = 0; y < 20; ++y) {
            const TheoraYCbCr& colour = y < 10 ? TheoraRed : TheoraBlue;
            for (U32 x = 0; x < 30; ++x) {
                picture.y[size_t(y) * picture.width + x] = colour.y;
                const size_t chroma = size_t(y / 2) * (picture.width / 2) + x / 2;
                picture.cb[chroma] = colour.cb;
                picture.cr[chroma] = colour.cr;
            }
        }
    };
    TheoraRenderer* screen = newScreen(OggFiles::encodeVideo(video));
    screen->load();
    ASSERT_TRUE(pumpFramesUntil([] { return traced("onLoad"); }));
    EXPECT_EQ(screen->texture()->width(), 30);
    EXPECT_EQ(screen->texture()->height(), 20);
    screen->play();
    const ColorI red(255, 0, 0, 255);
    const ColorI blue(0, 0, 255, 255);
    // Rows at an eighth, three eighths, five eighths and seven eighths of the quad.
    const S32 rows[] = {WindowSide / 8, WindowSide * 3 / 8, WindowSide * 5 / 8,
                        WindowSide * 7 / 8};
    std::vector<ColorI> seen;
    pumpFramesUntil([&] {
        beginDraw();
        screen->drawQuad();
        const WindowPixels pixels;
        seen.clear();
        for (S32 row : rows) {
            seen.push_back(pixels.at(WindowSide / 2, row));
        }
        const bool pictureShown = near(seen[0], red) || near(seen[0], blue);
        return pictureShown || traced("onComplete") || traced("onError");
    });
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(near(seen[0], red) || near(seen[0], blue));
    EXPECT_PRED2(near, seen[1], seen[0]);
    EXPECT_PRED2(near, seen[2], near(seen[0], red) ? blue : red);
    EXPECT_PRED2(near, seen[3], seen[2]);
    screen->stop();
    EXPECT_TRUE(pumpFramesUntil([&] { return !screen->texture()->isBusy(); }));
    screen->deleteSelf();
}

TEST_F(TheoraTextureTest, FilesWithoutAWholeTheoraStreamFailWithTheirErrors) {
    TheoraClip video;
    video.frames.assign(2, TheoraRed);
    const std::string whole = encodeTheoraClip(video);
    TheoraClip sound;
    sound.audioSeconds = 0.2f;
    struct Case {
        const char* name;
        std::string contents;
        const char* error;
    };
    const Case cases[] = {
        {"sound alone", encodeTheoraClip(sound),
         "TheoraTextureAdv::parseHeaders - No theora stream headers found."},
        {"empty", "", "TheoraTextureAdv::parseHeaders - No theora stream headers found."},
        {"no Ogg", std::string(5000, 'x'),
         "TheoraTextureAdv::parseHeaders - No theora stream headers found."},
        {"cut in the headers", whole.substr(0, 200),
         "TheoraTextureAdv::parseHeaders - End of file while searching for codec headers."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTrace();
        CapturedLog log;
        TheoraRenderer* screen = newScreen(c.contents);
        screen->load();
        ASSERT_TRUE(pumpFramesUntil([] { return traced("onError"); }));
        EXPECT_EQ(log.containing(c.error).size(), 1u);
        EXPECT_EQ(log.containing("TheoraTextureAdv::doLoad() - Failed to parse Ogg headers").size(),
                  1u);
        EXPECT_FALSE(screen->texture()->isBusy());
        screen->deleteSelf();
    }
    clearTrace();
    CapturedLog log;
    TheoraRenderer* missing = newScreen("");
    missing->setMediaFileName("absent.ogv");
    missing->load();
    ASSERT_TRUE(pumpFramesUntil([] { return traced("onError"); }));
    EXPECT_EQ(log.containing("TheoraTextureAdv::doLoad - Theora file 'absent.ogv' not opened.")
                  .size(),
              1u);
    missing->deleteSelf();
}

TEST_F(TheoraTextureTest, AVideoWithSoundPacesItsFramesByTheBuffersPlayed) {
    ASSERT_TRUE(audioStartup()) << "OpenAL's null device";
    TheoraClip clip;
    // A second of each colour: the clock moves by whole buffers of 8,192 samples (0.37 s).
    clip.frames.assign(25, TheoraRed);
    clip.frames.insert(clip.frames.end(), 25, TheoraBlue);
    clip.audioSeconds = 2.0f;
    TheoraRenderer* screen = newScreen(encodeTheoraClip(clip));
    screen->load();
    ASSERT_TRUE(pumpFramesUntil([] { return traced("onLoad"); }));
    const std::vector<ColorI> seen = playToTheEnd(screen);
    EXPECT_EQ(tracedSteps(), (Steps{"onLoad", "onComplete"}));
    bool red = false;
    bool blueAfterRed = false;
    for (const ColorI& colour : seen) {
        red = red || near(colour, ColorI(255, 0, 0, 255));
        blueAfterRed = blueAfterRed || (red && near(colour, ColorI(0, 0, 255, 255)));
    }
    EXPECT_TRUE(blueAfterRed);
    screen->deleteSelf();
}

TEST_F(TheoraTextureTest, ADownloadPlaysOnceItsBytesHaveArrived) {
    TheoraClip clip;
    clip.frames.assign(3, TheoraRed);
    clip.frames.insert(clip.frames.end(), 3, TheoraBlue);
    clip.fps = 5;
    const std::string bytes = encodeTheoraClip(clip);
    TestHttpServer server([&](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.body = bytes;
        return response;
    });
    CURLManager::init();
    TheoraRenderer* screen = newScreen("");
    screen->setMediaFileName(server.url("/clip.ogv").c_str());
    screen->load();
    bool loaded = false;
    for (U32 i = 0; i < 4000 && !loaded; ++i) {
        CURLManager::flushAll();
        Sim::advanceBy(0);
        AVProducer::processFrame();
        sleepMs(1);
        loaded = traced("onLoad") || traced("onError");
    }
    EXPECT_EQ(tracedSteps(), Steps{"onLoad"});
    EXPECT_EQ(screen->texture()->width(), 30); // the picture inside its coded frame
    const std::vector<ColorI> seen = playToTheEnd(screen);
    EXPECT_EQ(tracedSteps(), (Steps{"onLoad", "onComplete"}));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [](const ColorI& c) { return near(c, ColorI(0, 0, 255, 255)); }));
    EXPECT_EQ(server.requests().size(), 1u);
    screen->deleteSelf();
    pumpFramesUntil([&] { return AVConsumer::instance().isIdle(); });
    CURLManager::shutdown();
}

TEST(FrameClock, TheClockStandsAtTheEndOfTheBufferPlaying) {
    FrameClock clock;
    clock.push(1, 0.25);
    clock.push(2, 0.5);
    clock.push(3, 0.125);
    clock.push(2, 1.0);
    EXPECT_DOUBLE_EQ(clock.advancetime(1), 0.25);
    EXPECT_DOUBLE_EQ(clock.advancetime(1), 0.0) << "the same buffer still plays";
    EXPECT_DOUBLE_EQ(clock.advancetime(3), 0.625) << "buffer 2's first entry and buffer 3";
    EXPECT_DOUBLE_EQ(clock.advancetime(2), 1.0);
    CapturedLog log;
    EXPECT_DOUBLE_EQ(clock.advancetime(9), 0.0);
    EXPECT_EQ(log.containing("FrameClock::advancetime - no last occurrence for buffer 9 found!")
                  .size(),
              1u);
    clock.reset();
    clock.push(9, 0.5);
    EXPECT_DOUBLE_EQ(clock.advancetime(9), 0.5) << "reset forgets the last buffer";
}

} // namespace
