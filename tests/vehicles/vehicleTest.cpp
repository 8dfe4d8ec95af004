// The vehicle base on the server: the move (fire triggers, steering, throttle, jet), the
// tick's sub-steps, landing and coming to rest, impacts, liquid callbacks, triggers, the
// datablock binding and the chase camera's limits.
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "game/trigger.h"
#include "vehicleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VehicleTests;

namespace {

// Server cars are ticked by hand, with or without a move, and their steering, energy, body and
// script callbacks are read afterwards. The fixture adds its datablock under the name CarData, so
// script functions in that namespace receive the cars' callbacks. Most tests change carData first
// and add the car afterwards, so that the new values are bound to it. Script functions and
// variables are global and outlast a test, so the tests reset or replace those that matter.
class VehicleTest : public VehicleWorld {};

MoveCommand steer(F32 yaw, F32 pitch) {
    MoveCommand move;
    move.yaw = yaw;
    move.pitch = pitch;
    return move;
}

TEST_F(VehicleTest, SteeringAccumulatesWithinTheLimitAndTheNeutralMoveCentresIt) {
    FallingVehicle* car = addCar(Point3F(0, 0, 10));
    const F32 limit = carData.maxSteeringAngle;
    MoveCommand move = steer(0.5f, -0.3f);
    car->tick(&move);
    EXPECT_FLOAT_EQ(car->steering().x, 0.5f);
    EXPECT_FLOAT_EQ(car->steering().y, -0.3f);
    car->tick(&move);
    car->tick(&move);
    // Three ticks of 0.5 add up to 1.5, which is held at the limit.
    EXPECT_FLOAT_EQ(car->steering().x, limit);
    // Three ticks of -0.3 make -0.9. The limit is the datablock's default, so the expected value
    // allows for it being smaller than that.
    EXPECT_FLOAT_EQ(car->steering().y, -0.9f < -limit ? -limit : -0.9f);
    // An equal move that is not the neutral one keeps steering; the server's tick without
    // a move takes the neutral move.
    MoveCommand still;
    // This move holds the same values as the neutral one, yet steering stays: the neutral move is
    // told apart by which object it is, not by its contents.
    car->tick(&still);
    EXPECT_FLOAT_EQ(car->steering().x, limit);
    car->tick(nullptr);
    EXPECT_EQ(car->steering().x, 0.0f);
    EXPECT_EQ(car->steering().y, 0.0f);
}

TEST_F(VehicleTest, ThrottleFollowsTheMoveUnlessMovesAreDisabled) {
    FallingVehicle* car = addCar(Point3F(0, 0, 10));
    MoveCommand move;
    move.y = 0.75f;
    car->tick(&move);
    EXPECT_EQ(car->throttle(), 0.75f);
    car->assignFieldByName("disableMove", "1");
    move.y = -1.0f;
    car->tick(&move);
    // The old throttle is kept; a disabled move neither sets the new value nor returns it to 0.
    EXPECT_EQ(car->throttle(), 0.75f);
}

TEST_F(VehicleTest, TheJetStartsAtTheMinimumEnergyAndDrainsOncePerTick) {
    carData.minJetEnergy = 2.0f;
    carData.jetEnergyDrain = 0.8f;
    struct Case { const char* name; F32 energy; bool jets; F32 after; };
    const Case cases[] = {
        {"below the minimum", 1.9f, false, 1.9f},
        {"exactly the minimum", 2.0f, true, 1.2f},
        {"plenty", 9.0f, true, 8.2f},
    };
    MoveCommand jet;
    jet.trigger[3] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FallingVehicle* car = addCar(Point3F(0, 0, 10));
        car->setEnergyLevel(c.energy);
        car->tick(&jet); // four sub-steps, one drain
        EXPECT_EQ(car->isJetting(), c.jets);
        EXPECT_NEAR(car->getEnergyLevel(), c.after, 1e-5f);
    }
    // Once jetting, a drain below 0 empties the energy and stops the jet in that tick.
    FallingVehicle* car = addCar(Point3F(0, 0, 10));
    car->setEnergyLevel(2.0f);
    car->tick(&jet);
    // Energy was 1.2 before this tick, already under the minimum of 2, and the jet goes on: the
    // minimum applies only to starting. It now falls to 0.4.
    car->tick(&jet);
    EXPECT_TRUE(car->isJetting());
    EXPECT_NEAR(car->getEnergyLevel(), 0.4f, 1e-5f);
    // Here 0.4 - 0.8 would be negative, so energy is held at 0 and the jet ends.
    car->tick(&jet);
    EXPECT_FALSE(car->isJetting());
    EXPECT_EQ(car->getEnergyLevel(), 0.0f);
    // Releasing the trigger stops it at once.
    car->setEnergyLevel(5.0f);
    car->tick(&jet);
    EXPECT_TRUE(car->isJetting());
    MoveCommand idle;
    car->tick(&idle);
    EXPECT_FALSE(car->isJetting());
}

