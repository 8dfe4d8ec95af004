// VideoTexture: the base steps, the gates, the failure path, the player's removal and the
// frame texture.
#include "game/av/videoTexture.h"

#include "console/consoleCall.h"
#include "core/log.h"
#include "core/stream.h"
#include "dgl/gBitmap.h"
#include "dgl/textureHandle.h"
#include "game/av/avConsumer.h"
#include "game/av/avPlayer.h"
#include "game/av/avProducer.h"
#include "platform/glEntryTable.h"
#include "platform/platformThread.h"
#include "sim/netObject.h"

namespace {

// GL's query of its largest texture side.
constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;
// Without GL to ask, the largest picture the bitmap readers take.
constexpr S32 FallbackMaxFrameSide = S32(GBitmap::MaxDecodedSide);

} // namespace

// A new texture is Idle and already has a count of 1, which belongs to its creator; retain is for
// further holders.
VideoTexture::VideoTexture() = default;

// The thread goes before the stream, because runThread may use the stream until its thread has
// ended.
VideoTexture::~VideoTexture() {
    delete mThread.exchange(nullptr);
    delete mStream.exchange(nullptr);
}

void VideoTexture::retain() {
    mRefCount.fetch_add(1, std::memory_order_acq_rel);
}

void VideoTexture::release() {
    // fetch_sub returns the count before the subtraction, so 1 means that the last reference has
    // just gone.
    if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
    }
}

U32 VideoTexture::currentTextureName() {
    if (!ready.load(std::memory_order_acquire) || !mTextureHandle) {
        return 0;
    }
    if (dirty.load(std::memory_order_acquire)) {
        // The upload has to finish before dirty is cleared, since a clear dirty lets the decoder
        // write into the same bitmap again.
        mTextureHandle->reuploadBitmap();
        dirty.store(false, std::memory_order_release);
    }
    return mTextureHandle->glName();
}

void VideoTexture::reset() {
    // A plain store, not a delete: a stream still held here would leak, so workerStop has to come
    // first.
    mStream.store(nullptr, std::memory_order_release);
    uExtent = 1.0f;
    vExtent = 1.0f;
    for (std::atomic<bool>* flag :
         {&done, &ready, &loadDone, &dirty, &firstFrame, &failed, &audioOnly}) {
        flag->store(false, std::memory_order_release);
    }
    setSize(0, 0);
    setState(Idle);
}

bool VideoTexture::workerLoad() {
    // Ready queues the main thread's finishing step. Deferred queues nothing and leaves the load
    // open for a later message. Refused, like any other value, takes the default branch and fails
    // the texture.
    switch (prepareSource()) {
    case Ready:
        AVProducer::instance().postMessage(MsgPostLoad, mOwner);
        return true;
    case Deferred:
        return true;
    default:
        fail();
        return false;
    }
}

void VideoTexture::workerStop() {
    // exchange clears the pointer before the object is destroyed, so isBusy on the main thread
    // does not find a pointer to a dead thread.
    delete mThread.exchange(nullptr, std::memory_order_acq_rel);
    delete mStream.exchange(nullptr, std::memory_order_acq_rel);
}

// Wider than the gate: a texture that is Idle after postPlay still counts as busy while it holds a
// thread, a stream or a frame, until a stop has cleared them.
bool VideoTexture::isBusy() {
    const S32 state = getState();
    return ready.load() || state == Busy || state == Deferred || firstFrame.load() ||
           loadDone.load() || dirty.load() || mThread.load() || mStream.load() ||
           mTextureHandle;
}

bool VideoTexture::takeGate() {
    // From Idle the exchange returns Idle, so the caller gets the gate and the state is now Busy;
    // a second caller gets Busy back and is refused. Deferred also passes, so a stop can interrupt
    // a load that is still waiting for its source.
    return mState.exchange(Busy, std::memory_order_acq_rel) != Busy;
}

bool VideoTexture::requestLoad() {
    return takeGate();
}

bool VideoTexture::requestStop() {
    if (!takeGate()) {
        return false;
    }
    // With ready clear, currentTextureName answers 0 at once, before the worker has taken anything
    // down.
    ready.store(false, std::memory_order_release);
    dirty.store(false, std::memory_order_release);
    return true;
}

void VideoTexture::postStop() {
    dropFrameTexture();
    // Read before reset, which clears failed.
    const bool wasFailed = failed.load(std::memory_order_acquire);
    reset();
    // Last: the script may take the player, and this texture, away.
    if (wasFailed && mOwner && mOwner->playerObject()) {
        Con::executeObjectMethod(mOwner->playerObject(), 1, "onError");
    }
}

bool VideoTexture::requestPlay() {
    return takeGate();
}

void VideoTexture::postPlay() {
    // Reopens the gate that requestPlay closed; until then further requests are refused.
    setState(Idle);
}

bool VideoTexture::requestSeek(F32) {
    return takeGate();
}

void VideoTexture::postSeek() {
    setState(Idle);
}

void VideoTexture::fail() {
    failed.store(true, std::memory_order_release);
    // Idle comes before the message, because requestStop refuses while the state is Busy.
    setState(Idle);
    AVConsumer::instance().postMessage(MsgRetryStop, mOwner);
}

