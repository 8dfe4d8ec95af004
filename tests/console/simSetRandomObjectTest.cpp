// "getRandomObject": a member picked by the process-wide generator's next draw.
#include "console/simSet.h"

#include "console/simTestSupport.h"
#include "math/mRandom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how a script call to getRandomObject picks a member of a set. The fixture registers a set
// and, on request, plain members; TearDown deletes the set first and then its former members. The
// tests seed the shared generator, pick, and compare its state afterwards to see how many draws
// were made.
class RandomObject : public testing::Test {
protected:
    void SetUp() override {
        mSet = registered(new SimSet);
        ASSERT_TRUE(mSet);
    }
    void TearDown() override {
        if (mSet) {
            mSet->deleteSelf(); // a set does not own its members
        }
        for (SimObject* member : mMembers) {
            member->deleteSelf();
        }
    }

    void addMembers(U32 count) {
        for (U32 i = 0; i < count; ++i) {
            SimObject* member = registered(new SimObject);
            ASSERT_TRUE(member);
            mMembers.push_back(member);
            mSet->addObject(member);
        }
    }

    std::string pick() { return callMethod(mSet, "getRandomObject"); }

    SimSet* mSet = nullptr;
    std::vector<SimObject*> mMembers;
};

} // namespace

TEST_F(RandomObject, AnEmptySetAnswersZeroWithoutADraw) {
    ProcessRandom.setSeed(7);
    EXPECT_EQ(pick(), "0");
    EXPECT_EQ(ProcessRandom.getState(), 7);
}

TEST_F(RandomObject, TakesTheDrawModuloTheMemberCount) {
    addMembers(3);
    ProcessRandom.setSeed(1);
    // The draws 16807, 282475249 and 1622650073 modulo 3.
    const U32 expectedIndexes[] = {1, 1, 2};
    // For example, 16807 is 3 * 5602 + 1, so the first pick is the member at index 1.
    for (U32 index : expectedIndexes) {
        SCOPED_TRACE(index);
        EXPECT_EQ(pick(), idText(mMembers[index]));
    }
    // The state equals the last draw, which shows that three picks took three draws.
    EXPECT_EQ(ProcessRandom.getState(), 1622650073);
}