TEST_F(VehicleTest, TheSubStepCountDividesTheTick) {
    struct Case { S32 integration; F32 drop; };
    // Free fall from rest over one tick of n sub-steps: the position takes each step's old
    // velocity, so the drop is g dt^2 (0 + 1 + ... + n-1) with dt = 0.032 / n.
    const Case cases[] = {{1, 0.0f}, {4, 20.0f * 0.008f * 0.008f * 6.0f}, {0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.integration);
        carData.integration = c.integration;
        FallingVehicle* car = addCar(Point3F(0, 0, 10));
        car->tick(nullptr);
        EXPECT_NEAR(car->getPosition().z, 10.0f - c.drop, 1e-5f);
        // The speed gained, 20 x 0.032 = 0.64, does not depend on the number of sub-steps, unlike
        // the drop.
        const F32 speed = c.integration == 0 ? 0.0f : 20.0f * 0.032f;
        EXPECT_NEAR(car->getVelocity().z, -speed, 1e-4f);
        // The position is marked for sending in each case, even when no sub-step ran.
        EXPECT_NE(car->dirtyMask() & Vehicle::PositionMask, 0u);
        // The blend runs from the old position to the new one.
        EXPECT_NEAR(car->delta().posVec.z, c.drop, 1e-5f);
    }
}

TEST_F(VehicleTest, ADropLandsOnTheFloorAndComesToRest) {
    addFloor();
    FallingVehicle* car = addCar(Point3F(0, 0, 2));
    U32 tick = 0;
    // The limit of 400 ticks, 12.8 s, keeps a car that never settles from hanging the test.
    for (; tick < 400 && !car->body().atRest; ++tick) {
        car->tick(nullptr);
        // Checked at each tick, so a car that sinks through the floor and is pushed out again
        // still fails.
        EXPECT_GT(car->getPosition().z, -0.2f) << "tick " << tick;
    }
    ASSERT_TRUE(car->body().atRest) << "still moving after " << tick << " ticks";
    // The car's box starts at its origin, so at rest on the floor the height is about 0.
    EXPECT_NEAR(car->getPosition().z, 0.0f, 0.15f);
    // The body must stay slow for more than this many sub-steps before it rests; the count is in
    // sub-steps, not ticks.
    EXPECT_GT(car->restCount(), Vehicle::RestSubSteps);
    // A new transform wakes it.
    Matrix44F at;
    at.setColumn(3, Point3F(0, 0, 1));
    car->setTransform(at);
    EXPECT_FALSE(car->body().atRest);
}

