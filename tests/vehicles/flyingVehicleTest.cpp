// Flying vehicles on the server: the datablock's defaults, stream and preload, the thrust
// direction, the hover jet over nothing and at its height, the turbo jet, squared steering,
// the flight ceiling, and the update's create-height flag and direction.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/missionArea.h"
#include "game/vehicles/flyingVehicle.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "playerTestWorld.h"
#include "shapeBaseTestSupport.h"
#include "support/workingFolder.h"
#include "sim/netConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const Box3F PlaneBox(Point3F(-1.0f, -2.0f, 0.0f), Point3F(1.0f, 2.0f, 1.0f));
const F32 Pi = 3.1415927f;

class Plane : public FlyingVehicle {
public:
    // The fixture's datablock names no shape file, so the collision box is given by hand.
    Plane() { setObjBox(PlaneBox); }
    void setJetting(bool jetting) { mJetting = jetting; }
    void setSteering(F32 x, F32 y) { mSteering.set(x, y); }
};

class FlyingVehicleTest : public PlayerTestWorld::World {
protected:
    void SetUp() override {
        World::SetUp();
        // The round values keep the expected forces easy to work out, and zero drag keeps speed
        // from adding to them. They are set before the datablock is registered.
        planeData.mass = 2.0f;
        planeData.drag = 0.0f;
        planeData.jetForce = 100.0f;
        planeData.maxEnergy = 100.0f;
        ASSERT_TRUE(planeData.assignDataBlockId() && planeData.addToSimNamed("PlaneData"));
    }
    void TearDown() override {
        // Planes leave the simulation before the datablock they use, and the datablock before the
        // world is torn down. A plane that was not added is skipped.
        for (auto& plane : planes) {
            if (plane->isProperlyAdded()) {
                plane->removeFromSim();
            }
        }
        planeData.removeFromSim();
        World::TearDown();
    }
    Plane* addPlane(const Point3F& position, bool ghost = false) {
        // The planes are held by pointer, so the returned address stays valid when a later call
        // makes the vector grow.
        planes.push_back(std::make_unique<Plane>());
        Plane* plane = planes.back().get();
        plane->setModStaticFields(true);
        // The ghost flag is set before addToSim, so that the plane is a client copy from the
        // moment it is added.
        if (ghost) {
            plane->setNetFlags(NetObject::IsGhost);
        }
        EXPECT_TRUE(plane->setDataBlock(&planeData));
        EXPECT_TRUE(plane->addToSim());
        Matrix44F at;
        at.setColumn(3, position);
        plane->setTransform(at);
        return plane;
    }
    // The force and moment of one sub-step after the move.
    void forcesAfter(Plane* plane, const MoveCommand& move) {
        plane->applyMove(&move);
        // Clearing comes after the move and before the update, so the totals hold one sub-step and
        // nothing from earlier calls.
        plane->body().clearForces();
        plane->updateForces(0.008f);
    }
    bool deliver(Vehicle* from, Vehicle* to, U32 mask, NetConnection* connection = nullptr) {
        U8 buffer[2048] = {};
        BitStream out(buffer, sizeof(buffer));
        from->packUpdate(connection, mask, &out);
        // The reader is given just the bytes that were written, rounded up: 13 bits make 2 bytes.
        // Reading well past the end then shows up as a stream error instead of passing as zeros
        // from the rest of the buffer.
        BitStream in(buffer, (out.getBitPosition() + 7) / 8);
        // The packet error is shared by all connections, so it is cleared before reading and again
        // afterwards; an old error would otherwise fail this delivery, or this one a later test.
        NetConnection::clearPacketError();
        to->unpackUpdate(nullptr, &in);
        const bool good = !in.hasError() && NetConnection::getPacketError()[0] == '\0';
        NetConnection::clearPacketError();
        return good;
    }

    FlyingVehicleData planeData;
    std::vector<std::unique_ptr<Plane>> planes;
};

