// Hover vehicles on the server: the datablock's corrections at preload and its stream, the
// stabiliser length, floating over nothing, standing on the stabilisers with their damping
// cut, braking, and the thrust direction on the wire.
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/vehicles/hoverVehicle.h"
#include "playerTestWorld.h"
#include "sim/netConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Drives a hover vehicle one force step at a time and compares the summed force with values worked
// out by hand. The fixture preloads one datablock that its sleds share, and a test may alter that
// block afterwards to isolate a single effect. forcesAfter() feeds a move in, clears the old
// forces and runs one update, so the body's force holds that step alone. Separate tests cover the
// datablock's corrections and stream, and the thrust direction sent to a ghost.
const Box3F SledBox(Point3F(-1.0f, -2.0f, 0.0f), Point3F(1.0f, 2.0f, 1.0f));

class Sled : public HoverVehicle {
public:
    Sled() { setObjBox(SledBox); }
    void setVelocity(const Point3F& v) {
        // The body is driven by momentum, so the velocity is set as v times mass, and
        // refreshVelocities() then derives the velocities from it.
        mRigid.linMomentum = v * mRigid.mass;
        mRigid.refreshVelocities();
    }
};

// Ground the stabilisers stand on: an interior's type.
class Ground : public PlayerTestWorld::SolidBox {
public:
    Ground() : SolidBox(PlayerTestWorld::FloorBox, Point3F(0, 0, 0)) {
        setTypeMask(StaticObjectType | InteriorObjectType);
    }
};

class HoverVehicleTest : public PlayerTestWorld::World {
protected:
    void SetUp() override {
        World::SetUp();
        sledData.mass = 2.0f;
        sledData.drag = 0.0f;
        sledData.dragForce = 0.02f;
        sledData.mainThrustForce = 10.0f;
        ASSERT_TRUE(sledData.assignDataBlockId() && sledData.addToSimNamed("SledData"));
        char error[256] = {};
        // Preload works out maxThrustSpeed from the thrust and drag forces, so those are assigned
        // before this call. Fields a test changes later are not corrected again.
        ASSERT_TRUE(sledData.preloadResources(true, error, sizeof(error)));
    }
    void TearDown() override {
        // The sleds leave the simulation before the ground and the datablock, because they refer
        // to sledData while they are in it.
        for (auto& sled : sleds) {
            if (sled->isProperlyAdded()) {
                sled->removeFromSim();
            }
        }
        if (ground) {
            ground->removeFromSim();
        }
        sledData.removeFromSim();
        World::TearDown();
    }
    Sled* addSled(const Point3F& position, bool ghost = false) {
        sleds.push_back(std::make_unique<Sled>());
        Sled* sled = sleds.back().get();
        sled->setModStaticFields(true);
        if (ghost) {
            // The ghost flag goes on before addToSim(), so the sled is already a client copy when
            // it is registered.
            sled->setNetFlags(NetObject::IsGhost);
        }
        EXPECT_TRUE(sled->setDataBlock(&sledData));
        EXPECT_TRUE(sled->addToSim());
        Matrix44F at;
        at.setColumn(3, position);
        sled->setTransform(at);
        return sled;
    }
    void addGround() {
        ground = std::make_unique<Ground>();
        ASSERT_TRUE(ground->addToSim());
    }
    // The reference points into the sled's body and changes with its next force update, so callers
    // that keep the result copy it.
    const Point3F& forcesAfter(Sled* sled, const MoveCommand& move) {
        sled->applyMove(&move);
        sled->body().clearForces();
        sled->updateForces(0.008f);
        return sled->body().force;
    }

    HoverVehicleData sledData;
    std::vector<std::unique_ptr<Sled>> sleds;
    std::unique_ptr<Ground> ground;
};

