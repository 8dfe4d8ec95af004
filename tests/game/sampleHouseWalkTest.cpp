// Members in the sample world's house, as the mission places it: they stand on its floor,
// walk in through the front door and through the inner doorway, are stopped by its walls
// (also under the windows) and are in the zone of the room they reached.
#include "sampleHouseTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum class Room { Outside, Hall, Parlour };

} // namespace

TEST_F(SampleHouseWorld, MembersWalkInThroughTheDoorwaysAndAreStoppedByTheWalls) {
    addFloor();
    const U32 hall = house->getPointZone(Point3F(-2, 0, 1.5f));
    const U32 parlour = house->getPointZone(Point3F(3, 0, 1.5f));
    EXPECT_NE(hall, 0u);
    EXPECT_NE(parlour, 0u);
    EXPECT_NE(hall, parlour);

    struct Case {
        const char* name;
        Point3F start;
        F32 sideways; // the heading's x and y
        F32 forward;
        bool stopped; // by a wall, at the place along the heading; else beyond it
        F32 along;
        Room room;
    };
    // The avatar's box is 1 wide: it stops half a unit before a wall's face.
    const Case cases[] = {
        {"in through the front door to the hall's north wall", Point3F(-1.7f, -7, 0), 0, 1,
         true, 3.2f, Room::Hall},
        {"the south wall beside the door, outside", Point3F(3, -7, 0), 0, 1, true, -4.5f,
         Room::Outside},
        {"through the inner doorway to the parlour's east wall", Point3F(-3, 0, 0), 1, 0, true,
         4.2f, Room::Parlour},
        {"the hall's west wall under its window", Point3F(-3, 0, 0), -1, 0, true, -4.2f,
         Room::Hall},
        {"the parlour's north wall under its window", Point3F(2.9f, 0, 0), 0, 1, true, 3.2f,
         Room::Parlour},
        {"the inner wall beside the doorway", Point3F(-2, 2, 0), 1, 0, true, 0.35f, Room::Hall},
        {"out of the hall through the front door", Point3F(-1.7f, 0, 0), 0, -1, false, -4.5f,
         Room::Outside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleHouse::Member* member = addMember(c.start);
        member->heading.x = c.sideways;
        member->heading.y = c.forward;
        tickUntil([] { return false; }, 80); // 2.5 seconds, some 25 units at a run
        const Point3F at = member->getPosition();
        const F32 reached = c.sideways != 0.0f ? at.x : at.y;
        const F32 sign = c.sideways + c.forward;
        if (c.stopped) {
            EXPECT_NEAR(reached, c.along, 0.05f);
        } else {
            EXPECT_GT(reached * sign, c.along * sign);
        }
        // Pressed against a wall an avatar lifts by a few centimetres now and then, as it
        // does against any solid box.
        EXPECT_NEAR(at.z, 0.0f, 0.1f) << "on the floor";
        const U32 zone = house->getPointZone(at + Point3F(0, 0, 1));
        const U32 expected = c.room == Room::Hall ? hall : c.room == Room::Parlour ? parlour : 0;
        EXPECT_EQ(zone, expected);
        member->removeFromSim();
        avatars.clear();
    }
}

TEST_F(SampleHouseWorld, TheHouseFloorHoldsAMemberOnItsOwn) {
    struct Case { const char* name; Point3F start; };
    const Case cases[] = {
        {"the hall", Point3F(-3, 1, 0.5f)},
        {"the parlour", Point3F(3, -2, 0.5f)},
        {"the inner doorway", Point3F(1, 0, 0.5f)},
        {"the front doorway", Point3F(-1.7f, -3.85f, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleHouse::Member* member = addMember(c.start);
        tickUntil([] { return false; }, 60);
        EXPECT_NEAR(member->getPosition().z, 0.0f, 0.02f);
        EXPECT_NEAR(member->getPosition().x, c.start.x, 1e-3f);
        EXPECT_NEAR(member->getPosition().y, c.start.y, 1e-3f);
        member->removeFromSim();
        avatars.clear();
    }
}
