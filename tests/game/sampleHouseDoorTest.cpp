// The sample world's house door, as the mission places it and the building's server script
// drives it: its trigger made beside it, its opening for a member who comes near, heard once
// at the end of its sequence, and its closing when the member has gone.
#include "sampleHouseTestSupport.h"

#include "game/trigger.h"
#include "support/capturedLog.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* Opened = "sample: the house door is open";
constexpr const char* Closed = "sample: the house door is closed";

// The direction of the door leaf's free edge (the hinge node's x axis) in the current pose.
Point3F leafDirection(VrnDoor* door) {
    TSShapeInstance* instance = door->getShapeInstance();
    const TSShape* shape = instance->getShape();
    S32 hinge = -1;
    for (U32 i = 0; i < shape->nodes.size(); ++i) {
        if (std::string(shape->nameAt(shape->nodes[i].nameIndex)) == "doorHinge") {
            hinge = S32(i);
        }
    }
    EXPECT_GE(hinge, 0) << "the shape has its hinge node";
    if (hinge < 0) {
        return Point3F(0, 0, 0);
    }
    instance->reapplyCurrentDetail();
    Point3F axis;
    instance->nodeTransforms[U32(hinge)].getColumn(0, axis);
    return axis;
}

} // namespace

TEST_F(SampleHouseWorld, TheDoorMakesItsTriggerAcrossTheDoorway) {
    auto* trigger = dynamic_cast<Trigger*>(
        Sim::lookupObject(run("return SampleHouseDoor.trigger;").c_str()));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(run("return " + std::to_string(trigger->getId()) + ".door;"),
              std::to_string(door->getId()));
    EXPECT_EQ(trigger->getGroup(), Sim::lookupObject("MissionCleanup"));
    struct Case { const char* name; Point3F point; bool inside; };
    const Case cases[] = {
        {"in the doorway", Point3F(-1.7f, -3.85f, 1), true},
        {"on the path outside", Point3F(-1.7f, -6, 1), true},
        {"in the hall behind the door", Point3F(-1.7f, -2, 1), true},
        {"far out on the path", Point3F(-1.7f, -8, 1), false},
        {"deep in the hall", Point3F(-1.7f, 1, 1), false},
        {"in the parlour", Point3F(3, -2, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trigger->getWorldBox().containsPoint(c.point), c.inside);
    }
    EXPECT_LT((leafDirection(door) - Point3F(1, 0, 0)).length(), 1e-3f);
}

TEST_F(SampleHouseWorld, TheDoorOpensOnceForAMemberInTheDoorwayAndClosesWhenTheyHaveGone) {
    addFloor();
    CapturedLog log;
    SampleHouse::Member* member = addMember(Point3F(-1.7f, -10, 0));
    member->heading.y = 1;
    // Into the hall, just behind the door, and standing there.
    ASSERT_LT(tickUntil([&] { return member->getPosition().y > -2.5f; }, 300), 300u);
    member->heading = MoveCommand();
    EXPECT_EQ(log.containing(Opened).size(), 0u) << "the door is still opening";
    EXPECT_LT(tickUntil([&] { return !log.containing(Opened).empty(); }, 100), 100u);
    tickUntil([] { return false; }, 100);
    EXPECT_EQ(log.containing(Opened).size(), 1u) << "once, however long the member stays";
    EXPECT_EQ(log.containing(Closed).size(), 0u);
    EXPECT_TRUE(door->scriptThread(0).atEnd);
    EXPECT_EQ(run("return SampleHouseDoor.isOpen;"), "1");
    EXPECT_LT((leafDirection(door) - Point3F(0, 1, 0)).length(), 1e-3f);

    // On to the hall's far wall, out of the trigger: the door swings back.
    member->heading.y = 1;
    EXPECT_LT(tickUntil([&] { return !log.containing(Closed).empty(); }, 300), 300u);
    tickUntil([] { return false; }, 100);
    EXPECT_EQ(log.containing(Opened).size(), 1u);
    EXPECT_EQ(log.containing(Closed).size(), 1u);
    EXPECT_EQ(run("return SampleHouseDoor.isOpen;"), "0");
    EXPECT_LT((leafDirection(door) - Point3F(1, 0, 0)).length(), 1e-3f);

    // Back to the door: it opens a second time.
    member->heading.y = -1;
    ASSERT_LT(tickUntil([&] { return member->getPosition().y < -2.5f; }, 300), 300u);
    member->heading = MoveCommand();
    EXPECT_LT(tickUntil([&] { return log.containing(Opened).size() == 2; }, 100), 100u);
}

TEST_F(SampleHouseWorld, AMemberWhoHurriesThroughTurnsTheDoorBackBeforeItIsOpen) {
    addFloor();
    CapturedLog log;
    SampleHouse::Member* member = addMember(Point3F(-1.7f, -8, 0));
    member->heading.y = 1;
    EXPECT_LT(tickUntil([&] { return !log.containing(Closed).empty(); }, 300), 300u);
    EXPECT_EQ(log.containing(Opened).size(), 0u) << "it never stood open";
    EXPECT_EQ(log.containing(Closed).size(), 1u);
    EXPECT_LT((leafDirection(door) - Point3F(1, 0, 0)).length(), 1e-3f);
}
