// SlaveTexture: the texture of a SlaveRenderer. It plays nothing: it finds the media screen
// named by its player's media name (that screen's ghost index on the connection to the
// server) and draws with that screen's newest frame, so several screens mirror one decoder.
// Its own frame texture, built at the source's size, only gives the extents.
//
// While the source has no picture size, the load waits: each try that finds none asks the
// main thread, after a pause, to look the source up again and the worker to try again; after
// MaxSourceTries the load fails and the screen keeps its own texture.
//
// Threads: the source reference is set on the main thread (reset, the retries) and read by
// the worker (prepareSource), the thread and the main thread (currentTextureName).
#pragma once

#include "game/av/videoTexture.h"
#include "console/simObjectPtr.h"

class VideoRenderer;

class SlaveTexture : public VideoTexture {
public:
    enum RunState : S32 { Running = 757, Stopped = 758 };
    static constexpr U32 RetryPauseMs = 200; // of simulation time between two tries
    static constexpr S32 MaxSourceTries = 50;

    U32 currentTextureName() override;
    // Finds the source again.
    void reset() override;
    // A load that passes its gate finds the source when none is held yet (a new slave has
    // never been reset).
    bool requestLoad() override;
    void workerStop() override;
    void postLoad() override;
    void postPlay() override;
    void runThread() override;
    bool workerPlay() override;
    // The picture is the source's: only the request is finished.
    bool workerSeek(F32 seconds) override;
    // Goes on only with a load still waiting (a stop ends the waiting).
    bool delayedLoad() override;
    // Ready once the source's texture knows its picture size; until then Deferred, with a
    // retry after the pause, and Refused (logged) at the last try.
    S32 prepareSource() override;

    VideoRenderer* source() const { return mSource.getObject(); }
    // The tries of the current load that found no source picture.
    S32 sourceTries() const { return mSourceTries.load(std::memory_order_acquire); }
    // Main thread, a pause after a try of the load numbered load: finds the source again and
    // asks the worker to try again, unless that load has ended since.
    void retrySource(U32 load);

private:
    // The screen named by the player's media name (main thread); with logMissing, its
    // absence is logged.
    void findSource(bool logMissing);
    // The source's picture size is known.
    bool sourceHasPicture();
    // A new load, or the end of one: the tries start again and older retries lapse.
    void beginLoadCount();
    // One pass of the thread: false ends it.
    bool step();

    SimObjectPtr<VideoRenderer> mSource;
    std::atomic<S32> mRunState{Stopped};
    std::atomic<S32> mSourceTries{0};
    std::atomic<U32> mLoadNumber{0};
};
