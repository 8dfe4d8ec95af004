// RecordPool: records of one type cut from a chunk allocator and reused, for the many small
// records made and released at a high rate (queue records, packet notes). The free records
// are kept as a stack of addresses, not as a list linked through them: taking one then reads
// no released record, which by the time it is reused has mostly left the caches. The blocks
// go back once no record is in use.
#pragma once

#include "core/chunkAllocator.h"
#include "core/vector.h"

#include <new>

template <typename T> class RecordPool {
public:
    explicit RecordPool(S32 blockSize) : mBlocks(blockSize) {}
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // A value-initialised record.
    T* allocate() {
        void* slot = nullptr;
        if (!mFree.empty()) {
            slot = mFree.last();
            mFree.popBack();
        } else {
            slot = mBlocks.allocate(sizeof(T));
        }
        ++mInUse;
        return new (slot) T();
    }

    void release(T* record) {
        record->~T();
        mFree.pushBack(record);
        if (--mInUse == 0) {
            mBlocks.freeBlocks();
            mFree.clear();
        }
    }

    U32 inUse() const { return mInUse; }

private:
    ChunkAllocator mBlocks;
    Vector<void*> mFree;
    U32 mInUse = 0;
};
