// SlaveTexture and SlaveRenderer: finding the source screen, waiting for its picture size and
// the thread that keeps the slave's frame current.
#include "game/av/slaveTexture.h"

#include "console/simEvent.h"
#include "core/log.h"
#include "game/av/avConsumer.h"
#include "game/av/avProducer.h"
#include "game/av/videoRenderer.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Mirrors another screen's video by handing out that screen's current texture name instead of
// decoding anything itself. A load runs as messages: delayedLoad looks for the source's picture
// size and either posts MsgPostLoad or has a SourceRetryEvent queued, which looks the source up
// again and posts MsgDelayedLoad for another try. mLoadNumber ties a retry to the load that queued
// it, and mRunState ends the thread's loop. The thread waits for the frame texture through the
// loadDone and firstFrame flags that postLoad raises.
constexpr U32 StepPauseMs = 100;

// The whole name as a decimal number, else -1.
S32 ghostIndexOf(const char* name) {
    char* end = nullptr;
    // strtol does not clear errno on success, so a value left by an earlier call would reject a
    // good number.
    errno = 0;
    const long index = std::strtol(name, &end, 10);
    // Rejects empty text, trailing characters and values outside 0 to 2147483647: "42" gives 42,
    // but "42x" stops at the x and gives -1.
    if (end == name || *end != '\0' || errno != 0 || index < 0 || index > 0x7fffffffL) {
        return -1;
    }
    return S32(index);
}

// The pause after a try that found no source picture: queued on the screen, so that it
// goes with the screen (whose removal ends the texture too).
class SourceRetryEvent : public SimEvent {
public:
    SourceRetryEvent(SlaveTexture* texture, U32 load) : mTexture(texture), mLoad(load) {}
    void process(SimObject*) override { mTexture->retrySource(mLoad); }

private:
    SlaveTexture* mTexture;
    U32 mLoad;
};

} // namespace

VideoTexture* SlaveRenderer::createTexture() {
    return new SlaveTexture;
}

U32 SlaveTexture::currentTextureName() {
    if (!ready.load(std::memory_order_acquire)) {
        return 0;
    }
    // The source is asked anew on each call, so a change of its texture name is followed at once.
    VideoRenderer* renderer = source();
    VideoTexture* sourceTexture = renderer ? renderer->texture() : nullptr;
    return sourceTexture ? sourceTexture->currentTextureName() : 0;
}

void SlaveTexture::reset() {
    mRunState.store(Stopped, std::memory_order_release);
    beginLoadCount();
    findSource(true);
    VideoTexture::reset();
}

bool SlaveTexture::requestLoad() {
    // A refused request leaves the load number alone, so a retry already queued stays valid.
    if (!VideoTexture::requestLoad()) {
        return false;
    }
    beginLoadCount();
    if (!source()) {
        findSource(true);
    }
    return true;
}

void SlaveTexture::beginLoadCount() {
    mSourceTries.store(0, std::memory_order_release);
    // A queued retry holding the earlier number no longer matches in retrySource and ends there.
    mLoadNumber.fetch_add(1, std::memory_order_acq_rel);
}

void SlaveTexture::findSource(bool logMissing) {
    // Cleared first, so that an empty name or a failed lookup leaves no source from before.
    mSource = nullptr;
    AVPlayer* player = owner();
    const char* name = player ? player->mMediaFileName : nullptr;
    if (name && name[0]) {
        const S32 index = ghostIndexOf(name);
        NetConnection* server = NetConnection::getConnectionToServer();
        NetObject* ghost = server ? server->clientGhostAt(index) : nullptr;
        mSource = dynamic_cast<VideoRenderer*>(ghost);
        if (!mSource && logMissing) {
            Con::logErrorIn(Con::LogSystem::Media,
                            "SlaveTexture: Could not determine source renderer from ghost id "
                            "#%d (%s)",
                            index, name);
        }
    }
}

void SlaveTexture::workerStop() {
    mRunState.store(Stopped, std::memory_order_release);
    VideoTexture::workerStop();
    mSource = nullptr;
    AVProducer::instance().postMessage(MsgPostStop, owner());
}

void SlaveTexture::postLoad() {
    if (!isBusy()) {
        fail();
        return;
    }
    // loadDone is stored before firstFrame: a thread that sees firstFrame then sees loadDone too,
    // and does not call setUpFirstFrame too early.
    loadDone.store(true, std::memory_order_release);
    firstFrame.store(true, std::memory_order_release);
}

