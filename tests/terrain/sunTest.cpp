// The sun: its direction from azimuth and elevation, conforming, the ghost form through a
// bit stream and the light it gives the light manager each frame.
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "sceneGraph/lightManager.h"
#include "sim/netConnection.h"
#include "terrain/sun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the sun in two ways: the static direction function with plain angles, and whole Sun
// objects through the SunNetwork fixture. There a server sun is filled from text fields and
// conformed, packed into a byte buffer and unpacked into a second sun flagged as a ghost. The
// fixture keeps the suns it registers and deletes them after the test. Suns made on the stack are
// never registered, so they stay out of that list.
constexpr F32 Degrees = 3.14159265f / 180.0f;

void expectSunPoint(const Point3F& actual, const Point3F& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

void expectColor(const ColorF& actual, const ColorF& expected) {
    EXPECT_FLOAT_EQ(actual.red, expected.red);
    EXPECT_FLOAT_EQ(actual.green, expected.green);
    EXPECT_FLOAT_EQ(actual.blue, expected.blue);
    EXPECT_FLOAT_EQ(actual.alpha, expected.alpha);
}

// The expected vectors follow (-sin az * cos el, -cos az * cos el, -sin el). Both angles are
// clamped and not wrapped: wrapping would turn azimuth 400 into 40, and elevation -400 would give
// a y of -0.77 instead of -1.
TEST(Sun, DirectionFromClampedAngles) {
    struct Case {
        F32 azimuth, elevation;
        Point3F expected;
    };
    const F32 c35 = std::cos(35 * Degrees);
    const F32 s35 = std::sin(35 * Degrees);
    const Case cases[] = {
        {0, 35, {0, -c35, -s35}},
        {0, 90, {0, 0, -1}},
        {90, 0, {-1, 0, 0}},
        // Azimuth 400 is taken as 359, -10 as 0.
        {400, 0, {-std::sin(359 * Degrees), -std::cos(359 * Degrees), 0}},
        {-10, 35, {0, -c35, -s35}},
        // Elevation below -360 is taken as -360: level again.
        {0, -400, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.azimuth << " " << c.elevation);
        expectSunPoint(Sun::directionFrom(c.azimuth, c.elevation), c.expected);
    }
}

class SunNetwork : public testing::Test {
protected:
    void TearDown() override {
        for (Sun* sun : mSuns) {
            sun->deleteSelf();
        }
    }
    Sun* add(Sun* sun) {
        EXPECT_TRUE(sun->addToSim());
        mSuns.push_back(sun);
        return sun;
    }
    // The server's update under the mask, read into the ghost.
    static void send(Sun& server, Sun& ghost, U32 mask) {
        std::vector<U8> buffer(256);
        BitStream writer(buffer.data(), U32(buffer.size()));
        server.packUpdate(nullptr, mask, &writer);
        // Bits are rounded up to whole bytes, so 9 written bits give the reader 2 bytes and the
        // last partial byte is kept.
        BitStream reader(buffer.data(), (writer.getBitPosition() + 7) / 8);
        ghost.unpackUpdate(nullptr, &reader);
    }
    std::vector<Sun*> mSuns;
};

TEST_F(SunNetwork, ServerConformsAndTheGhostSubmitsItsLight) {
    Sun* server = new Sun;
    server->assignFieldByName("azimuth", "90");
    server->assignFieldByName("elevation", "90");
    // Out of range on purpose: 2 must come out as 1 and -1 as 0 once the sun has been added.
    server->assignFieldByName("color", "2 -1 0.5 1");
    server->assignFieldByName("ambient", "0.2 0.3 0.4 1");
    add(server);
    expectColor(server->light().color, ColorF(1, 0, 0.5f, 1));

    Sun* ghost = new Sun;
    ghost->setNetFlags(NetObject::IsGhost);
    // Sent before the ghost is added, so it already holds the server's values when it registers.
    send(*server, *ghost, Sun::UpdateMask);
    add(ghost);
    EXPECT_TRUE(Sim::lightSet()->isMember(ghost));
    EXPECT_FALSE(Sim::lightSet()->isMember(server));

    LightManager manager;
    manager.registerLights(false);
    ASSERT_EQ(manager.sunLight(), &ghost->renderLight());
    EXPECT_EQ(manager.sunLight()->type, LightDescription::Vector);
    expectSunPoint(manager.sunLight()->direction, Point3F(0, 0, -1));
    // Without a mission lighting filter the colours pass unchanged.
    expectColor(manager.sunLight()->color, ColorF(1, 0, 0.5f, 1));
    expectColor(manager.sunLight()->ambientColor, ColorF(0.2f, 0.3f, 0.4f, 1));
}

TEST_F(SunNetwork, EditingConformsAndMarksTheUpdate) {
    Sun* server = add(new Sun);
    server->assignFieldByName("ambient", "0.5 7 -3 1");
    // Clears the bits left by creation and adding, so the mask found below can only come from
    // inspectPostApply.
    server->clearDirtyBits(~0u);
    server->inspectPostApply();
    expectColor(server->light().ambientColor, ColorF(0.5f, 1, 0, 1));
    EXPECT_EQ(server->dirtyMask() & Sun::UpdateMask, Sun::UpdateMask);
}

TEST_F(SunNetwork, CutUpdateChangesNothing) {
    Sun server;
    server.assignFieldByName("color", "0.1 0.2 0.3 1");
    std::vector<U8> buffer(256);
    BitStream writer(buffer.data(), U32(buffer.size()));
    server.packUpdate(nullptr, Sun::UpdateMask, &writer);
    Sun ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    // The reader gets only the first 20 bytes of the update. The ghost must keep its default 0.7
    // grey and take none of the server's 0.1, 0.2, 0.3.
    BitStream reader(buffer.data(), 20);
    ghost.unpackUpdate(nullptr, &reader);
    expectColor(ghost.light().color, ColorF(0.7f, 0.7f, 0.7f, 1));
    // The packet error is shared static state and would otherwise carry over into later tests.
    NetConnection::clearPacketError();
}

} // namespace
