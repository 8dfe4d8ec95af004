// ShapeBase damage and energy through the script methods and ticks: the damage-state
// callbacks with the old state's name (Destroyed through Disabled), "onDamage" with its
// change on the server only, energy refused outside Enabled and forwarded to the mount, and
// the invincible effect pulsing on a client frame by frame.
#include "game/shapeBase.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "game/item.h"
#include "game/moveManager.h"
#include "shapeBaseTestSupport.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The datablocks are written in script, as a mod would declare them, and their callbacks append to
// $log, which the tests read and empty through takeLog().
class ShapeDamageTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/hull.dts", ShapeTestFiles::skeletonWith({}));
        // Hull logs every callback under test, Armored only onDamage, and Rider none. $caller
        // keeps the object handed to onDisabled, to show that the callback gets the object itself.
        run("datablock ShapeBaseData(Hull) { shapeFile = \"shapes/hull.dts\"; maxDamage = 2;"
            "maxEnergy = 50; repairRate = 0.25; };"
            "datablock ShapeBaseData(Armored) { shapeFile = \"shapes/hull.dts\"; maxDamage = 2;"
            "isInvincible = true; };"
            "datablock ShapeBaseData(Rider) { shapeFile = \"shapes/hull.dts\"; maxEnergy = 10;"
            "inheritEnergyFromMount = true; };"
            "$log = \"\";"
            "function Hull::onEnabled(%db, %obj, %old) { $log = $log @ \"onEnabled:\" @ %old @ \" \"; }"
            "function Hull::onDisabled(%db, %obj, %old) { $log = $log @ \"onDisabled:\" @ %old @ \" \";"
            "  $caller = %obj; }"
            "function Hull::onDestroyed(%db, %obj, %old) { $log = $log @ \"onDestroyed:\" @ %old @ \" \"; }"
            "function Hull::onDamage(%db, %obj, %change) { $log = $log @ %change @ \" \"; }"
            "function Armored::onDamage(%db, %obj, %change) { $log = $log @ %change @ \" \"; }");
        // The script only declares the datablocks; their shapes are loaded here, before a test
        // makes objects of them. A name that was not declared gives null and fails the assertion
        // with no call made on it.
        char error[256] = {};
        for (const char* name : {"Hull", "Armored", "Rider"}) {
            SimDataBlock* block = dynamic_cast<SimDataBlock*>(Sim::lookupObject(name));
            ASSERT_TRUE(block && block->preloadResources(true, error, sizeof(error))) << error;
        }
    }
    // The objects must be gone before the script deletes the datablocks they use, and the resource
    // manager goes last.
    void TearDown() override {
        mObjects.clear();
        run("Hull.delete(); Armored.delete(); Rider.delete(); $log = \"\"; $caller = \"\";");
        ResManager::destroy();
    }

    // With ghost set, the object is a client's copy, which changes its state without calling
    // scripts or marking anything to be sent.
    ShapeBase* make(const char* data, bool ghost = false) {
        ShapeBase* object = mObjects.make(asShapeBaseData(Sim::lookupObject(data)), ghost);
        EXPECT_NE(object, nullptr) << data;
        return object;
    }
    static std::string takeLog() {
        const std::string log = Con::getVariableValue("$log");
        Con::setVariableValue("$log", "");
        return log;
    }

    WorkingFolder mWorking;
    ShapeTestFiles::ShapeObjects mObjects;
};

using ShapeTestFiles::runOn;

} // namespace

