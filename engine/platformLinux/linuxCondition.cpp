// Condition variable over a POSIX condition on the monotonic clock, with its list of
// waiters and the released state used at shutdown.
#include "platform/platformCondition.h"

#include "core/log.h"
#include "core/vector.h"
#include "platform/platformMutex.h"
#include "platform/platformThread.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <pthread.h>

// Defined in linuxMutex.cpp.
pthread_mutex_t* nativeMutex(MutexData* data);

// waitersMutex is a leaf lock: it may be taken while the caller's mutex is held, never the
// other way round.
struct ConditionData {
    pthread_cond_t cond{};
    std::atomic<bool> released{false};
    Mutex waitersMutex;
    // Null entries stand for threads not created through Thread.
    Vector<const ThreadRecord*> waiters;
};

namespace {

constexpr U32 ReleaseRounds = 5;
constexpr U32 ReleasePauseMs = 50;

bool predicateHolds(ConditionPredicate predicate, void* data) {
    return predicate != nullptr && predicate(data);
}

void addWaiter(ConditionData& condition, const ThreadRecord* record) {
    ScopedMutexLock lock(condition.waitersMutex);
    condition.waiters.pushBack(record);
}

// Removes one entry only: several threads without a record all appear as null.
void removeWaiter(ConditionData& condition, const ThreadRecord* record) {
    ScopedMutexLock lock(condition.waitersMutex);
    Vector<const ThreadRecord*>& waiters = condition.waiters;
    waiters.eraseAt(U32(waiters.indexOf(record)));
}

U32 waiterCount(ConditionData& condition) {
    ScopedMutexLock lock(condition.waitersMutex);
    return condition.waiters.size();
}

// The monotonic time timeoutMs from now; immune to changes of the wall clock.
timespec deadlineAfter(S32 timeoutMs) {
    const U64 ms = timeoutMs > 0 ? static_cast<U64>(timeoutMs) : 0;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const U64 nanoseconds = static_cast<U64>(now.tv_nsec) + (ms % 1000) * 1000000;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(ms / 1000 + nanoseconds / 1000000000);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    return deadline;
}

void linuxConditionSleepMs(U32 ms) {
    timespec remaining{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

// Registers the caller, locks the mutex and waits (until the deadline when there is one)
// while the condition is not released and the predicate does not hold. Returns 0, the
// failure of the last wait (TimedOut for a time-out) or Released; the mutex stays locked.
S32 runWait(ConditionData& condition, Mutex& mutex, pthread_mutex_t* native,
            ConditionPredicate predicate, void* data, const timespec* deadline) {
    const ThreadRecord* self = currentThreadRecord();
    addWaiter(condition, self);
    mutex.lock(true);
    int error = 0;
    while (error == 0 && !condition.released.load() && !predicateHolds(predicate, data)) {
        error = deadline != nullptr ? pthread_cond_timedwait(&condition.cond, native, deadline)
                                    : pthread_cond_wait(&condition.cond, native);
    }
    removeWaiter(condition, self);
    if (condition.released.load()) {
        return Condition::Released;
    }
    return error == ETIMEDOUT ? Condition::TimedOut : error;
}

int initMonotonicCondition(pthread_cond_t* cond) {
    pthread_condattr_t attributes;
    int error = pthread_condattr_init(&attributes);
    if (error != 0) {
        return error;
    }
    error = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    if (error == 0) {
        error = pthread_cond_init(cond, &attributes);
    }
    pthread_condattr_destroy(&attributes);
    return error;
}

} // namespace

Condition::Condition() : mData(new ConditionData) {
    const int error = initMonotonicCondition(&mData->cond);
    if (error != 0) {
        Con::logError("unable to initialize condition, error: %d", error);
    }
}

Condition::~Condition() {
    pthread_cond_destroy(&mData->cond);
    delete mData;
}

S32 Condition::wait(Mutex& mutex, ConditionPredicate predicate, void* data) {
    return runWait(*mData, mutex, nativeMutex(mutex.mData), predicate, data, nullptr);
}

S32 Condition::timedWait(Mutex& mutex, S32 timeoutMs, ConditionPredicate predicate, void* data) {
    if (timeoutMs > LargeTimeoutMs) {
        Con::logWarning("%d timeout value is very large!", timeoutMs);
    }
    const timespec deadline = deadlineAfter(timeoutMs);
    return runWait(*mData, mutex, nativeMutex(mutex.mData), predicate, data, &deadline);
}

void Condition::signal(Mutex& mutex, ConditionPredicate predicate, void* data) {
    ScopedMutexLock lock(mutex);
    if (predicate == nullptr || predicate(data)) {
        pthread_cond_signal(&mData->cond);
    }
}

void Condition::broadcast(Mutex& mutex, ConditionPredicate predicate, void* data) {
    ScopedMutexLock lock(mutex);
    if (predicate == nullptr || predicate(data)) {
        pthread_cond_broadcast(&mData->cond);
    }
}

// Waiters check released under the mutex and the broadcast happens under it, so no waiter
// can miss the wake-up; the rounds cover waiters still busy leaving their wait.
void Condition::releaseAll(Mutex& mutex) {
    mData->released.store(true);
    for (U32 round = 0; round < ReleaseRounds && waiterCount(*mData) > 0; ++round) {
        mutex.lock(true);
        pthread_cond_broadcast(&mData->cond);
        mutex.unlock();
        linuxConditionSleepMs(ReleasePauseMs);
    }
}