TEST_F(FlyingVehicleTest, TheDatablockStreamsItsFieldsAndPreloadBoundsTheSpeed) {
    FlyingVehicleData sent;
    EXPECT_FLOAT_EQ(sent.maxSteeringAngle, Pi);
    EXPECT_EQ(sent.jetNode[9], -1);
    sent.maneuveringForce = 300.0f;
    sent.vertThrustMultiple = 2.5f;
    sent.hoverHeight = 4.0f;
    sent.jetEmitterId[FlyingVehicleData::TrailJet] = 44;
    sent.soundId[FlyingVehicleData::EngineSound] = 45;
    sent.minDrag = 3.0f;
    U8 buffer[4096] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packToStream(&out);
    FlyingVehicleData got;
    BitStream in(buffer, sizeof(buffer));
    got.unpackFromStream(&in);
    ASSERT_FALSE(in.hasError());
    // Equal positions show that the reader took exactly the bits that were written, which would
    // catch a field missing on one side even where the values happen to agree.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_EQ(got.maneuveringForce, 300.0f);
    EXPECT_EQ(got.vertThrustMultiple, 2.5f);
    EXPECT_EQ(got.hoverHeight, 4.0f);
    EXPECT_EQ(got.jetEmitterId[FlyingVehicleData::TrailJet], 44u);
    EXPECT_EQ(got.soundId[FlyingVehicleData::EngineSound], 45u);
    char error[256] = {};
    struct Case { F32 minDrag; F32 maxSpeed; };
    // The top speed is the manoeuvring force over the least drag: 300 / 3 = 100. With no drag the
    // result is 0 and not a division by zero.
    const Case cases[] = {{3.0f, 100.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        got.minDrag = c.minDrag;
        EXPECT_TRUE(got.preloadResources(true, error, sizeof(error)));
        EXPECT_FLOAT_EQ(got.maxSpeed, c.maxSpeed);
        EXPECT_EQ(got.jetNode[0], -1); // no shape, no nodes
    }
}

TEST_F(FlyingVehicleTest, TheThrottleSignChoosesTheTurboJet) {
    Plane* plane = addPlane(Point3F(0, 0, 50));
    struct Case { F32 y; U32 direction; Point3F push; };
    // The sign of y picks the direction and its size does not scale the push: 0.5 and -0.25 both
    // give the full jet force of 100.
    const Case cases[] = {
        {0.0f, FlyingVehicle::Upward, Point3F(0, 0, 100)},
        {0.5f, FlyingVehicle::Forward, Point3F(0, 100, 0)},
        {-0.25f, FlyingVehicle::Backward, Point3F(0, -100, 0)},
    };
    // Without the jet: what the rest of the model gives for the same move.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        MoveCommand move;
        move.y = c.y;
        forcesAfter(plane, move);
        // Taking the same move without the jet first and subtracting it cancels gravity, hover
        // lift and manoeuvring thrust, which leaves the jet's own push.
        const Point3F without = plane->body().force;
        move.trigger[3] = 1;
        plane->setEnergyLevel(50.0f);
        forcesAfter(plane, move);
        EXPECT_TRUE(plane->isJetting());
        EXPECT_EQ(plane->thrustDirection(), c.direction);
        const Point3F jet = plane->body().force - without;
        EXPECT_NEAR((jet - c.push).length(), 0.0f, 1e-3f);
    }
}

