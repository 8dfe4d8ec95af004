// Triggers: the polyhedron text, the periodic check of occupants that moved out, the spaces
// their aggregate occupancy reaches (outermost first in, innermost first out), leaving
// scripts that delete the trigger or its occupants, the ghost update of the hull and its
// malformed forms, the script methods and default handlers, and the datablock's stream.
#include "console/consoleBaseType.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "console/simObjectPtr.h"
#include "core/bitStream.h"
#include "game/simSpace.h"
#include "game/trigger.h"
#include "playerTestWorld.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

using namespace PlayerTestWorld;

namespace {

// A unit cube from the origin; the second edge runs along -y so the planes face out.
const char* UnitCube = "0 0 0 1 0 0 0 -1 0 0 0 1";

// Runs triggers in the player test world and collects the script callbacks as words in
// $trigger::log, so that a test can compare the exact order of calls. Entries end in a space,
// which the expected strings repeat.
class TriggerTest : public World {
protected:
    void SetUp() override {
        World::SetUp();
        // The trigger handlers are found under the datablock's name, which is why it is registered
        // below as TriggerTestData. A space writes its own name with + or -, so nested ones can be
        // told apart.
        run("$trigger::log = \"\";"
            "function TriggerTestData::onEnterTrigger(%this, %trigger, %obj) {"
            "  $trigger::log = $trigger::log @ \"enter \"; }"
            "function TriggerTestData::onLeaveTrigger(%this, %trigger, %obj) {"
            "  $trigger::log = $trigger::log @ \"leave \"; }"
            "function TriggerTestData::onTickTrigger(%this, %trigger) {"
            "  $trigger::log = $trigger::log @ \"tick \"; }"
            "function SimSpace::onEnter(%this, %obj) {"
            "  $trigger::log = $trigger::log @ %this.getName() @ \"+ \"; }"
            "function SimSpace::onLeave(%this, %obj) {"
            "  $trigger::log = $trigger::log @ %this.getName() @ \"- \"; }");
        triggerData = new TriggerData;
        ASSERT_TRUE(triggerData->assignDataBlockId() && triggerData->addToSimNamed("TriggerTestData"));
    }
    void TearDown() override {
        // The tests get rid of their triggers first, since those refer to this datablock.
        triggerData->deleteSelf();
        World::TearDown();
    }
    // A registered trigger of the unit cube scaled by size, its corner at corner.
    Trigger* addTrigger(const Point3F& corner, F32 size = 2.0f) {
        Trigger* trigger = new Trigger;
        EXPECT_TRUE(trigger->setDataBlock(triggerData));
        // Before scaling, the cube runs from 0 to 1 in x and z and from -1 to 0 in y. With the
        // corner (-1, 1, -1) and size 2 it spans -1 to 1 on the three axes, so a player at the
        // origin is inside.
        trigger->assignFieldByName("polyhedron", UnitCube);
        trigger->setScale(Point3F(size, size, size));
        Matrix44F at;
        at.setColumn(3, corner);
        trigger->setTransform(at);
        EXPECT_TRUE(trigger->addToSim());
        return trigger;
    }
    static std::string log() { return Con::getVariableValue("$trigger::log"); }

