// The producer-consumer buffer: its growth and keep limits, refused growth, and bytes
// moved between two threads by the consumer protocol.
#include "core/pcBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The byte at a position of the test stream: not periodic in any piece size used.
U8 streamByte(U64 position) {
    return U8(position * 131 + (position >> 9));
}

} // namespace

TEST(PCBuffer, GrowsByTheAppendPlusStepAndShrinksPastTheKeepLimit) {
    struct Case {
        const char* name;
        S32 growStep;
        S32 keepLimit;
        std::vector<U32> appends;
        U32 capacity; // after the appends
        U32 capacityAfterClear;
    };
    const Case cases[] = {
        {"first append", 100, 200, {10}, 110, 110},
        {"growth past the limit", 100, 200, {10, 101}, 311, 0},
        {"growth within the limit", 100, 400, {10, 101}, 311, 311},
        {"fits without growth", 100, 200, {10, 100}, 110, 110},
        {"empty append", 100, 200, {0}, 100, 100},
        {"negative step", -50, 200, {10, 5}, 15, 15},
        {"negative keep limit", 0, -1, {1}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PCBuffer buffer(c.growStep, c.keepLimit);
        const std::vector<U8> bytes(1000, 0x5A);
        U32 total = 0;
        for (U32 n : c.appends) {
            ASSERT_TRUE(buffer.append(bytes.data(), n));
            total += n;
        }
        EXPECT_EQ(buffer.capacity(), c.capacity);
        EXPECT_EQ(buffer.size(), total);
        EXPECT_TRUE(buffer.hasData());
        buffer.clear();
        EXPECT_EQ(buffer.capacity(), c.capacityAfterClear);
        EXPECT_EQ(buffer.size(), 0u);
        EXPECT_FALSE(buffer.hasData());
        EXPECT_EQ(buffer.items() == nullptr, c.capacityAfterClear == 0);
    }
}

TEST(PCBuffer, KeepsItsContentsWhenGrowthWouldPassFourGigabytes) {
    PCBuffer buffer(16, 0);
    const U8 text[] = "abc";
    ASSERT_TRUE(buffer.append(text, 3));
    EXPECT_FALSE(buffer.append(text, U32_MAX - 10)); // nothing is read from text
    EXPECT_EQ(buffer.size(), 3u);
    EXPECT_EQ(buffer.capacity(), 19u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.items()), 3), "abc");
    buffer.releaseStorage();
    EXPECT_EQ(buffer.capacity(), 0u);
    EXPECT_FALSE(buffer.hasData());
}

// A producer appends pieces of many sizes while the consumer drains the buffer as the web
// worker's consumer does, appending a NUL inside its lock; every byte must arrive once and
// in order.
TEST(PCBuffer, MovesMegabytesBetweenTwoThreadsWithoutLossOrReordering) {
    constexpr U64 TotalBytes = 4u << 20;
    PCBuffer buffer(1500, 3000);
    std::atomic<bool> producerDone{false};

    std::thread producer([&] {
        std::vector<U8> piece(4099);
        U64 position = 0;
        for (U32 round = 0; position < TotalBytes; ++round) {
            U32 n = U32(std::min<U64>(1 + (round * 577) % piece.size(), TotalBytes - position));
            for (U32 i = 0; i < n; ++i) {
                piece[i] = streamByte(position + i);
            }
            if (!buffer.append(piece.data(), n)) {
                break;
            }
            position += n;
        }
        producerDone.store(true);
    });

    U64 received = 0;
    U64 mismatches = 0;
    for (;;) {
        const bool done = producerDone.load();
        if (!buffer.hasData()) {
            if (done) {
                break;
            }
            std::this_thread::yield();
            continue;
        }
        buffer.lock();
        const U8 nul = 0;
        EXPECT_TRUE(buffer.append(&nul, 1));
        const U32 count = buffer.count() - 1;
        for (U32 i = 0; i < count; ++i) {
            mismatches += buffer.items()[i] != streamByte(received + i);
        }
        EXPECT_EQ(buffer.items()[count], 0);
        received += count;
        buffer.clear();
        buffer.unlock();
    }
    producer.join();
    EXPECT_EQ(received, TotalBytes);
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(buffer.size(), 0u);
}
