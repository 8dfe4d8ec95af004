// Memory functions: resizing keeps contents; running out ends the program clearly.
#include "platform/platformMemory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MemoryFunctions, ReallocKeepsContentsAndZeroFrees) {
    char* block = static_cast<char*>(ENV_ALLOC(8));
    std::memcpy(block, "1234567", 8);
    // Growing from 8 bytes to a megabyte may move the block, so the returned pointer has to
    // replace the old one.
    block = static_cast<char*>(ENV_REALLOC(block, 1 << 20));
    EXPECT_STREQ(block, "1234567");
    // This call has already freed the block, so no memoryFree follows for it.
    EXPECT_EQ(ENV_REALLOC(block, 0), nullptr);
    memoryFree(nullptr);
}

TEST(MemoryFunctions, AllocationFailureEndsTheProgramWithAMessage) {
    // The statement runs in a child process, so neither the countdown nor the exit reaches other
    // tests. With a countdown of 2 the second allocation fails, hence 32 bytes in the message.
    EXPECT_EXIT(
        {
            setAllocationFailureCountdown(2);
            void* first = ENV_ALLOC(16);
            void* second = ENV_ALLOC(32);
            memoryFree(first);
            memoryFree(second);
        },
        testing::ExitedWithCode(1), "Out of memory: could not allocate 32 bytes");
}

TEST(MemoryFunctions, ProcessFiguresAreReadable) {
    EXPECT_GT(getProcessMemoryUsage(), 0u);
    recordPhysicalMemory();
    EXPECT_GT(getPhysicalMemoryTotal(), 0u);
    EXPECT_GT(getPhysicalMemoryAvailable(), 0u);
    EXPECT_LE(getPhysicalMemoryAvailable(), getPhysicalMemoryTotal());
}
