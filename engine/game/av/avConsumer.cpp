// AVConsumer: the media worker's thread and the worker's messages.
#include "game/av/avConsumer.h"

#include "game/av/avPlayer.h"
#include "game/av/avProducer.h"
#include "game/av/videoTexture.h"
#include "platform/platformThread.h"

// Runs media work on a thread of its own: initQueue opens the queue and starts the thread,
// threadMain drains messages into handleMessage until the running flag drops, and shutdownQueue
// ends it. Work messages call the player's texture directly, while retries go back to AVProducer.
AVConsumer::AVConsumer() = default;

// A program ending without the pipeline's shutdown still stops the thread.
AVConsumer::~AVConsumer() {
    shutdownQueue();
}

// The producer is made first, so that it outlives the consumer's thread, which posts to it.
AVConsumer& AVConsumer::instance() {
    AVProducer::instance();
    static AVConsumer consumer;
    return consumer;
}

void AVConsumer::initQueue() {
    if (isOpen()) {
        return;
    }
    SyncdBuffer::initQueue();
    // Set before the thread starts, as threadMain would otherwise find it false and return at
    // once.
    mRunning.store(true, std::memory_order_release);
    mThread = std::make_unique<Thread>("AVConsumer", threadMain, this);
}

void AVConsumer::shutdownQueue() {
    // The flag falls before the queue closes, so the woken thread leaves its loop. Freeing waits
    // until the thread has ended and can no longer be draining.
    mRunning.store(false, std::memory_order_release);
    closeQueue();
    mThread.reset(); // waits for the thread's end
    freeAll();
}

S32 AVConsumer::threadMain(void* data) {
    AVConsumer* consumer = static_cast<AVConsumer*>(data);
    while (consumer->isRunning()) {
        consumer->drain(true);
    }
    return 0;
}

void AVConsumer::handleMessage(MediaMessage& message) {
    AVPlayer* player = static_cast<AVPlayer*>(message.target);
    // A detached player has no texture, so messages still queued for it are dropped here.
    VideoTexture* texture = player ? player->texture() : nullptr;
    if (!texture) {
        return;
    }
    AVProducer& producer = AVProducer::instance();
    switch (message.kind) {
    case MsgLoad:
        texture->workerLoad();
        break;
    case MsgStop:
        texture->workerStop();
        break;
    case MsgPlay:
        texture->workerPlay();
        break;
    case MsgSeek:
        texture->workerSeek(message.value);
        break;
    case MsgDelayedLoad:
        texture->delayedLoad();
        break;
    // The producer answers by calling the player's own method, which asks the gate again; a seek
    // carries its position along.
    case MsgRetryLoad:
        producer.postMessage(MsgLoad, player);
        break;
    case MsgRetryStop:
        producer.postMessage(MsgStop, player);
        break;
    case MsgRetryPlay:
        producer.postMessage(MsgPlay, player);
        break;
    case MsgRetrySeek:
        producer.postMessage(MsgSeek, player, nullptr, 0, 0, message.value);
        break;
    case MsgCustom:
        texture->customMessage(message);
        break;
    default:
        break;
    }
}
