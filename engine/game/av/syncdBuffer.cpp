// The media message queue: posting, draining, removal and the waits of both ends.
#include "game/av/syncdBuffer.h"

#include "platform/platformCondition.h"
#include "platform/platformMemory.h"

// Passes heap-allocated messages from posting threads to one drainer. postMessage appends under
// the queue mutex and signals the condition; the drainer takes the oldest message, runs
// handleMessage without that mutex, and finishHandling then frees the message and wakes the
// threads in waitWhileHandling. mPendingCount follows the list's length so that the wake predicate
// can run without the queue mutex. initQueue must come before the first post, and closeQueue
// before the condition can be freed. A message owns its data block, which has to suit memoryFree.
MediaMessage::~MediaMessage() {
    if (data) {
        memoryFree(data);
    }
}

namespace {

struct HandlingWait {
    std::atomic<void*>* handling;
    void* target;
};

bool handlingOver(void* data) {
    const HandlingWait* wait = static_cast<HandlingWait*>(data);
    // Compares with the one target, not with null, so the wait also ends once the drainer has
    // moved on to a message of another target.
    return wait->handling->load(std::memory_order_acquire) != wait->target;
}

} // namespace

bool SyncdBuffer::wakeOf(void* data) {
    return static_cast<SyncdBuffer*>(data)->wakePredicate();
}

SyncdBuffer::SyncdBuffer() : mHandledCondition(std::make_unique<Condition>()) {}

SyncdBuffer::~SyncdBuffer() {
    freeAll();
}

void SyncdBuffer::initQueue() {
    ScopedMutexLock lock(mQueueMutex);
    if (mOpen.load(std::memory_order_acquire)) {
        return;
    }
    mConditionMutex = std::make_unique<Mutex>();
    mCondition = std::make_unique<Condition>();
    // Opened last: postMessage signals the condition without a null check and relies on the open
    // flag for its existence.
    mOpen.store(true, std::memory_order_release);
}

void SyncdBuffer::shutdownQueue() {
    closeQueue();
    freeAll();
}

void SyncdBuffer::closeQueue() {
    ScopedMutexLock lock(mQueueMutex);
    if (!mOpen.load(std::memory_order_acquire)) {
        return;
    }
    mOpen.store(false, std::memory_order_release);
    mCondition->releaseAll(*mConditionMutex);
}

// Called once the queue is closed and no drainer runs: the condition goes with the messages.
void SyncdBuffer::freeAll() {
    // clear takes the queue mutex itself, so it runs before the lock below.
    clear();
    ScopedMutexLock lock(mQueueMutex);
    if (!mOpen.load(std::memory_order_acquire)) {
        mCondition.reset();
        mConditionMutex.reset();
    }
}

bool SyncdBuffer::postMessage(S32 kind, void* target, void* data, S32 a, S32 b, F32 value, S32 c,
                              S32 d) {
    // Built before the lock to keep the allocation outside it. The data belongs to the queue from
    // here on, even when the post is refused, so the caller must not free it after a false result.
    MediaMessage* message = new MediaMessage;
    message->kind = kind;
    message->target = target;
    message->data = data;
    message->a = a;
    message->b = b;
    message->value = value;
    message->c = c;
    message->d = d;
    ScopedMutexLock lock(mQueueMutex);
    // A null target passes, because a null mRefusedTarget means that nothing is refused.
    if (!mOpen.load(std::memory_order_acquire) || (target && target == mRefusedTarget)) {
        delete message;
        return false;
    }
    mMessages.push_back(message);
    mPendingCount.fetch_add(1, std::memory_order_acq_rel);
    // The waiter reads only the count under the condition's mutex, so signalling while the
    // queue lock is held cannot deadlock.
    mCondition->signal(*mConditionMutex, wakeOf, this);
    return true;
}

bool SyncdBuffer::clear() {
    ScopedMutexLock lock(mQueueMutex);
    const bool any = !mMessages.empty();
    for (MediaMessage* message : mMessages) {
        delete message;
    }
    mMessages.clear();
    mPendingCount.store(0, std::memory_order_release);
    return any;
}

bool SyncdBuffer::removeFor(void* target) {
    ScopedMutexLock lock(mQueueMutex);
    bool any = false;
    for (U32 i = 0; i < mMessages.size();) {
        // The index moves on only past a message that stays, as erase shifts the next one into the
        // same slot. With targets A, A, B, removing A erases slot 0 twice and then steps over B.
        if (mMessages[i]->target != target) {
            ++i;
            continue;
        }
        delete mMessages[i];
        mMessages.erase(mMessages.begin() + i);
        mPendingCount.fetch_sub(1, std::memory_order_acq_rel);
        any = true;
    }
    return any;
}

MediaMessage* SyncdBuffer::takeFirst() {
    ScopedMutexLock lock(mQueueMutex);
    if (mMessages.empty()) {
        return nullptr;
    }
    MediaMessage* message = mMessages[0];
    mMessages.erase(mMessages.begin());
    mPendingCount.fetch_sub(1, std::memory_order_acq_rel);
    // Recorded before the lock is released, so that isIdle cannot find the list empty and miss a
    // message with a target that is still to be handled.
    mHandling.store(message->target, std::memory_order_release);
    return message;
}

void SyncdBuffer::finishHandling(MediaMessage* message) {
    // Freed before mHandling is cleared, so a thread let go by waitWhileHandling finds the message
    // already gone.
    delete message;
    mHandling.store(nullptr, std::memory_order_release);
    mHandledCondition->broadcast(mHandledMutex, nullptr, nullptr);
}

void SyncdBuffer::drain(bool wait) {
    while (MediaMessage* message = takeFirst()) {
        handleMessage(*message);
        finishHandling(message);
    }
    if (!wait) {
        return;
    }
    Condition* condition = nullptr;
    Mutex* conditionMutex = nullptr;
    {
        // The lock covers only the reading of the pointers. Holding it through the wait would
        // block postMessage and with it the wake-up.
        ScopedMutexLock lock(mQueueMutex);
        condition = mCondition.get();
        conditionMutex = mConditionMutex.get();
    }
    // The queue's own shutdown joins its drainer before freeing the condition.
    if (condition) {
        condition->wait(*conditionMutex, wakeOf, this);
        conditionMutex->unlock();
    }
}

void SyncdBuffer::drainQueued() {
    // The count is read once: with three messages queued and a handler posting two more, three are
    // handled and two stay.
    for (S32 left = pendingCount(); left > 0; --left) {
        MediaMessage* message = takeFirst();
        // A handler may have removed messages that the count still includes.
        if (!message) {
            return;
        }
        handleMessage(*message);
        finishHandling(message);
    }
}

void SyncdBuffer::refuseTarget(void* target) {
    ScopedMutexLock lock(mQueueMutex);
    mRefusedTarget = target;
}

void SyncdBuffer::waitWhileHandling(void* target) {
    HandlingWait wait{&mHandling, target};
    // Must not be called from a handler of the same target: mHandling changes only after that
    // handler returns, so the wait would not end.
    if (handlingOver(&wait)) {
        return;
    }
    mHandledCondition->wait(mHandledMutex, handlingOver, &wait);
    mHandledMutex.unlock();
}

bool SyncdBuffer::isIdle() {
    ScopedMutexLock lock(mQueueMutex);
    return mMessages.empty() && mHandling.load(std::memory_order_acquire) == nullptr;
}
