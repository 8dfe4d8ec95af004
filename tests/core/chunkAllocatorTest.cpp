// Bump allocation, block chaining and oversize pieces.
#include "core/chunkAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Both requests are smaller than one Alignment step, so each takes exactly one: 1 and 5 bytes put
// the second piece at data + Alignment and leave headUsed() at two steps.
TEST(ChunkAllocator, HandsOutAlignedPiecesFromTheHeadBlock) {
    ChunkAllocator pool(16376);
    const U8* data = static_cast<const U8*>(pool.headData());
    U8* first = static_cast<U8*>(pool.allocate(1));
    U8* second = static_cast<U8*>(pool.allocate(5));
    EXPECT_EQ(first, data);
    EXPECT_EQ(second, data + ChunkAllocator::Alignment);
    EXPECT_EQ(pool.headUsed(), 2 * ChunkAllocator::Alignment);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % alignof(void*), 0u);
}

TEST(ChunkAllocator, FullBlockStartsANewOneAndKeepsEarlierPieces) {
    ChunkAllocator pool(64);
    // 60 of the 64 bytes are gone after this, so the request for 10 more cannot fit and has to
    // start another block.
    char* early = static_cast<char*>(pool.allocate(60));
    std::strcpy(early, "still here");
    // Taken before the next allocate, because headData() then reports the new block.
    const void* firstBlock = pool.headData();
    char* late = static_cast<char*>(pool.allocate(10));
    EXPECT_NE(pool.headData(), firstBlock);
    EXPECT_EQ(late, pool.headData());
    EXPECT_STREQ(early, "still here");
}

TEST(ChunkAllocator, OversizePieceGetsItsOwnBlock) {
    ChunkAllocator pool(64);
    void* small = pool.allocate(8);
    char* big = static_cast<char*>(pool.allocate(1000));
    std::memset(big, 'x', 1000); // ASan checks the whole piece is ours
    // Landing 8 bytes after small shows that the oversize block did not become the head: the
    // half-used block goes on serving small requests.
    void* next = pool.allocate(8);
    EXPECT_EQ(static_cast<char*>(next), static_cast<char*>(small) + 8);
}
