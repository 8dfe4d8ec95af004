// Bump allocation over chained blocks.
#include "core/chunkAllocator.h"

#include "platform/platformMemory.h"

// Hands out memory by advancing an offset inside the block at the head of a singly linked chain.
// Small requests share the head until one no longer fits and a fresh block goes in front; requests
// above the block size are linked in separately. Pieces are not released one by one: freeBlocks,
// which the destructor also runs, drops the whole chain, and the next allocate starts a new one.
struct ChunkAllocator::Block {
    Block* next;
    U32 used;
    U32 size;
    // The data area follows the header, aligned.
    U8* data() { return reinterpret_cast<U8*>(this) + HeaderSize; }
    static constexpr U32 HeaderSize = 16;
};

namespace {
U32 roundUp(U32 n, U32 alignment) {
    return (n + alignment - 1) / alignment * alignment;
}
} // namespace

ChunkAllocator::ChunkAllocator(S32 blockSize) : mBlockSize(blockSize > 0 ? blockSize : 1) {
    mHead = newBlock(static_cast<U32>(mBlockSize));
}

ChunkAllocator::~ChunkAllocator() {
    freeBlocks();
}

ChunkAllocator::Block* ChunkAllocator::newBlock(U32 dataSize) {
    static_assert(sizeof(Block) <= Block::HeaderSize, "block header must fit its slot");
    void* memory = memoryAlloc(Block::HeaderSize + static_cast<std::size_t>(dataSize),
                               __FILE__, __LINE__);
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->used = 0;
    block->size = dataSize;
    return block;
}

void* ChunkAllocator::allocate(U32 n) {
    U32 blockSize = static_cast<U32>(mBlockSize);
    if (n > blockSize) {
        // An oversize piece gets its own block behind the head, so the head's room stays
        // usable.
        Block* own = newBlock(n);
        own->used = n;
        if (mHead) {
            own->next = mHead->next;
            mHead->next = own;
        } else {
            mHead = own;
        }
        return own->data();
    }
    // The size test matters after freeBlocks: an oversize piece may then be the head, and its
    // block must not be shared like an ordinary one.
    if (!mHead || mHead->size != blockSize || mHead->used + n > blockSize) {
        Block* block = newBlock(blockSize);
        block->next = mHead;
        mHead = block;
    }
    U8* result = mHead->data() + mHead->used;
    mHead->used = roundUp(mHead->used + n, Alignment);
    // With a block size of 100, a 97-byte piece rounds up to 104 and is held to 100, so the next
    // byte opens a new block.
    if (mHead->used > blockSize) {
        mHead->used = blockSize;
    }
    return result;
}

void ChunkAllocator::freeBlocks() {
    while (mHead) {
        Block* next = mHead->next;
        memoryFree(mHead);
        mHead = next;
    }
}

U32 ChunkAllocator::headUsed() const {
    return mHead ? mHead->used : 0;
}

const void* ChunkAllocator::headData() const {
    return mHead ? mHead->data() : nullptr;
}
