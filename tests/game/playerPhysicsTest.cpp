// Avatar physics beside the plain walk: the render tilt of a dead avatar to level ground, a
// slope and uneven ground, root motion walked by the position step, a wedge that uses up
// every sweep of a step, the drag and lift of the water around the avatar, and placement
// on a mount.
#include "game/shapeBaseData.h"
#include "math/mathBackend.h"
#include "playerTestWorld.h"
#include "support/pointNear.h"
#include "terrain/waterBlock.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PlayerTestWorld;

namespace {

// Multiplying by this turns degrees into radians; 30 degrees become about 0.5236.
const F32 Degrees = 3.14159265f / 180.0f;

// An avatar whose root motion the test sets and whose water coverage it reads.
class PhysicsPlayer : public TestPlayer {
public:
    void setRootMotion(const Point3F& displacement) { mRootMotion.displacement = displacement; }
    F32 coverage() const { return mWaterCoverage; }
};

class PlayerPhysics : public World {
protected:
    // The yaw is in radians, unlike the degrees of addTurnedSolid. The avatar is owned by the
    // fixture's list, and the returned pointer lasts until that list is cleared.
    PhysicsPlayer* addPhysicsPlayer(const Point3F& position, F32 yaw) {
        avatars.push_back(std::make_unique<PhysicsPlayer>());
        // The cast is valid because the object pushed on the line before is a PhysicsPlayer.
        PhysicsPlayer* avatar = static_cast<PhysicsPlayer*>(avatars.back().get());
        EXPECT_TRUE(avatar->setDataBlock(&data));
        EXPECT_TRUE(avatar->addToSim());
        avatar->setPosition(position, Point3F(0, 0, yaw));
        return avatar;
    }
    // A solid box turned about z by yawDegrees at position.
    void addTurnedSolid(const Box3F& box, const Point3F& position, F32 yawDegrees) {
        solids.push_back(std::make_unique<SolidBox>(box, position));
        Matrix44F transform;
        MathBackend::eulerToMatrix(Point3F(0, 0, yawDegrees * Degrees), transform);
        // The rotation is written first and the position put into the last column afterwards, so
        // the box turns about its own origin and not about the world's.
        transform.setColumn(3, position);
        solids.back()->setTransform(transform);
        EXPECT_TRUE(solids.back()->addToSim());
    }
};

// Columns 0 to 2 are the right, forward and up axes; column 3 is the position.
Point3F column(const Matrix44F& m, U32 index) {
    Point3F value;
    m.getColumn(index, value);
    return value;
}

TEST_F(PlayerPhysics, LevelGroundGivesAnUprightTransformWithinReach) {
    addFloor();
    struct Case {
        const char* name;
        Point3F position;
        bool produced;
    };
    // The floor is at z = 0, so z is the height above it. Ground is found from 2.1 units up but
    // not from 2.2, and at x = 60 there is no floor below at all.
    const Case cases[] = {
        {"standing", {0, 0, 0}, true},
        {"2.1 above", {1, 2, 2.1f}, true},
        {"2.2 above", {1, 2, 2.2f}, false},
        {"off the floor", {60, 0, 0}, false},
    };
    TestPlayer* avatar = addPlayer(Point3F(0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix44F tilted;
        const F32 yaw = 30.0f * Degrees;
        ASSERT_EQ(avatar->groundAlignTransform(-1.0f, c.position, yaw, 0.5f, &tilted),
                  c.produced);
        // Without ground there is no transform to look at.
        if (!c.produced) {
            continue;
        }
        Matrix44F upright;
        MathBackend::eulerToMatrix(Point3F(0, 0, yaw), upright);
        for (U32 i = 0; i < 3; ++i) {
            expectNear(column(tilted, i), column(upright, i), 1e-5f);
        }
        // The result stands 0.1 above the given position, at every height within reach.
        expectNear(column(tilted, 3), c.position + Point3F(0, 0, 0.1f), 1e-5f);
    }
    // Level ground leaves the smoothed normal and the sink at their resting values.
    EXPECT_EQ(avatar->rootMotion().normal, Point3F(0, 0, 1));
    EXPECT_EQ(avatar->rootMotion().offset, 0.0f);
}

TEST_F(PlayerPhysics, TheTiltAndSinkFollowTheGroundAFewHundredthsATick) {
    // This is the tangent of 40 degrees, about 0.839: the ratio of the normal's horizontal part to
    // its z.
    const F32 slope = std::sin(40.0f * Degrees) / std::cos(40.0f * Degrees);
    struct Case {
        const char* name;
        bool slope;       // a 40 degree slope; else level ground with a ledge under one corner
        Point3F normal;   // of the ground below
        F32 sink;         // half width x |normal xy| / normal z, halved on level ground
    };
    // On the slope the sink is 0.5 * 0.839, about 0.42. The ledge case expects the normal of a
    // plane that rises 0.5 over one unit of y, a ratio of 0.5, so its sink is 0.5 * 0.5, halved
    // again to 0.125.
    const Case cases[] = {
        {"40 degree slope", true, {0, std::sin(40.0f * Degrees), std::cos(40.0f * Degrees)},
         0.5f * slope},
        {"a ledge under one corner", false, {0, -0.5f / std::sqrt(1.25f), 1 / std::sqrt(1.25f)},
         0.5f * 0.5f * 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.slope) {
            addSolid(Box3F(Point3F(-20, -20, -20), Point3F(20, 20, 0)), Point3F(0, 0, 0), 40.0f);
        } else {
            addFloor();
            // The ledge begins at y = 0.3 and is 0.5 high, so it reaches under the avatar on the
            // +y side only.
            addSolid(Box3F(Point3F(-20, 0.3f, -1), Point3F(20, 20, 0.5f)), Point3F(0, 0, 0));
        }
        TestPlayer* avatar = addPlayer(Point3F(0, 0, 0.2f));
        const Point3F at(0, 0, 0.2f);
        Matrix44F tilted;
        // A blend uses the smoothed values without keeping them.
        ASSERT_TRUE(avatar->groundAlignTransform(0.5f, at, 0.0f, 0.5f, &tilted));
        EXPECT_EQ(avatar->rootMotion().normal, Point3F(0, 0, 1));
        // Each tick moves every component by at most 0.008, the sink by 0.0048.
        ASSERT_TRUE(avatar->groundAlignTransform(-1.0f, at, 0.0f, 0.5f, &tilted));
        const Point3F first = avatar->rootMotion().normal;
        // The y component leaves 0 toward the sign of the target, while z comes down from 1 to
        // 0.992.
        EXPECT_NEAR(first.y, std::copysign(0.008f, c.normal.y), 1e-5f);
        EXPECT_NEAR(first.z, 1.0f - 0.008f, 1e-5f);
        EXPECT_NEAR(avatar->rootMotion().offset, 0.0048f, 1e-6f);
        // The sink of 0.42 is the slowest to settle: at 0.0048 a tick it takes 88 ticks. The
        // normal's y, 0.643 at 0.008 a tick, takes 81. So 120 ticks are enough for both cases.
        for (U32 tick = 0; tick < 120; ++tick) {
            ASSERT_TRUE(avatar->groundAlignTransform(-1.0f, at, 0.0f, 0.5f, &tilted));
        }
        expectNear(avatar->rootMotion().normal, c.normal, 1e-4f);
        EXPECT_NEAR(avatar->rootMotion().offset, c.sink, 1e-4f);
        expectNear(column(tilted, 2), c.normal, 1e-4f);
        // On the slope this is 0.2 + 0.1 - 0.42, about -0.12: the avatar sinks below the position
        // it was given.
        EXPECT_NEAR(column(tilted, 3).z, at.z + 0.1f - c.sink, 1e-4f);
        // The tilted axes must still be at right angles, or the avatar would be drawn sheared.
        EXPECT_NEAR(mDot(column(tilted, 0), column(tilted, 2)), 0.0f, 1e-5f);
        EXPECT_NEAR(mDot(column(tilted, 1), column(tilted, 2)), 0.0f, 1e-5f);
        // The simulation lets go of the avatar and the solids before the lists destroy them, and
        // the next case starts on empty ground.
        avatar->removeFromSim();
        avatars.clear();
        for (auto& solid : solids) {
            solid->removeFromSim();
        }
        solids.clear();
    }
}

TEST_F(PlayerPhysics, RootMotionIsWalkedInTheAvatarsFacingAndStopsAtWalls) {
    struct Case {
        const char* name;
        bool wall;
        F32 reachedX;
    };
    // Turned a quarter turn the avatar's forward axis is +x.
    const Case cases[] = {{"open floor", false, 10.6f}, {"a wall ahead", true, 10.29f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addFloor();
        if (c.wall) {
            addSolid(Box3F(Point3F(0, -5, 0), Point3F(1, 5, 5)), Point3F(10.8f, 0, 0));
        }
        PhysicsPlayer* avatar = addPhysicsPlayer(Point3F(10, 0, 0.01f), 90.0f * Degrees);
        // The wall was added just before, so the collision set is gathered anew for the step to
        // meet it.
        avatar->updateWorkingCollisionSet();
        // The displacement is in the avatar's own frame: 0.6 along its forward axis y, which
        // becomes world x after the quarter turn.
        avatar->setRootMotion(Point3F(0, 0.6f, 0));
        avatar->updatePosition(0.032f, 1);
        EXPECT_NEAR(avatar->getPosition().x, c.reachedX, 0.02f);
        EXPECT_NEAR(avatar->getPosition().y, 0.0f, 1e-4f);
        // The step uses up the displacement, also when a wall cuts it short, so it cannot be
        // walked twice.
        EXPECT_EQ(avatar->rootMotion().displacement, Point3F(0, 0, 0));
        // Nothing left to walk: at rest, the avatar stays.
        if (!c.wall) {
            const Point3F reached = avatar->getPosition();
            avatar->updatePosition(0.032f, 2);
            EXPECT_EQ(avatar->getPosition(), reached);
        }
        avatar->removeFromSim();
        avatars.clear();
        for (auto& solid : solids) {
            solid->removeFromSim();
        }
        solids.clear();
    }
}

TEST_F(PlayerPhysics, AStepThatMeetsSurfacesInEverySweepIsCancelled) {
    addFloor();
    // A wedge of two walls 20 degrees apart, its apex at the origin, open toward -y.
    addTurnedSolid(Box3F(Point3F(0, -20, 0), Point3F(1, 0, 5)), Point3F(0, 0, 0), -10.0f);
    addTurnedSolid(Box3F(Point3F(-1, -20, 0), Point3F(0, 0, 5)), Point3F(0, 0, 0), 10.0f);
    const Point3F start(0, -4.0f, 0.02f);
    TestPlayer* avatar = addPlayer(start);
    // In 0.032 seconds this would carry the avatar 1.6 units toward the apex. The gap between the
    // walls narrows from about 1.41 units at y = -4 to 0.85 at y = -2.4, while the downward part
    // adds contact with the floor.
    avatar->setVelocity(Point3F(0, 50, -2));
    avatar->updateWorkingCollisionSet();
    avatar->updatePosition(0.032f, 1);
    // Both comparisons are exact: the step gives back no partial progress and leaves no speed
    // behind.
    EXPECT_EQ(avatar->getPosition(), start);
    EXPECT_EQ(avatar->getVelocity(), Point3F(0, 0, 0));
}

TEST_F(PlayerPhysics, WaterAroundTheAvatarDragsAndLiftsIt) {
    data.drag = 0.5f;
    data.density = 2.0f;
    struct Case {
        const char* name;
        F32 depth; // of the water surface above the feet, in box heights
        F32 drag;
        F32 buoyancy;
    };
    // At half depth the drag is 0.5 * 0.5 * 6 = 1.5 and the lift 0.5 * 1 / 2 = 0.25. Fully covered
    // they are 3 and 0.5. Out of the water only the datablock's own drag of 0.5 acts.
    const Case cases[] = {
        {"dry", -0.5f, 0.5f, 0.0f},
        {"waist deep", 0.5f, 0.5f * 0.5f * 6.0f, 0.5f * 1.0f / 2.0f},
        {"under water", 2.0f, 0.5f * 6.0f, 1.0f / 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsPlayer* avatar = addPhysicsPlayer(Point3F(0, 0, 10), 0.0f);
        const Box3F box = avatar->getWorldBox();
        const F32 height = box.max.z - box.min.z;
        WaterBlock water;
        water.assignFieldByName("liquidType", "Water");
        water.assignFieldByName("density", "1");
        water.assignFieldByName("viscosity", "6");
        Matrix44F place;
        // The block is 20 units high and starts at its origin, so its origin lies 20 below the
        // wanted surface. The -10 in x and y centres it on the avatar.
        place.setColumn(3, Point3F(-10, -10, box.min.z + c.depth * height - 20));
        water.setTransform(place);
        water.setScale(Point3F(20, 20, 20));
        ASSERT_TRUE(water.addToSim());

        // The position step measures the coverage that the move input then uses, so it has to come
        // first.
        avatar->updatePosition(0.032f, 1);
        // Coverage is a fraction: a depth of -0.5 counts as 0 and one of 2 as 1.
        EXPECT_NEAR(avatar->coverage(), std::fmin(std::fmax(c.depth, 0.0f), 1.0f),
                    1e-4f);
        // The speed is set after the position step, so that step cannot alter it before the drag
        // is measured.
        avatar->setVelocity(Point3F(5, 0, 0));
        const MoveCommand still;
        avatar->applyMoveInput(&still);
        // One tick keeps 0.984 of the speed when dry, 0.952 at half depth and 0.904 under water,
        // which leaves 4.92, 4.76 and 4.52 of the 5 units.
        const F32 kept = 1.0f - c.drag * 0.032f;
        EXPECT_NEAR(avatar->getVelocity().x, 5.0f * kept, 1e-4f);
        // Gravity adds -0.64 in a tick of 0.032 seconds, and lift takes its share off. The drag
        // then scales that new speed too: at half depth -0.64 * 0.75 * 0.952, about -0.457.
        EXPECT_NEAR(avatar->getVelocity().z, -0.64f * (1.0f - c.buoyancy) * kept, 1e-4f);
        // The water is a local object and must leave the simulation before it goes out of scope.
        water.removeFromSim();
        avatar->removeFromSim();
        avatars.clear();
    }
}

TEST_F(PlayerPhysics, AMountedAvatarSitsOnItsMountAndKeepsOnlyItsYaw) {
    ShapeBaseData mountData;
    SolidShape mount(Box3F(Point3F(-1, -1, 0), Point3F(1, 1, 1)));
    ASSERT_TRUE(mount.setDataBlock(&mountData));
    ASSERT_TRUE(mount.addToSim());
    Matrix44F place;
    MathBackend::eulerToMatrix(Point3F(0, 0, 0.5f), place);
    place.setColumn(3, Point3F(5, 6, 7));
    mount.setTransform(place);
    TestPlayer* avatar = addPlayer(Point3F(0, 0, 0));
    mount.mountObject(avatar, 0);
    // The far position and the pitch of 0.3 are there to be ignored; only the yaw of 0.25 may have
    // an effect.
    avatar->setPosition(Point3F(99, 99, 99), Point3F(0.3f, 0, 0.25f));
    Matrix44F expected = place;
    Matrix44F turn;
    MathBackend::eulerToMatrix(Point3F(0, 0, 0.25f), turn);
    // The turn is applied in the mount's frame, after the mount's own transform. With both about
    // z, the headings add up to 0.75.
    expected.postMultiply(turn);
    for (U32 i = 0; i < 16; ++i) {
        EXPECT_NEAR(avatar->getTransform().m[i], expected.m[i], 1e-5f) << i;
    }
    // The stored yaw stays relative to the mount and is not the world heading.
    EXPECT_EQ(avatar->getRotation().z, 0.25f);
    // Tilted with its mount, the avatar stands up again at its heading when it gets off.
    Matrix44F tilted;
    MathBackend::eulerToMatrix(Point3F(0.4f, 0, 0.5f), tilted);
    tilted.setColumn(3, Point3F(5, 6, 7));
    mount.setTransform(tilted);
    // Setting the position again makes the avatar take up the mount's new tilt.
    avatar->setPosition(Point3F(0, 0, 0), Point3F(0, 0, 0.25f));
    // The heading is read from the x and y of the forward axis, which gives the world yaw even
    // while the avatar is tilted. It has to be taken before the dismount.
    const F32 heading =
        -std::atan2(-avatar->getTransform()(0, 1), avatar->getTransform()(1, 1));
    avatar->unmount();
    EXPECT_NEAR(avatar->getRotation().z, heading, 1e-5f);
    // An up axis with z = 1 means that no tilt is left, and the height of 7 is kept from the
    // mount.
    EXPECT_NEAR(avatar->getTransform()(2, 2), 1.0f, 1e-6f);
    EXPECT_NEAR(avatar->getTransform()(2, 3), 7.0f, 1e-5f);
    mount.removeFromSim();
}

TEST_F(PlayerPhysics, TheCameraDistanceLimitsGrowWithTheAvatarsDepthScale) {
    data.cameraMinDist = 0.5f;
    data.cameraMaxDist = 4.0f;
    TestPlayer* avatar = addPlayer(Point3F(0, 0, 0));
    // The three scales differ, so the doubled limits can only come from y.
    avatar->setScale(Point3F(1, 2, 3));
    F32 nearest = 0.0f;
    F32 farthest = 0.0f;
    // The offset starts away from zero, so the check below shows that the call writes it.
    Point3F offset(1, 1, 1);
    Matrix44F rotation(false);
    avatar->cameraDistanceLimits(&nearest, &farthest, &offset, &rotation);
    EXPECT_EQ(nearest, 1.0f);
    EXPECT_EQ(farthest, 8.0f);
    EXPECT_EQ(offset, Point3F(0, 0, 0));
    EXPECT_EQ(rotation(0, 0), 1.0f);
}

} // namespace