TEST_F(VehicleTest, TheServerRaisesOnImpactOnlyAboveTheMinimumSpeed) {
    addFloor();
    run("$veh::impacts = 0;"
        "function CarData::onImpact(%this, %obj, %other, %vec, %len) { $veh::impacts++; }");
    struct Case { F32 minimum; bool raised; };
    const Case cases[] = {{1.0f, true}, {1000.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum);
        carData.minImpactSpeed = c.minimum;
        run("$veh::impacts = 0;");
        // The car starts just above the floor. At 10 units a second it covers 0.32 in a tick, so
        // the 0.05 gap closes within this one tick.
        FallingVehicle* car = addCar(Point3F(0, 0, 0.05f));
        car->body().linMomentum.set(0, 0, -20.0f); // 10 units a second down
        car->body().refreshVelocities();
        car->tick(nullptr);
        // Only zero or more than zero matters: a tick has several sub-steps, and the test does not
        // say how often the callback runs.
        EXPECT_EQ(Con::getVariableInt("$veh::impacts", -1) > 0, c.raised);
    }
}

TEST_F(VehicleTest, AVehicleDeletedByItsImpactScriptStopsItsTick) {
    addFloor();
    carData.minImpactSpeed = 1.0f;
    run("function CarData::onImpact(%this, %obj, %other, %vec, %len) { %obj.delete(); }");
    // The car is not made by addCar because the script deletes it; an owning pointer in the
    // fixture would delete it a second time.
    FallingVehicle* car = new FallingVehicle(CarBox);
    car->setModStaticFields(true);
    ASSERT_TRUE(car->setDataBlock(&carData));
    ASSERT_TRUE(car->addToSim());
    Matrix44F at;
    at.setColumn(3, Point3F(0, 0, 0.05f));
    car->setTransform(at);
    car->body().linMomentum.set(0, 0, -20.0f);
    car->body().refreshVelocities();
    // The id is saved first, as the car cannot be touched once the tick has run.
    const SimObjectId id = car->getId();
    car->tick(nullptr); // would run on freed memory under the sanitizer
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    // The function outlives the test, so an empty body replaces it; otherwise a later impact would
    // delete a car the fixture still owns.
    run("function CarData::onImpact(%this, %obj, %other, %vec, %len) {}");
}

TEST_F(VehicleTest, TheServerReportsEnteringAndLeavingLiquidOnTransitions) {
    run("$veh::water = \"\";"
        "function CarData::onEnterLiquid(%this, %obj, %coverage, %type) {"
        "  $veh::water = $veh::water @ \"enter \" @ %coverage @ \" \" @ %type @ \" \"; }"
        "function CarData::onLeaveLiquid(%this, %obj, %type) {"
        "  $veh::water = $veh::water @ \"leave \" @ %type @ \" \"; }");
    FallingVehicle* car = addCar(Point3F(0, 0, 10));
    // Coverage is set by hand, so the first tick sees 0.05 of liquid type 2 and reports entering.
    car->setCoverage(0.05f, 2);
    car->tick(nullptr);
    EXPECT_TRUE(car->isInLiquid());
    // This tick measured no water (none is placed): the next one leaves it, once.
    car->tick(nullptr);
    car->tick(nullptr);
    EXPECT_FALSE(car->isInLiquid());
    // Leaving reports type 0, the liquid measured at that moment, and not the type 2 that was
    // entered. The third tick adds nothing, as only changes are reported.
    EXPECT_EQ(std::string(Con::getVariableValue("$veh::water")), "enter 0.05 2 leave 0 ");
}

TEST_F(VehicleTest, ATriggerIsOfferedTheVehicleInside) {
    run("$veh::triggered = 0;"
        "function CarTriggerData::onEnterTrigger(%this, %trigger, %obj) { $veh::triggered++; }");
    TriggerData* triggerData = new TriggerData;
    // The datablock's name is the script namespace in which onEnterTrigger is looked up.
    ASSERT_TRUE(triggerData->assignDataBlockId() && triggerData->addToSimNamed("CarTriggerData"));
    Trigger* trigger = new Trigger;
    trigger->setModStaticFields(true);
    ASSERT_TRUE(trigger->setDataBlock(triggerData));
    // The numbers are a corner and three edges, along x, minus y and z. Scaled by 6 and placed at
    // (-3, 3, -3), the box spans -3 to 3 on each axis and holds the whole car.
    trigger->assignFieldByName("polyhedron", "0 0 0 1 0 0 0 -1 0 0 0 1");
    trigger->setScale(Point3F(6, 6, 6));
    Matrix44F at;
    at.setColumn(3, Point3F(-3, 3, -3));
    trigger->setTransform(at);
    ASSERT_TRUE(trigger->addToSim());
    FallingVehicle* car = addCar(Point3F(0, 0, 0));
    car->tick(nullptr);
    EXPECT_EQ(Con::getVariableInt("$veh::triggered", -1), 1);
    // The trigger goes before the datablock it uses.
    trigger->deleteSelf();
    triggerData->deleteSelf();
}

