// Vehicle replication: the first update places a ghost, later ones spread a correction over
// catch-up ticks, the driver gets the body through the control state instead, prediction
// ends after 30 ticks without news, and energy goes only to a rider's client.
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "vehicleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VehicleTests;

namespace {

// Updates are packed from a server car and read straight into a ghost through deliver, with no
// network between them. A ghost from newGhost takes its first update before it is added, while one
// from addCar already stands in the world and shows what a partial update changes. The mask picks
// the parts to send, and the connection passed to deliver decides what a driver, a rider's client
// or a stranger is told. Ticks without a move then show how the ghost warps or predicts.
class VehiclePackingTest : public VehicleWorld {};

TEST_F(VehiclePackingTest, TheFirstUpdatePlacesTheGhostAndACorrectionIsSpread) {
    FallingVehicle* car = addCar(Point3F(2, 4, 5));
    FallingVehicle* ghost = newGhost();
    ASSERT_TRUE(deliver(car, ghost, ~0u));
    ASSERT_TRUE(ghost->addToSim());
    EXPECT_NEAR((ghost->getPosition() - Point3F(2, 4, 5)).length(), 0.0f, 0.01f);
    EXPECT_EQ(ghost->predictionCount(), Vehicle::PredictionTicks);
    // The first update leaves nothing to blend or catch up: the ghost is simply put in place.
    EXPECT_EQ(ghost->delta().dt, 0.0f);
    EXPECT_EQ(ghost->delta().warpTicks, 0);

    // Both speeds zero: spread over the blended fraction plus 3 ticks, with no physics.
    Matrix44F moved;
    moved.setColumn(3, Point3F(6, 4, 5));
    car->setTransform(moved);
    ASSERT_TRUE(deliver(car, ghost, Vehicle::PositionMask));
    EXPECT_EQ(ghost->delta().warpTicks, 3);
    // The 4 unit jump is split evenly over three ticks, so x goes 2, 3.33, 4.67, 6.
    EXPECT_NEAR(ghost->delta().warpOffset.x, 4.0f / 3.0f, 0.01f);
    for (U32 i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ghost->tick(nullptr);
        EXPECT_NEAR(ghost->getPosition().x, 2.0f + 4.0f * F32(i) / 3.0f, 0.01f);
        // One tick of free fall from rest would drop the ghost by 0.00768, far over this
        // tolerance, so gravity during a warp tick would show.
        EXPECT_NEAR(ghost->getPosition().z, 5.0f, 1e-4f);
    }
}

TEST_F(VehiclePackingTest, ACorrectionWithinTheBlendedFractionIsAbsorbedInTheTick) {
    FallingVehicle* car = addCar(Point3F(0, 0, 5));
    FallingVehicle* ghost = newGhost();
    ASSERT_TRUE(deliver(car, ghost, ~0u));
    ASSERT_TRUE(ghost->addToSim());
    ghost->blendTicks(0.5f);
    // Fast enough that the small offset needs less than the half tick left.
    car->body().linMomentum.set(40, 0, 0);
    car->body().refreshVelocities();
    Matrix44F moved;
    moved.setColumn(3, Point3F(0.1f, 0, 5));
    car->setTransform(moved);
    ASSERT_TRUE(deliver(car, ghost, Vehicle::PositionMask));
    EXPECT_EQ(ghost->delta().warpTicks, 0);
}

TEST_F(VehiclePackingTest, AGhostPredictsWithTheLastMoveUntilItsTicksRunOut) {
    FallingVehicle* car = addCar(Point3F(0, 0, 50));
    FallingVehicle* ghost = newGhost();
    ASSERT_TRUE(deliver(car, ghost, ~0u));
    ASSERT_TRUE(ghost->addToSim());
    S32 moving = 0;
    // Forty ticks run past the limit, so the freeze itself is seen and not just the end of the
    // loop.
    for (S32 i = 0; i < 40; ++i) {
        const F32 before = ghost->getPosition().z;
        ghost->tick(nullptr);
        // An exact comparison works because each tick with physics moves the car: with four
        // sub-steps even the first one from rest drops it. No floor is added, so nothing else can
        // stop the fall.
        if (ghost->getPosition().z != before) {
            ++moving;
        }
    }
    // The count is taken before each tick's physics: 29 ticks run, then it freezes.
    EXPECT_EQ(moving, Vehicle::PredictionTicks - 1);
    // A position update fills the count again, so prediction can resume after a freeze.
    ASSERT_TRUE(deliver(car, ghost, Vehicle::PositionMask));
    EXPECT_EQ(ghost->predictionCount(), Vehicle::PredictionTicks);
}

TEST_F(VehiclePackingTest, SteeringAndTheMoveTravelToOtherClients) {
    // The pitch of -0.5 used below then lies exactly on the limit, testing the end of the steering
    // range.
    carData.maxSteeringAngle = 0.5f;
    FallingVehicle* car = addCar(Point3F(0, 0, 10));
    MoveCommand move;
    move.yaw = 0.25f;
    move.pitch = -0.5f;
    move.y = 1.0f;
    // Clamping and unclamping first puts the move through its rounding for sending, so that y can
    // be compared exactly on the ghost.
    move.clamp();
    move.unclamp();
    car->tick(&move);
    FallingVehicle* ghost = newGhost();
    // This must follow the tick, which works out the jet from the move's trigger and would clear
    // it again.
    car->setJetting(true);
    ASSERT_TRUE(deliver(car, ghost, ~0u));
    EXPECT_NEAR(ghost->steering().x, 0.25f, 1.0f / 511.0f);
    EXPECT_NEAR(ghost->steering().y, -0.5f, 1.0f / 511.0f);
    EXPECT_EQ(ghost->delta().move.y, move.y);
    EXPECT_TRUE(ghost->isJetting());
}

TEST_F(VehiclePackingTest, TheDriverGetsOnlyTheFirstUpdateWhole) {
    GameConnection driver;
    FallingVehicle* car = addCar(Point3F(1, 2, 3));
    car->setControllingClient(&driver);
    struct Case { const char* name; U32 mask; bool placed; };
    const Case cases[] = {
        {"initial", ~0u, true},
        {"later", Vehicle::PositionMask | Vehicle::EnergyMask, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an untouched ghost: standing at the origin with a count of 0, it shows
        // by its position and count whether the body was read.
        FallingVehicle ghost(CarBox);
        ghost.setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(ghost.setDataBlock(&carData));
        ASSERT_TRUE(deliver(car, &ghost, c.mask, &driver));
        EXPECT_EQ((ghost.getPosition() - Point3F(1, 2, 3)).length() < 0.01f, c.placed);
        EXPECT_EQ(ghost.predictionCount(), c.placed ? Vehicle::PredictionTicks : 0);
    }
    // The connection is a local and dies before the car, which the fixture keeps until after the
    // test, so the car must let go of it here.
    car->setControllingClient(nullptr);
}

TEST_F(VehiclePackingTest, ABadBodyStateIsRefusedWhole) {
    FallingVehicle* car = addCar(Point3F(1, 2, 3));
    FallingVehicle* ghost = addCar(Point3F(7, 7, 7), true);
    car->body().linMomentum.set(std::nanf(""), 0, 0);
    EXPECT_FALSE(deliver(car, ghost, Vehicle::PositionMask));
    // Only the momentum sent was bad; the position (1, 2, 3) was sound. The ghost must not take
    // even that part, so it stays at (7, 7, 7).
    EXPECT_EQ(ghost->getPosition(), Point3F(7, 7, 7));
    EXPECT_EQ(ghost->getVelocity(), Point3F(0, 0, 0));
}

TEST_F(VehiclePackingTest, TheControlStateCarriesSteeringAndTheBody) {
    FallingVehicle* car = addCar(Point3F(1, 2, 3));
    MoveCommand move;
    move.yaw = 0.3f;
    car->tick(&move);
    // Momenta are set after the tick so that gravity does not alter them; the tick is only there
    // to build up steering.
    car->body().linMomentum.set(4, 0, 0);
    car->body().angMomentum.set(0, 0, 0.8f);
    car->body().refreshVelocities();
    car->assignFieldByName("disableMove", "1");
    FallingVehicle* ghost = addCar(Point3F(0, 0, 0), true);
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    car->writeControlState(nullptr, &out);
    BitStream in(buffer, sizeof(buffer));
    ghost->readControlState(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    // Steering and position are compared exactly, unlike steering in the ordinary update, which is
    // allowed a rounding step: the driver's own state must arrive unrounded.
    EXPECT_EQ(ghost->steering().x, car->steering().x);
    EXPECT_EQ(ghost->body().linPosition, car->body().linPosition);
    EXPECT_NEAR(ghost->getVelocity().x, 2.0f, 1e-6f);
    // The inverse inertia is refreshed before the angular velocity: 0.8 / (0.4 x 2).
    EXPECT_NEAR(ghost->body().angVelocity.z, 1.0f, 1e-5f);
    EXPECT_STREQ(ghost->getFieldByName(internString("disableMove"), nullptr), "1");
}

TEST_F(VehiclePackingTest, EnergyGoesOnlyToTheClientOfARider) {
    GameConnection riderClient;
    GameConnection stranger;
    FallingVehicle* car = addCar(Point3F(0, 0, 10));
    car->setEnergyLevel(5.0f);
    // A second vehicle plays the rider; what counts is that it is mounted on the car and has a
    // controlling client.
    FallingVehicle& rider = *addCar(Point3F(0, 0, 20));
    car->mountObject(&rider, 0);
    ASSERT_EQ(car->getMountedObject(0), &rider);
    rider.setControllingClient(&riderClient);
    struct Case { const char* name; GameConnection* connection; bool told; };
    const Case cases[] = {{"rider's client", &riderClient, true}, {"another", &stranger, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FallingVehicle* ghost = addCar(Point3F(0, 0, 10), true);
        // Starting from 0 makes an update without energy visible: the stranger's ghost stays at 0.
        // The tolerance below leaves room for rounding in the packet.
        ghost->setEnergyLevel(0.0f);
        ASSERT_TRUE(deliver(car, ghost, Vehicle::EnergyMask, c.connection));
        EXPECT_NEAR(ghost->getEnergyLevel(), c.told ? 5.0f : 0.0f, 0.05f);
    }
    // Control and mount are undone by hand, since the client is a local that dies before the
    // fixture removes the vehicles.
    rider.setControllingClient(nullptr);
    rider.unmount();
}

} // namespace
