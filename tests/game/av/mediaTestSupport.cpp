/*
 * Gives the media tests a video texture that decodes nothing: its steps append a line to one
 * shared trace and then either call the real VideoTexture or post the message that real work would
 * have ended with. A test sets the shared control, drives a screen through frames, and compares
 * the trace with the order it expects. Main thread and media worker both write the trace, so a
 * mutex guards it, while the control's flags that cross threads are atomics. The control outlives
 * a test, so resetTestMedia has to run before the next test relies on the defaults.
 */
#include "mediaTestSupport.h"

#include "console/consoleFunctions.h"
#include "dgl/gBitmap.h"
#include "game/av/avConsumer.h"
#include "game/av/avProducer.h"
#include "platform/platformThread.h"
#include "platform/platformTime.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

IMPLEMENT_CO_NETOBJECT(TestScreen);

namespace {

std::mutex gTraceMutex;
std::vector<std::string> gTrace;
TestMediaControl gControl;

// The hold stops only the media worker: a removal's stop runs on the main thread.
void holdIfWorker() {
    const ThreadRecord* thread = currentThreadRecord();
    const bool onWorker = thread && thread->name == "AVConsumer";
    // The thread's name is looked up once, but the flag is read again on each turn, so clearing
    // holdWorker from the main thread lets the worker go on. On any other thread the loop ends at
    // once.
    while (onWorker && gControl.holdWorker) {
        std::this_thread::yield();
    }
}

std::string withResult(const char* step, bool result) {
    return std::string(step) + (result ? ":1" : ":0");
}

} // namespace

void traceStep(const std::string& step) {
    std::lock_guard<std::mutex> lock(gTraceMutex);
    gTrace.push_back(step);
}

// Returns a copy made under the lock, so a test can walk through it while the worker is still
// appending.
std::vector<std::string> tracedSteps() {
    std::lock_guard<std::mutex> lock(gTraceMutex);
    return gTrace;
}

void clearTrace() {
    std::lock_guard<std::mutex> lock(gTraceMutex);
    gTrace.clear();
}

TestMediaControl& testMedia() {
    return gControl;
}

// Call this with no prepareSource blocked: a blocked one waits for release alone, and clearing
// blockInPrepare does not free it.
void resetTestMedia() {
    gControl.prepareAnswer = VideoTexture::Ready;
    gControl.blockInPrepare = false;
    gControl.inPrepare = false;
    gControl.release = false;
    gControl.holdWorker = false;
    gControl.width = 4;
    gControl.height = 4;
    gControl.audioOnly = false;
    gControl.playlistSize = 0;
}

bool TestTexture::workerLoad() {
    holdIfWorker();
    traceStep("workerLoad");
    return VideoTexture::workerLoad();
}

void TestTexture::workerStop() {
    holdIfWorker();
    traceStep("workerStop");
    VideoTexture::workerStop();
    // Posted after the base class's stop has returned, so the message cannot overtake the stop it
    // reports.
    AVProducer::instance().postMessage(MsgPostStop, owner());
}

void TestTexture::setNextPlayIndex(S32 index) {
    traceStep("setNextPlayIndex:" + std::to_string(index));
    mPlayIndex = index;
}

bool TestTexture::requestLoad() {
    // The base runs first because its answer is part of the trace line, "requestLoad:1" or
    // "requestLoad:0". Anything traced during the base call therefore stands before this line.
    const bool open = VideoTexture::requestLoad();
    traceStep(withResult("requestLoad", open));
    return open;
}

void TestTexture::postLoad() {
    traceStep("postLoad");
    // The base postLoad is not called: size and audioOnly come from the control as it stands now,
    // so a test must set them before the load is finished.
    setSize(gControl.width, gControl.height);
    audioOnly = gControl.audioOnly;
    loadDone = true;
}

bool TestTexture::requestStop() {
    const bool open = VideoTexture::requestStop();
    traceStep(withResult("requestStop", open));
    return open;
}

void TestTexture::postStop() {
    traceStep("postStop");
    VideoTexture::postStop();
}

bool TestTexture::requestPlay() {
    const bool open = VideoTexture::requestPlay();
    traceStep(withResult("requestPlay", open));
    return open;
}

bool TestTexture::workerPlay() {
    traceStep("workerPlay");
    return AVProducer::instance().postMessage(MsgPostPlay, owner());
}

bool TestTexture::workerSeek(F32 seconds) {
    // Whole tenths of a second keep the trace text exact: a seek to 2.5 gives "workerSeek:25", and
    // finer fractions are cut off.
    traceStep("workerSeek:" + std::to_string(S32(seconds * 10.0f)));
    return AVProducer::instance().postMessage(MsgPostSeek, owner());
}

bool TestTexture::delayedLoad() {
    traceStep("delayedLoad");
    return AVProducer::instance().postMessage(MsgPostLoad, owner());
}

S32 TestTexture::prepareSource() {
    traceStep("prepareSource");
    // A handshake with the test: it waits for inPrepare, does what should happen during the load,
    // then sets release. The answer is read after the wait, so it can still be changed while the
    // source is blocked. inPrepare stays true until resetTestMedia.
    if (gControl.blockInPrepare) {
        gControl.inPrepare = true;
        while (!gControl.release) {
            std::this_thread::yield();
        }
        traceStep("prepareSource released");
    }
    return gControl.prepareAnswer;
}

void TestTexture::showFrame(const ColorI& left, const ColorI& right) {
    GBitmap* frame = beginFrameWrite();
    // On a null frame this leaves the function, so nothing is written and endFrameWrite is not
    // reached.
    ASSERT_NE(frame, nullptr);
    for (U32 y = 0; y < frame->height; ++y) {
        for (U32 x = 0; x < frame->width; ++x) {
            // The halves split at width / 2 rounded down: a width of 4 gives columns 0 and 1 to
            // the left colour, and a width of 5 gives the extra column to the right one.
            const ColorI& colour = x < frame->width / 2 ? left : right;
            U8* pixel = frame->pixelAddress(x, y);
            pixel[0] = colour.red;
            pixel[1] = colour.green;
            pixel[2] = colour.blue;
        }
    }
    endFrameWrite();
    firstFrame = true;
    setUpFirstFrame();
}

void waitForWorker() {
    while (!AVConsumer::instance().isIdle()) {
        std::this_thread::yield();
    }
}

// The wait after the last frame lets the worker finish what that frame gave it, so the trace is
// complete on return. With 0 frames this is just a wait.
void runFrames(U32 frames) {
    for (U32 i = 0; i < frames; ++i) {
        waitForWorker();
        AVProducer::processFrame();
    }
    waitForWorker();
}

bool pumpFramesUntil(const std::function<bool()>& done) {
    for (U32 i = 0; i < 4000; ++i) {
        if (done()) {
            return true;
        }
        AVProducer::processFrame();
        sleepMs(1);
    }
    // One more check, so a condition that the last frame made true still counts.
    return done();
}

TestScreen* newClientScreen(const char* name) {
    TestScreen* screen = new TestScreen;
    // Ghost flag and file name are set before the screen is registered, so both are already in
    // place when it is added.
    screen->setNetFlags(NetObject::IsGhost);
    screen->setMediaFileName("clip.ogv");
    const bool added = name ? screen->addToSimNamed(name) : screen->addToSim();
    EXPECT_TRUE(added);
    return screen;
}

// The counts include the function's own name, so script passes exactly one argument. It lands in
// the same trace as the texture's steps, which shows their order.
ConsoleFunction(avScreenRecord, void, 2, 2, "avScreenRecord(callback)") {
    traceStep(argv[1]);
}
