// The avatar's splash on a client: a steep, fast plunge into water makes a Splash where it
// crossed the surface and restarts the bubble trail; a horizontal walk-in does not; the wake
// point follows the surface while there is one.
#include "game/gameConnection.h"
#include "game/splash.h"
#include "game/tickList.h"
#include "playerTestWorld.h"
#include "sim/netConnection.h"
#include "terrain/waterBlock.h"

#include <gtest/gtest.h>

namespace {

using namespace PlayerTestWorld;

class PlayerSplashTest : public World {
protected:
    void SetUp() override {
        World::SetUp();
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
        ASSERT_TRUE(mSplashData.addToSim());
        data.splash = &mSplashData;
        data.splashVelocity = 2.0f;
        data.splashAngle = 45.0f;
        // Client water over x, y in [0, 32] with its surface at z = 5.
        mWater.setNetFlags(NetObject::IsGhost);
        mWater.assignFieldByName("liquidType", "Water");
        mWater.setScale(Point3F(32, 32, 5));
        ASSERT_TRUE(mWater.addToSim());
    }
    void TearDown() override {
        World::TearDown();
        mWater.removeFromSim();
        mSplashData.removeFromSim();
        NetConnection::setConnectionToServer(nullptr);
        mConnection->deleteSelf();
    }

    static U32 splashCount() {
        U32 count = 0;
        for (GameBase* object = TickList::client().first(); object;
             object = TickList::client().next(object)) {
            count += dynamic_cast<Splash*>(object) ? 1 : 0;
        }
        return count;
    }

    // Through the transform the move-change tracker watches.
    static void moveTo(Player* avatar, const Point3F& position) {
        Matrix44F place;
        place.setColumn(3, position);
        avatar->setTransform(place);
    }
    // One frame of the avatar moving from one point to another at the velocity.
    static void frameFromTo(TestPlayer* avatar, const Point3F& from, const Point3F& to,
                            const Point3F& velocity) {
        moveTo(avatar, from);
        avatar->advanceFrame(0.0f);
        moveTo(avatar, to);
        avatar->setVelocity(velocity);
        avatar->checkSplash();
    }

    GameConnection* mConnection = nullptr;
    SplashData mSplashData;
    WaterBlock mWater;
};

TEST_F(PlayerSplashTest, ASteepFastPlungeSplashesWhereItCrossesTheSurface) {
    struct Case {
        const char* name;
        Point3F from, to, velocity;
        bool splash;
    };
    const Case cases[] = {
        {"jumping in", Point3F(10, 10, 7), Point3F(10, 10, 4), Point3F(0, 0, -8), true},
        {"too slow", Point3F(10, 10, 7), Point3F(10, 10, 4), Point3F(0, 0, -1), false},
        {"walking in", Point3F(-2, 10, 4), Point3F(2, 10, 4), Point3F(8, 0, -0.5f), false},
        {"already under", Point3F(10, 10, 3), Point3F(10, 10, 2), Point3F(0, 0, -8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer* avatar = addPlayer(c.from, true);
        const U32 before = splashCount();
        frameFromTo(avatar, c.from, c.to, c.velocity);
        EXPECT_EQ(splashCount(), before + (c.splash ? 1u : 0u));
        EXPECT_EQ(avatar->bubbleTimer() == 0.0f, c.splash);
    }
}

TEST_F(PlayerSplashTest, TheWakeFollowsTheSurfaceAndTheBubblesRunAfterASplash) {
    data.bubbleEmitTime = 0.5f;
    TestPlayer* avatar = addPlayer(Point3F(10, 10, 7), true);
    frameFromTo(avatar, Point3F(10, 10, 7), Point3F(10, 10, 4), Point3F(0, 0, -8));
    ASSERT_EQ(avatar->bubbleTimer(), 0.0f);
    avatar->updateSplashEmitters(0.1f);
    EXPECT_FLOAT_EQ(avatar->bubbleTimer(), 0.1f);
    // The surface above the avatar's feet is the wake point.
    EXPECT_NEAR(avatar->wakePoint().z, 5.0f, 1e-4f);
    EXPECT_NEAR(avatar->wakePoint().x, 10.0f, 1e-4f);

    // Out of the water there is no surface: the wake point stays behind with the avatar.
    moveTo(avatar, Point3F(100, 100, 20));
    avatar->advanceFrame(0.0f);
    moveTo(avatar, Point3F(100, 100, 10));
    avatar->updateSplashEmitters(0.1f);
    EXPECT_EQ(avatar->wakePoint(), Point3F(100, 100, 20));
}

} // namespace
