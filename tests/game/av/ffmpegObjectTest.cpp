// The FFmpeg screen on Mesa with files the test encodes through libavformat: pictures
// reach the screen in order, paced by the simulation clock's refresh events, alone or
// against the sound (SDL's dummy driver); a finished video ends by the missing-picture
// limit; sound alone never makes the texture ready; a file that does not open fails; one
// screen holds the decoder at a time; which media names are taken; the master volume's
// levels.
#include "ffmpegFixtures.h"
#include "mediaTestSupport.h"
#include "screenDrawSupport.h"

#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "game/av/avConsumer.h"
#include "game/av/avProducer.h"
#include "game/av/ffmpegObject.h"
#include "game/av/ffmpegTexture.h"
#include "game/av/ytVideoInfo.h"
#include "platform/platformTime.h"
#include "support/capturedLog.h"
#include "support/windowPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

typedef std::vector<std::string> Steps;

const char* const Callbacks =
    "function FFMPEGRenderer::onLoad(%this) { avScreenRecord(\"onLoad\"); }"
    "function FFMPEGRenderer::onError(%this) { avScreenRecord(\"onError\"); }"
    "function FFMPEGRenderer::onComplete(%this) { avScreenRecord(\"onComplete\"); }";

bool traced(const char* step) {
    const Steps steps = tracedSteps();
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

class FFmpegObjectTest : public ScreenDrawTest {
protected:
    void SetUp() override {
        ScreenDrawTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AVProducer::init();
        Con::evaluateScript(Callbacks, false, nullptr);
        clearTrace();
        mLastTick = getRealMilliseconds();
    }
    void TearDown() override {
        pumpUntil([] { return AVConsumer::instance().isIdle(); });
        AVProducer::shutdown();
        unsetenv("SDL_AUDIODRIVER");
        ScreenDrawTest::TearDown();
    }
    // Client frames with the simulation clock following the real one, each drawing the
    // screen when there is one; false after the frames.
    template <class Done>
    bool pumpUntil(Done done, FFMPEGRenderer* screen = nullptr, U32 frames = 6000) {
        for (U32 i = 0; i < frames; ++i) {
            if (done()) {
                return true;
            }
            const U32 now = getRealMilliseconds();
            Sim::advanceBy(now - mLastTick);
            mLastTick = now;
            AVProducer::processFrame();
            if (screen) {
                beginDraw();
                screen->drawQuad();
                const ColorI colour = WindowPixels().at(WindowSide / 2, WindowSide / 2);
                if (mSeen.empty() || !near(mSeen.back(), colour)) {
                    mSeen.push_back(colour);
                }
            }
            sleepMs(1);
        }
        return done();
    }
    FFMPEGRenderer* newScreen(const FFmpegClip& clip) {
        EXPECT_TRUE(writeFFmpegClip(mFolder->folder().file("clip.nut"), clip));
        FFMPEGRenderer* screen = new FFMPEGRenderer;
        screen->setNetFlags(NetObject::IsGhost);
        screen->setMediaFileName(mFolder->folder().file("clip.nut").c_str());
        screen->mLoop = false;
        EXPECT_TRUE(screen->addToSim());
        return screen;
    }
    // The frames seen, in order, each once.
    std::vector<ColorI> framesSeen() const {
        std::vector<ColorI> frames;
        for (const ColorI& colour : mSeen) {
            if (near(colour, ColorI(255, 0, 0, 255)) || near(colour, ColorI(0, 0, 255, 255))) {
                if (frames.empty() || !near(frames.back(), colour)) {
                    frames.push_back(colour);
                }
            }
        }
        return frames;
    }

    U32 mLastTick = 0;
    std::vector<ColorI> mSeen;
};

TEST_F(FFmpegObjectTest, AVideoShowsItsPicturesInOrderAndEndsAfterItsLastOne) {
    const bool withSound[] = {false, true};
    for (bool sound : withSound) {
        SCOPED_TRACE(sound ? "with sound" : "video alone");
        clearTrace();
        mSeen.clear();
        FFmpegClip clip;
        clip.frames.assign(10, FFmpegRed);
        clip.frames.insert(clip.frames.end(), 10, FFmpegBlue);
        clip.audioSeconds = sound ? 0.8f : 0.0f;
        FFMPEGRenderer* screen = newScreen(clip);
        screen->load();
        ASSERT_TRUE(pumpUntil([] { return traced("onLoad") || traced("onError"); }));
        ASSERT_EQ(tracedSteps(), Steps{"onLoad"});
        EXPECT_EQ(screen->texture()->width(), 32);
        EXPECT_EQ(screen->texture()->height(), 16);
        EXPECT_FALSE(screen->texture()->audioOnly.load());
        screen->play();
        ASSERT_TRUE(pumpUntil([] { return traced("onComplete") || traced("onError"); }, screen));
        EXPECT_EQ(tracedSteps(), (Steps{"onLoad", "onComplete"}));
        const std::vector<ColorI> frames = framesSeen();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_PRED2(near, frames[0], ColorI(255, 0, 0, 255));
        EXPECT_PRED2(near, frames[1], ColorI(0, 0, 255, 255));
        screen->deleteSelf();
    }
}

TEST_F(FFmpegObjectTest, SoundAloneNeverMakesTheTextureReady) {
    FFmpegClip clip;
    clip.audioSeconds = 0.3f;
    FFMPEGRenderer* screen = newScreen(clip);
    screen->load();
    ASSERT_TRUE(pumpUntil([&] { return screen->texture()->audioOnly.load(); }));
    pumpUntil([] { return traced("onLoad") || traced("onError"); }, nullptr, 300);
    EXPECT_TRUE(tracedSteps().empty());
    EXPECT_FALSE(screen->texture()->ready.load());
    screen->deleteSelf(); // stops the decoder that keeps waiting at the end
}

TEST_F(FFmpegObjectTest, AFileThatDoesNotOpenFails) {
    CapturedLog log;
    FFMPEGRenderer* screen = newScreen(FFmpegClip{{FFmpegRed}});
    screen->setMediaFileName(mFolder->folder().file("absent.nut").c_str());
    screen->load();
    ASSERT_TRUE(pumpUntil([] { return traced("onError"); }));
    EXPECT_EQ(log.containing("FFMPEGObject: Could not open file").size(), 1u);
    EXPECT_FALSE(screen->texture()->isBusy());
    screen->deleteSelf();
}

TEST_F(FFmpegObjectTest, ASecondScreenIsRefusedWhileTheFirstHoldsTheDecoder) {
    FFmpegClip clip;
    clip.frames.assign(10, FFmpegRed);
    FFMPEGRenderer* first = newScreen(clip);
    FFMPEGRenderer* second = newScreen(clip);
    first->load();
    ASSERT_TRUE(pumpUntil([] { return traced("onLoad"); }));
    EXPECT_EQ(FFMPEGTexture::activeTexture(), first->texture());
    second->load();
    ASSERT_TRUE(pumpUntil([] { return traced("onError"); }));
    EXPECT_EQ(tracedSteps(), (Steps{"onLoad", "onError"}));
    EXPECT_EQ(first->texture()->getPlaylistSize(), 1);
    first->deleteSelf();
    EXPECT_EQ(FFMPEGTexture::activeTexture(), nullptr);
    second->deleteSelf();
}

TEST(FFmpegTextureMedia, LocalFileAndPlainHttpAddressesAreTakenOthersRefused) {
    CapturedLog log;
    FFMPEGTexture texture;
    const char* const site = "http://video.test";
    FFMPEGTexture::smVideoSiteBase = internString(site, true);
    // Without a feed address the entry reader does not start.
    const StringTableEntry feed = YTVideoInfo::smFeedBase;
    YTVideoInfo::smFeedBase = internString("", true);
    struct Case {
        const char* address;
        S32 answer;
        const char* error;
    };
    const Case cases[] = {
        {"videos/clip.nut", VideoTexture::Ready, nullptr},
        {"file:///videos/clip.nut", VideoTexture::Ready, nullptr},
        {"http://media.test/clip.nut", VideoTexture::Ready, nullptr},
        {"rtsp://media.test/clip", VideoTexture::Refused,
         "FFMPEGTexture::isValidMedia: We only support HTTP & file protocols: rtsp://"},
        {"mms://media.test/clip", VideoTexture::Refused,
         "FFMPEGTexture::isValidMedia: We only support HTTP & file protocols: mms://"},
        {"http://video.test/about", VideoTexture::Refused,
         "FFMPEGTexture::isValidMedia - unsupported YouTube URL token: http://video.test/about"},
        {"http://video.test/watch?v=abc", VideoTexture::Refused,
         "could not start metadata gathering for YouTube video: http://video.test/watch?v=abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(texture.isValidMedia(c.address), c.answer);
        if (c.error) {
            EXPECT_EQ(log.containing(c.error).size(), 1u);
        }
    }
    const std::pair<const char*, S32> classes[] = {
        {"http://video.test/watch?v=abc", FFMPEGTexture::SiteVideo},
        {"http://video.test/view_play_list?p=12", FFMPEGTexture::SitePlaylist},
        {"http://video.test/user/x", FFMPEGTexture::SiteUnsupported},
        {"watch?v=abc http://video.test/", FFMPEGTexture::SiteUnsupported},
        {"http://other.test/watch?v=abc", FFMPEGTexture::SiteUnsupported},
    };
    for (const auto& [address, kind] : classes) {
        SCOPED_TRACE(address);
        EXPECT_EQ(FFMPEGTexture::classifySiteURL(address, site), kind);
    }
    FFMPEGTexture::smVideoSiteBase = internString("http://www.youtube.com", true);
    YTVideoInfo::smFeedBase = feed;
}

TEST(FFmpegMasterVolume, TheLevelIsAQuarterAboveTheVolumeHeldToTheMixersRange) {
    const std::pair<const char*, S32> cases[] = {
        {"0", 0}, {"0.001", 1}, {"0.5", 80}, {"1", 128}, {"-1", 1}};
    for (const auto& [volume, level] : cases) {
        SCOPED_TRACE(volume);
        Con::evaluateFormatted("ffmpegSetMasterVolume(%s);", volume);
        EXPECT_EQ(FFMPEGObject::mixLevel(), level);
    }
    FFMPEGObject::setMasterVolume(1.0f);
}

} // namespace