TEST_F(ShapeDamageTest, StateChangesCallTheDatablockWithTheOldStatesName) {
    struct Case {
        ShapeBase::DamageState from;
        const char* to; // the script's name, in any case
        const char* calls;
        const char* state;
    };
    // Going from Enabled to Destroyed passes through Disabled, yet both callbacks name Enabled as
    // the old state. Going from Destroyed to Disabled calls nothing. Setting the present state is
    // accepted without effect, and an unknown name is refused.
    const Case cases[] = {
        {ShapeBase::Enabled, "DESTROYED", "onDisabled:Enabled onDestroyed:Enabled ", "Destroyed"},
        {ShapeBase::Enabled, "disabled", "onDisabled:Enabled ", "Disabled"},
        {ShapeBase::Disabled, "Destroyed", "onDestroyed:Disabled ", "Destroyed"},
        {ShapeBase::Destroyed, "Disabled", "", "Disabled"},
        {ShapeBase::Destroyed, "Enabled", "onEnabled:Destroyed ", "Enabled"},
        {ShapeBase::Disabled, "enabled", "onEnabled:Disabled ", "Enabled"},
        {ShapeBase::Enabled, "Enabled", "", "Enabled"},
        {ShapeBase::Enabled, "Wrecked", "", "Enabled"},
    };
    ShapeBase* object = make("Hull");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ShapeBase::damageStateName(c.from)) + " to " + c.to);
        // The object is shared by all cases, so each starts by enabling it, as energy can be
        // stored only in that state. The change to the starting state may itself log and mark
        // bits, so both are cleared after it.
        object->setDamageState(ShapeBase::Enabled);
        object->setEnergyLevel(20.0f);
        object->setDamageState(c.from);
        takeLog();
        object->clearDirtyBits(~0u);
        const bool named = c.to != std::string("Wrecked");
        EXPECT_EQ(runOn(object, std::string("return %o.setDamageState(\"") + c.to + "\");"),
                  named ? "1" : "0");
        EXPECT_EQ(takeLog(), c.calls);
        EXPECT_EQ(runOn(object, "return %o.getDamageState();"), c.state);
        // A change is judged by comparing the final state with the starting one, and only a real
        // change may mark the damage bit for clients.
        const bool changed = std::string(c.state) != ShapeBase::damageStateName(c.from);
        EXPECT_EQ((object->dirtyMask() & ShapeBase::DamageMask) != 0, changed);
        // The 20 units survive only where the object was Enabled throughout. Leaving Enabled
        // empties the energy, and coming back does not restore it: from Destroyed to Enabled it
        // stays 0.
        EXPECT_EQ(object->getEnergyLevel(), c.from == ShapeBase::Enabled && !changed ? 20.0f : 0.0f);
    }
    EXPECT_EQ(Con::getVariableValue("$caller"), std::to_string(object->getId()));
}

// Repair is put into a reserve that ticks draw on. The first tick must find the reserve empty
// after the trip through Disabled. The second, after a new applyRepair, shows that repair itself
// still works: 1 - 0.25 = 0.75.
TEST_F(ShapeDamageTest, LeavingEnabledEmptiesTheRepairReserve) {
    ShapeBase* object = make("Hull");
    object->setDamageLevel(1.0f);
    // No tick runs between this and the change of state, so the whole reserve is still unused when
    // the object leaves Enabled.
    object->applyRepair(1.0f);
    object->setDamageState(ShapeBase::Disabled);
    object->setDamageState(ShapeBase::Enabled);
    object->tick(nullptr);
    EXPECT_FLOAT_EQ(object->getDamageLevel(), 1.0f);
    object->applyRepair(1.0f);
    object->tick(nullptr);
    EXPECT_FLOAT_EQ(object->getDamageLevel(), 0.75f); // the datablock's 0.25 per tick
}

TEST_F(ShapeDamageTest, GhostsAndDeletedObjectsHearNothingMore) {
    ShapeBase* ghost = make("Hull", true);
    ghost->clearDirtyBits(~0u);
    // The script call succeeds and the ghost takes the new state, but without callbacks and
    // without the damage bit.
    EXPECT_EQ(runOn(ghost, "return %o.setDamageState(\"Destroyed\");"), "1");
    EXPECT_EQ(ghost->getDamageState(), ShapeBase::Destroyed);
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(ghost->dirtyMask() & ShapeBase::DamageMask, 0u);

    // "onDisabled" deleting the object ends the change before "onDestroyed".
    run("function Hull::onDisabled(%db, %obj, %old) { $log = $log @ \"gone \"; %obj.delete(); }");
    // Held by a pointer that turns null with the object's deletion, because the callback deletes
    // it in the middle of the call below. The log then holds "gone " alone, as onDestroyed would
    // have added its own entry.
    SimObjectPtr<ShapeBase> doomed = make("Hull");
    doomed->setDamageState(ShapeBase::Destroyed);
    EXPECT_TRUE(doomed.isNull());
    EXPECT_EQ(takeLog(), "gone ");
}

