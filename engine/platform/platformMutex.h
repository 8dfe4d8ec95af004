// Recursive mutex and the holder that unlocks it when a block is left.
#pragma once

#include "platform/types.h"

struct MutexData;

// A recursive mutex: the owning thread may lock it again and must unlock it as often.
// Failures are logged with their error code and its text.
class Mutex {
public:
    Mutex();
    virtual ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Waits for the lock when block is true, only tries when false; false on failure.
    bool lock(bool block = true);
    void unlock();

private:
    friend class Condition; // waits on the native mutex
    MutexData* mData;
};

// Holds at most one mutex and unlocks it when released or destroyed.
class ScopedMutexLock {
public:
    ScopedMutexLock() = default;
    explicit ScopedMutexLock(Mutex& mutex) { acquire(mutex, true); }
    ~ScopedMutexLock() { release(); }
    ScopedMutexLock(const ScopedMutexLock&) = delete;
    ScopedMutexLock& operator=(const ScopedMutexLock&) = delete;

    // Remembers the mutex only when the lock succeeded. A mutex held before is released
    // first, so no lock level is ever lost.
    bool acquire(Mutex& mutex, bool block) {
        release();
        if (!mutex.lock(block)) {
            return false;
        }
        mMutex = &mutex;
        return true;
    }

    void release() {
        if (mMutex != nullptr) {
            mMutex->unlock();
            mMutex = nullptr;
        }
    }

private:
    Mutex* mMutex = nullptr;
};
