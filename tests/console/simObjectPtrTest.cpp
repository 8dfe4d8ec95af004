// Weak object pointers.
#include "console/simObjectPtr.h"

#include "console/sim.h"
#include "console/simTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// Checks that a SimObjectPtr becomes null when its target is deleted, and that its watch on the
// target follows assignment, destruction and moves within a vector.
TEST(SimObjectPtr, DeletingTheTargetClearsEveryPointerButKeepsTheIds) {
    SimObject* target = registered(new SimObject);
    ASSERT_TRUE(target);
    SimObjectId id = target->getId();
    SimObjectPtr<SimObject> first(target);
    SimObjectPtr<SimObject> second;
    // Set by assignment where the first was set by its constructor, so both ways of starting a
    // watch are covered.
    second = target;
    target->deleteSelf();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(first.getId(), id);
    EXPECT_EQ(second.getId(), id);
}

TEST(SimObjectPtr, ReassignmentMovesTheWatch) {
    SimObject* target = registered(new SimObject);
    SimObject* other = registered(new SimObject);
    ASSERT_TRUE(target && other);
    // A released pointer must leave no watch behind: deleting the target afterwards would
    // write into freed memory, which ASan reports.
    auto released = std::make_unique<SimObjectPtr<SimObject>>(target);
    *released = target;
    *released = other;
    *released = nullptr;
    // Assigning null drops the id as well, unlike deletion of the target, which keeps it.
    EXPECT_EQ(released->getId(), 0u);
    *released = target;
    released.reset();
    target->deleteSelf();
    other->deleteSelf();
}

TEST(SimObjectPtr, PointersInAGrowingVectorStayWatched) {
    SimObject* target = registered(new SimObject);
    ASSERT_TRUE(target);
    Vector<SimObjectPtr<SimObject>> pointers;
    for (int i = 0; i < 40; ++i) {
        pointers.pushBack(SimObjectPtr<SimObject>(target));
    }
    // Shifts the later pointers down one place, so their watches must follow them to the new
    // addresses.
    pointers.eraseAt(3);
    target->deleteSelf();
    for (const SimObjectPtr<SimObject>& pointer : pointers) {
        EXPECT_TRUE(pointer.isNull());
    }
}