TEST_F(HoverVehicleTest, PreloadCorrectsValuesOutOfRange) {
    struct Case { F32 drag, vert, floating; F32 dragAfter, vertAfter, floatingAfter; };
    const Case cases[] = {
        {0.01f, 0.5f, 0.5f, 0.01f, 0.5f, 0.5f},  // exactly 0.01 is still raised
        {0.0f, 1.5f, -1.0f, 0.01f, 1.0f, 0.0f},
        {0.5f, -0.5f, 2.0f, 0.5f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        HoverVehicleData data;
        data.dragForce = c.drag;
        data.vertFactor = c.vert;
        data.floatingThrustFactor = c.floating;
        data.mainThrustForce = 3.0f;
        data.strafeThrustForce = 2.0f;
        data.massCenter.set(1, 2, 3);
        char error[256] = {};
        EXPECT_TRUE(data.preloadResources(true, error, sizeof(error)));
        EXPECT_FLOAT_EQ(data.dragForce, c.dragAfter);
        EXPECT_FLOAT_EQ(data.vertFactor, c.vertAfter);
        EXPECT_FLOAT_EQ(data.floatingThrustFactor, c.floatingAfter);
        // Thrust adds up to 3 + 2 = 5, divided by the corrected drag: 500 for the first two cases,
        // 10 for the third. In the second case the drag starts at zero, so the correction has to
        // come before the division.
        EXPECT_FLOAT_EQ(data.maxThrustSpeed, 5.0f / c.dragAfter);
        EXPECT_EQ(data.massCenter, Point3F(0, 0, 0));
    }
}

TEST_F(HoverVehicleTest, TheStreamCarriesEveryField) {
    HoverVehicleData sent;
    sent.pitchForce = 7.0f;
    sent.dustTrailOffset.set(1, 2, 3);
    sent.soundId[HoverVehicleData::FloatSound] = 55;
    sent.jetEmitterId[HoverVehicleData::DownwardJet] = 56;
    sent.dustTrailEmitterId = 57;
    sent.brakingActivationSpeed = 4.0f;
    U8 buffer[4096] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packToStream(&out);
    HoverVehicleData got;
    BitStream in(buffer, sizeof(buffer));
    got.unpackFromStream(&in);
    ASSERT_FALSE(in.hasError());
    // Equal positions show that the reader consumed exactly as many bits as were written, which
    // also catches a field of the wrong width that is not compared below.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_EQ(got.pitchForce, 7.0f);
    EXPECT_EQ(got.dustTrailOffset, Point3F(1, 2, 3));
    EXPECT_EQ(got.soundId[HoverVehicleData::FloatSound], 55u);
    EXPECT_EQ(got.jetEmitterId[HoverVehicleData::DownwardJet], 56u);
    EXPECT_EQ(got.dustTrailEmitterId, 57u);
    EXPECT_EQ(got.brakingActivationSpeed, 4.0f);
}

TEST_F(HoverVehicleTest, TheStabilisersLengthenWithSpeed) {
    Sled* sled = addSled(Point3F(0, 0, 50));
    const F32 top = sledData.maxThrustSpeed; // 10 / 0.02
    struct Case { F32 speed; F32 length; };
    // The length runs linearly from 0.5 to 2.0 over the speed range. With a top speed of 500, 250
    // gives 0.5 + 1.5 * 0.5 = 1.25, and 1000 stays at 2.0.
    const Case cases[] = {{0.0f, 0.5f}, {top / 2.0f, 1.25f}, {top, 2.0f}, {2.0f * top, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        sled->setVelocity(Point3F(c.speed, 0, 0));
        EXPECT_NEAR(sled->stabilizerLength(), c.length, 1e-4f);
    }
    // The sled still moves at twice the former top speed, so the rest length here comes from the
    // zero top speed and not from standing still.
    sledData.maxThrustSpeed = 0.0f; // no thrust forces: the rest length
    EXPECT_FLOAT_EQ(sled->stabilizerLength(), sledData.stabLenMin);
}

TEST_F(HoverVehicleTest, OverNothingItFloatsWithScaledGravityThrustAndDrag) {
    sledData.floatingGravMag = 0.5f;
    Sled* sled = addSled(Point3F(0, 0, 50));
    // Motion along x and thrust along y keep the terms on separate axes: drag is -0.01 in x,
    // thrust 1.5 in y and the halved gravity -20 in z.
    sled->setVelocity(Point3F(2, 0, 0));
    MoveCommand move;
    move.y = 1.0f;
    const Point3F force = forcesAfter(sled, move);
    EXPECT_TRUE(sled->isFloating());
    EXPECT_NEAR(force.z, -40.0f * 0.5f, 1e-4f);
    EXPECT_NEAR(force.x, -2.0f * 0.25f * 0.02f, 1e-5f);
    EXPECT_NEAR(force.y, 10.0f * 0.15f, 1e-4f);
}

TEST_F(HoverVehicleTest, TheStabilisersHoldItUpAndTheirDampingIsCut) {
    addGround();
    // Without this the moving cases would get longer stabilisers than the still one, and the same
    // height would give a different spring force.
    sledData.stabLenMax = sledData.stabLenMin; // the same length at every speed
    struct Case { const char* name; F32 vz; F32 damping; };
    // Points at z + 0.5, a quarter unit above the ground: t = 0.25 of the two-length ray.
    const Case cases[] = {{"still", 0.0f, 0.0f},
                          {"sinking", -5.0f, 2 * 50.0f},
                          {"rising fast", 5.0f, 2 * -7.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sled for each case starts without the forces or moves of the one before.
        Sled* sled = addSled(Point3F(0, 0, -0.25f));
        sled->setVelocity(Point3F(0, 0, c.vz));
        const Point3F force = forcesAfter(sled, MoveCommand::neutralMove);
        EXPECT_FALSE(sled->isFloating());
        const F32 spring = 2 * 0.25f * 30.0f;
        const F32 drag = -c.vz * 0.25f * 0.02f;
        // Two stabilisers give a spring force of 2 * 0.25 * 30 = 15 against a weight of 40. Still,
        // that leaves -25; sinking at 5 adds 100 and a little drag for 75.025; rising at 5 loses
        // only 14 to damping, for -39.025.
        EXPECT_NEAR(force.z, spring + c.damping - 40.0f + drag, 1e-3f);
    }
}

TEST_F(HoverVehicleTest, ASlowVehicleWithoutInputIsBraked) {
    sledData.brakingForce = 6.0f;
    sledData.brakingActivationSpeed = 3.0f;
    struct Case { F32 speed; F32 throttle; bool braked; };
    // Braking needs a speed above zero and below the activation speed of 3, and no throttle. The
    // first case gives -0.005 - 6 = -6.005, the second 0.75 - 0.005 = 0.745, and a standing sled
    // gets no force along y.
    const Case cases[] = {{1.0f, 0.0f, true}, {1.0f, 0.5f, false}, {4.0f, 0.0f, false},
                          {0.0f, 0.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Sled* sled = addSled(Point3F(0, 0, 50));
        sled->setVelocity(Point3F(0, c.speed, 0));
        MoveCommand move;
        move.y = c.throttle;
        const F32 thrust = c.throttle * 10.0f * 0.15f;
        const F32 drag = -c.speed * 0.25f * 0.02f;
        EXPECT_NEAR(forcesAfter(sled, move).y, thrust + drag - (c.braked ? 6.0f : 0.0f), 1e-4f);
    }
}

TEST_F(HoverVehicleTest, TheThrustDirectionReachesEveryClientTheDriverToo) {
    Sled* sled = addSled(Point3F(0, 0, 50));
    GameConnection driver;
    sled->setControllingClient(&driver);
    struct Case { F32 y; U32 direction; };
    const Case cases[] = {{0.0f, HoverVehicle::None}, {1.0f, HoverVehicle::Forward},
                          {-1.0f, HoverVehicle::Backward}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        MoveCommand move;
        move.y = c.y;
        sled->applyMove(&move);
        // A new ghost for each case cannot pass by keeping the direction it read from the previous
        // update.
        Sled* ghost = addSled(Point3F(0, 0, 50), true);
        U8 buffer[2048] = {};
        BitStream out(buffer, sizeof(buffer));
        sled->packUpdate(&driver, Vehicle::PositionMask, &out);
        // The reader gets just the bytes written, rounded up from bits, so it cannot run on into
        // the rest of the buffer.
        BitStream in(buffer, (out.getBitPosition() + 7) / 8);
        // The packet error is shared by all connections, so an old one is cleared before the read
        // that is being checked.
        NetConnection::clearPacketError();
        ghost->unpackUpdate(nullptr, &in);
        EXPECT_EQ(NetConnection::getPacketError()[0], '\0');
        EXPECT_EQ(ghost->thrustDirection(), c.direction);
    }
    // The driver is a local, while the sled lives on in the fixture until TearDown, so the sled
    // must let go of it first.
    sled->setControllingClient(nullptr);
}

} // namespace
