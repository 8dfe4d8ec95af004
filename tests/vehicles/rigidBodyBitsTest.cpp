// The bits the rigid shape and the vehicle send for one fixed state: the ghost update to a
// rider's client and to a stranger, and the control state, against the bits recorded for
// them. Both kinds write their body parts through one shared path, which must not move.
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/rigidShape.h"
#include "vehicleTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace VehicleTests;

namespace {

// Puts a crate and a car into the same fixed state, packs each one and compares the bytes with
// recorded hex strings. placeBody() sets the state, update() packs the ghost update for a chosen
// connection, and controlState() writes the state sent for control. A second car, controlled by
// one of two clients, is mounted on each shape in turn, so the same shape is packed once for its
// rider's client and once for a client with no tie to it. A mismatch means that the layout or the
// packed values have moved.
class Crate : public RigidShape {
public:
    Crate() { setObjBox(CarBox); }
};

// The bytes up to the last bit written, in hex.
std::string hexOf(const U8* buffer, const BitStream& stream) {
    static const char Digits[] = "0123456789abcdef";
    std::string text;
    // The bit count is rounded up to whole bytes, so 9 bits give 2 bytes and 4 digits, the high
    // half of each byte first. The callers zero their buffers, which keeps the unused bits of the
    // last byte from being random.
    for (U32 i = 0; i < (stream.getBitPosition() + 7) / 8; ++i) {
        text += Digits[buffer[i] >> 4];
        text += Digits[buffer[i] & 15];
    }
    return text;
}

class RigidBodyBitsTest : public VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        crateData.mass = 2.0f;
        crateData.maxEnergy = 10.0f;
        ASSERT_TRUE(crateData.assignDataBlockId() && crateData.addToSimNamed("BitsCrateData"));
    }
    void TearDown() override {
        // The crate refers to crateData, so it leaves the simulation first.
        crate.removeFromSim();
        crateData.removeFromSim();
        VehicleWorld::TearDown();
    }

    // The body moving and turning at (1, 2, 3) with half its energy.
    void placeBody(ShapeBase& shape, RigidBody& body) {
        Matrix44F at;
        at.setColumn(3, Point3F(1, 2, 3));
        shape.setTransform(at);
        body.linMomentum.set(4, 0, 0);
        body.angMomentum.set(0, 0, 0.8f);
        // Velocities follow from momentum and mass, so they are refreshed after both momenta are
        // set; for the crate, 4 over a mass of 2 is 2 units a second.
        body.refreshVelocities();
        shape.setEnergyLevel(5.0f);
    }

    std::string update(ShapeBase& shape, U32 mask, NetConnection* connection) {
        U8 buffer[512] = {};
        BitStream out(buffer, sizeof(buffer));
        shape.packUpdate(connection, mask, &out);
        return hexOf(buffer, out);
    }

    std::string controlState(ShapeBase& shape) {
        U8 buffer[512] = {};
        BitStream out(buffer, sizeof(buffer));
        shape.writeControlState(nullptr, &out);
        return hexOf(buffer, out);
    }

    RigidShapeData crateData;
    Crate crate;
};

TEST_F(RigidBodyBitsTest, TheUpdatesAndTheControlStateKeepTheirBits) {
    ASSERT_TRUE(crate.setDataBlock(&crateData) && crate.addToSim());
    placeBody(crate, crate.body());
    FallingVehicle* car = addCar(Point3F(0, 0, 0));
    MoveCommand move;
    move.yaw = 0.3f;
    // The tick makes the car take in the yaw of 0.3 but also moves its body, so placeBody() has to
    // come after it to restore the fixed position, momentum and energy.
    car->tick(&move);
    placeBody(*car, car->body());

    GameConnection riderClient;
    GameConnection stranger;
    FallingVehicle& rider = *addCar(Point3F(0, 0, 20));
    rider.setControllingClient(&riderClient);
    const U32 mask = RigidShape::PositionMask | RigidShape::EnergyMask;
    struct Case {
        const char* name;
        ShapeBase* shape;
        NetConnection* connection;
        const char* bits;
    };
    // For either shape the two strings agree almost to the end, and the one for the rider's client
    // is a byte longer.
    const Case cases[] = {
        {"crate to the rider's client", &crate, &riderClient,
         "00008220c00100007f00000080000080800000000000000000000000000000007f00000081000000000000000"
         "000000000000000009a99997efc03"},
        {"crate to a stranger", &crate, &stranger,
         "00008220c00100007f00000080000080800000000000000000000000000000007f00000081000000000000000"
         "000000000000000009a99997e00"},
        {"car to the rider's client", car, &riderClient,
         "00c2fe03044180030000fe0000000001000001010000000000000000000000000000fe0000000201000000000"
         "000000000000000000000343333fdf807"},
        {"car to a stranger", car, &stranger,
         "00c2fe03044180030000fe0000000001000001010000000000000000000000000000fe0000000201000000000"
         "000000000000000000000343333fd00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One rider serves both shapes, so it is mounted before each update and unmounted after
        // it. The assertion matters because without a mounted rider its client would be just
        // another stranger.
        c.shape->mountObject(&rider, 0);
        ASSERT_EQ(c.shape->getMountedObject(0), &rider);
        EXPECT_EQ(update(*c.shape, mask, c.connection), c.bits);
        rider.unmount();
    }
    // Control states are taken after the last unmount and with a null connection, so neither the
    // rider nor a client has a part in them.
    EXPECT_EQ(controlState(crate),
              "0000a04000000000000000fe0000000001000001010000000000000000000000000000fe00000002"
              "01000000000000000000000000000000343333fd08");
    EXPECT_EQ(controlState(*car),
              "0000a040000000009a99993e000000000000803f00000040000040400000000000000000000000"
              "000000803f0000804000000000000000000000000000000000cdcc4c3f02");
    // The client is a local and goes before the rider, which the fixture keeps until TearDown.
    rider.setControllingClient(nullptr);
}

} // namespace
