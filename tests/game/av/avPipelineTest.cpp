// The media pipeline's protocol: the requests through the texture gates, the bounces
// between the two queues, the finishing steps and the script callbacks, traced with a test
// texture whose source the test scripts; players taken away by their own callbacks or while
// the worker works on them; the start and stop of the pipeline.
#include "mediaTestSupport.h"

#include "console/consoleVariables.h"
#include "dgl/textureManager.h"
#include "game/av/avConsumer.h"
#include "game/av/avProducer.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <thread>

namespace {

typedef std::vector<std::string> Steps;

// A test gives its orders to a TestScreen, and the steps of the main thread and of the worker go
// into one trace, which tracedSteps() returns in order. A request step ends in 1 when it got the
// texture and in 0 when it bounced and must be tried again. runFrames() does the main thread's
// share of the work, and holding the worker through testMedia() fixes the order of two threads
// that otherwise run side by side.
class AVPipelineTest : public testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its audio starts, so it must be set before
        // AVProducer::init(). The dummy driver needs no sound hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        AVProducer::init();
        resetTestMedia();
        clearTrace();
        // Console variables outlast a test. Emptied here, a name left by an earlier test cannot
        // make the callbacks delete this test's screens.
        Con::setVariableValue("$AvTest::DeleteIn", "");
        Con::setVariableValue("$AvTest::DeleteOther", "");
    }
    void TearDown() override {
        // A last frame lets waiting messages run; then the parts go down in the reverse order of
        // SetUp, the pipeline before the texture manager.
        runFrames(1);
        AVProducer::shutdown();
        TextureManager::shutdown();
        unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_F(AVPipelineTest, RequestsPassTheirGatesOrBounceUntilTheTextureIsFree) {
    struct Case {
        const char* name;
        S32 prepareAnswer;
        void (*requests)(TestScreen* screen);
        Steps steps;
    };
    // In "two loads" the first load takes the texture and the second bounces. It bounces again
    // after postLoad, since the texture stays taken until onLoad has been called, and only then
    // runs a full load of its own. A stop waits in the same way. A refused source is stopped and
    // ends in onError, with neither postLoad nor onLoad.
    const Case cases[] = {
        {"load", VideoTexture::Ready, [](TestScreen* s) { s->load(); },
         {"requestLoad:1", "workerLoad", "prepareSource", "postLoad", "onLoad"}},
        {"two loads", VideoTexture::Ready,
         [](TestScreen* s) {
             s->load();
             s->load();
         },
         {"requestLoad:1", "requestLoad:0", "workerLoad", "prepareSource", "postLoad",
          "requestLoad:0", "onLoad", "requestLoad:1", "workerLoad", "prepareSource", "postLoad",
          "onLoad"}},
        {"stop during a load", VideoTexture::Ready,
         [](TestScreen* s) {
             s->load();
             s->stop();
         },
         {"requestLoad:1", "requestStop:0", "workerLoad", "prepareSource", "postLoad",
          "requestStop:0", "onLoad", "requestStop:1", "workerStop", "postStop"}},
        {"refused source", VideoTexture::Refused, [](TestScreen* s) { s->load(); },
         {"requestLoad:1", "workerLoad", "prepareSource", "requestStop:1", "workerStop",
          "postStop", "onError"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearTrace();
        testMedia().prepareAnswer = c.prepareAnswer;
        TestScreen* screen = newClientScreen();
        // With the worker held, all of a case's requests are made before its first step, so the
        // second request is sure to meet a busy texture.
        testMedia().holdWorker = true;
        c.requests(screen);
        testMedia().holdWorker = false;
        runFrames(8);
        EXPECT_EQ(tracedSteps(), c.steps);
        // The texture must end Idle on all four ways through, or later requests would keep
        // bouncing.
        EXPECT_EQ(screen->texture()->getState(), VideoTexture::Idle);
        screen->deleteSelf();
    }
}

TEST_F(AVPipelineTest, ASeekWaitsForThePlayAndCarriesItsSeconds) {
    TestScreen* screen = newClientScreen();
    screen->play();
    screen->seek(2.5f);
    runFrames(6);
    // The seek has no request step of its own and comes after the worker's play. The trace gives
    // its position in tenths, 2.5 seconds as 25.
    EXPECT_EQ(tracedSteps(), (Steps{"requestPlay:1", "workerPlay", "workerSeek:25"}));
    EXPECT_FLOAT_EQ(screen->mSeekPosition, 2.5f);
    screen->deleteSelf();
}

TEST_F(AVPipelineTest, ADeferredLoadGoesOnWhenItsSourceIsReady) {
    testMedia().prepareAnswer = VideoTexture::Deferred;
    TestScreen* screen = newClientScreen();
    screen->load();
    runFrames(3);
    // Three frames bring neither postLoad nor onLoad: a deferred source leaves the load open, not
    // failed and not finished.
    ASSERT_EQ(tracedSteps(), (Steps{"requestLoad:1", "workerLoad", "prepareSource"}));
    // The test plays the part of a source that has become ready. The queue takes a plain address
    // (the queue tests below pass an int's), so the screen must be converted to AVPlayer here; the
    // queue could not adjust the pointer later.
    AVConsumer::instance().postMessage(MsgDelayedLoad, static_cast<AVPlayer*>(screen));
    runFrames(3);
    EXPECT_EQ(tracedSteps(), (Steps{"requestLoad:1", "workerLoad", "prepareSource",
                                    "delayedLoad", "postLoad", "onLoad"}));
    screen->deleteSelf();
}

TEST_F(AVPipelineTest, AFailureReportsOnErrorOnceAfterTheReset) {
    TestScreen* screen = newClientScreen();
    TestTexture* texture = screen->testTexture();
    texture->fail();
    runFrames(6);
    EXPECT_EQ(tracedSteps(), (Steps{"requestStop:1", "workerStop", "postStop", "onError"}));
    EXPECT_FALSE(texture->failed.load());
    EXPECT_EQ(texture->getState(), VideoTexture::Idle);
    clearTrace();
    // The reset has cleared the failed flag, so a second postStop() finds nothing to report and
    // adds no further onError.
    texture->postStop();
    EXPECT_EQ(tracedSteps(), Steps{"postStop"});
    screen->deleteSelf();
}

TEST_F(AVPipelineTest, RemovalDropsAPendingLoadFinish) {
    TestScreen* screen = newClientScreen();
    screen->load();
    waitForWorker();
    ASSERT_EQ(AVProducer::instance().pendingCount(), 1); // the 160 of the load
    // Removal takes the screen's messages out of both queues and sends the texture through a stop
    // of its own. The two frames that follow show that no postLoad or onLoad comes late for the
    // deleted screen.
    screen->deleteSelf();
    EXPECT_EQ(AVProducer::instance().pendingCount(), 0);
    EXPECT_EQ(AVConsumer::instance().pendingCount(), 0);
    runFrames(2);
    EXPECT_EQ(tracedSteps(), (Steps{"requestLoad:1", "workerLoad", "prepareSource",
                                    "requestStop:1", "workerStop", "postStop"}));
}

TEST_F(AVPipelineTest, FinishedMediaAdvancesThePlaylistOrCompletes) {
    struct Case {
        bool loop;
        S32 index;
        const char* deleteIn;
        Steps steps;
    };
    // The next index is counted round the playlist of 3: 2 goes to 0, and 0 goes to 1. The new
    // load bounces because the stop just before it has taken the texture and the held worker has
    // not yet given it back. Without looping the screen reports onComplete and asks for no load.
    const Case cases[] = {
        {true, 2, "", {"requestStop:1", "setNextPlayIndex:0", "onAdvance", "requestLoad:0"}},
        {true, 0, "", {"requestStop:1", "setNextPlayIndex:1", "onAdvance", "requestLoad:0"}},
        // Deleted by its callback: stopped at once, never loaded.
        {true, 2, "onAdvance", {"requestStop:1", "setNextPlayIndex:0", "onAdvance"}},
        {false, 2, "", {"requestStop:1", "onComplete"}},
    };
    testMedia().playlistSize = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loop << " " << c.index << " " << c.deleteIn);
        TestScreen* screen = newClientScreen();
        Con::setVariableValue("$AvTest::DeleteIn", c.deleteIn);
        screen->mLoop = c.loop;
        TestTexture* texture = screen->testTexture();
        texture->mPlayIndex = c.index;
        // Set by hand, ready and done look like a clip that has played to its end, so a single
        // processFrame() takes the finishing path without a real load or play.
        texture->ready = true;
        texture->done = true;
        clearTrace();
        // A removal waits for the worker's step on its screen, so only a screen that stays
        // may hold the worker.
        const bool deleted = c.deleteIn[0] != '\0';
        testMedia().holdWorker = !deleted;
        AVProducer::processFrame();
        // Copied while the worker is still held, so that its steps cannot slip into the
        // comparison. The hold must end before deleteSelf(), which waits for the worker.
        const Steps steps = tracedSteps();
        testMedia().holdWorker = false;
        if (!deleted) {
            EXPECT_EQ(steps, c.steps);
        } else {
            // The unheld worker's stop runs beside the main thread's steps: only the main
            // thread's order is fixed.
            Steps mainSteps;
            std::copy_if(steps.begin(), steps.end(), std::back_inserter(mainSteps),
                         [](const std::string& step) { return step != "workerStop"; });
            ASSERT_GE(mainSteps.size(), c.steps.size());
            EXPECT_EQ(Steps(mainSteps.begin(), mainSteps.begin() + c.steps.size()), c.steps);
            EXPECT_EQ(std::count(steps.begin(), steps.end(), "requestLoad:0") +
                          std::count(steps.begin(), steps.end(), "requestLoad:1"),
                      0);
            // The removal waits for the worker's stop and runs postStop before it returns, so
            // postStop is already the main thread's last step although no further frame has run.
            EXPECT_EQ(mainSteps.back(), "postStop");
        }
        // If the callback deleted the screen, both pointers may be dangling by now and must not be
        // touched.
        if (!deleted) {
            EXPECT_FALSE(texture->ready.load());
            screen->deleteSelf();
        }
        runFrames(6);
    }
}

TEST_F(AVPipelineTest, AFrameSkipsAScreenAnEarlierCallbackDeleted) {
    TestScreen* first = newClientScreen();
    TestScreen* second = newClientScreen("AvSecondScreen");
    first->load();
    second->load();
    runFrames(1); // both loads wait for their load-done step
    // The first screen's onLoad now deletes the second by name, in the middle of the frame's walk
    // over the players, so that walk has to cope with a list that shrinks under it.
    Con::setVariableValue("$AvTest::DeleteOther", "AvSecondScreen");
    clearTrace();
    runFrames(1);
    // The second screen is stopped by its removal and never reaches its own "onLoad".
    EXPECT_EQ(tracedSteps(), (Steps{"onLoad", "requestStop:1", "workerStop", "postStop"}));
    EXPECT_EQ(AVProducer::instance().players().size(), 1u);
    first->deleteSelf();
}

TEST_F(AVPipelineTest, AScreenRemovedWhileTheWorkerBlocksInItsLoadWaitsForTheStep) {
    testMedia().blockInPrepare = true;
    TestScreen* screen = newClientScreen();
    screen->load();
    // Waits until the worker is really inside prepareSource. A removal begun earlier could take
    // the load back from the queue and never meet the blocked step.
    while (!testMedia().inPrepare) {
        std::this_thread::yield();
    }
    // Released only once the removal has begun: the queues then refuse the screen's posts.
    AVPlayer* player = screen;
    // deleteSelf() holds up the main thread until the worker's step ends, so another thread has to
    // let the worker go. It probes with messages: an accepted post means the removal has not
    // begun, and removeFor() takes it out again; the first refusal means that it has.
    std::thread releaser([player] {
        AVProducer& producer = AVProducer::instance();
        while (producer.postMessage(MsgCustom, player)) {
            producer.removeFor(player);
            std::this_thread::yield();
        }
        testMedia().release = true;
    });
    screen->deleteSelf();
    releaser.join();
    runFrames(2);
    const Steps steps = tracedSteps();
    EXPECT_EQ(steps, (Steps{"requestLoad:1", "workerLoad", "prepareSource",
                            "prepareSource released", "requestStop:1", "workerStop",
                            "postStop"}));
    EXPECT_EQ(AVProducer::instance().pendingCount(), 0);
}

TEST_F(AVPipelineTest, LoadNeedsAnEnabledClientScreenWithMediaAndATexture) {
    CapturedLog log;
    TestScreen* screen = newClientScreen();
    screen->mEnabled = false;
    screen->load();
    screen->mEnabled = true;
    screen->setMediaFileName("");
    screen->load();
    EXPECT_EQ(log.containing("AVPlayer: no media file defined").size(), 1u);

    VideoRenderer* plain = new VideoRenderer;
    plain->setNetFlags(NetObject::IsGhost);
    plain->setMediaFileName("clip.ogv");
    ASSERT_TRUE(plain->addToSim());
    plain->load();
    EXPECT_EQ(log.containing("AVPlayer: no video texture on load").size(), 1u);
    plain->deleteSelf();

    // Without the IsGhost flag this screen counts as the server's and gets no texture. seek()
    // still stores its position there, while load() leaves no step.
    TestScreen* server = new TestScreen;
    ASSERT_TRUE(server->addToSim());
    EXPECT_EQ(server->texture(), nullptr);
    server->seek(2.5f);
    EXPECT_FLOAT_EQ(server->mSeekPosition, 2.5f);
    server->load();
    server->deleteSelf();
    runFrames(2);
    // None of the loads got as far as a request step. The client screen is deleted only after this
    // check, because its removal can trace a stop.
    EXPECT_TRUE(tracedSteps().empty());
    screen->deleteSelf();
}

TEST_F(AVPipelineTest, TextureReferencesAndFrameSizes) {
    TestScreen* screen = newClientScreen();
    TestTexture* texture = screen->testTexture();
    EXPECT_EQ(texture->refCount(), 1);
    texture->retain();
    texture->release();
    EXPECT_EQ(texture->refCount(), 1);
    EXPECT_EQ(texture->currentTextureName(), 0u); // not ready: nothing uploaded

    struct Case {
        S32 width, height;
        bool built;
    };
    // Sides of 0, below 0 and one past maxFrameSide() must end in onError with no texture made; 4
    // by 4 shows the normal way.
    const Case cases[] = {{4, 4, true}, {0, 4, false}, {4, -1, false},
                          {VideoTexture::maxFrameSide() + 1, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        clearTrace();
        testMedia().width = c.width;
        testMedia().height = c.height;
        screen->load();
        runFrames(6);
        const Steps steps = tracedSteps();
        const bool loaded = std::find(steps.begin(), steps.end(), "onLoad") != steps.end();
        const bool failed = std::find(steps.begin(), steps.end(), "onError") != steps.end();
        EXPECT_EQ(loaded, c.built);
        EXPECT_EQ(failed, !c.built);
        EXPECT_EQ(texture->hasTextureHandle(), c.built);
        // The stop and its frames bring the texture back to rest, so that the next size starts
        // with a load that finds it free.
        screen->stop();
        runFrames(6);
    }
    screen->deleteSelf();
}

TEST_F(AVPipelineTest, AResizeToTheSameSizeKeepsTheFrameTexture) {
    TestScreen* screen = newClientScreen();
    screen->load();
    runFrames(4);
    TestTexture* texture = screen->testTexture();
    ASSERT_TRUE(texture->hasTextureHandle());
    // Kept only for comparing addresses, not for reading through. A real change of size replaces
    // the bitmap, so a holder of this pointer must fetch it again after resizeFrame().
    GBitmap* frame = texture->frameBitmap();
    texture->resizeFrame(4, 4);
    EXPECT_EQ(texture->frameBitmap(), frame);
    texture->resizeFrame(8, 6);
    EXPECT_NE(texture->frameBitmap(), frame);
    EXPECT_EQ(texture->width(), 8);
    screen->deleteSelf();
}

TEST(AVQueueLife, PostsOnlyWhileInitialisedAndASecondInitChangesNothing) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AVProducer& producer = AVProducer::instance();
    // The queue takes the address as it is, and nothing here treats it as a player: no frame runs
    // between the accepted post and shutdown(), which drops the message.
    int target = 0;
    EXPECT_FALSE(producer.postMessage(MsgLoad, &target));
    AVProducer::processFrame(); // nothing to do before the start
    AVProducer::init();
    EXPECT_TRUE(producer.isAudioStarted());
    EXPECT_TRUE(AVConsumer::instance().isRunning());
    AVProducer::init();
    EXPECT_TRUE(producer.postMessage(MsgLoad, &target));
    EXPECT_EQ(producer.pendingCount(), 1);
    AVProducer::shutdown();
    EXPECT_FALSE(AVConsumer::instance().isRunning());
    EXPECT_EQ(producer.pendingCount(), 0);
    EXPECT_FALSE(producer.postMessage(MsgLoad, &target));
    EXPECT_FALSE(AVConsumer::instance().postMessage(MsgLoad, &target));
    unsetenv("SDL_AUDIODRIVER");
}

TEST(AVQueueLife, AnUnknownAudioDriverIsLoggedAndTheQueuesStillWork) {
    // SDL refuses a driver name it does not know, so the audio start fails with one logged line.
    // init() carries on regardless: messages are accepted and the consumer runs.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    CapturedLog log;
    AVProducer::init();
    EXPECT_EQ(log.containing("Could not initialize SDL").size(), 1u);
    EXPECT_FALSE(AVProducer::instance().isAudioStarted());
    int target = 0;
    EXPECT_TRUE(AVProducer::instance().postMessage(MsgLoad, &target));
    EXPECT_TRUE(AVConsumer::instance().isRunning());
    AVProducer::shutdown();
    unsetenv("SDL_AUDIODRIVER");
}

} // namespace