TEST_F(FlyingVehicleTest, TheHoverJetLiftsNineTenthsOverNothingAndAllAtItsHeight) {
    addFloor();
    // Mass times a gravity of 20, so 40. Out of reach of the ground the lift is 36 and the net
    // force -4; at the hover height the two cancel.
    const F32 weight = 2.0f * 20.0f;
    struct Case { const char* name; F32 z; F32 lift; };
    const Case cases[] = {{"nothing within reach", 30.0f, 0.9f * weight},
                          {"at the hover height", 2.0f, weight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plane* plane = addPlane(Point3F(0, 0, c.z));
        forcesAfter(plane, MoveCommand::neutralMove);
        EXPECT_NEAR(plane->body().force.z, -weight + c.lift, 1e-2f);
    }
}

TEST_F(FlyingVehicleTest, SteeringIsSquaredWithItsSign) {
    planeData.steeringForce = 8.0f;
    planeData.steeringRollForce = 4.0f;
    Plane* plane = addPlane(Point3F(0, 0, 50));
    MoveCommand move; // zero: the steering set below stays
    struct Case { F32 x; F32 share; };
    // The share is the steering over its limit of Pi, squared with the sign kept: half of the
    // limit gives 0.25, so the yaw moment is -8 * 0.25 = -2 and the roll moment 4 * 0.25 = 1.
    const Case cases[] = {{Pi / 2.0f, 0.25f}, {-Pi / 2.0f, -0.25f}, {Pi, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // The steering is set directly and no move is applied, so the angle under test reaches the
        // force update unchanged.
        plane->setSteering(c.x, 0.0f);
        plane->body().clearForces();
        plane->updateForces(0.008f);
        EXPECT_NEAR(plane->body().moment.z, -8.0f * c.share, 1e-4f);
        EXPECT_NEAR(plane->body().moment.y, 4.0f * c.share, 1e-4f);
    }
}

TEST_F(FlyingVehicleTest, AboveTheCeilingThrustFadesAndTheJetStops) {
    MissionArea* area = new MissionArea;
    area->assignFieldByName("flightCeiling", "100");
    ASSERT_TRUE(area->addToSimNamed("MissionArea"));
    planeData.maneuveringForce = 30.0f;
    struct Case { const char* range; F32 z; F32 factor; };
    // At 150 the plane is 50 above the ceiling of 100 and keeps 1 - 50 / 150, about 0.667. At 400
    // nothing is left. With a range of 0 the cut is sharp: one unit above the ceiling already
    // gives 0.
    const Case cases[] = {{"50", 90.0f, 1.0f}, {"50", 150.0f, 1.0f - 50.0f / 150.0f},
                          {"50", 400.0f, 0.0f}, {"0", 101.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        area->assignFieldByName("flightCeilingRange", c.range);
        Plane* plane = addPlane(Point3F(0, 0, c.z));
        plane->setEnergyLevel(50.0f);
        MoveCommand move;
        move.y = 1.0f;
        move.trigger[3] = 1;
        forcesAfter(plane, move);
        EXPECT_NEAR(plane->ceilingFactor(), c.factor, 1e-5f);
        // The jet needs the full factor. At 0.667 the thrust is merely weaker, but the jet is
        // already off.
        EXPECT_EQ(plane->isJetting(), c.factor == 1.0f);
        // The manoeuvring thrust along y fades with the factor (the plane is level).
        MoveCommand coast;
        // The jet trigger is off in this move, so the difference between y = 1 and y = 0 is the
        // manoeuvring thrust alone: 30 * 0.667 = 20 in the second case.
        coast.y = 1.0f;
        forcesAfter(plane, coast);
        const F32 withThrust = plane->body().force.y;
        coast.y = 0.0f;
        forcesAfter(plane, coast);
        EXPECT_NEAR(withThrust - plane->body().force.y, 30.0f * c.factor, 1e-3f);
    }
    // The area was added under a name and would go on limiting flight in later tests if it stayed.
    area->deleteSelf();
}

TEST_F(FlyingVehicleTest, CreateHeightAndTheDirectionReachOtherClientsOnly) {
    Plane* plane = addPlane(Point3F(0, 0, 50));
    Con::evaluateScript(("return " + std::to_string(plane->getId()) + ".useCreateHeight(1);").c_str(),
                        false, nullptr);
    EXPECT_TRUE(plane->createHeightOn());
    // The console call must also mark the object for sending, or clients would not hear of the
    // change.
    EXPECT_NE(plane->dirtyMask() & GameBase::InitialUpdateMask, 0u);
    MoveCommand move;
    move.y = -1.0f;
    plane->applyMove(&move);
    Plane* ghost = addPlane(Point3F(0, 0, 50), true);
    // The mask names the position alone, and the create-height flag and the direction still arrive
    // with it.
    ASSERT_TRUE(deliver(plane, ghost, Vehicle::PositionMask));
    EXPECT_TRUE(ghost->createHeightOn());
    EXPECT_EQ(ghost->thrustDirection(), U32(FlyingVehicle::Backward));

    GameConnection driver;
    plane->setControllingClient(&driver);
    move.y = 1.0f;
    plane->applyMove(&move);
    // This update is written for the driver's own connection, so the direction is left out. The
    // plane now thrusts forward while the ghost keeps the earlier backward value.
    ASSERT_TRUE(deliver(plane, ghost, Vehicle::PositionMask, &driver));
    EXPECT_EQ(ghost->thrustDirection(), U32(FlyingVehicle::Backward));
    // The driver is a local and is destroyed at the end of the test, before the fixture removes
    // the plane, so the plane must let go of it here.
    plane->setControllingClient(nullptr);
}

TEST_F(FlyingVehicleTest, ABadThrustDirectionIsAPacketError) {
    Plane* plane = addPlane(Point3F(0, 0, 50));
    U8 buffer[2048] = {};
    BitStream out(buffer, sizeof(buffer));
    // The qualified call writes just the Vehicle part of the update. The flag and the direction
    // are then written by hand, so that 7, which is not a valid direction, can be put into the
    // stream.
    plane->Vehicle::packUpdate(nullptr, 0, &out);
    out.writeBool(false);
    out.writeUnsigned(7, FlyingVehicle::DirectionBits);
    Plane* ghost = addPlane(Point3F(0, 0, 50), true);
    BitStream in(buffer, (out.getBitPosition() + 7) / 8);
    NetConnection::clearPacketError();
    ghost->unpackUpdate(nullptr, &in);
    EXPECT_NE(NetConnection::getPacketError()[0], '\0');
    NetConnection::clearPacketError();
    // The refused value is not stored; the ghost keeps the direction it started with.
    EXPECT_EQ(ghost->thrustDirection(), U32(FlyingVehicle::Forward));
}

TEST_F(FlyingVehicleTest, JetsAndContrailsEmitAtTheirNodesOnClients) {
    WorkingFolder working;
    ShapeTestFiles::startResources();
    // The file must exist before the datablock is preloaded, as preload finds the jet nodes by
    // name. Having one nozzle and one contrail leaves other slots at -1, which shows that a
    // missing node gets no emitter. The contrail named with 1 lands in slot 7.
    ShapeTestFiles::writeShape(working, "shapes/plane.dts",
                               ShapeTestFiles::skeletonWith({"JetNozzle0", "contrail1"}));
    Con::evaluateScript("new ParticleData(PlaneSmoke) { lifetimeMS = 2000; };"
                        "new ParticleEmitterData(PlaneJet) { particles = PlaneSmoke;"
                        "  ejectionPeriodMS = 10; };",
                        false, nullptr);
    ParticleEmitterData* jet = asParticleEmitterData(Sim::lookupObject("PlaneJet"));
    ASSERT_NE(jet, nullptr);
    FlyingVehicleData* data = new FlyingVehicleData;
    data->shapeFile = internString("shapes/plane.dts");
    data->jetEmitter[FlyingVehicleData::ForwardJet] = jet;
    data->jetEmitter[FlyingVehicleData::TrailJet] = jet;
    data->minTrailSpeed = 1.0f;
    data->maneuveringForce = 10.0f;
    data->minDrag = 1.0f; // top speed 10
    data->maxEnergy = 100.0f;
    ASSERT_TRUE(data->assignDataBlockId() && data->addToSim());
    char error[256] = {};
    ASSERT_TRUE(data->preloadResources(false, error, sizeof(error))) << error;
    EXPECT_GE(data->jetNode[0], 0);
    EXPECT_EQ(data->jetNode[1], -1);
    EXPECT_GE(data->jetNode[7], 0);

    Plane* ghost = new Plane;
    ghost->setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost->setDataBlock(data) && ghost->addToSim());
    ghost->setJetting(true); // forward: the move's y stays positive
    MoveCommand move;
    move.y = 1.0f;
    move.trigger[3] = 1;
    ghost->setEnergyLevel(50.0f);
    ghost->applyMove(&move);
    // Velocity is derived from momentum, so refreshVelocities has to follow before the frame is
    // advanced.
    ghost->body().linMomentum.set(0, 2.0f * 5.0f, 0); // 5 forward: contrails at half rate
    ghost->body().refreshVelocities();
    // At one ejection every 10 ms, 0.2 seconds covers about 20 periods for the jet. Particles live
    // 2000 ms, so those emitted are still there to be counted.
    ghost->advanceFrame(0.2f);
    ASSERT_NE(ghost->jetEmitter(0), nullptr);
    EXPECT_GT(ghost->jetEmitter(0)->particleCount(), 0u);
    EXPECT_EQ(ghost->jetEmitter(1), nullptr); // no such node
    ASSERT_NE(ghost->jetEmitter(7), nullptr);
    EXPECT_GT(ghost->jetEmitter(7)->particleCount(), 0u);
    EXPECT_EQ(ghost->jetEmitter(6), nullptr);

    // The jet off: its emitters are let go to die out.
    move.trigger[3] = 0;
    ghost->applyMove(&move);
    ghost->advanceFrame(0.1f);
    EXPECT_EQ(ghost->jetEmitter(0), nullptr);
    // Objects go before what they refer to: the plane, its datablock, the emitter data and then
    // the particle data. The resource manager started above is shut down last.
    ghost->deleteSelf();
    data->deleteSelf();
    for (const char* name : {"PlaneJet", "PlaneSmoke"}) {
        Sim::lookupObject(name)->deleteSelf();
    }
    ResManager::destroy();
}

} // namespace
