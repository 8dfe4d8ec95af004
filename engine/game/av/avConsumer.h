// AVConsumer: the media worker's end of the pipeline. Its thread "AVConsumer" drains the queue
// while running, performing each texture's worker step and turning refused requests back
// into requests on the main thread.
#pragma once

#include "game/av/syncdBuffer.h"

#include <atomic>
#include <memory>

class Thread;

class AVConsumer : public SyncdBuffer {
public:
    AVConsumer();
    ~AVConsumer() override;

    static AVConsumer& instance();

    // Opens the queue and starts the thread.
    void initQueue() override;
    // Stops the thread (woken, then waited for), then frees what is still queued.
    void shutdownQueue() override;
    void handleMessage(MediaMessage& message) override;

    bool isRunning() const { return mRunning.load(std::memory_order_acquire); }

protected:
    bool wakePredicate() override { return isRunning() && pendingCount() > 0; }

private:
    static S32 threadMain(void* consumer);

    std::unique_ptr<Thread> mThread;
    std::atomic<bool> mRunning{false};
};
