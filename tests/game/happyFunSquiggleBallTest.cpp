// HappyFunSquiggleBall: the rim at time 0 and its repeatability, the placement in every
// update, and the disc drawn under Mesa with its scale.
#include "game/happyFunSquiggleBall.h"

#include "math/mathBackend.h"
#include "support/vectorItems.h"
#include "tsStaticTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace TSStaticTests;

TEST(HappyFunSquiggleBall, TheRimFollowsTheTimeAlone) {
    HappyFunSquiggleBall ball;
    ASSERT_EQ(ball.rim().size(), HappyFunSquiggleBall::RimPointCount);
    ball.computeRim(0);
    EXPECT_NEAR(ball.rim()[0].x, 1.0f, 1e-6f) << "radius 1 at time 0";
    EXPECT_EQ(ball.rim()[0].y, 0.0f);
    ball.computeRim(1234);
    const std::vector<Point3F> first = itemsOf(ball.rim());
    HappyFunSquiggleBall other;
    other.computeRim(1234);
    EXPECT_EQ(itemsOf(other.rim()), first) << "two clients show the same rim at the same time";
    ball.computeRim(1500);
    EXPECT_NE(itemsOf(ball.rim()), first);
    for (const Point3F& point : first) {
        const F32 radius = std::sqrt(point.x * point.x + point.z * point.z);
        EXPECT_GE(radius, 0.6f - 1e-5f);
        EXPECT_LE(radius, 1.4f + 1e-5f);
    }
}

TEST(HappyFunSquiggleBall, EveryUpdateCarriesThePlacement) {
    HappyFunSquiggleBall server;
    server.setScale(Point3F(2, 2, 2));
    Matrix44F at;
    at.setColumn(3, Point3F(3, 4, 5));
    server.setTransform(at);
    HappyFunSquiggleBall ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    server.packUpdate(nullptr, 0, &out);
    BitStream in(packet, sizeof(packet));
    ghost.unpackUpdate(nullptr, &in);
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    EXPECT_EQ(ghost.getPosition(), Point3F(3, 4, 5));
    EXPECT_EQ(ghost.getScale(), Point3F(2, 2, 2));
}

namespace {

class SquiggleBallDrawTest : public TSStaticDrawTest {};

} // namespace

TEST_F(SquiggleBallDrawTest, AScaledBallDrawsADiscOfItsScale) {
    // Turned a quarter about z, the disc faces the camera on -x.
    auto* ball = new HappyFunSquiggleBall;
    ball->setNetFlags(NetObject::IsGhost);
    Matrix44F turned;
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, 1.5707963f), turned);
    ball->setScale(Point3F(2, 2, 2));
    ball->setTransform(turned);
    ball->applyRenderTransform(turned);
    ASSERT_TRUE(ball->addToSim());
    // At 6 units a pixel is 0.375 units: 2 pixels lie within the smallest radius (1.2), 9
    // beyond the largest (2.8).
    const ColorI inside = centreAfterFrame(2);
    // The fill (0.8, 1, 0.5) at 0.3 over the clear colour (1, 0, 1).
    EXPECT_NEAR(inside.green, 76, 8) << "the green disc";
    EXPECT_NEAR(inside.blue, 217, 8);
    EXPECT_EQ(centreAfterFrame(9), ColorI(255, 0, 255, 255)) << "the clear colour outside";
    ball->deleteSelf();
}
