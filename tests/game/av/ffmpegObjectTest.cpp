// The FFmpeg decoder on Mesa with files the test encodes through libavformat: pictures
// reach the screen in order, paced by the simulation clock's refresh events, alone or
// against the sound (SDL's dummy driver); a finished video ends by the missing-picture
// limit; sound alone never makes the texture ready; a file that does not open fails; the
// master volume's levels.
#include "ffmpegFixtures.h"
#include "mediaTestSupport.h"
#include "screenDrawSupport.h"

#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "game/av/avConsumer.h"
#include "game/av/avProducer.h"
#include "game/av/ffmpegObject.h"
#include "platform/platformTime.h"
#include "support/capturedLog.h"
#include "support/windowPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace {

typedef std::vector<std::string> Steps;

// A texture that runs one decoder on its thread for the screen's media file.
class DecoderTexture : public VideoTexture {
public:
    S32 prepareSource() override { return startThread("FFMPEGTexture") ? Ready : Refused; }
    void runThread() override {
        FFMPEGObject* decoder = new FFMPEGObject(owner()->mMediaFileName, this, owner()->mSync,
                                                 false);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDecoder = decoder;
        }
        decoder->run();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDecoder = nullptr;
        }
        delete decoder;
        if (failed.load()) {
            fail();
        }
    }
    void workerStop() override {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mDecoder) {
                mDecoder->requestClose();
            }
        }
        VideoTexture::workerStop();
        AVProducer::instance().postMessage(MsgPostStop, owner());
    }
    bool workerPlay() override { return AVProducer::instance().postMessage(MsgPostPlay, owner()); }
    bool workerSeek(F32) override { return AVProducer::instance().postMessage(MsgPostSeek, owner()); }
    bool delayedLoad() override {
        fail();
        return false;
    }

private:
    std::mutex mMutex;
    FFMPEGObject* mDecoder = nullptr;
};

class DecoderScreen : public VideoRenderer {
public:
    DECLARE_CONOBJECT(DecoderScreen, VideoRenderer);
    VideoTexture* createTexture() override { return new DecoderTexture; }
};

IMPLEMENT_CO_NETOBJECT(DecoderScreen);

const char* const Callbacks =
    "function DecoderScreen::onLoad(%this) { avScreenRecord(\"onLoad\"); }"
    "function DecoderScreen::onError(%this) { avScreenRecord(\"onError\"); }"
    "function DecoderScreen::onComplete(%this) { avScreenRecord(\"onComplete\"); }";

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
    bool pumpUntil(Done done, DecoderScreen* screen = nullptr, U32 frames = 6000) {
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
    DecoderScreen* newScreen(const FFmpegClip& clip) {
        EXPECT_TRUE(writeFFmpegClip(mFolder->folder().file("clip.nut"), clip));
        DecoderScreen* screen = new DecoderScreen;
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
        DecoderScreen* screen = newScreen(clip);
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
    DecoderScreen* screen = newScreen(clip);
    screen->load();
    ASSERT_TRUE(pumpUntil([&] { return screen->texture()->audioOnly.load(); }));
    pumpUntil([] { return traced("onLoad") || traced("onError"); }, nullptr, 300);
    EXPECT_TRUE(tracedSteps().empty());
    EXPECT_FALSE(screen->texture()->ready.load());
    screen->deleteSelf(); // stops the decoder that keeps waiting at the end
}

TEST_F(FFmpegObjectTest, AFileThatDoesNotOpenFails) {
    CapturedLog log;
    DecoderScreen* screen = newScreen(FFmpegClip{{FFmpegRed}});
    screen->setMediaFileName(mFolder->folder().file("absent.nut").c_str());
    screen->load();
    ASSERT_TRUE(pumpUntil([] { return traced("onError"); }));
    EXPECT_EQ(log.containing("FFMPEGObject: Could not open file").size(), 1u);
    EXPECT_FALSE(screen->texture()->isBusy());
    screen->deleteSelf();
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
