// "magicButton" on a placed interior: the file's entities join the interior's group (refused
// classes and registrations logged and skipped), and each moving part becomes a group with
// its path, way-point markers, triggers and PathedInterior, placed by the interior's
// transform and scale.
#include "interiorDoorTestSupport.h"

#include "console/consoleCall.h"
#include "console/simFieldDictionary.h"
#include "core/stringTable.h"
#include "game/simPath.h"
#include "game/trigger.h"
#include "support/capturedLog.h"
#include "support/pointNear.h"
#include "support/simLookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Returns the first match in the order membersOf gives, so when a second "magicButton" call has
// made another group of the same name, that later one is not found here. Unnamed groups are passed
// over first, because building a std::string from a null name is undefined. A null result means no
// such group, and callers assert on it before use.
SimGroup* namedGroup(SimGroup* parent, const char* name) {
    for (SimGroup* group : membersOf<SimGroup>(parent)) {
        if (group->getObjectName() && std::string(group->getObjectName()) == name) {
            return group;
        }
    }
    return nullptr;
}

// A missing dictionary and a missing field both come back as "", so callers can use EXPECT_STREQ
// without a null check. The price is that an absent field and one stored as an empty string look
// the same.
const char* dynamicField(SimObject* object, const char* name) {
    const SimFieldDictionary* fields = object->getFieldDictionary();
    const char* value = fields ? fields->getValue(internString(name)) : nullptr;
    return value ? value : "";
}

// 90 degrees about z, then moved to (10, 0, 0).
Matrix44F turnedGatePlace() {
    // Entries that are not written below keep their default, which has to be the identity for this
    // to be a rotation. The result takes (x, y, z) to (10 - y, x, z), so (1, 0, 0) lands on (10,
    // 1, 0).
    Matrix44F m;
    m(0, 0) = 0.0f;
    m(0, 1) = -1.0f;
    m(1, 0) = 1.0f;
    m(1, 1) = 0.0f;
    m.setColumn(3, Point3F(10, 0, 0));
    return m;
}

class InteriorEntitiesTest : public DoorFileTest {};

} // namespace

TEST_F(InteriorEntitiesTest, EntitiesOfRefusedClassesOrDatablocksAreSkippedAndLogged) {
    InteriorInstance* gate = placeGate();
    // The capture has to stand before the call, because the refusals are logged while
    // "magicButton" runs.
    CapturedLog log;
    Con::executeObjectMethod(gate, 1, "magicButton");

    EXPECT_EQ(log.containing("Invalid game class for entity: SimObject").size(), 1u);
    EXPECT_EQ(log.containing("Failed to register entity: Trigger: NoSuchLampData").size(), 1u);
    // The first and the last entity, then the two door groups.
    const std::vector<Trigger*> entities = membersOf<Trigger>(mMission);
    // Asserted, not just expected, because the lines below index both entries.
    ASSERT_EQ(entities.size(), 2u);
    expectNear(entities[0]->getPosition(), Point3F(4, 5, 1));
    expectNear(entities[1]->getPosition(), Point3F(-1, 0, 0));
    EXPECT_EQ(entities[0]->getDataBlock(), mLampData);
    // Refused entities must not stop the door groups from being built.
    EXPECT_NE(namedGroup(mMission, "lift_g"), nullptr);
    EXPECT_NE(namedGroup(mMission, "stuck_g"), nullptr);
}

TEST_F(InteriorEntitiesTest, EntityPropertiesReachDeclaredFieldsOnlyDuringCreation) {
    Con::executeObjectMethod(placeGate(), 1, "magicButton");
    Trigger* lamp = membersOf<Trigger>(mMission).front();
    expectNear(lamp->getScale(), Point3F(2, 3, 4)); // "scale" is declared
    EXPECT_STREQ(dynamicField(lamp, "lit"), "true");
    // The lookup covers dynamic fields, so "" here shows that the value went into the declared
    // scale and was not stored a second time as a dynamic field.
    EXPECT_STREQ(dynamicField(lamp, "scale"), "");
    // Writing to declared fields is open while the entity is created and has to be closed again
    // once it exists.
    EXPECT_FALSE(lamp->canModStaticFields());
}

