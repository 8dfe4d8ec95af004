// PhysicalZone: the checks of its parameters at adding, the unit hull and the test of objects
// against it, the radial and swirl force, the script methods and the ghost update.
#include "game/physicalZone.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "math/mathBackend.h"
#include "playerTestWorld.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "support/pointNear.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using PlayerTestWorld::SolidBox;

namespace {

// Packs the sections that mask names, with no connection, and returns only the bytes used. The bit
// count is rounded up so a partly filled last byte is kept: 13 bits give (13 + 7) / 8 = 2 bytes.
// The explicit length lets zero bytes inside the packet survive in the string.
std::string packed(PhysicalZone& zone, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    zone.packUpdate(nullptr, mask, &out);
    return std::string(reinterpret_cast<const char*>(packet), (out.getBitPosition() + 7) / 8);
}

// Takes the bytes by value, so the stream reads a writable copy of its own. The packet error is
// shared static state, so it is cleared first; whatever getPacketError returns afterwards belongs
// to this update.
void unpack(PhysicalZone& ghost, std::string bytes) {
    BitStream in(bytes.data(), U32(bytes.size()));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
}

// The cast yields null for an object of another type as well as for a null lookup, so the tests
// assert on the result before using it.
PhysicalZone* zoneNamed(const char* name) {
    return dynamic_cast<PhysicalZone*>(Sim::lookupObject(name));
}

class PhysicalZoneTest : public testing::Test {
protected:
    // A failed ASSERT leaves a test before its own delete, so the zone is removed here; otherwise
    // the next test would meet a second object of the same name. The static packet error would
    // carry over in the same way.
    void TearDown() override {
        run("if (isObject(Zone)) Zone.delete();");
        NetConnection::clearPacketError();
    }
};

} // namespace

// Each row pastes its fields into the object block. Fields that a row leaves out must keep their
// defaults: both mods 1, no force, and radial points (1, 0, 0) and (3, 0, 0).
TEST_F(PhysicalZoneTest, AddingClampsTheParametersAndOrdersTheRadialPoints) {
    struct Case {
        const char* fields;
        F32 velocityMod;
        F32 gravityMod;
        Point3F force;
        Point3F pt1;
        Point3F pt2;
        const char* message; // nullptr: nothing logged
    };
    // The x of a radial point is its distance. For "-2 5 6" only x changes sign. The pair 5 and 2
    // swaps as whole points, so y and z stay with their distance. The pair 2 and 2.00005 is too
    // close, so the second point moves out to about 2.0002.
    const Case cases[] = {
        {"", 1, 1, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}, nullptr},
        {"velocityMod = 100;",
         40,
         1,
         {0, 0, 0},
         {1, 0, 0},
         {3, 0, 0},
         "PhysicalZone: velocity mod out of range.  [-40, 40]"},
        {"gravityMod = -50;",
         1,
         -40,
         {0, 0, 0},
         {1, 0, 0},
         {3, 0, 0},
         "PhysicalZone: GravityMod out of range.  [-40, 40]"},
        {"appliedForce = \"0 50000 0\";",
         1,
         1,
         {0, 40000, 0},
         {1, 0, 0},
         {3, 0, 0},
         "PhysicalZone: applied force: y out of range.  [-40000, 40000]"},
        {"appliedForce = \"-40001 0 0\";",
         1,
         1,
         {-40000, 0, 0},
         {1, 0, 0},
         {3, 0, 0},
         "PhysicalZone: applied force: x out of range.  [-40000, 40000]"},
        {"radialForcePt1 = \"-2 5 6\";",
         1,
         1,
         {0, 0, 0},
         {2, 5, 6},
         {3, 0, 0},
         "PhysicalZone: radialForcePt1 negative. Swapping."},
        {"radialForcePt1 = \"5 1 0\"; radialForcePt2 = \"2 3 0\";",
         1,
         1,
         {0, 0, 0},
         {2, 3, 0},
         {5, 1, 0},
         "PhysicalZone: radialForcePts out of order. Reordering"},
        {"radialForcePt1 = \"2 1 0\"; radialForcePt2 = \"2.00005 3 0\";",
         1,
         1,
         {0, 0, 0},
         {2, 1, 0},
         {2.0002f, 3, 0},
         "PhysicalZone: radialForcePoints too close. Moving."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Opened inside the loop and before the zone is made, so it holds the messages of this one
        // adding.
        CapturedLog log;
        run(std::string("new PhysicalZone(Zone) {") + c.fields + "};");
        PhysicalZone* zone = zoneNamed("Zone");
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->velocityMod(), c.velocityMod);
        EXPECT_EQ(zone->gravityMod(), c.gravityMod);
        expectNear(zone->appliedForce(), c.force);
        expectNear(zone->radialForcePt1(), c.pt1);
        expectNear(zone->radialForcePt2(), c.pt2);
        // Counts by the shared prefix, so a second, unexpected warning fails the row just as a
        // missing one does.
        EXPECT_EQ(log.containing("PhysicalZone: ").size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(log.containing(c.message).size(), 1u);
        }
        EXPECT_TRUE(zone->isActive());
        EXPECT_TRUE(zone->isScopeAlways());
        EXPECT_TRUE(zone->getTypeMask() & PhysicalZoneObjectType);
        run("Zone.delete();");
    }
}

