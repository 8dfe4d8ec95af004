// PCBuffer: bytes handed from one producer thread to one consumer thread through a
// growable array under its own lock.
//
// The consumer tests hasData without the lock and stops when it is clear; otherwise it
// locks, may append a NUL to read the contents as text, reads items and count, hands them
// on, clears and unlocks. The mutex is recursive, so append and clear inside the lock are
// allowed.
#pragma once

#include "platform/platformMutex.h"
#include "platform/types.h"

#include <atomic>

class PCBuffer {
public:
    // Each growth adds the appended size plus growStep (negative counts as 0); a clear
    // frees storage larger than keepLimit bytes.
    PCBuffer(S32 growStep, S32 keepLimit);
    ~PCBuffer();
    PCBuffer(const PCBuffer&) = delete;
    PCBuffer& operator=(const PCBuffer&) = delete;

    // Appends under the lock. False, with the buffer as it was, when the buffer would
    // pass 4 GB.
    bool append(const void* bytes, U32 n);
    // Empties under the lock, keeping the storage unless it is larger than keepLimit.
    void clear();
    // Empties under the lock and frees the storage.
    void releaseStorage();
    // The bytes in use, read under the lock.
    U32 size();

    // Set by every append, cleared by clear and releaseStorage; any thread may test it
    // without the lock.
    bool hasData() const { return mHasData.load(std::memory_order_acquire); }

    // For a consumer that reads the contents directly: items and count are valid only
    // between lock and unlock.
    void lock() { mMutex.lock(true); }
    void unlock() { mMutex.unlock(); }
    const U8* items() const { return mItems; }
    U32 count() const { return mCount; }
    U32 capacity() const { return mCapacity; }

private:
    void freeStorage();

    Mutex mMutex; // guards everything but mHasData
    U8* mItems = nullptr;
    U32 mCount = 0;
    U32 mCapacity = 0;
    const U32 mGrowStep;
    const S32 mKeepLimit;
    std::atomic<bool> mHasData{false};
};
