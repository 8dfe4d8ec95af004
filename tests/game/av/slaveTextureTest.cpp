// SlaveRenderer on Mesa: the slave finds its source by ghost index, waits for the source's
// picture size, then draws the source's frame; a deleted source leaves it drawing nothing;
// a seek leaves it free for the next request; a name that is no ghost is logged.
#include "mediaTestSupport.h"
#include "screenDrawSupport.h"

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
    // Loads and plays the slave until its thread has shown the first frame.
    static void loadAndPlay(SlaveRenderer* slave) {
        SlaveTexture* texture = textureOf(slave);
        ASSERT_TRUE(pumpFramesUntil([&] { return texture->hasTextureHandle(); }));
        ASSERT_TRUE(pumpFramesUntil([&] { return texture->getState() == VideoTexture::Idle; }));
        slave->play();
        ASSERT_TRUE(pumpFramesUntil([&] { return texture->ready.load(); }));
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
    for (U32 i = 0; i < 20; ++i) {
        AVProducer::processFrame();
        sleepMs(1);
    }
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