TEST_F(PhysicalZoneTest, TheUnitHullPlacedByTransformAndScaleHoldsWhatReachesInsideIt) {
    // Scaled to 10 and turned 45 degrees about z at (100, 100, 0).
    run("new PhysicalZone(Zone) { position = \"100 100 0\"; rotation = \"0 0 1 45\"; "
        "scale = \"10 10 10\"; };");
    PhysicalZone* zone = zoneNamed("Zone");
    ASSERT_NE(zone, nullptr);
    // The unit hull runs from 0 to 1 in x and z but from -1 to 0 in y. The zone's position is
    // therefore a corner of the hull, not its centre.
    EXPECT_EQ(zone->getObjBox(), Box3F(Point3F(0, -1, 0), Point3F(1, 0, 1)));
    EXPECT_EQ(zone->hull().points.size(), 8u);
    EXPECT_EQ(zone->hull().planes.size(), 6u);

    // The hull's centre in the world, and a corner of the world box the turned hull misses.
    Point3F centre;
    // The transform holds rotation and position without the scale, so the unit centre (0.5, -0.5,
    // 0.5) is multiplied by 10 by hand before it is transformed.
    zone->getTransform().transformPointTo(Point3F(0.5f * 10, -0.5f * 10, 0.5f * 10), centre);
    const Box3F& world = zone->getWorldBox();
    struct Case {
        const char* name;
        Point3F at;
        bool inside;
    };
    // A square of side 10 turned 45 degrees has a world box about 14.14 wide with empty corners.
    // Measured from such a corner, the hull begins where x + y is about 7.07, while the small box
    // there reaches only 0.55 + 0.55 = 1.1. The last row puts the object's centre on the top face,
    // so half of it is inside.
    const Case cases[] = {
        {"at the centre", centre, true},
        {"in the world box's corner, outside the hull", world.min + Point3F(0.3f, 0.3f, 5), false},
        {"far away", Point3F(0, 0, 0), false},
        {"straddling the top face", centre + Point3F(0, 0, 5), true},
    };
    const Box3F small(Point3F(-0.25f, -0.25f, -0.25f), Point3F(0.25f, 0.25f, 0.25f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidBox object(small, c.at);
        ASSERT_TRUE(object.addToSim());
        EXPECT_EQ(zone->testObject(&object), c.inside);
        // The object is a local of this row, so it leaves the sim before it is destroyed.
        object.removeFromSim();
    }
}

// Between the points the force is linear in distance. At distance 2 the fraction is (2 - 1) / (3 -
// 1) = 0.5, giving 10 + 0.5 * 20 = 20 outwards and 4 + 0.5 * 4 = 6 of swirl, counterclockwise seen
// from above. Cylindrical zones measure distance in x and y alone, so offset (0, 2, 4) still
// counts as 2; spherical ones use all three axes.
TEST_F(PhysicalZoneTest, TheRadialForceFollowsTheProfileBetweenItsTwoDistances) {
    struct Case {
        const char* name;
        bool cylindrical;
        Point3F offset; // from the zone's centre
        Point3F force;
    };
    // pt1 (1, 10, 4), pt2 (3, 30, 8): at distance 2 the radial force is 20, the swirl 6.
    const Case cases[] = {
        {"the centre", true, {0, 0, 0}, {0, 0, 0}},
        {"straight above the centre, cylindrical", true, {0, 0, 3}, {0, 0, 0}},
        {"halfway, along x", true, {2, 0, 0}, {20, 6, 0}},
        {"halfway, along y, height ignored", true, {0, 2, 4}, {-6, 20, 0}},
        {"at the inner distance", true, {1, 0, 0}, {10, 4, 0}},
        {"inside the inner distance", true, {0.5f, 0, 0}, {0, 0, 0}},
        {"beyond the outer distance", true, {3.5f, 0, 0}, {0, 0, 0}},
        {"halfway, spherical, no swirl", false, {0, 0, -2}, {0, 0, -20}},
        {"above the centre, spherical", false, {0, 0, 0.5f}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::string("new PhysicalZone(Zone) { position = \"-5 20 0\"; scale = \"20 20 20\"; "
                        "radialForcePt1 = \"1 10 4\"; radialForcePt2 = \"3 30 8\"; "
                        "radialForceCylindrical = ") +
            (c.cylindrical ? "1" : "0") + "; };");
        PhysicalZone* zone = zoneNamed("Zone");
        ASSERT_NE(zone, nullptr);
        const Point3F centre = zone->getWorldBox().center();
        // The hull reaches from the position to x + 20, y - 20 and z + 20, so its centre is (-5 +
        // 10, 20 - 10, 0 + 10). Every offset in the table depends on this.
        expectNear(centre, Point3F(5, 10, 10));
        expectNear(zone->radialForceAt(centre + c.offset), c.force);
        run("Zone.delete();");
    }
    // A negative force pulls towards the centre.
    run("new PhysicalZone(Zone) { radialForcePt1 = \"1 -10 0\"; radialForcePt2 = \"3 -30 0\"; };");
    PhysicalZone* zone = zoneNamed("Zone");
    ASSERT_NE(zone, nullptr);
    const Point3F centre = zone->getWorldBox().center();
    // At distance 2 the radial force is -20. The outward direction is (0, -1, 0), so the product
    // points along +y, back to the centre.
    expectNear(zone->radialForceAt(centre + Point3F(0, -2, 0)), Point3F(0, 20, 0));
}

TEST_F(PhysicalZoneTest, ScriptsSwitchTheServerZoneAndItsExemptions) {
    run("new PhysicalZone(Zone);");
    PhysicalZone* zone = zoneNamed("Zone");
    ASSERT_NE(zone, nullptr);
    // Starts with no dirty bits, so that each mask checked below shows what a single call marked.
    zone->clearDirtyBits(~0u);

    run("Zone.activate();");
    EXPECT_EQ(zone->dirtyMask(), 0u) << "already active";
    run("Zone.deactivate();");
    EXPECT_FALSE(zone->isActive());
    EXPECT_EQ(zone->dirtyMask(), PhysicalZone::ActiveMask);
    zone->clearDirtyBits(~0u);
    run("Zone.touchParams();");
    EXPECT_EQ(zone->dirtyMask(), PhysicalZone::ParamsMask);
    zone->clearDirtyBits(~0u);

    CapturedLog log;
    // 511 is 1FF in hexadecimal, nine bits. The mask keeps eight, for indices 0 to 7, so 255
    // remains.
    run("Zone.setExemptionsMask(511);");
    EXPECT_EQ(run("return Zone.getExemptionsMask();"), "255");
    EXPECT_EQ(log.containing("Invalid pzExemptionMask:      1FF, using       FF").size(), 1u);
    // The exemptions have no section of their own; changing them marks the parameters for sending.
    EXPECT_EQ(zone->dirtyMask(), PhysicalZone::ParamsMask);
    run("Zone.setExemption(3, false);");
    // Clearing index 3 takes 1 << 3 = 8 from 255. Below, setting index 5 in an empty mask gives 1
    // << 5 = 32.
    EXPECT_EQ(run("return Zone.getExemptionsMask();"), "247");
    run("Zone.setExemptionsMask(0); Zone.setExemption(5, true);");
    EXPECT_EQ(run("return Zone.getExemptionsMask();"), "32");
    EXPECT_EQ(run("return Zone.getExemption(5) SPC Zone.getExemption(4);"), "1 0");

    // Indices outside the mask answer false and are logged; setting one changes nothing.
    for (const char* index : {"9", "-1"}) {
        SCOPED_TRACE(index);
        CapturedLog bad;
        EXPECT_EQ(run(std::string("return Zone.getExemption(") + index + ");"), "0");
        EXPECT_EQ(bad.containing(std::string("Invalid pzExemption: ") + index).size(), 1u);
    }
    run("Zone.setExemption(-3, true); Zone.setExemption(40, true);");
    EXPECT_EQ(run("return Zone.getExemptionsMask();"), "32");

    // A ghost ignores the switches.
    PhysicalZone ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.addToSim());
    // The ghost has no name, so the script addresses it by id, read after it was added.
    const std::string id = std::to_string(ghost.getId());
    run(id + ".deactivate(); " + id + ".touchParams();");
    EXPECT_TRUE(ghost.isActive());
    EXPECT_EQ(ghost.dirtyMask(), 0u);
    ghost.removeFromSim();
}

