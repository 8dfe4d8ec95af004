// VideoTexture: what turns one player's media into a texture its screen draws. It is steered
// only by the pipeline's messages: the main thread asks a gate, the worker performs the step,
// the main thread finishes it. Subclasses open the media (prepareSource), decode into the
// frame bitmap and replace the steps they need.
//
// Threads: gates, the finishing steps, currentTextureName and the frame texture run on the
// main thread; the worker steps and prepareSource on the media worker; runThread on the
// texture's own thread. Flags, state and count are atomic. The frame bitmap changes hands
// through dirty: a decoder writes a frame only while dirty is clear (beginFrameWrite) and
// sets it when done (endFrameWrite, release); the main thread uploads only while it is set
// (acquire) and then clears it.
#pragma once

#include "platform/types.h"

#include <atomic>
#include <memory>

class AVPlayer;
class GBitmap;
class Stream;
class TextureHandle;
class Thread;
struct MediaMessage;

class VideoTexture {
public:
    enum State : S32 {
        Deferred = 273, // the source is not ready; message 158 continues the load
        Busy = 274,     // a request is in flight
        Idle = 275,
        Refused = 276,  // prepareSource only: the load cannot go on
        Ready = 277,    // prepareSource only: the source is open
    };

    VideoTexture();
    VideoTexture(const VideoTexture&) = delete;
    VideoTexture& operator=(const VideoTexture&) = delete;

    // ---- Virtual operations, in their fixed order ----
    virtual void retain();
    // Destroys the texture when the count was 1.
    virtual void release();
    virtual ~VideoTexture();
    // The GL texture to draw with, or 0: uploads a waiting frame first.
    virtual U32 currentTextureName();
    // Forgets the stream (already destroyed); extents 1, flags clear, size 0, idle.
    virtual void reset();
    virtual bool workerLoad();
    // Ends the thread (waiting for it), then destroys the stream.
    virtual void workerStop();
    virtual bool isBusy();
    virtual void setNextPlayIndex(S32 index) {}
    virtual S32 getPlayIndex() { return 0; }
    virtual S32 getPlaylistSize() { return 0; }
    virtual bool requestLoad();
    virtual void postLoad() {}
    virtual bool requestStop();
    // Drops the frame texture, resets, and reports a failure as "onError".
    virtual void postStop();
    virtual bool requestPlay();
    virtual void postPlay();
    virtual bool requestSeek(F32 seconds);
    virtual void postSeek();
    virtual void customMessage(MediaMessage& message) {}
    virtual void runThread() {}
    virtual bool workerPlay() = 0;
    virtual bool workerSeek(F32 seconds) = 0;
    virtual bool delayedLoad() = 0;
    // Starts or continues opening the source: Ready, Deferred or Refused.
    virtual S32 prepareSource() = 0;

    // Marks the failure, forces idle and asks the worker to stop the texture; the stop's
    // finishing step reports "onError".
    void fail();
    // The player is going: nothing of it stays queued, the worker's step on it has ended,
    // and the texture is stopped and reset on the calling (main) thread.
    void unloadNow();
    // A new size rebuilds the frame texture (main thread).
    void resizeFrame(S32 width, S32 height);
    // Rebuilds the frame texture for the stored size while a request is in flight.
    void buildFrameTextureIfBusy();
    // The frame bitmap and its texture for the stored size; a size not above 0 or beyond
    // the largest texture GL takes fails the load instead (false).
    bool buildFrameTexture();
    // The first frame's set-up (main thread): the screen takes the extent, then ready.
    void setUpFirstFrame();
    // (uExtent, vExtent) when ready, else (1, 1).
    void textureExtent(F32& u, F32& v) const;

    // A decoder's frame: the bitmap to write, or null while the last frame waits for its
    // upload; endFrameWrite hands it over.
    GBitmap* beginFrameWrite();
    void endFrameWrite();

    AVPlayer* owner() const { return mOwner; }
    void setOwner(AVPlayer* owner) { mOwner = owner; }
    S32 getState() const { return mState.load(std::memory_order_acquire); }
    void setState(S32 state) { mState.store(state, std::memory_order_release); }
    S32 refCount() const { return mRefCount.load(std::memory_order_acquire); }
    bool hasTextureHandle() const { return mTextureHandle != nullptr; }
    GBitmap* frameBitmap() const { return mFrame.load(std::memory_order_acquire); }
    S32 width() const { return mWidth.load(std::memory_order_acquire); }
    S32 height() const { return mHeight.load(std::memory_order_acquire); }

    // The largest side a frame may have: GL's limit once known.
    static S32 maxFrameSide();

    std::atomic<bool> done{false};
    std::atomic<bool> ready{false};
    std::atomic<bool> loadDone{false};
    std::atomic<bool> dirty{false};
    std::atomic<bool> firstFrame{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> audioOnly{false};
    F32 uExtent = 1.0f;
    F32 vExtent = 1.0f;

protected:
    // The FFmpeg decoder learns the picture size of its texture.
    friend class FFMPEGObject;
    // Stores the picture size (any thread: the decoder learns it).
    void setSize(S32 width, S32 height);
    // Starts the playback thread, which runs runThread and then sets done.
    bool startThread(const char* name);
    // Taken by the texture; destroyed by workerStop.
    void setStream(Stream* stream);
    Stream* stream() const { return mStream.load(std::memory_order_acquire); }
    void dropFrameTexture();

private:
    static S32 threadEntry(void* texture);
    // Gate of the requests: false while a request is in flight, else marks it.
    bool takeGate();

    AVPlayer* mOwner = nullptr;
    // Both owned; the worker destroys them while the main thread may ask whether they exist.
    std::atomic<Thread*> mThread{nullptr};
    std::atomic<Stream*> mStream{nullptr};
    std::unique_ptr<TextureHandle> mTextureHandle;
    std::atomic<GBitmap*> mFrame{nullptr}; // owned by the frame texture's entry
    std::atomic<S32> mWidth{0};
    std::atomic<S32> mHeight{0};
    std::atomic<S32> mState{Idle};
    std::atomic<S32> mRefCount{1};
};
