// Tests of the counting semaphore.
#include "platform/platformSemaphore.h"

#include <gtest/gtest.h>

#include <thread>

// Checks that a semaphore grants exactly as many acquires as its starting count and releases
// allow, first without blocking and then with a second thread that waits.
TEST(UnnamedSemaphore, NonBlockingAcquiresStopAtTheCount) {
    for (U32 count : {0u, 1u, 3u}) {
        SCOPED_TRACE(count);
        UnnamedSemaphore semaphore(count);
        for (U32 i = 0; i < count; ++i) {
            EXPECT_TRUE(semaphore.acquire(false)) << "acquire " << i;
        }
        EXPECT_FALSE(semaphore.acquire(false));
        semaphore.release();
        EXPECT_TRUE(semaphore.acquire(false));
        EXPECT_FALSE(semaphore.acquire(false));
    }
}

TEST(UnnamedSemaphore, BlockingAcquireReturnsAfterRelease) {
    UnnamedSemaphore semaphore(0);
    bool acquired[2] = {false, false};
    std::thread waiter([&] {
        acquired[0] = semaphore.acquire(true);
        acquired[1] = semaphore.acquire(true);
    });
    // The releases may come before or after the waiter's acquires, because the count keeps them.
    semaphore.release();
    semaphore.release();
    // The flags are plain bools, so they may be read only after the join.
    waiter.join();
    EXPECT_TRUE(acquired[0]);
    EXPECT_TRUE(acquired[1]);
    EXPECT_FALSE(semaphore.acquire(false));
}