    TriggerData* triggerData = nullptr;
};

TEST_F(TriggerTest, ThePolyhedronTextIsAParallelepipedAndReadsBackAsWritten) {
    PlaneHull hull;
    Con::setFieldFromText(TypeTriggerPolyhedron, &hull, 0, 1, &UnitCube, nullptr, 0);
    ASSERT_EQ(hull.points.size(), 8u);
    ASSERT_EQ(hull.planes.size(), 6u);
    ASSERT_EQ(hull.edges.size(), 12u);
    // The last corner is the origin plus the three edges: (1, 0, 0) + (0, -1, 0) + (0, 0, 1).
    EXPECT_EQ(hull.points[7], Point3F(1, -1, 1));
    for (const Plane3F& plane : hull.planes) {
        // The centre of the cube lies half an edge behind each of the six planes. A distance of
        // -0.5 therefore shows that the normals point outwards and have unit length.
        EXPECT_LT(plane.distanceTo(Point3F(0.5f, -0.5f, 0.5f)), 0.0f);
        EXPECT_NEAR(plane.distanceTo(Point3F(0.5f, -0.5f, 0.5f)), -0.5f, 1e-6f);
    }
    EXPECT_STREQ(Con::getFieldText(TypeTriggerPolyhedron, &hull, 0, nullptr, 0),
                 "0.0000000 0.0000000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000 "
                 "-1.0000000 0.0000000 0.0000000 0.0000000 1.0000000");

    struct Case {
        const char* text;
        const char* message;
    };
    // Eleven numbers, thirteen, a twelfth that is not a number, and no text at all.
    const Case refused[] = {
        {"0 0 0 1 0 0 0 -1 0 0 0", "Bad polyhedron!"},
        {"0 0 0 1 0 0 0 -1 0 0 0 1 5", "Bad polyhedron!"},
        {"0 0 0 1 0 0 0 -1 0 0 0 x", "Bad polyhedron!"},
        {"", "Bad polyhedron!"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        CapturedLog captured;
        Con::setFieldFromText(TypeTriggerPolyhedron, &hull, 0, 1, const_cast<const char**>(&c.text), nullptr, 0);
        EXPECT_EQ(captured.containing(c.message).size(), 1u);
        // A refused text leaves the hull as the last good one set it.
        EXPECT_EQ(hull.points[7], Point3F(1, -1, 1));
    }
    CapturedLog captured;
    // The twelve numbers have to come as one string; a second argument is refused with a message
    // of its own.
    const char* two[] = {UnitCube, UnitCube};
    Con::setFieldFromText(TypeTriggerPolyhedron, &hull, 0, 2, two, nullptr, 0);
    EXPECT_EQ(captured.containing("multiple args not supported for polyhedra").size(), 1u);
}

TEST_F(TriggerTest, OccupantsThatMovedOutLeaveAtTheNextPeriodicCheck) {
    struct Case {
        S32 periodMs;
        // The most ticks leaving may take: one more than the 32 ms ticks needed to pass the
        // period. 100 ms is passed at the 4th tick (128), giving 5; 200 ms at the 7th (224),
        // giving 8; 0 at the 1st, giving 2.
        U32 leavesAtTick;
    };
    // A negative period checks as often as 0 does.
    const Case cases[] = {{100, 5}, {0, 2}, {200, 8}, {-1, 2}, {-5000, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periodMs);
        triggerData->tickPeriodMS = c.periodMs;
        Trigger* trigger = addTrigger(Point3F(-1, 1, -1));
        TestPlayer* avatar = addPlayer(Point3F(0, 0, 0));
        run("$trigger::log = \"\";");
        trigger->offerObject(avatar);
        // Offered again while it is held, the avatar is neither counted nor reported a second
        // time.
        trigger->offerObject(avatar);
        ASSERT_EQ(trigger->getNumObjects(), 1u);
        EXPECT_EQ(log(), "enter ");
        // Staying inside: each check reports the trigger still held.
        for (U32 tick = 0; tick < 5; ++tick) {
            trigger->tick(nullptr);
        }
        EXPECT_EQ(trigger->getNumObjects(), 1u);
        avatar->setPosition(Point3F(10, 0, 0), Point3F(0, 0, 0));
        run("$trigger::log = \"\";");
        U32 leftAt = 0;
        // The limit of 20 turns an occupant that stays into a failure instead of an endless loop.
        // leftAt is then still 0, which the upper bound alone would accept, hence the second
        // check.
        for (U32 tick = 1; tick <= 20 && leftAt == 0; ++tick) {
            trigger->tick(nullptr);
            leftAt = trigger->getNumObjects() == 0 ? tick : 0;
        }
        // The first tick after the move may complete a period already begun.
        EXPECT_LE(leftAt, c.leavesAtTick);
        EXPECT_NE(leftAt, 0u);
        // The check that empties the trigger writes no tick entry after the leave.
        EXPECT_EQ(log(), "leave ");
        // Trigger and avatar both go before the next case, which sets another period and expects
        // to start with an empty trigger.
        trigger->deleteSelf();
        avatar->removeFromSim();
        avatars.clear();
    }
}

TEST_F(TriggerTest, TheCheckComesEveryFifthTickWithTheDefaultPeriod) {
    Trigger* trigger = addTrigger(Point3F(-1, 1, -1));
    TestPlayer* avatar = addPlayer(Point3F(0, 0, 0));
    trigger->offerObject(avatar);
    // Drops the enter entry, so that the log holds just the checks: two in ten ticks, with the
    // period the datablock was constructed with.
    run("$trigger::log = \"\";");
    for (U32 tick = 0; tick < 10; ++tick) {
        trigger->tick(nullptr);
    }
    EXPECT_EQ(log(), "tick tick ");
    trigger->deleteSelf();
}

TEST_F(TriggerTest, SpacesCountWhatTheirTriggersHoldFromTheOutermostIn) {
    run("new SimSpace(Outer) { new SimSpace(Inner) {}; };");
    SimGroup* inner = dynamic_cast<SimGroup*>(Sim::lookupObject("Inner"));
    ASSERT_NE(inner, nullptr);
    Trigger* first = addTrigger(Point3F(-1, 1, -1));
    Trigger* second = addTrigger(Point3F(-1, 1, -1));
    Trigger* apart = addTrigger(Point3F(-1, 1, -1));
    // This trigger has the same box as the other two, but what it holds is not passed on to the
    // spaces around it.
    apart->assignFieldByName("aggregate", "0");
    ASSERT_FALSE(apart->isAggregate());
    for (Trigger* trigger : {first, second, apart}) {
        inner->addObject(trigger);
    }
    TestPlayer* avatar = addPlayer(Point3F(0, 0, 0));
    run("$trigger::log = \"\";");
    apart->offerObject(avatar);
    EXPECT_EQ(log(), "enter ");
    first->offerObject(avatar);
    // On entry the spaces hear of the avatar before the trigger's own handler does. On leaving,
    // further down, the handler comes first.
    EXPECT_EQ(log(), "enter Outer+ Inner+ enter ");
    second->offerObject(avatar);
    SimSpace* innerSpace = static_cast<SimSpace*>(inner);
    // Three triggers hold the avatar, but apart is not an aggregate one and doesn't count.
    EXPECT_EQ(innerSpace->holdCount(avatar), 2u);

    run("$trigger::log = \"\";");
    avatar->setPosition(Point3F(10, 0, 0), Point3F(0, 0, 0));
    // With period 0, two ticks are enough for a check to happen. second and apart are not ticked,
    // so they go on holding the avatar although it has moved away.
    triggerData->tickPeriodMS = 0;
    first->tick(nullptr);
    first->tick(nullptr);
    // The count falls from 2 to 1, so the spaces still hold the avatar and write nothing.
    EXPECT_EQ(log(), "leave ");
    EXPECT_EQ(innerSpace->holdCount(avatar), 1u);
    // Deleted inside the last trigger, it leaves both spaces, the inner one first.
    run("$trigger::log = \"\";");
    // Removal from the sim makes second and apart let go at once, without a tick.
    avatar->removeFromSim();
    avatars.clear();
    const std::string left = log();
    // The order in which the two triggers let go is left open: second gives the leave with both
    // spaces, apart a bare leave before or after it. Comparing the length rules out further
    // entries.
    EXPECT_NE(left.find("leave Inner- Outer- "), std::string::npos) << left;
    EXPECT_EQ(left.size(), std::string("leave Inner- Outer- leave ").size()) << left;

    CapturedLog captured;
    // The space doesn't hold this object, so there is no count to lower, and that is reported
    // once.
    innerSpace->onObjectLeaveChild(first);
    EXPECT_EQ(captured.containing("SimSpace::onObjectLeaveChild() - ").size(), 1u);
    // Takes the inner space and the three triggers in it along, before TearDown() deletes their
    // datablock.
    run("Outer.delete();");
}

TEST_F(TriggerTest, LeavingScriptsMayDeleteTheTriggerOrItsOccupants) {
    // Two occupants of an aggregate trigger in a space move out; the newer one leaves first
    // and its "onLeaveTrigger" runs the case's action.
    run("function TriggerTestData::onLeaveTrigger(%this, %trigger, %obj) {"
        "  $trigger::log = $trigger::log @ \"leave \"; leaveAction(%trigger, %obj); }");
    struct Case {
        const char* name;
        const char* action; // body of leaveAction(%trigger, %obj)
        const char* log;
        bool triggerRemains;
        bool olderRemains;
    };
    // In the second case the action runs for both occupants, so the older one is deleted too. In
    // the third, the newer one's handler deletes the older, whose whole leave runs nested inside
    // it: leave (newer), leave and TriggerLobby- (older), then TriggerLobby- (newer). In the last,
    // the trigger is gone after the first handler, so neither the space nor the older occupant is
    // told anything more.
    const Case cases[] = {
        {"nothing", "", "leave TriggerLobby- leave TriggerLobby- ", true, true},
        {"the leaving object deleted", "%obj.delete();", "leave TriggerLobby- leave TriggerLobby- ", true,
         false},
        {"the other occupant deleted", "if (%obj == $trigger::newer) $trigger::older.delete();",
         "leave leave TriggerLobby- TriggerLobby- ", true, false},
        {"the trigger deleted", "%trigger.delete();", "leave ", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the function that the handler calls, so the handler itself stays the same from
        // case to case.
        run(std::string("function leaveAction(%trigger, %obj) {") + c.action + "}");
        run("new SimSpace(TriggerLobby) {};");
        SimGroup* room = dynamic_cast<SimGroup*>(Sim::lookupObject("TriggerLobby"));
        ASSERT_NE(room, nullptr);
        triggerData->tickPeriodMS = 0;
        // These pointers turn null when their object is deleted, which is how the test learns what
        // the scripts removed.
        SimObjectPtr<Trigger> trigger(addTrigger(Point3F(-1, 1, -1)));
        room->addObject(trigger);
        SimObjectPtr<TestPlayer> older;
        SimObjectPtr<TestPlayer> newer;
        // The older avatar is offered first, which makes the other one the newer occupant that
        // leaves first.
        for (SimObjectPtr<TestPlayer>* avatar : {&older, &newer}) {
            TestPlayer* player = new TestPlayer;
            ASSERT_TRUE(player->setDataBlock(&data) && player->addToSim());
            player->setPosition(Point3F(0, 0, 0), Point3F(0, 0, 0));
            trigger->offerObject(player);
            *avatar = player;
        }
        Con::setVariableValue("$trigger::older", std::to_string(older->getId()).c_str());
        Con::setVariableValue("$trigger::newer", std::to_string(newer->getId()).c_str());
        ASSERT_EQ(trigger->getNumObjects(), 2u);
        // Both are moved before the first tick, so that a single check finds the two of them
        // outside.
        for (TestPlayer* avatar : {older.getObject(), newer.getObject()}) {
            avatar->setPosition(Point3F(10, 0, 0), Point3F(0, 0, 0));
        }
        run("$trigger::log = \"\";");
        // The trigger is tested before each tick because the last case deletes it during one.
        for (U32 tick = 0; tick < 2 && trigger; ++tick) {
            trigger->tick(nullptr);
        }
        EXPECT_EQ(log(), c.log);
        EXPECT_EQ(!trigger.isNull(), c.triggerRemains);
        EXPECT_EQ(!older.isNull(), c.olderRemains);
        if (trigger) {
            EXPECT_EQ(trigger->getNumObjects(), 0u);
            trigger->deleteSelf();
        }
        // Scripts have deleted some of these already; their pointers are null and are skipped.
        for (TestPlayer* avatar : {older.getObject(), newer.getObject()}) {
            if (avatar) {
                avatar->deleteSelf();
            }
        }
        // Frees the name, since the next case creates a space called the same and looks it up by
        // name.
        run("TriggerLobby.delete();");
    }
}

TEST_F(TriggerTest, TheDefaultHandlersTellTheGroupAndTheMethodsListOccupants) {
    run("$trigger::said = \"\";"
        "function Listener::onTrigger(%this, %trigger, %state) {"
        "  $trigger::said = $trigger::said @ %state; }"
        "new SimGroup(TriggerGroup) { new ScriptObject(Listener) {}; };");
    // It is registered without a name, so the handlers scripted for TriggerTestData don't apply
    // and the built-in ones run. Those call onTrigger on the members of the trigger's group.
    TriggerData* plain = new TriggerData;
    ASSERT_TRUE(plain->assignDataBlockId() && plain->addToSim());
    Trigger* trigger = addTrigger(Point3F(-1, 1, -1));
    // Takes the place of the datablock that addTrigger() set, and must do so before the avatar is
    // offered.
    ASSERT_TRUE(trigger->setDataBlock(plain));
    dynamic_cast<SimGroup*>(Sim::lookupObject("TriggerGroup"))->addObject(trigger);
    TestPlayer* avatar = addPlayer(Point3F(0, 0, 0));
    trigger->offerObject(avatar);
    const std::string id = std::to_string(trigger->getId());
    EXPECT_EQ(run("return " + id + ".getNumObjects();"), "1");
    EXPECT_EQ(run("return " + id + ".getObject(0);"), std::to_string(avatar->getId()));
    // One occupant makes 0 the sole valid index; past the end and below zero both give -1 instead
    // of an object.
    EXPECT_EQ(run("return " + id + ".getObject(1);"), "-1");
    EXPECT_EQ(run("return " + id + ".getObject(-1);"), "-1");
    avatar->removeFromSim();
    avatars.clear();
    // State 1 from the entry, then 0 from the avatar's removal, joined without a space.
    EXPECT_EQ(Con::getVariableValue("$trigger::said"), std::string("10"));
    trigger->deleteSelf();
    run("TriggerGroup.delete();");
    plain->deleteSelf();
}

TEST_F(TriggerTest, TheGhostUpdateCarriesTheHullWholeAndRefusesOneThatDoesNotFit) {
    Trigger* trigger = addTrigger(Point3F(3, 4, 5), 2.5f);
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    // The mask with all bits set asks for the whole state, as a first update would.
    trigger->packUpdate(nullptr, ~0u, &out);
    // Rounds up to whole bytes, so 9 bits take 2. The reader below gets this length and not the
    // whole buffer.
    const U32 bytes = (out.getBitPosition() + 7) / 8;

    Trigger ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    BitStream in(buffer, bytes);
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(NetConnection::getPacketError()[0], '\0');
    ASSERT_EQ(ghost.hull().points.size(), 8u);
    // The corner is that of the unscaled cube: the hull travels in the trigger's own space, and
    // the scale of 2.5 arrives separately.
    EXPECT_EQ(ghost.hull().points[7], Point3F(1, -1, 1));
    EXPECT_EQ(ghost.hull().edges.size(), 12u);
    EXPECT_NEAR(ghost.getScale().x, 2.5f, 1e-6f);
    EXPECT_NEAR(ghost.getPosition().y, 4.0f, 1e-4f);

    // Cut short, the hull is refused and the ghost keeps what it had.
    for (U32 cut : {bytes - 40, bytes - 200, bytes - 300}) {
        SCOPED_TRACE(cut);
        BitStream shortened(buffer, cut);
        NetConnection::clearPacketError();
        ghost.unpackUpdate(nullptr, &shortened);
        // A short update may show up in the stream or as a packet error, and either one counts as
        // refused. The 8 points below are those of the complete update read before.
        EXPECT_TRUE(shortened.hasError() || NetConnection::getPacketError()[0] != '\0');
        EXPECT_EQ(ghost.hull().points.size(), 8u);
    }
    // The packet error is shared by the whole program, so it is cleared to keep it out of later
    // tests.
    NetConnection::clearPacketError();
    trigger->deleteSelf();
}

TEST_F(TriggerTest, TheDatablockStreamCarriesThePeriodAndTheColour) {
    triggerData->tickPeriodMS = 250;
    triggerData->bboxColor = ColorF(0.25f, 0.5f, 0.75f, 1.0f);
    U8 buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    triggerData->packToStream(&out);
    TriggerData copy;
    BitStream in(buffer, (out.getBitPosition() + 7) / 8);
    copy.unpackFromStream(&in);
    // The period has to come back exactly, while the colour channels may differ by up to 0.01.
    EXPECT_EQ(copy.tickPeriodMS, 250);
    EXPECT_NEAR(copy.bboxColor.green, 0.5f, 0.01f);
    EXPECT_NEAR(copy.bboxColor.blue, 0.75f, 0.01f);
}

} // namespace