void SlaveTexture::postPlay() {
    // Stored before the thread starts, because runThread tests it first and would return at once
    // on Stopped.
    mRunState.store(Running, std::memory_order_release);
    startThread("SlaveTexture");
    setState(Idle);
}

bool SlaveTexture::step() {
    if (firstFrame.load(std::memory_order_acquire)) {
        if (loadDone.load(std::memory_order_acquire)) {
            return true; // the main thread has not yet built the frame texture
        }
        setUpFirstFrame();
    }
    if (!ready.load(std::memory_order_acquire) || !hasTextureHandle()) {
        return false;
    }
    AVPlayer* player = owner();
    // No pixels are written between the two calls, since the name handed out for drawing is the
    // source's. endFrameWrite may follow only a beginFrameWrite that gave a frame.
    if (player && player->mVisible && beginFrameWrite()) {
        endFrameWrite();
    }
    return true;
}

void SlaveTexture::runThread() {
    while (mRunState.load(std::memory_order_acquire) == Running) {
        // The second test skips the pause of 100 ms when a stop arrived during the step.
        if (!step() || mRunState.load(std::memory_order_acquire) != Running) {
            break;
        }
        sleepMs(StepPauseMs);
    }
}

bool SlaveTexture::workerPlay() {
    return AVProducer::instance().postMessage(MsgPostPlay, owner());
}

bool SlaveTexture::workerSeek(F32) {
    return AVProducer::instance().postMessage(MsgPostSeek, owner());
}

bool SlaveTexture::delayedLoad() {
    const S32 state = getState();
    if (state != Deferred && state != Busy) {
        return true; // stopped while waiting
    }
    if (state == Busy) {
        Con::logErrorIn(Con::LogSystem::Media,
                        "SlaveTexture::delayedLoad() - already in a progress load state %s",
                        owner() ? owner()->mMediaFileName : "");
        fail();
        return false;
    }
    // Set before the source is tried: prepareSource puts the state back to Deferred when it queues
    // a retry, and postLoad fails a load that is not busy.
    setState(Busy);
    switch (prepareSource()) {
    case Deferred:
        // True, because the load is still alive and the queued retry carries it on.
        return true;
    case Ready:
        return AVProducer::instance().postMessage(MsgPostLoad, owner());
    default:
        fail();
        return false;
    }
}

bool SlaveTexture::sourceHasPicture() {
    VideoRenderer* renderer = source();
    VideoTexture* sourceTexture = renderer ? renderer->texture() : nullptr;
    if (!sourceTexture || sourceTexture->width() == 0 || sourceTexture->height() == 0) {
        return false;
    }
    setSize(sourceTexture->width(), sourceTexture->height());
    return true;
}

S32 SlaveTexture::prepareSource() {
    if (sourceHasPicture()) {
        return Ready;
    }
    // fetch_add returns the count before the addition, hence the + 1. With a limit of 50, tries 1
    // to 49 queue a retry and the 50th refuses, after 49 pauses of 200 ms or about 9.8 s of
    // simulation time.
    if (mSourceTries.fetch_add(1, std::memory_order_acq_rel) + 1 >= MaxSourceTries) {
        Con::logErrorIn(
            Con::LogSystem::Media,
            "SlaveTexture: no picture from the source renderer of ghost id #%s after %d tries; "
            "the screen keeps its own texture",
            owner() ? owner()->mMediaFileName : "", MaxSourceTries);
        return Refused;
    }
    // Set before the event is queued, since retrySource drops a retry that finds another state.
    setState(Deferred);
    NetObject* screen = owner() ? owner()->playerObject() : nullptr;
    Sim::queueEvent(screen, new SourceRetryEvent(this, mLoadNumber.load(std::memory_order_acquire)),
                    Sim::currentTime() + RetryPauseMs);
    return Deferred;
}

void SlaveTexture::retrySource(U32 load) {
    if (load != mLoadNumber.load(std::memory_order_acquire) || getState() != Deferred) {
        return; // stopped, or loaded again, since
    }
    // Looked up before the message is posted, so that the worker's next try works with the new
    // result. A miss stays unlogged here because prepareSource reports the last one.
    findSource(false);
    AVConsumer::instance().postMessage(MsgDelayedLoad, owner());
}