void VideoTexture::unloadNow() {
    AVConsumer& consumer = AVConsumer::instance();
    AVProducer& producer = AVProducer::instance();
    // New messages are refused before the queued ones are removed; in the other order one could
    // slip in between.
    consumer.refuseTarget(mOwner);
    producer.refuseTarget(mOwner);
    consumer.removeFor(mOwner);
    producer.removeFor(mOwner);
    // A step the worker began on this player must end before its thread and stream go.
    consumer.waitWhileHandling(mOwner);
    setState(Idle);
    while (!requestStop()) {
        setState(Idle); // a decoder opening its source marks busy again
    }
    workerStop();
    consumer.removeFor(mOwner);
    producer.removeFor(mOwner);
    consumer.refuseTarget(nullptr);
    producer.refuseTarget(nullptr);
    postStop();
}

void VideoTexture::setSize(S32 width, S32 height) {
    mWidth.store(width, std::memory_order_release);
    mHeight.store(height, std::memory_order_release);
}

void VideoTexture::resizeFrame(S32 width, S32 height) {
    // The same size still builds when there is no texture yet, for example after a decoder stored
    // the size through setSize.
    if (width == this->width() && height == this->height() && mTextureHandle) {
        return;
    }
    setSize(width, height);
    buildFrameTexture();
}

void VideoTexture::buildFrameTextureIfBusy() {
    // Any other state means that no request is in flight to want the frame.
    if (getState() == Busy) {
        buildFrameTexture();
    }
}

S32 VideoTexture::maxFrameSide() {
    static S32 side = 0;
    // The fallback returned before GL can be called is not stored, so a later call still gets to
    // ask GL. Once GL has answered, the result is kept.
    if (side == 0 && TextureManager::canCallGL()) {
        GLint limit = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
        side = limit > 0 ? S32(limit) : FallbackMaxFrameSide;
    }
    return side > 0 ? side : FallbackMaxFrameSide;
}

bool VideoTexture::buildFrameTexture() {
    const S32 w = width();
    const S32 h = height();
    if (w <= 0 || h <= 0 || w > maxFrameSide() || h > maxFrameSide()) {
        Con::logErrorIn(Con::LogSystem::Media, "VideoTexture::buildFrameTexture: bad size %d x %d",
                        w, h);
        fail();
        return false;
    }
    dropFrameTexture();
    GBitmap* frame = new GBitmap(U32(w), U32(h), false, GBitmap::RGB);
    TextureEntry* entry = TextureManager::registerBitmap(nullptr, frame, false);
    if (!entry) {
        // Without an entry nobody else owns the bitmap, so it is deleted here; after success the
        // entry owns it.
        delete frame;
        fail();
        return false;
    }
    mTextureHandle = std::make_unique<TextureHandle>(entry);
    mFrame = frame;
    // The part of the texture that the picture fills: a 640 x 480 bitmap in a 1024 x 512 texture
    // gives 0.625 and 0.9375.
    uExtent = entry->textureWidth ? F32(entry->bitmapWidth) / F32(entry->textureWidth) : 1.0f;
    vExtent = entry->textureHeight ? F32(entry->bitmapHeight) / F32(entry->textureHeight) : 1.0f;
    return true;
}

void VideoTexture::dropFrameTexture() {
    mTextureHandle.reset();
    mFrame = nullptr;
}

void VideoTexture::setUpFirstFrame() {
    // exchange uses the flag up, so the set-up runs once for each time a first frame is flagged.
    if (!firstFrame.exchange(false, std::memory_order_acq_rel)) {
        return;
    }
    // Set before copyTextureScale, because textureExtent answers (1, 1) until ready is set.
    ready.store(true, std::memory_order_release);
    if (mOwner) {
        mOwner->copyTextureScale();
    }
}

void VideoTexture::textureExtent(F32& u, F32& v) const {
    const bool isReady = ready.load(std::memory_order_acquire);
    u = isReady ? uExtent : 1.0f;
    v = isReady ? vExtent : 1.0f;
}

GBitmap* VideoTexture::beginFrameWrite() {
    // Null also comes back when there is no frame bitmap, so a decoder has to check the result in
    // either case.
    return dirty.load(std::memory_order_acquire) ? nullptr : mFrame.load();
}

void VideoTexture::endFrameWrite() {
    dirty.store(true, std::memory_order_release);
}

void VideoTexture::setStream(Stream* stream) {
    // Deletes the stream held before, so the argument must not be that same stream.
    delete mStream.exchange(stream, std::memory_order_acq_rel);
}

bool VideoTexture::startThread(const char* name) {
    // A thread that has finished still counts; workerStop has to remove it before another can
    // start.
    if (mThread.load(std::memory_order_acquire)) {
        return false;
    }
    // Cleared before the thread exists, because a short runThread could set done right away.
    done.store(false, std::memory_order_release);
    mThread.store(new Thread(name, threadEntry, this), std::memory_order_release);
    return true;
}

S32 VideoTexture::threadEntry(void* texture) {
    VideoTexture* self = static_cast<VideoTexture*>(texture);
    self->runThread();
    self->done.store(true, std::memory_order_release);
    return 0;
}
