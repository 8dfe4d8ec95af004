// SlaveRenderer on Mesa: the slave finds its source by ghost index, waits for the source's
// picture size, then draws the source's frame; a missing source is looked for again after
// each pause, with the worker resting between the tries, until it appears or the last try
// fails the load; a deleted source leaves it drawing nothing; a seek leaves it free for the
// next request; a name that is no ghost is logged.
#include "mediaTestSupport.h"
#include "screenDrawSupport.h"

#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "game/av/avConsumer.h"
#include "game/av/avProducer.h"
#include "game/av/slaveTexture.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "support/windowPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr S32 SourceGhostIndex = 7;
constexpr U32 FrameMs = 20; // of simulation time per client frame

class SlaveTextureTest : public ScreenDrawTest {
protected:
    void SetUp() override {
        ScreenDrawTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AVProducer::init();
        resetTestMedia();
        clearTrace();
        mConnection = new NetConnection;
        ASSERT_TRUE(mConnection->addToSim());
        mConnection->allocLocalGhosts(true);
        NetConnection::setConnectionToServer(mConnection);
    }
    void TearDown() override {
        pumpFramesUntil([] { return AVConsumer::instance().isIdle(); });
        AVProducer::shutdown();
        NetConnection::setConnectionToServer(nullptr);
        mConnection->deleteSelf();
        unsetenv("SDL_AUDIODRIVER");
        ScreenDrawTest::TearDown();
    }
    // The source: a test screen that is the connection's ghost at the index.
    TestScreen* addSource() {
        TestScreen* source = new TestScreen;
        source->setMediaFileName("clip.ogv");
        EXPECT_TRUE(mConnection->queueGhostAlwaysObject(source, SourceGhostIndex));
        EXPECT_EQ(mConnection->clientGhostAt(SourceGhostIndex), source);
        return source;
    }
    static SlaveRenderer* addSlave(const char* mediaName) {
        SlaveRenderer* slave = new SlaveRenderer;
        slave->setNetFlags(NetObject::IsGhost);
        slave->setMediaFileName(mediaName);
        EXPECT_TRUE(slave->addToSim());
        return slave;
    }
    static SlaveTexture* textureOf(SlaveRenderer* slave) {
        return static_cast<SlaveTexture*>(slave->texture());
    }
    // Waits at most 2 s for the worker to finish what it was given.
    static bool workerRests() {
        for (U32 waitedMs = 0; waitedMs < 2000; ++waitedMs) {
            if (AVConsumer::instance().isIdle()) {
                return true;
            }
            sleepMs(1);
        }
        return false;
    }
    // Client frames a millisecond apart, each with its simulation time and the worker at
    // rest before it; false when the worker did not come to rest.
    static bool framesAtRest(U32 frames) {
        for (U32 i = 0; i < frames; ++i) {
            if (!workerRests()) {
                return false;
            }
            Sim::advanceBy(FrameMs);
            AVProducer::processFrame();
            sleepMs(1); // the slave's own thread runs in real time
        }
        return true;
    }
    // Such frames until done() holds; false after the frames, or when the worker did not
    // come to rest.
    static bool framesUntil(const std::function<bool()>& done, U32 frames = 4000) {
        for (U32 i = 0; i < frames; ++i) {
            if (done()) {
                return true;
            }
            if (!framesAtRest(1)) {
                return false;
            }
        }
        return done();
    }
    // Loads and plays the slave until its thread has shown the first frame.
    static void loadAndPlay(SlaveRenderer* slave) {
        SlaveTexture* texture = textureOf(slave);
        ASSERT_TRUE(framesUntil([&] { return texture->hasTextureHandle(); }));
        ASSERT_TRUE(framesUntil([&] { return texture->getState() == VideoTexture::Idle; }));
        slave->play();
        ASSERT_TRUE(framesUntil([&] { return texture->ready.load(); }));
    }

    NetConnection* mConnection = nullptr;
};

TEST_F(SlaveTextureTest, ASlaveWaitsForItsSourcesSizeThenDrawsTheSourcesFrame) {
    TestScreen* source = addSource();
    SlaveRenderer* slave = addSlave("7");
    SlaveTexture* texture = textureOf(slave);
    testMedia().width = 6;
    testMedia().height = 2;
    slave->load();
    // The source has no picture size yet: the slave's load waits.
    ASSERT_TRUE(framesAtRest(20));
    EXPECT_EQ(texture->source(), source);
    EXPECT_FALSE(texture->hasTextureHandle());
    EXPECT_FALSE(texture->loadDone.load());

    source->load();
    loadAndPlay(slave);
    EXPECT_EQ(texture->width(), 6);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->currentTextureName(), 0u) << "the source shows no frame yet";

    source->testTexture()->showFrame(ColorI(255, 0, 0, 255), ColorI(0, 0, 255, 255));
    const U32 sourceName = source->texture()->currentTextureName();
    ASSERT_NE(sourceName, 0u);
    EXPECT_EQ(texture->currentTextureName(), sourceName);
    beginDraw();
    slave->drawQuad();
    const WindowPixels pixels;
    // Mirrored in u like every screen: the frame's right half (blue) on the left.
    EXPECT_PRED2(near, pixels.at(WindowSide / 4, WindowSide / 2), ColorI(0, 0, 255, 255));
    EXPECT_PRED2(near, pixels.at(3 * WindowSide / 4, WindowSide / 2), ColorI(255, 0, 0, 255));

    // A stop ends the thread and the slave is done.
    slave->stop();
    EXPECT_TRUE(pumpFramesUntil([&] { return !texture->isBusy(); }));
    EXPECT_EQ(texture->currentTextureName(), 0u);
    slave->deleteSelf();
    source->deleteSelf();
}

