// What the media tests share: a video texture whose source the test scripts (prepareSource
// answers Ready, Deferred or Refused, optionally after blocking until released), a screen
// class that makes it, one trace of the texture's steps and the screen's script callbacks
// from both threads, and a pump that runs client frames with the worker idle between them.
#pragma once

#include "game/av/videoRenderer.h"
#include "game/av/videoTexture.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// The trace: "requestLoad:1", "workerLoad", "prepareSource", "postLoad", "onLoad", ...
void traceStep(const std::string& step);
std::vector<std::string> tracedSteps();
void clearTrace();

// How the next test textures behave; reset by resetTestMedia.
struct TestMediaControl {
    std::atomic<S32> prepareAnswer{VideoTexture::Ready};
    std::atomic<bool> blockInPrepare{false};
    std::atomic<bool> inPrepare{false};   // a prepareSource is blocked
    std::atomic<bool> release{false};     // lets a blocked prepareSource return
    // While set, the worker's loads and stops wait before they begin, so the main thread's
    // steps all come first in the trace.
    std::atomic<bool> holdWorker{false};
    S32 width = 4;
    S32 height = 4;
    bool audioOnly = false;
    S32 playlistSize = 0;
};
TestMediaControl& testMedia();
void resetTestMedia();

class TestTexture : public VideoTexture {
public:
    U32 currentTextureName() override { return VideoTexture::currentTextureName(); }
    bool workerLoad() override;
    void workerStop() override;
    void setNextPlayIndex(S32 index) override;
    S32 getPlayIndex() override { return mPlayIndex; }
    S32 getPlaylistSize() override { return testMedia().playlistSize; }
    bool requestLoad() override;
    void postLoad() override;
    bool requestStop() override;
    void postStop() override;
    bool requestPlay() override;
    bool workerPlay() override;
    bool workerSeek(F32 seconds) override;
    bool delayedLoad() override;
    S32 prepareSource() override;

    // The first frame's set-up and a frame of colour written as a decoder would.
    void showFrame(const ColorI& left, const ColorI& right);

    S32 mPlayIndex = 0;
};

class TestScreen : public VideoRenderer {
public:
    DECLARE_CONOBJECT(TestScreen, VideoRenderer);
    VideoTexture* createTexture() override { return new TestTexture; }
    TestTexture* testTexture() const { return static_cast<TestTexture*>(texture()); }
};

// Frames: before each, the worker finishes what it was given.
void waitForWorker();
void runFrames(U32 frames);
// Frames a millisecond apart without waiting for the worker (it may be busy waiting for a
// source or a thread may be playing) until done answers true; false after 4,000.
bool pumpFramesUntil(const std::function<bool()>& done);
// A registered client screen (a ghost) playing "clip.ogv".
TestScreen* newClientScreen(const char* name = nullptr);