TEST_F(VehicleTest, TheDatablockSetsTheBodyAndOtherClassesAreRefused) {
    carData.massCenter.set(0, 0, 0.5f);
    FallingVehicle* car = addCar(Point3F(1, 2, 3));
    EXPECT_EQ(car->body().mass, 2.0f);
    EXPECT_EQ(car->body().oneOverMass, 0.5f);
    EXPECT_EQ(car->body().restitution, 0.2f);
    EXPECT_EQ(car->body().friction, 0.5f);
    EXPECT_EQ(car->body().centerOfMass, Point3F(0, 0, 0.5f));
    // The mass centre is offset from the car's position: 3 + 0.5.
    EXPECT_NEAR(car->body().worldCenterOfMass.z, 3.5f, 1e-5f);
    ShapeBaseData other;
    ASSERT_TRUE(other.assignDataBlockId() && other.addToSim());
    FallingVehicle stranger(CarBox);
    // The refusal may come from either step, binding or adding, so the test accepts both.
    EXPECT_FALSE(stranger.setDataBlock(&other) && stranger.addToSim());
    // This datablock is a local and must leave the simulation before it is destroyed.
    other.removeFromSim();
}

TEST_F(VehicleTest, AnImpulseAtAPointPushesAndTurnsTheBody) {
    FallingVehicle* car = addCar(Point3F(0, 0, 10));
    car->applyImpulse(Point3F(1, 0, 10), Point3F(0, 2, 0));
    // An impulse of 2 on mass 2 gives 1 unit a second.
    EXPECT_NEAR(car->getVelocity().y, 1.0f, 1e-5f);
    // The arm (1, 0, 0) crossed with (0, 2, 0) gives (0, 0, 2), so the turn about z must be
    // positive.
    EXPECT_GT(car->body().angVelocity.z, 0.0f);
}

TEST_F(VehicleTest, TheCameraLimitsComeFromTheDatablocks) {
    carData.cameraMinDist = 1.0f;
    carData.cameraMaxDist = 8.0f;
    carData.cameraOffset = 2.5f;
    FallingVehicle* car = addCar(Point3F(0, 0, 10));
    F32 low = 0.0f;
    F32 high = 0.0f;
    Point3F offset;
    Matrix44F rotation;
    car->cameraDistanceLimits(&low, &high, &offset, &rotation);
    EXPECT_EQ(low, 1.0f);
    EXPECT_EQ(high, 8.0f);
    // The single cameraOffset number is a height: it goes into z alone.
    EXPECT_EQ(offset, Point3F(0, 0, 2.5f));
    Point3F column;
    rotation.getColumn(0, column);
    EXPECT_EQ(column, Point3F(1, 0, 0));
    rotation.getColumn(2, column);
    EXPECT_EQ(column, Point3F(0, 0, 1));
}

TEST_F(VehicleTest, TheNextFreeMaskAndTheTypeAreTheVehicles) {
    FallingVehicle* car = addCar(Point3F(0, 0, 10));
    // This is bit 24, the first bit the base vehicle leaves for the update masks of derived kinds.
    EXPECT_EQ(car->nextFreeMask(), 0x1000000u);
    EXPECT_NE(car->getTypeMask() & VehicleObjectType, 0u);
    // The field is read back through script, which shows that it is registered and off by default.
    EXPECT_EQ(run("return " + std::to_string(car->getId()) + ".disableMove;"), "0");
}

} // namespace