TEST_F(InteriorEntitiesTest, ADoorGroupHoldsItsPathMarkersTriggerAndDoor) {
    InteriorInstance* gate = placeGate();
    Con::executeObjectMethod(gate, 1, "magicButton");
    SimGroup* group = namedGroup(mMission, "lift_g");
    ASSERT_NE(group, nullptr);
    // The size is asserted before at(0) to at(2) are read. The order path, trigger, door is part
    // of what is checked, since each cast below expects its class at a fixed index.
    ASSERT_EQ(group->size(), 3u);
    auto* path = dynamic_cast<Path*>(group->at(0));
    auto* trigger = dynamic_cast<Trigger*>(group->at(1));
    auto* door = dynamic_cast<PathedInterior*>(group->at(2));
    ASSERT_TRUE(path && trigger && door);

    const std::vector<Marker*> markers = membersOf<Marker>(path);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0]->msToNext, 600);
    EXPECT_EQ(markers[0]->smoothingType, 0);
    EXPECT_EQ(markers[1]->msToNext, 400);
    EXPECT_EQ(markers[1]->smoothingType, 1);
    // This gate stands at the origin with unit scale, so the marker keeps the way point's own
    // position. The turned and scaled test starts from the same (0, 0, 8).
    expectNear(markers[1]->getPosition(), Point3F(0, 0, 8));
    // The way point's rotation is not used.
    EXPECT_EQ(markers[1]->getTransform()(0, 0), 1.0f);
    EXPECT_EQ(path->getPathId(), -1); // built with the mission's paths

    EXPECT_STREQ(trigger->getObjectName(), "liftTrigger");
    EXPECT_EQ(trigger->getDataBlock(), mTriggerData);
    EXPECT_STREQ(dynamicField(trigger, "open"), "1");

    // The object name and doorName() are separate values, and both have to carry the part's name.
    EXPECT_STREQ(door->getObjectName(), "lift");
    EXPECT_STREQ(door->doorName(), "lift");
    EXPECT_EQ(door->pathedData(), mDoorData);
    EXPECT_STREQ(door->interiorResource(), DoorFiles::File);
    EXPECT_EQ(door->interiorIndex(), 0);
    EXPECT_TRUE(door->isProperlyAdded());
    EXPECT_NE(door->interior(), nullptr);
    EXPECT_STREQ(dynamicField(door, "speed"), "4");
}

TEST_F(InteriorEntitiesTest, DoorAndTriggerPropertiesNamedLikeDeclaredFieldsStayDynamic) {
    Con::executeObjectMethod(placeGate(), 1, "magicButton");
    SimGroup* group = namedGroup(mMission, "lift_g");
    ASSERT_NE(group, nullptr);
    for (SimObject* member : *group) {
        // Members that are not scene objects have no position to compare and are passed over.
        auto* object = dynamic_cast<SceneObject*>(member);
        if (!object) {
            continue;
        }
        SCOPED_TRACE(object->getObjectName());
        // The text is kept as a dynamic field and must not move the object. This differs from the
        // plain entities, whose properties do reach declared fields such as "scale".
        EXPECT_STREQ(dynamicField(object, "position"), "9 9 9");
        EXPECT_NE(object->getPosition().x, 9.0f);
    }
}

TEST_F(InteriorEntitiesTest, AtTheOriginWithUnitScaleTheDoorSitsAtMinusItsOffset) {
    Con::executeObjectMethod(placeGate(), 1, "magicButton");
    auto* door = dynamic_cast<PathedInterior*>(Sim::lookupObject("lift"));
    ASSERT_NE(door, nullptr);
    // With the identity for M and a scale of 1, W is the plain offset (1, 2, 3), and the base
    // translation is (0, 0, 0) - W.
    expectNear(translationOf(door->baseTransform()), Point3F(-1, -2, -3));
    expectNear(door->baseScale(), Point3F(1, 1, 1));
    expectNear(door->getPosition(), Point3F(-1, -2, -3));
}

