// ScratchArray: a temporary array of a query or a frame, taken from the scratch block and
// given back when it goes; when the block has no room it lives on the heap instead, so a
// full block slows a query down but never cuts its answer short. Arrays must go in the
// reverse order of their making, as the block is a stack.
#pragma once

#include "platform/scratchBlock.h"
#include "platform/types.h"

#include <cstring>
#include <memory>
#include <type_traits>

template <class T>
class ScratchArray {
    static_assert(std::is_trivially_copyable<T>::value, "scratch holds plain values only");

public:
    explicit ScratchArray(U32 count) : mBytes(U32(count * sizeof(T))) {
        if (mBytes == 0) {
            return;
        }
        mData = reinterpret_cast<T*>(ScratchBlock::take(mBytes));
        if (!mData) {
            mHeap.reset(new T[count]);
            mData = mHeap.get();
        }
    }
    ~ScratchArray() {
        if (mData && !mHeap) {
            ScratchBlock::giveBack(mBytes);
        }
    }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    T* data() { return mData; }
    T& operator[](U32 index) { return mData[index]; }
    void clear() {
        if (mData) {
            std::memset(static_cast<void*>(mData), 0, mBytes);
        }
    }
    bool onHeap() const { return mHeap != nullptr; }

private:
    U32 mBytes;
    T* mData = nullptr;
    std::unique_ptr<T[]> mHeap;
};
