// FFMPEGObject: plays one media URL or file for one video texture, once the name passes
// checkMediaAddress (mediaAddress.h), with what FFmpeg may open beneath it limited to
// the name's kind and TLS peers verified. A reader thread
// demultiplexes the input with FFmpeg; the first audio stream is decoded into the sound card
// through SDL's audio callback; a video thread decodes the first video stream into one
// 24-bit RGB picture slot; refreshes scheduled on the main thread's simulation clock pace the
// pictures against the audio clock and copy each due picture into the texture's frame.
//
// Threads: its own queue (messages 352-354) is drained on the thread that calls run (the
// texture's); "FFMPEGParseThread" reads, "FFMPEGVideoThread" decodes video, SDL's callback
// thread decodes audio, and the main thread runs the two events. Only one decoder plays at
// a time: the interrupt flag that makes a blocked read give up is shared.
#pragma once

#include "game/av/ffmpegPacketQueue.h"
#include "game/av/syncdBuffer.h"
#include "platform/platformCondition.h"
#include "platform/platformMutex.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwsContext;
class Thread;
class VideoTexture;

class FFMPEGObject : public SyncdBuffer {
public:
    enum OwnMessage : S32 { MsgPictureNeeded = 352, MsgRefreshDue = 353, MsgClose = 354 };
    static constexpr U32 AudioBufferBytes = 288000;
    static constexpr S32 MaxAudioQueueBytes = 81920;
    static constexpr S32 MaxVideoQueueBytes = 1310720;
    static constexpr S32 MaxMissingPictures = 120;

    // sourceResolved: the media came from the video site, whose own titles stand.
    FFMPEGObject(const char* url, VideoTexture* texture, bool startPaused, bool sourceResolved);
    ~FFMPEGObject() override;

    // Starts the reader and handles the own messages until the decoder has ended.
    void run();
    void requestClose();
    void handleMessage(MediaMessage& message) override;

    // "ffmpegSetMasterVolume": the mixing level (0..128) of every decoder's sound.
    static void setMasterVolume(F32 volume);
    static S32 mixLevel();

    // From the main thread's events.
    void resizeTexture();
    void eventRan(bool refresh);

protected:
    bool wakePredicate() override;

private:
    struct Picture {
        std::vector<U8> rgb;
        S32 width = 0;
        S32 height = 0;
        bool allocated = false;
        F64 timestamp = 0.0;
    };

    static S32 readerEntry(void* self);
    static S32 videoEntry(void* self);
    static void audioEntry(void* self, U8* stream, S32 length);
    void readInput();
    // Opens the input on the URL once checkMediaAddress takes it, with the options of its
    // kind; false, logged, when it is refused or does not open.
    bool openInput();
    bool openStream(S32 index);
    void closeStream(S32 index);
    void closeAll();
    void decodeVideo();
    // 0 a picture queued, -1 aborted.
    S32 queuePicture(AVFrame* frame, F64 timestamp);
    // Under the picture mutex: converts the frame into the picture, first waiting for the
    // main thread to allocate one of the frame's size; -1 once stopping.
    S32 fillPicture(AVFrame* frame, F64 timestamp);
    bool stopping();
    static bool pictureSlotFreeOrStop(void* decoder);
    static bool pictureAllocatedOrStop(void* decoder);
    void allocatePicture();
    void refresh();
    void scheduleRefresh(S32 ms);
    void display();
    void mixAudio(U8* stream, S32 length);
    // Bytes decoded into the audio buffer; -1 when none can be.
    S32 decodeAudio();
    F64 audioClock();
    F64 videoClock();
    F64 masterClock();
    void countMissing(const char* prefix);
    // Wakes the video thread's waits on the picture slot (abort and close).
    void wakePictureWaiters();

    VideoTexture* mTexture;
    std::string mUrl;
    bool mSourceResolved;
    AVFormatContext* mInput = nullptr;
    S32 mAudioIndex = -1;
    S32 mVideoIndex = -1;
    std::atomic<bool> mAborted{false};
    std::atomic<bool> mPaused;
    bool mLastPaused;
    std::unique_ptr<Thread> mReader;

    // Sound.
    AVStream* mAudioStream = nullptr;
    AVCodecContext* mAudioCodec = nullptr;
    PacketQueue mAudioQueue;
    AVPacket* mAudioPacket = nullptr;
    AVFrame* mAudioFrame = nullptr;
    std::vector<U8> mAudioBuffer;
    U32 mAudioBufferSize = 0;
    U32 mAudioBufferIndex = 0;
    std::atomic<F64> mAudioClock{0.0};
    U32 mAudioDevice = 0;
    S32 mAudioChannels = 0;
    S32 mAudioRate = 0;

    // Pictures.
    AVStream* mVideoStream = nullptr;
    AVCodecContext* mVideoCodec = nullptr;
    PacketQueue mVideoQueue;
    std::unique_ptr<Thread> mVideoThread;
    Picture mPicture; // a queue of exactly one
    S32 mPictureCount = 0;
    Mutex mPictureMutex;
    Condition mPictureCondition;
    SwsContext* mConvert = nullptr;
    F64 mFrameTimer = 0.0;
    F64 mFrameLastTimestamp = 0.0;
    F64 mFrameLastDelay = 0.04;
    F64 mCurrentTimestamp = 0.0;
    S64 mCurrentShownMicros = 0;
    F64 mVideoClock = 0.0;
    std::atomic<bool> mSkipSync{false};
    S32 mMissing = 0;

    // The pending main-thread events' sequence numbers (0: none), under the events' lock.
    U32 mRefreshEvent = 0;
    U32 mResizeEvent = 0;
};
