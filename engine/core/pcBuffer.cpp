// The producer-consumer byte buffer.
#include "core/pcBuffer.h"

#include "core/log.h"
#include "platform/platformMemory.h"

// Gathers bytes in one array until the consumer clears it. The flag changes together with the
// count under the lock, so the consumer can skip locking when there is nothing to take.
PCBuffer::PCBuffer(S32 growStep, S32 keepLimit)
    : mGrowStep(growStep > 0 ? U32(growStep) : 0), mKeepLimit(keepLimit) {}

PCBuffer::~PCBuffer() {
    freeStorage();
}

bool PCBuffer::append(const void* bytes, U32 n) {
    ScopedMutexLock lock(mMutex);
    if (mCapacity == 0 || U64(mCount) + n > mCapacity) {
        // Adds to the whole capacity, not just the shortfall: capacity 100, count 90, 20 new bytes
        // and step 50 give 170. The 64-bit sum cannot wrap before the limit test.
        const U64 grown = U64(mCapacity) + n + mGrowStep;
        if (grown > U32_MAX) {
            Con::logError("PCBuffer::append: %u more bytes would pass 4 GB", n);
            return false;
        }
        // May move the array, so a pointer taken from items earlier is no longer valid.
        mItems = static_cast<U8*>(ENV_REALLOC(mItems, grown));
        mCapacity = U32(grown);
    }
    memoryCopy(mItems + mCount, bytes, n);
    mCount += n;
    mHasData.store(true, std::memory_order_release);
    return true;
}

void PCBuffer::clear() {
    ScopedMutexLock lock(mMutex);
    mCount = 0;
    mHasData.store(false, std::memory_order_release);
    // A negative keepLimit frees the storage on every clear.
    if (S64(mCapacity) > S64(mKeepLimit)) {
        freeStorage();
    }
}

void PCBuffer::releaseStorage() {
    ScopedMutexLock lock(mMutex);
    mCount = 0;
    mHasData.store(false, std::memory_order_release);
    freeStorage();
}

U32 PCBuffer::size() {
    ScopedMutexLock lock(mMutex);
    return mCount;
}

void PCBuffer::freeStorage() {
    memoryFree(mItems);
    mItems = nullptr;
    mCapacity = 0;
}
