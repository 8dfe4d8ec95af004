// The avatar's muzzle with an item in its hand: held back at an obstacle between the item's
// origin and its muzzle (never while dead), and aimed with the head's pitch during a move
// animation.
#include "heldItemTestSupport.h"
#include "playerTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using PlayerTestWorld::SolidBox;

// An avatar whose action and head pitch the test sets.
class ArmedPlayer : public Player {
public:
    void setDamaged(DamageState state) { mDamageState = state; }
    void playMoveAnimation(bool moving) {
        // The map is filled by hand here, so it is marked as not dirty before the entries are set.
        mMoveMapDirty = false;
        for (S32& action : mMoveMap) {
            action = NoAnimation;
        }
        // Action 4 is the only action in the map. Playing 4 therefore counts as a move animation,
        // while 6 is found nowhere in it.
        mMoveMap[1] = 4;
        mActionAnimation.action = moving ? 4 : 6;
    }
    void setHeadPitch(F32 pitch) { mHeadRotation.x = pitch; }
};

class PlayerMuzzleTest : public HeldItemTest {
protected:
    void SetUp() override {
        HeldItemTest::SetUp();
        mItem = makeItem("Wand");
    }
    void TearDown() override {
        // The walls leave the simulation before the base fixture is torn down and before the
        // vector destroys them.
        for (auto& solid : mSolids) {
            solid->removeFromSim();
        }
        HeldItemTest::TearDown();
    }
    ArmedPlayer* addArmed() {
        ArmedPlayer* avatar = makeServerPlayer<ArmedPlayer>();
        place(avatar, Point3F(0, 0, 0));
        EXPECT_TRUE(avatar->mountImage(mItem, 0, true, 0));
        return avatar;
    }
    // A wall across the item whose near face is at y = 0.5.
    SolidBox* addWall() {
        // The box is placed half a unit along y, so it spans y from 0.5 to 1.5, x from -2 to 2 and
        // z from 0 to 3. That covers the line through x = 0.45 and z = 1.5 on which the muzzle
        // lies.
        mSolids.push_back(std::make_unique<SolidBox>(Box3F(Point3F(-2, 0, 0), Point3F(2, 1, 3)),
                                                      Point3F(0, 0.5f, 0)));
        EXPECT_TRUE(mSolids.back()->addToSim());
        // The fixture keeps ownership. The pointer is valid until mSolids is cleared.
        return mSolids.back().get();
    }

    ShapeBaseImageData* mItem = nullptr;
    std::vector<std::unique_ptr<SolidBox>> mSolids;
};

TEST_F(PlayerMuzzleTest, AWallHoldsTheMuzzleBackUnlessTheAvatarIsDead) {
    struct Case {
        const char* name;
        bool wall;
        bool dead;
        Point3F muzzle; // expected translation
    };
    // Held back, the muzzle stops at the wall's near face, y = 0.5, with x and z as they were. The
    // dead avatar before the same wall must give the open-space result.
    const Case cases[] = {
        {"open space", false, false, HeldItem::MuzzleInAvatar},
        {"a wall between the item and its muzzle", true, false, Point3F(0.45f, 0.5f, 1.5f)},
        {"dead before a wall", true, true, HeldItem::MuzzleInAvatar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wall) {
            addWall();
        }
        ArmedPlayer* avatar = addArmed();
        if (c.dead) {
            avatar->setDamaged(ShapeBase::Disabled);
        }
        Matrix44F muzzle;
        avatar->getMuzzleTransform(0, &muzzle);
        expectNear(translationOf(muzzle), c.muzzle);
        // The render transform has to agree with the simulation's, including the hold-back.
        avatar->getRenderMuzzleTransform(0, &muzzle);
        expectNear(translationOf(muzzle), c.muzzle);
        // Avatar and wall both go, so the next case does not inherit an obstacle.
        avatar->deleteSelf();
        for (auto& solid : mSolids) {
            solid->removeFromSim();
        }
        mSolids.clear();
    }
}

TEST_F(PlayerMuzzleTest, AMoveAnimationAimsTheMuzzleWithTheHeadPitch) {
    // With the wall present the translation is the same in both passes, so only the direction can
    // differ.
    addWall();
    ArmedPlayer* avatar = addArmed();
    avatar->setHeadPitch(0.5f);
    for (bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "a move animation" : "another action");
        avatar->playMoveAnimation(moving);
        Matrix44F muzzle;
        avatar->getMuzzleTransform(0, &muzzle);
        Point3F forward;
        // Column 1 of the transform is the forward axis.
        muzzle.getColumn(1, forward);
        expectNear(translationOf(muzzle), Point3F(0.45f, 0.5f, 1.5f));
        // With a pitch of 0.5 radians the forward axis has y = cos 0.5, about 0.878, and a z of
        // size sin 0.5, about 0.479. Without a move animation the pitch is ignored and the axis
        // stays level at y = 1.
        EXPECT_NEAR(forward.y, moving ? std::cos(0.5f) : 1.0f, 1e-4f);
        // The absolute value leaves open whether a positive pitch points up or down.
        EXPECT_NEAR(std::fabs(forward.z), moving ? std::sin(0.5f) : 0.0f, 1e-4f);
    }
}

} // namespace
