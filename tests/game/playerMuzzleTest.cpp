// The avatar's muzzle: held back at an obstacle between the image's mount and its node
// (never while dead), and aimed with the head's pitch during a move animation.
#include "playerTestWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace PlayerTestWorld;

// An avatar whose image mounts at its origin and whose image node lies 1 m ahead.
class ArmedPlayer : public TestPlayer {
public:
    void getRetractionTransform(U32, Matrix44F* transform) override {
        *transform = at(getTransform(), Point3F(0, 1, 1));
    }
    void getRenderRetractionTransform(U32, Matrix44F* transform) override {
        *transform = at(getRenderTransform(), Point3F(0, 1, 1));
    }
    void getImageTransform(U32, Matrix44F* transform) override {
        *transform = at(getTransform(), Point3F(0, 0, 1));
    }
    void getRenderImageTransform(U32, Matrix44F* transform) override {
        *transform = at(getRenderTransform(), Point3F(0, 0, 1));
    }
    void playMoveAnimation(bool moving) {
        mMoveMapDirty = false;
        for (S32& action : mMoveMap) {
            action = NoAnimation;
        }
        mMoveMap[1] = 4;
        mActionAnimation.action = moving ? 4 : 6;
    }
    void setHeadPitch(F32 pitch) { mHeadRotation.x = pitch; }

private:
    static Matrix44F at(const Matrix44F& base, const Point3F& local) {
        Matrix44F result = base;
        Point3F world;
        base.transformPointTo(local, world);
        result.setColumn(3, world);
        return result;
    }
};

class PlayerMuzzleTest : public World {
protected:
    ArmedPlayer* addArmed(const Point3F& position) {
        auto avatar = std::make_unique<ArmedPlayer>();
        ArmedPlayer* armed = avatar.get();
        EXPECT_TRUE(armed->setDataBlock(&data));
        EXPECT_TRUE(armed->addToSim());
        armed->setPosition(position, Point3F(0, 0, 0));
        avatars.push_back(std::move(avatar));
        return armed;
    }
};

TEST_F(PlayerMuzzleTest, AWallHoldsTheMuzzleBackUnlessTheAvatarIsDead) {
    struct Case {
        const char* name;
        bool wall;
        bool dead;
        Point3F muzzle; // expected translation
    };
    // Without image nodes of its own the shape's muzzle is the avatar's origin.
    const Case cases[] = {
        {"open space", false, false, Point3F(0, 0, 0)},
        {"a wall 0.5 m ahead", true, false, Point3F(0, 0.5f, 1)},
        {"dead before a wall", true, true, Point3F(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidBox* wall =
            c.wall ? addSolid(Box3F(Point3F(-2, 0, 0), Point3F(2, 1, 3)), Point3F(0, 0.5f, 0))
                   : nullptr;
        ArmedPlayer* avatar = addArmed(Point3F(0, 0, 0));
        if (c.dead) {
            avatar->setDamaged(ShapeBase::Disabled);
        }
        Matrix44F muzzle;
        avatar->getMuzzleTransform(0, &muzzle);
        Point3F point;
        muzzle.getColumn(3, point);
        EXPECT_NEAR(point.x, c.muzzle.x, 1e-4f);
        EXPECT_NEAR(point.y, c.muzzle.y, 1e-4f);
        EXPECT_NEAR(point.z, c.muzzle.z, 1e-4f);
        avatar->getRenderMuzzleTransform(0, &muzzle);
        muzzle.getColumn(3, point);
        EXPECT_NEAR(point.y, c.muzzle.y, 1e-4f);
        avatar->removeFromSim();
        avatars.pop_back();
        if (wall) {
            wall->removeFromSim();
            solids.pop_back();
        }
    }
}

TEST_F(PlayerMuzzleTest, AMoveAnimationAimsTheMuzzleWithTheHeadPitch) {
    addSolid(Box3F(Point3F(-2, 0, 0), Point3F(2, 1, 3)), Point3F(0, 0.5f, 0));
    ArmedPlayer* avatar = addArmed(Point3F(0, 0, 0));
    avatar->setPosition(Point3F(0, 0, 0), Point3F(0, 0, 0));
    avatar->setHeadPitch(0.5f);
    for (bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "a move animation" : "another action");
        avatar->playMoveAnimation(moving);
        Matrix44F muzzle;
        avatar->getMuzzleTransform(0, &muzzle);
        Point3F forward;
        Point3F point;
        muzzle.getColumn(1, forward);
        muzzle.getColumn(3, point);
        EXPECT_NEAR(point.y, 0.5f, 1e-4f);
        EXPECT_NEAR(forward.y, moving ? std::cos(0.5f) : 1.0f, 1e-4f);
        EXPECT_NEAR(std::fabs(forward.z), moving ? std::sin(0.5f) : 0.0f, 1e-4f);
    }
}

} // namespace
