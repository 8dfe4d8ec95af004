// ChunkAllocator: a bump allocator over a chain of fixed-size blocks, for many small
// allocations that are all released together (interned texts, syntax trees, pools).
#pragma once

#include "platform/types.h"

class ChunkAllocator {
public:
    // Pieces are aligned to this many bytes, enough for pointers and doubles.
    static constexpr U32 Alignment = 8;

    explicit ChunkAllocator(S32 blockSize);
    ~ChunkAllocator();
    ChunkAllocator(const ChunkAllocator&) = delete;
    ChunkAllocator& operator=(const ChunkAllocator&) = delete;

    // Returns n bytes valid until the blocks are freed. A request larger than the block
    // size gets a block of its own.
    void* allocate(U32 n);
    void freeBlocks();

    S32 blockSize() const { return mBlockSize; }
    // Bytes handed out from the current block (for tests and statistics).
    U32 headUsed() const;
    const void* headData() const;

private:
    struct Block;
    Block* newBlock(U32 dataSize);

    Block* mHead = nullptr;
    S32 mBlockSize;
};
