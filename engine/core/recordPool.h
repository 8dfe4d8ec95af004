// RecordPool: records of one type cut from a chunk allocator and reused through a free list,
// for the many small records made and released at a high rate (queue records, packet notes).
// The blocks go back once no record is in use.
#pragma once

#include "core/chunkAllocator.h"

#include <new>

template <typename T> class RecordPool {
public:
    static_assert(sizeof(T) >= sizeof(void*), "a free record holds the free list's link");

    explicit RecordPool(S32 blockSize) : mBlocks(blockSize) {}
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // A value-initialised record.
    T* allocate() {
        void* slot = mFreeList;
        if (slot) {
            mFreeList = mFreeList->next;
        } else {
            slot = mBlocks.allocate(sizeof(T));
        }
        ++mInUse;
        return new (slot) T();
    }

    void release(T* record) {
        record->~T();
        FreeSlot* slot = reinterpret_cast<FreeSlot*>(record);
        slot->next = mFreeList;
        mFreeList = slot;
        if (--mInUse == 0) {
            mBlocks.freeBlocks();
            mFreeList = nullptr;
        }
    }

    U32 inUse() const { return mInUse; }

private:
    struct FreeSlot {
        FreeSlot* next;
    };

    ChunkAllocator mBlocks;
    FreeSlot* mFreeList = nullptr;
    U32 mInUse = 0;
};
