// Datablocks: the id range, "DataBlockGroup", modification keys and "deleteDataBlocks".
#include "console/simDatablock.h"

#include "console/sim.h"
#include "console/simGroup.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"
#include "console/simTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how datablocks get their ids and modification keys and how the whole set is cleared. A
// block takes its datablock id before it is registered; when no id is left it is deleted and null
// comes back, so callers check the result. The fixture runs deleteDataBlocks before and after each
// test, because the exact ids, keys and group size expected here hold only if no datablock exists
// at the start.
SimDataBlock* newDataBlock() {
    SimDataBlock* block = new SimDataBlock;
    if (!block->assignDataBlockId()) {
        delete block;
        return nullptr;
    }
    return registered(block);
}

class DataBlocks : public testing::Test {
protected:
    void SetUp() override { callFunction("deleteDataBlocks"); }
    void TearDown() override { callFunction("deleteDataBlocks"); }
};

} // namespace

TEST_F(DataBlocks, IdsAndKeysStartAgainAfterDeleteDataBlocks) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SimDataBlock* first = newDataBlock();
        SimDataBlock* second = newDataBlock();
        ASSERT_TRUE(first && second);
        // Ids start at 3 and keys at 0. The second round sees 3, 4, 0 and 1 again only if the
        // clear resets both.
        EXPECT_EQ(first->getId(), 3u);
        EXPECT_EQ(second->getId(), 4u);
        EXPECT_EQ(first->getModifiedKey(), 0u);
        EXPECT_EQ(second->getModifiedKey(), 1u);
        EXPECT_EQ(first->getGroup(), Sim::dataBlockGroup());
        EXPECT_EQ(first->getFlags() & 0xC0u, 0xC0u);
        callFunction("deleteDataBlocks");
        EXPECT_TRUE(Sim::dataBlockGroup()->empty());
    }
}

TEST_F(DataBlocks, DeclaredFieldsTakeANewKeyAndDynamicOnesDoNot) {
    SimDataBlock* block = newDataBlock();
    ASSERT_TRUE(block);
    U32 key = block->getModifiedKey();
    block->setFieldByName(internString("someDynamicField"), nullptr, "1");
    EXPECT_EQ(block->getModifiedKey(), key);
    block->setFieldByName(internString("internalName"), nullptr, "x");
    EXPECT_GT(block->getModifiedKey(), key);
}

TEST_F(DataBlocks, TheIdRangeHoldsAtMost4096) {
    SimDataBlock* explicitId = new SimDataBlock;
    explicitId->setId(3);
    ASSERT_TRUE(explicitId->assignDataBlockId());
    ASSERT_TRUE(registered(explicitId));
    // Starts at 1 because the block that was given id 3 explicitly already fills one of the
    // places.
    for (U32 i = 1; i < SimDataBlock::IdCount; ++i) {
        SimDataBlock* block = newDataBlock();
        ASSERT_TRUE(block) << i;
        ASSERT_GE(block->getId(), SimDataBlock::FirstId);
        ASSERT_LE(block->getId(), SimDataBlock::LastId);
    }
    EXPECT_EQ(Sim::dataBlockGroup()->size(), SimDataBlock::IdCount);
    {
        CapturedLog log;
        EXPECT_EQ(newDataBlock(), nullptr);
        EXPECT_EQ(log.containing("SimDataBlock::assignDataBlockId: all 4096 datablock ids").size(),
                  1u);
    }
    // An id a deleted datablock left is handed out again.
    Sim::lookupObjectById(100)->deleteSelf();
    // Every other id of the range is still taken, so 100 is the only one that can come back.
    SimDataBlock* reused = newDataBlock();
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->getId(), 100u);
}