// Every record lands where the turned, scaled interior carries it: p' = M (p . s).
TEST_F(InteriorEntitiesTest, RecordsArePlacedByTheInteriorsTransformAndScale) {
    // The move away from the origin makes the order of the steps visible. Scaling after the move
    // would put the entity at (5, 4, 1) x 2 = (10, 8, 2), not at (0, 8, 2).
    const Matrix44F place = turnedGatePlace();
    const Point3F scale(2, 2, 2);
    Con::executeObjectMethod(placeGate(place, scale), 1, "magicButton");
    struct Case {
        const char* what;
        Point3F actual;
        Point3F expected;
    };
    SimGroup* group = namedGroup(mMission, "lift_g");
    ASSERT_NE(group, nullptr);
    auto* path = dynamic_cast<Path*>(group->at(0));
    auto* trigger = dynamic_cast<Trigger*>(group->at(1));
    auto* door = dynamic_cast<PathedInterior*>(group->at(2));
    ASSERT_TRUE(path && trigger && door);
    const Case cases[] = {
        // (4, 5, 1) x 2 = (8, 10, 2), turned (-10, 8, 2), moved
        {"entity", membersOf<Trigger>(mMission).front()->getPosition(), Point3F(0, 8, 2)},
        {"marker", membersOf<Marker>(path)[1]->getPosition(), Point3F(10, 0, 16)},
        // offset (2, 3, 0) x 2 turned (-6, 4, 0)
        {"trigger", trigger->getPosition(), Point3F(4, 4, 0)},
        // T(-W) M: W = M (1, 2, 3) x 2 = (6, 2, 6); translation (10, 0, 0) - W
        {"door", translationOf(door->baseTransform()), Point3F(4, -2, -6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(c.actual, c.expected);
    }
    expectNear(trigger->getScale(), scale);
    expectNear(door->baseScale(), scale);
    // The trigger and the door keep the interior's rotation.
    EXPECT_NEAR(trigger->getTransform()(0, 1), -1.0f, 1e-5f);
    // T(-W) only shifts M, so the door's rotation part stays that of the interior: 1 at (1, 0)
    // here, matching the -1 at (0, 1) checked on the trigger.
    EXPECT_NEAR(door->baseTransform()(1, 0), 1.0f, 1e-5f);
}

TEST_F(InteriorEntitiesTest, ADoorThatCannotRegisterLeavesItsGroupAndPath) {
    CapturedLog log;
    Con::executeObjectMethod(placeGate(), 1, "magicButton");
    EXPECT_EQ(log.containing("Warning, could not register door.  Door skipped!").size(), 1u);
    SimGroup* group = namedGroup(mMission, "stuck_g");
    // The group stays in the mission although its door was skipped, so code that walks these
    // groups can't count on finding a door in each.
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->size(), 1u); // no way points, no triggers, no door
    auto* path = dynamic_cast<Path*>(group->at(0));
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->empty());
}

TEST_F(InteriorEntitiesTest, EveryCallMakesANewSetAndClientCopiesRefuse) {
    InteriorInstance* gate = placeGate();
    Con::executeObjectMethod(gate, 1, "magicButton");
    // This count holds the gate and whatever one call adds. If a call adds 4 members, it is 5 here
    // and 9 after the second call, which is 2 x 5 - 1.
    const U32 once = mMission->size();
    Con::executeObjectMethod(gate, 1, "magicButton");
    EXPECT_EQ(mMission->size(), 2 * once - 1); // the gate itself is there once

    CapturedLog log;
    // The flag alone makes the gate pass for a client copy. It is cleared right after the call, so
    // the fixture gets the gate back as it was placed.
    gate->setNetFlags(NetObject::IsGhost);
    Con::executeObjectMethod(gate, 1, "magicButton");
    gate->clearNetFlags(NetObject::IsGhost);
    EXPECT_EQ(mMission->size(), 2 * once - 1);
    EXPECT_EQ(log.containing(InteriorInstance::ClientCommandRefusal).size(), 1u);
}