TEST_F(SlaveTextureTest, AMissingSourceIsLookedForAgainAfterEachPauseUntilItAppears) {
    CapturedLog log;
    SlaveRenderer* slave = addSlave("7");
    SlaveTexture* texture = textureOf(slave);
    slave->load();
    // Two seconds of frames: one try after each pause, the worker resting between them.
    const U32 waitedMs = 2000;
    ASSERT_TRUE(framesAtRest(waitedMs / FrameMs));
    EXPECT_GE(texture->sourceTries(), 5);
    EXPECT_LE(texture->sourceTries(), S32(waitedMs / SlaveTexture::RetryPauseMs) + 1);
    EXPECT_EQ(texture->source(), nullptr);
    EXPECT_FALSE(texture->hasTextureHandle());
    // The source appears and opens its video: a later try finds it.
    TestScreen* source = addSource();
    source->load();
    loadAndPlay(slave);
    EXPECT_EQ(texture->source(), source);
    EXPECT_EQ(log.containing("SlaveTexture: Could not determine source renderer").size(), 1u);
    EXPECT_TRUE(log.containing("SlaveTexture: no picture").empty());
    slave->deleteSelf();
    source->deleteSelf();
}

TEST_F(SlaveTextureTest, AtItsLastTryTheLoadFailsAndTheScreenKeepsItsOwnPicture) {
    Con::evaluateScript("function SlaveRenderer::onError(%this) { avScreenRecord(\"onError\"); }",
                        false, nullptr);
    CapturedLog log;
    SlaveRenderer* slave = addSlave("7");
    slave->setTextureFile(FourColours);
    slave->load();
    const U32 start = Sim::currentTime();
    const U32 lastTryMs = (SlaveTexture::MaxSourceTries - 1) * SlaveTexture::RetryPauseMs;
    ASSERT_TRUE(framesUntil([] { return !tracedSteps().empty(); }, 2 * lastTryMs / FrameMs));
    EXPECT_EQ(tracedSteps(), std::vector<std::string>{"onError"});
    EXPECT_GE(Sim::currentTime() - start, lastTryMs);
    EXPECT_EQ(log.containing("SlaveTexture: no picture from the source renderer of ghost id #7 "
                             "after 50 tries; the screen keeps its own texture")
                  .size(),
              1u);
    // The load's look-up and the stop's, not one per try.
    EXPECT_EQ(log.containing("SlaveTexture: Could not determine source renderer").size(), 2u);
    EXPECT_FALSE(textureOf(slave)->isBusy());
    beginDraw();
    slave->drawQuad();
    const S32 low = WindowSide / 4;
    EXPECT_PRED2(near, WindowPixels().at(low, low), ColorI(0, 255, 0, 255)); // its picture
    slave->deleteSelf();
}

TEST_F(SlaveTextureTest, ADeletedSourceLeavesTheSlaveDrawingNothing) {
    TestScreen* source = addSource();
    source->load();
    ASSERT_TRUE(pumpFramesUntil([&] { return source->texture()->hasTextureHandle(); }));
    source->testTexture()->showFrame(ColorI(255, 0, 0, 255), ColorI(0, 0, 255, 255));
    SlaveRenderer* slave = addSlave("7");
    slave->load();
    loadAndPlay(slave);
    SlaveTexture* texture = textureOf(slave);
    EXPECT_NE(texture->currentTextureName(), 0u);

    source->deleteSelf();
    EXPECT_EQ(texture->source(), nullptr);
    EXPECT_EQ(texture->currentTextureName(), 0u);
    slave->deleteSelf();
}

TEST_F(SlaveTextureTest, ASeekChangesNothingAndLeavesTheSlaveFree) {
    TestScreen* source = addSource();
    source->load();
    ASSERT_TRUE(pumpFramesUntil([&] { return source->texture()->hasTextureHandle(); }));
    SlaveRenderer* slave = addSlave("7");
    slave->load();
    loadAndPlay(slave);
    SlaveTexture* texture = textureOf(slave);
    slave->seek(3.0f);
    EXPECT_TRUE(pumpFramesUntil([&] { return texture->getState() == VideoTexture::Idle; }));
    EXPECT_TRUE(texture->ready.load());
    slave->stop();
    EXPECT_TRUE(pumpFramesUntil([&] { return !texture->isBusy(); }));
    slave->deleteSelf();
    source->deleteSelf();
}

TEST_F(SlaveTextureTest, ANameThatIsNoScreenGhostIsLogged) {
    struct Case {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"12", "SlaveTexture: Could not determine source renderer from ghost id #12 (12)"},
        {"7x", "SlaveTexture: Could not determine source renderer from ghost id #-1 (7x)"},
        {"99999999999", "SlaveTexture: Could not determine source renderer from ghost id #-1 "
                        "(99999999999)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        SlaveRenderer* slave = addSlave(c.name);
        slave->texture()->reset();
        EXPECT_EQ(textureOf(slave)->source(), nullptr);
        EXPECT_EQ(log.containing(c.error).size(), 1u);
        slave->deleteSelf();
    }
}

} // namespace
