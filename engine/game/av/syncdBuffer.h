// SyncdBuffer: a message queue between threads. Any thread posts; one thread drains,
// handling the messages oldest first, one at a time and without the queue lock held, and
// may then wait until the wake predicate holds.
//
// The queue refuses posts until initQueue and after shutdownQueue. While a target is
// refused (a player being taken apart), posts for it are dropped, so that no thread can queue
// work on an object that is going. The target being handled is recorded under the queue lock
// as its message leaves the list: waitWhileHandling then knows no step on it is running or
// about to run.
#pragma once

#include "game/av/mediaMessage.h"
#include "platform/platformMutex.h"

#include <atomic>
#include <memory>
#include <vector>

class Condition;

class SyncdBuffer {
public:
    SyncdBuffer();
    virtual ~SyncdBuffer();
    SyncdBuffer(const SyncdBuffer&) = delete;
    SyncdBuffer& operator=(const SyncdBuffer&) = delete;

    // Opens the queue with a new wait condition.
    virtual void initQueue();
    // Wakes every waiter, frees every pending message and closes the queue.
    virtual void shutdownQueue();
    virtual void handleMessage(MediaMessage& message) = 0;

    // False, with the message freed, while the queue is closed or the target refused.
    bool postMessage(S32 kind, void* target, void* data = nullptr, S32 a = 0, S32 b = 0,
                     F32 value = 0.0f, S32 c = 0, S32 d = 0);
    // Frees every pending message; true if there was any.
    bool clear();
    // Frees the pending messages of the target; true if there was any.
    bool removeFor(void* target);
    // Handles messages until the list is empty, then, with wait, blocks until the wake
    // predicate holds (or the queue shuts down).
    void drain(bool wait);
    // Handles only the messages queued when it began: what they post waits for the next call.
    void drainQueued();

    // Posts for the target are dropped until refuseTarget(nullptr).
    void refuseTarget(void* target);
    // Returns once no message of the target is being handled.
    void waitWhileHandling(void* target);

    bool isOpen() const { return mOpen.load(std::memory_order_acquire); }
    S32 pendingCount() const { return mPendingCount.load(std::memory_order_acquire); }
    // No message waits and none is being handled.
    bool isIdle();

protected:
    virtual bool wakePredicate() { return pendingCount() > 0; }
    // The two halves of shutdownQueue: refuse posts and release every waiter (now and
    // later); then, once no drainer runs, free the messages and the condition.
    void closeQueue();
    void freeAll();

private:
    static bool wakeOf(void* buffer);
    // Takes the first message; null when the list is empty.
    MediaMessage* takeFirst();
    void finishHandling(MediaMessage* message);

    Mutex mQueueMutex; // guards the list, the open flag and the refused target
    std::vector<MediaMessage*> mMessages;
    std::atomic<S32> mPendingCount{0};
    std::atomic<bool> mOpen{false};
    void* mRefusedTarget = nullptr;
    std::unique_ptr<Mutex> mConditionMutex;
    std::unique_ptr<Condition> mCondition;
    // What the drainer is handling, and the wait of those waiting for it to finish.
    std::atomic<void*> mHandling{nullptr};
    Mutex mHandledMutex;
    std::unique_ptr<Condition> mHandledCondition;
};
