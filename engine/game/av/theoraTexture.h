// TheoraTextureAdv: the texture of a TheoraRenderer. It plays an Ogg file or HTTP download
// holding one Theora video stream and optionally one Vorbis stream, on its own thread: the
// video is converted to RGB into the frame bitmap, the sound goes into the sound layer's
// mixed stream, and frames are paced against a clock built from the audio buffers played
// (the millisecond tick without sound).
//
// Threads: doLoad, workerPlay, workerStop and delayedLoad on the media worker; postLoad,
// postPlay and the gates on the main thread; runThread on "TheoraTexture". The protocol lets
// one thread at a time touch the decoders; the run state is polled by the thread.
#pragma once

#include "game/av/frameClock.h"
#include "game/av/theoraStreams.h"
#include "game/av/videoTexture.h"

#include <deque>
#include <memory>

class OggMixedStreamSource;

class TheoraTextureAdv : public VideoTexture {
public:
    enum RunState : S32 { Running = 757, Stopped = 758 };

    TheoraTextureAdv();
    ~TheoraTextureAdv() override;

    void reset() override;
    void workerStop() override;
    bool isBusy() override;
    void postLoad() override;
    bool requestStop() override;
    void postStop() override;
    void postPlay() override;
    bool requestSeek(F32 seconds) override;
    void runThread() override;
    bool workerPlay() override;
    bool workerSeek(F32 seconds) override;
    bool delayedLoad() override;
    S32 prepareSource() override;

    // Seconds of the playback clock.
    F64 getTime();

private:
    // Opens a new stream, or continues with the one there: Ready, Deferred or Refused.
    S32 doLoad(bool openNew);
    Stream* openStream();
    bool createAudioSource();
    // Fills every free buffer of the mixed stream; false when the sound has ended.
    bool feedAudio();
    // Decodes up to the next frame that is due; false at the end or when too far behind.
    bool readyVideo();
    bool writeFrame();
    void freeDecoders();

    std::unique_ptr<TheoraStreams> mStreams;
    TheoraMetadata mMetadata; // read by the worker, given to the player by postLoad
    FrameClock mFrameClock;
    // The buffers on the source's queue, in its order: OpenAL does not tell which of a
    // queue's buffers plays, only how many have been processed.
    std::deque<U32> mQueuedBuffers;
    OggMixedStreamSource* mMixedSource = nullptr; // the sound layer's
    U32 mSoundHandle = 0;
    F64 mAudioTime = 0.0;
    U32 mStartTick = 0;
    F64 mFrameTime = 0.0;
    F64 mFirstFrameTime = -1.0;
    F64 mPacingStart = 0.0;
    bool mHasVideo = true;
    bool mHasAudio = false;
    S32 mSkipped = 0;
    std::atomic<S32> mRunState{Stopped};
};
