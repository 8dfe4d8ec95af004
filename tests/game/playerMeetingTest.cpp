// What an avatar standing somewhere meets besides the ground: triggers it enters (and
// leaves by being deleted), and items it touches unless it is the item's owner.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "game/gameBaseData.h"
#include "game/item.h"
#include "game/shapeBaseData.h"
#include "game/trigger.h"
#include "playerTestWorld.h"

#include <gtest/gtest.h>

using namespace PlayerTestWorld;

namespace {

// The hull is in the box's own coordinates; a trigger's transform and scale then place it in the
// world.
PlaneHull boxHull(const Box3F& box) {
    PlaneHull hull;
    hull.buildFromTransformedBox(Matrix44F(), box);
    return hull;
}

// An item of a given box; a real one takes its box from its shape.
class MeetingBoxItem : public Item {
public:
    explicit MeetingBoxItem(const Box3F& box) { setObjBox(box); }
};

class PlayerMeeting : public World {};

} // namespace

TEST(Trigger, HoldsWhatReachesIntoItsHullWhereverItIsPlaced) {
    struct Case {
        const char* name;
        bool emptyHull;
        Point3F triggerAt;
        Point3F scale;
        Point3F boxAt;
        bool inside;
    };
    // The hull reaches 1 from its centre and the box 0.5 from its own. At 1.2 the box starts at
    // 0.7 and overlaps; at 1.6 it starts at 1.1 and misses. Scaled by 2 the hull reaches 2, just
    // where the box at 2.5 starts, so touching counts as inside.
    const Case cases[] = {
        {"inside", false, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, true},
        {"across a side", false, {0, 0, 0}, {1, 1, 1}, {1.2f, 0, 0}, true},
        {"outside", false, {0, 0, 0}, {1, 1, 1}, {1.6f, 0, 0}, false},
        {"moved onto it", false, {10, 0, 0}, {1, 1, 1}, {10, 0, 0}, true},
        {"moved away from it", false, {10, 0, 0}, {1, 1, 1}, {0, 0, 0}, false},
        {"reached by scaling", false, {0, 0, 0}, {2, 1, 1}, {2.5f, 0, 0}, true},
        {"no hull", true, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trigger trigger;
        if (!c.emptyHull) {
            trigger.applyHull(boxHull(Box3F(Point3F(-1, -1, -1), Point3F(1, 1, 1))));
        }
        trigger.setScale(c.scale);
        Matrix44F at;
        at.setColumn(3, c.triggerAt);
        trigger.setTransform(at);
        SolidBox box(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)), c.boxAt);
        EXPECT_EQ(trigger.containsObject(&box), c.inside);
    }
}

TEST_F(PlayerMeeting, AnAvatarEntersATriggerOnceAndLeavesItWhenDeleted) {
    // Both triggers share these handlers and counters, so a count of 1 also shows that the far
    // trigger reported nothing.
    Con::evaluateScript("function Trigger::onEnter(%this, %obj) { $meeting::entered++; }"
                        "function Trigger::onLeave(%this, %obj) { $meeting::left++; }",
                        false, nullptr);
    Con::setVariableInt("$meeting::entered", 0);
    Con::setVariableInt("$meeting::left", 0);
    addFloor();
    // Declared before the triggers that use it, and alive until both have deleted themselves
    // below.
    TriggerData triggerData;
    Trigger* trigger = new Trigger;
    ASSERT_TRUE(trigger->setDataBlock(&triggerData));
    trigger->applyHull(boxHull(Box3F(Point3F(-2, -2, -1), Point3F(2, 2, 3))));
    ASSERT_TRUE(trigger->addToSim());
    Trigger* away = new Trigger;
    ASSERT_TRUE(away->setDataBlock(&triggerData));
    away->applyHull(boxHull(Box3F(Point3F(-2, -2, -1), Point3F(2, 2, 3))));
    Matrix44F at;
    at.setColumn(3, Point3F(20, 0, 0));
    // Moved to x = 20, this hull spans 18 to 22, out of the avatar's reach.
    away->setTransform(at);
    ASSERT_TRUE(away->addToSim());

    TestPlayer* avatar = addPlayer(Point3F(0, 0, 0));
    // Five ticks inside the hull still count as one entry: staying inside is not entering again.
    walk(avatar, MoveCommand(), 5);
    ASSERT_EQ(trigger->getNumObjects(), 1u);
    EXPECT_EQ(trigger->getObject(0), avatar);
    EXPECT_EQ(away->getNumObjects(), 0u);
    EXPECT_EQ(Con::getVariableInt("$meeting::entered", -1), 1);

    // No tick follows the removal, so the leaving must be reported by the removal itself and not
    // by the trigger finding the avatar gone later.
    avatar->removeFromSim();
    avatars.clear();
    EXPECT_EQ(trigger->getNumObjects(), 0u);
    EXPECT_EQ(Con::getVariableInt("$meeting::left", -1), 1);
    trigger->deleteSelf();
    away->deleteSelf();
}

TEST_F(PlayerMeeting, ItemsTouchedAreRememberedUnlessTheAvatarOwnsThem) {
    struct Case {
        const char* name;
        bool owned;
        Point3F itemAt;
        size_t reports;
    };
    const Case cases[] = {
        {"touched", false, {0.3f, 0, 0}, 1},
        {"owned by the avatar", true, {0.3f, 0, 0}, 0},
        {"out of reach", false, {3, 0, 0}, 0},
    };
    addFloor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemData itemData;
        // At x = 0.3 this box starts at 0.05, well inside the avatar at the origin; at x = 3 it
        // starts at 2.75.
        MeetingBoxItem item(Box3F(Point3F(-0.25f, -0.25f, 0), Point3F(0.25f, 0.25f, 0.5f)));
        ASSERT_TRUE(item.setDataBlock(&itemData));
        ASSERT_TRUE(item.addToSim());
        item.setPosition(c.itemAt);
        TestPlayer* avatar = addPlayer(Point3F(0, 0, 0));
        if (c.owned) {
            // The owner is the avatar named in the item's collision timeout, which must still be
            // running during the tick walked below.
            item.setCollisionTimeout(avatar, 15);
        }
        walk(avatar, MoveCommand(), 1);
        EXPECT_EQ(avatar->collisions.size(), c.reports);
        if (c.reports) {
            EXPECT_EQ(avatar->collisions[0], &item);
        }
        avatar->removeFromSim();
        avatars.clear();
        // The item must not keep a pointer to a deleted avatar; the owned case is the one that had
        // set it.
        EXPECT_EQ(item.collisionObject(), nullptr);
        // The item is a local, so it leaves the simulation before its scope ends and its datablock
        // goes.
        item.removeFromSim();
    }
}