TEST_F(PhysicalZoneTest, GhostsReceiveTheZoneAndCheckWhatArrives) {
    run("new PhysicalZone(Zone) { position = \"1 2 3\"; scale = \"4 5 6\"; velocityMod = 0.5; "
        "gravityMod = 2; appliedForce = \"7 8 9\"; radialForcePt1 = \"1 2 3\"; "
        "radialForcePt2 = \"4 5 6\"; radialForceCylindrical = 0; };");
    PhysicalZone* server = zoneNamed("Zone");
    ASSERT_NE(server, nullptr);
    run("Zone.setExemptionsMask(6); Zone.deactivate();");

    PhysicalZone ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    // The first update reaches the ghost before it is added to the sim, so unpacking must work on
    // an unregistered zone and its values must survive the adding.
    unpack(ghost, packed(*server, ~0u));
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    ASSERT_TRUE(ghost.addToSim());
    expectNear(ghost.getScale(), Point3F(4, 5, 6));
    Point3F at;
    ghost.getTransform().getColumn(3, at);
    expectNear(at, Point3F(1, 2, 3));
    EXPECT_EQ(ghost.getWorldBox(), server->getWorldBox());
    EXPECT_EQ(ghost.velocityMod(), 0.5f);
    EXPECT_EQ(ghost.gravityMod(), 2.0f);
    expectNear(ghost.appliedForce(), Point3F(7, 8, 9));
    expectNear(ghost.radialForcePt1(), Point3F(1, 2, 3));
    expectNear(ghost.radialForcePt2(), Point3F(4, 5, 6));
    EXPECT_FALSE(ghost.radialForceCylindrical());
    EXPECT_FALSE(ghost.isActive());
    EXPECT_EQ(ghost.exemptionsMask(), 6u);

    // Only the sections the mask names travel.
    run("Zone.activate();");
    // Both the active flag and the transform now differ from the ghost's. Sending one section at a
    // time shows that the other stays as it was.
    server->setTransform(Matrix44F());
    unpack(ghost, packed(*server, PhysicalZone::TransformMask));
    EXPECT_FALSE(ghost.isActive());
    ghost.getTransform().getColumn(3, at);
    expectNear(at, Point3F(0, 0, 0));
    unpack(ghost, packed(*server, PhysicalZone::ActiveMask));
    EXPECT_TRUE(ghost.isActive());

    // Values out of range arrive checked as at adding.
    server->setGravityMod(100.0f);
    unpack(ghost, packed(*server, PhysicalZone::ParamsMask));
    // 40 is the same upper limit as at adding. It also serves as the last good value that the
    // rejected updates below must leave in place.
    EXPECT_EQ(ghost.gravityMod(), 40.0f);

    // A cut update, or one whose numbers are not finite or whose scale is zero, changes
    // nothing.
    server->setGravityMod(3.0f);
    const std::string full = packed(*server, ~0u);
    // Eight bytes fewer make the reading run past the end of the packet.
    unpack(ghost, full.substr(0, full.size() - 8));
    EXPECT_STRNE(NetConnection::getPacketError(), "");
    EXPECT_EQ(ghost.gravityMod(), 40.0f);

    server->setGravityMod(std::nanf(""));
    unpack(ghost, packed(*server, PhysicalZone::ParamsMask));
    EXPECT_STRNE(NetConnection::getPacketError(), "");
    EXPECT_EQ(ghost.gravityMod(), 40.0f);
    server->setGravityMod(3.0f);

    server->setScale(Point3F(0, 1, 1));
    unpack(ghost, packed(*server, PhysicalZone::TransformMask));
    EXPECT_STRNE(NetConnection::getPacketError(), "");
    // The scale of the first update must stay, because the packet is refused as a whole.
    expectNear(ghost.getScale(), Point3F(4, 5, 6));
    ghost.removeFromSim();
}
