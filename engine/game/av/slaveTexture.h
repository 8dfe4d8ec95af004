// SlaveTexture: the texture of a SlaveRenderer. It plays nothing: it finds the media screen
// named by its player's media name (that screen's ghost index on the connection to the
// server) and draws with that screen's newest frame, so several screens mirror one decoder.
// Its own frame texture, built at the source's size, only gives the extents.
//
// Threads: the source reference is set on the main thread (reset) and read by the worker
// (prepareSource), the thread and the main thread (currentTextureName).
#pragma once

#include "game/av/videoTexture.h"
#include "console/simObjectPtr.h"

class VideoRenderer;

class SlaveTexture : public VideoTexture {
public:
    enum RunState : S32 { Running = 757, Stopped = 758 };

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
    // Ready once the source's texture knows its picture size; until then the worker is
    // asked again (158).
    S32 prepareSource() override;

    VideoRenderer* source() const { return mSource.getObject(); }

private:
    // The screen named by the player's media name, logged when there is none (main thread).
    void findSource();
    // One pass of the thread: false ends it.
    bool step();

    SimObjectPtr<VideoRenderer> mSource;
    std::atomic<S32> mRunState{Stopped};
};
