/*
 * Checks a shared block that hands out space upwards from a top offset and takes it back when an
 * earlier top is restored; the fixture creates the block before each test and destroys it
 * afterwards, so offsets start at 0.
 */
#include "platform/scratchBlock.h"

#include <gtest/gtest.h>

namespace {

class ScratchBlockTest : public ::testing::Test {
protected:
    void SetUp() override { ScratchBlock::create(); }
    void TearDown() override { ScratchBlock::destroy(); }
};

TEST_F(ScratchBlockTest, TakesAreAlignedAndRefusedPastTheEnd) {
    U8* first = ScratchBlock::take(3);
    U8* second = ScratchBlock::take(8);
    ASSERT_NE(first, nullptr);
    // The 3 bytes are rounded up to 8, so the second piece starts at 8 and the top ends at 16.
    EXPECT_EQ(second - first, 8);
    EXPECT_EQ(ScratchBlock::top(), 16u);

    // A refused take must leave the top alone, so the remaining bytes can still be taken below.
    EXPECT_EQ(ScratchBlock::take(ScratchBlock::SizeBytes), nullptr);
    EXPECT_EQ(ScratchBlock::top(), 16u);
    EXPECT_NE(ScratchBlock::take(ScratchBlock::SizeBytes - 16), nullptr);
    EXPECT_EQ(ScratchBlock::bytesFree(), 0u);
    EXPECT_EQ(ScratchBlock::take(1), nullptr);
}

TEST_F(ScratchBlockTest, RestoringASavedTopGivesBackEverythingAboveIt) {
    ScratchBlock::take(24);
    const U32 saved = ScratchBlock::top();
    ScratchBlock::take(100);
    ScratchBlock::take(5000);
    ScratchBlock::restoreTop(saved);
    EXPECT_EQ(ScratchBlock::top(), saved);

    // A stale top from before a give-back must not hand out space twice.
    const U32 stale = saved + 64;
    ScratchBlock::restoreTop(stale);
    EXPECT_EQ(ScratchBlock::top(), saved);
}

} // namespace