TEST_F(ShapeDamageTest, DamageChangesReachOnDamageAndClientsFromTheServerOnly) {
    struct Case {
        const char* name;
        const char* data;
        bool ghost;
        const char* level;
        F32 stored;
        const char* calls;
    };
    // The rows run in order, and each object keeps its level from one row to the next. The third
    // row asks for 5, is held to maxDamage 2 and reports 2 - 0.5 = 1.5; the fourth is held to 0
    // and reports 0 - 2 = -2. Changing the order changes the expected texts.
    const Case cases[] = {
        {"first damage", "Hull", false, "0.5", 0.5f, "0.500000 "},
        {"the same level", "Hull", false, "0.5", 0.5f, ""},
        {"above maxDamage", "Hull", false, "5", 2.0f, "1.500000 "},
        {"below 0", "Hull", false, "-1", 0.0f, "-2.000000 "},
        {"a client", "Hull", true, "0.5", 0.5f, ""},
        {"invincible", "Armored", false, "0.5", 0.0f, ""},
    };
    // One object for each kind of row: a server Hull, a client Hull and an invincible one. They
    // are made once so that their levels carry over.
    ShapeBase* objects[] = {make("Hull"), make("Hull", true), make("Armored")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeBase* object = c.ghost ? objects[1] : (c.data == std::string("Hull") ? objects[0]
                                                                                   : objects[2]);
        const F32 before = object->getDamageLevel();
        object->clearDirtyBits(~0u);
        takeLog();
        runOn(object, std::string("%o.setDamageLevel(") + c.level + ");");
        EXPECT_FLOAT_EQ(object->getDamageLevel(), c.stored);
        EXPECT_EQ(takeLog(), c.calls);
        // The bit is expected only when a server object's level really moved, so repeating a level
        // or damaging an invincible object sends nothing.
        const bool sent = !c.ghost && object->getDamageLevel() != before;
        EXPECT_EQ((object->dirtyMask() & ShapeBase::DamageMask) != 0, sent);
    }
    // An invincible object's repair ticks leave its damage alone too.
    objects[2]->setRepairRate(0.5f);
    // The log was emptied by the last row, so anything in it now would come from this tick.
    objects[2]->tick(nullptr);
    EXPECT_EQ(takeLog(), "");
}

TEST_F(ShapeDamageTest, EnergyIsRefusedOutsideEnabledAndKeptByTheMountOfARider) {
    ShapeBase* carrier = make("Hull");
    ShapeBase* rider = make("Rider");
    struct Step {
        const char* script;
        const char* result;
    };
    // The steps build on each other. 80 is held to Hull's maxEnergy of 50. Once mounted, the rider
    // passes its 30 on to the carrier and reads it back from there, and the share is taken of the
    // carrier's maximum: 30 / 50 = 0.6, not of the rider's own 10.
    const Step steps[] = {
        {"%o.setEnergyLevel(80); return %o.getEnergyLevel();", "50"},
        {"%o.setDamageState(Disabled); %o.setEnergyLevel(10); return %o.getEnergyLevel();", "0"},
        {"%o.setDamageState(Enabled); %o.setEnergyLevel(20); return %o.getEnergyLevel();", "20"},
        // The rider alone has no energy and takes none.
        {"%r.setEnergyLevel(5); return %r.getEnergyLevel() SPC %r.getEnergyPercent();", "0 0"},
        {"%o.mountObject(%r, 1); %r.setEnergyLevel(30);"
         "return %r.getEnergyLevel() SPC %o.getEnergyLevel() SPC %r.getEnergyPercent();",
         "30 30 0.6"},
    };
    for (const Step& step : steps) {
        std::string script = step.script;
        const std::string id = std::to_string(rider->getId());
        // Puts the rider's id in for every %r, while %o is left for runOn, which is given the
        // carrier. The search starts over each time and ends because an id holds only digits.
        for (size_t at = script.find("%r"); at != std::string::npos; at = script.find("%r")) {
            script.replace(at, 2, id);
        }
        EXPECT_EQ(runOn(carrier, script), step.result) << step.script;
    }
    // A rider's own recharge does not run; its mount's does.
    rider->setRechargeRate(5.0f);
    carrier->setRechargeRate(1.0f);
    rider->tick(nullptr);
    carrier->tick(nullptr);
    // The carrier had 30 and its own rate adds 1. Had the rider's rate of 5 been passed on as
    // well, this would be 36.
    EXPECT_EQ(carrier->getEnergyLevel(), 31.0f);
    rider->unmount();
}

// A script that deletes the object from a callback of its tick ends the tick there; the
// sanitizers see any touch of the freed object.
TEST_F(ShapeDamageTest, ATickWhoseCallbackDeletesTheObjectEndsThere) {
    // Both callbacks of this test delete their own object, one while triggers are handled and one
    // while the tick repairs damage.
    run("function Hull::onTrigger(%db, %obj, %trigger, %state) { $log = $log @ %trigger @ \" \";"
        "  %obj.delete(); }"
        "datablock ItemData(Loot) { shapeFile = \"shapes/hull.dts\"; maxDamage = 2; };");
    char error[256] = {};
    ItemData* loot = dynamic_cast<ItemData*>(Sim::lookupObject("Loot"));
    ASSERT_TRUE(loot && loot->preloadResources(true, error, sizeof(error))) << error;

    MoveCommand move;
    move.trigger[0] = 1;
    move.trigger[3] = 1; // a second change the deleted object must not reach
    SimObjectPtr<ShapeBase> shape = make("Hull");
    // Trigger 0 is reported first and its callback deletes the object, so the log must hold "0 "
    // without a "3 " after it.
    shape->tick(&move);
    EXPECT_TRUE(shape.isNull());
    EXPECT_EQ(takeLog(), "0 ");

    SimObjectPtr<Item> item = new Item;
    ASSERT_TRUE(item->setDataBlock(loot) && item->addToSim());
    // The damage is set before the deleting onDamage exists; the other way round this call would
    // already delete the item, and the tick would never be tested.
    item->setDamageLevel(1.0f);
    run("function Loot::onDamage(%db, %obj, %change) { $log = $log @ \"loot \"; %obj.delete(); }");
    item->setRepairRate(0.5f); // the tick's repair reports the change
    item->tick(nullptr);
    EXPECT_TRUE(item.isNull());
    EXPECT_EQ(takeLog(), "loot ");
    // TearDown knows only the three datablocks from SetUp, so this one is deleted here, after its
    // item has gone.
    run("Loot.delete();");
}

TEST_F(ShapeDamageTest, TheInvincibleEffectPulsesOnAClientUntilItsTimeRunsOut) {
    ShapeBase* ghost = make("Hull", true);
    runOn(ghost, "%o.setInvincibleMode(3, 0.1);");
    // Quarter-second frames: up to 0.4 (over 0.3 x fade + 0.05 with fade 1), down to 0,
    // then a lower pulse (fade 1/3 of the time left: peak over 0.15), and off at 0.
    const F32 values[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.3f, 0.2f, 0.1f,
                          0.0f, 0.1f, 0.2f, 0.1f, 0.0f, 0.0f};
    for (U32 frame = 0; frame < sizeof(values) / sizeof(values[0]); ++frame) {
        SCOPED_TRACE(frame);
        ghost->advanceFrame(0.25f);
        EXPECT_NEAR(ghost->getInvincibleEffect(), values[frame], 1e-5f);
    }
    // One more frame after the end must leave the effect at exactly 0, with no new pulse.
    ghost->advanceFrame(0.25f);
    EXPECT_EQ(ghost->getInvincibleEffect(), 0.0f);

    // The server keeps the request and marks the media bit; nothing pulses there.
    ShapeBase* server = make("Hull");
    server->clearDirtyBits(~0u);
    runOn(server, "%o.setInvincibleMode(3, 0.1);");
    EXPECT_TRUE(server->dirtyMask() & ShapeBase::MediaMask);
    // A frame on the server object must leave the effect at 0, where the same frame gave the ghost
    // 0.1.
    server->advanceFrame(0.25f);
    EXPECT_EQ(server->getInvincibleEffect(), 0.0f);
}
