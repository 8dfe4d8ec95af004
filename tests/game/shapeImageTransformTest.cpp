// Where an item held in an avatar's hand sits: its origin and nodes from the hand's mount
// node, the item's "mountPoint" node and its offset; at the eye with an eye offset only in
// first person; its muzzle point as scripts read it; and the muzzle's aim corrected toward
// what the eye looks at for a member in first person.
#include "heldItemTestSupport.h"
#include "playerTestWorld.h"

#include "console/consoleCall.h"
#include "game/aiConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using PlayerTestWorld::SolidBox;

// The point in the avatar's space placed at position and turned by yaw about z.
Point3F inWorld(const Point3F& local, const Point3F& position, F32 yaw) {
    // A positive yaw turns the forward axis y toward x. With yaw of a quarter turn c is 0 and s is
    // 1, so local (0, 1, 0) becomes (1, 0, 0) and local (1, 0, 0) becomes (0, -1, 0), before the
    // position is added. Height is never turned.
    const F32 c = std::cos(yaw);
    const F32 s = std::sin(yaw);
    return Point3F(position.x + local.x * c + local.y * s, position.y - local.x * s + local.y * c,
                   position.z + local.z);
}

Point3F pointOf(const std::string& text) {
    Point3F point;
    // Expects the "x y z" form that script uses for points. Fewer than three numbers fail the test
    // and print the text that came back.
    EXPECT_EQ(std::sscanf(text.c_str(), "%f %f %f", &point.x, &point.y, &point.z), 3) << text;
    return point;
}

// Takes its vector by value, so normalizing leaves the caller's own untouched and the result can
// be used inside a table of cases.
Point3F unit(Point3F vector) {
    vector.normalize();
    return vector;
}

// Adds walls and a bot driver to the held item fixture and removes both from the simulation before
// the base class tears down the world they stand in.
class ShapeImageTransformTest : public HeldItemTest {
protected:
    void TearDown() override {
        for (auto& solid : mSolids) {
            // The fixture owns the walls, so they are only unregistered here; their memory goes
            // with mSolids. The bot below deletes itself instead.
            solid->removeFromSim();
        }
        if (mRobot) {
            mRobot->deleteSelf();
        }
        HeldItemTest::TearDown();
    }
    std::string call(Player* avatar, const std::string& method) {
        // The method text carries its own argument list, as in "getMuzzlePoint(0)". The avatar is
        // addressed by id because it has no name of its own here.
        return run("return " + std::to_string(avatar->getId()) + "." + method + ";");
    }
    // A wall whose near face is at y = nearY, across the eye's and the item's height.
    void addWall(F32 nearY, bool ghost) {
        mSolids.push_back(std::make_unique<SolidBox>(Box3F(Point3F(-5, 0, 0), Point3F(5, 1, 6)),
                                                      Point3F(0, nearY + 0.5f, 0), 0.0f, ghost));
        EXPECT_TRUE(mSolids.back()->addToSim());
    }
    GameConnection* robot() {
        // Only the latest bot is remembered for TearDown, so a test may call this once.
        mRobot = new AIConnection;
        EXPECT_TRUE(mRobot->addToSim());
        return mRobot;
    }

    std::vector<std::unique_ptr<SolidBox>> mSolids;
    // Not an owning pointer: the connection is released through deleteSelf, and null means that no
    // bot was asked for.
    AIConnection* mRobot = nullptr;
};

} // namespace

TEST_F(ShapeImageTransformTest, AHeldItemsNodesFollowTheHandsMountNode) {
    ShapeBaseImageData* item = makeItem("Torch");
    // The second case both moves and turns the avatar, so a transform that forgets the yaw or
    // applies it around the wrong point cannot pass.
    struct Case {
        const char* name;
        Point3F position;
        F32 yaw;
    };
    const Case cases[] = {
        {"standing at the origin", Point3F(0, 0, 0), 0.0f},
        {"turned a quarter elsewhere", Point3F(3, -4, 2), 1.57079633f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* avatar = makeServerPlayer();
        place(avatar, c.position, c.yaw);
        ASSERT_TRUE(avatar->mountImage(item, 0, true, 0));
        // The expected points are worked out from fixed offsets in the avatar's space,
        // independently of the matrices under test.
        const Point3F muzzle = inWorld(HeldItem::MuzzleInAvatar, c.position, c.yaw);
        // The same muzzle is then asked for in several ways, through script, by node index and by
        // node name for rendering, and they have to agree.
        expectNear(pointOf(call(avatar, "getMuzzlePoint(0)")), muzzle);
        Matrix44F transform;
        avatar->getImageTransform(0, &transform);
        // Without a node the transform is that of the item's own origin, which is not the point
        // where the hand holds it.
        expectNear(translationOf(transform), inWorld(HeldItem::OriginInAvatar, c.position, c.yaw));
        avatar->getImageTransform(0, internString("ejectPoint"), &transform);
        // In the turned case the node comes to (3 + 0.3, -4 - 0.55, 2 + 1.5), which is (3.3,
        // -4.55, 3.5).
        expectNear(translationOf(transform),
                   inWorld(Point3F(0.55f, 0.3f, 1.5f), c.position, c.yaw));
        avatar->getImageTransform(0, item->muzzleNode, &transform);
        expectNear(translationOf(transform), muzzle);
        avatar->getRenderImageTransform(0, internString("muzzlePoint"), &transform);
        expectNear(translationOf(transform), muzzle);
        // Without a retraction point the muzzle stands in for it.
        avatar->getRetractionTransform(0, &transform);
        expectNear(translationOf(transform), muzzle);
        Point3F forward;
        // Column 1 is the item's forward axis. The expected direction is turned by the yaw but
        // given a zero position, since a direction must not pick up the avatar's place.
        transform.getColumn(1, forward);
        expectNear(forward, inWorld(Point3F(0, 1, 0), Point3F(0, 0, 0), c.yaw));
        avatar->deleteSelf();
    }
}

TEST_F(ShapeImageTransformTest, AnItemOffTheMountPointsSitsAtTheAvatarsOrigin) {
    // Mount point 3 is a node the avatar lacks; 32 is past the mount points.
    for (const char* mountPoint : {"3", "32"}) {
        SCOPED_TRACE(mountPoint);
        // The mount point goes into the name as well, so the two passes register separate
        // datablocks, Loose3 and Loose32.
        ShapeBaseImageData* item = makeItem((std::string("Loose") + mountPoint).c_str(),
                                            std::string("mountPoint = ") + mountPoint + ";");
        Player* avatar = makeServerPlayer();
        place(avatar, Point3F(1, 2, 3));
        ASSERT_TRUE(avatar->mountImage(item, 0, true, 0));
        Matrix44F transform;
        avatar->getImageTransform(0, &transform);
        // The item's own offset and mount point still apply.
        expectNear(translationOf(transform), Point3F(1.05f, 2.2f, 3));
        avatar->deleteSelf();
    }
}

TEST_F(ShapeImageTransformTest, AnEyeOffsetPlacesTheItemAtTheEyeOnlyInFirstPerson) {
    ShapeBaseImageData* item = makeItem("Visor", "eyeOffset = \"0 1 0\";");
    ASSERT_TRUE(item->useEyeOffset);
    // With the avatar at the origin and unturned, its own space and the world coincide, so the
    // expected points need no conversion.
    const Point3F atEye = HeldItem::EyeInAvatar + Point3F(0, 1, 0);
    // One viewing situation. The ghost flag picks a client's avatar over the server's, and
    // controlled makes it the avatar the client connection drives; thirdPerson only has an effect
    // when controlled is set.
    struct Case {
        const char* name;
        bool ghost;
        bool controlled;
        bool thirdPerson;
        Point3F origin;
    };
    const Case cases[] = {
        {"on the server", false, false, false, atEye},
        {"a member's own avatar in first person", true, true, false, atEye},
        {"a member's own avatar in third person", true, true, true, HeldItem::OriginInAvatar},
        {"another member's avatar", true, false, false, HeldItem::OriginInAvatar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* avatar = c.ghost ? makeClientPlayer() : makeServerPlayer();
        place(avatar, Point3F(0, 0, 0));
        // Puts the item in the slot directly, which works in the same way for the client's avatar
        // and for the server's.
        ASSERT_TRUE(avatar->setImage(0, item, 0, true, false, false, false));
        if (c.controlled) {
            mClient->setControlObject(avatar);
            viewInThirdPerson(mClient, c.thirdPerson);
        }
        // The server's avatar counts as first person without any viewer. A client's does so only
        // when it is the controlled one and the view is not third person, so the four rows give
        // true, true, false, false.
        EXPECT_EQ(avatar->isFirstPersonView(), !c.ghost || (c.controlled && !c.thirdPerson));
        Matrix44F transform;
        avatar->getImageTransform(0, &transform);
        expectNear(translationOf(transform), c.origin);
        avatar->getRenderImageTransform(0, &transform);
        expectNear(translationOf(transform), c.origin);
        // The connection lets go of the avatar before it is deleted, so the next case starts
        // without a control object.
        mClient->setControlObject(nullptr);
        avatar->deleteSelf();
    }
}

TEST_F(ShapeImageTransformTest, AMembersAimInFirstPersonGoesWhereTheEyeLooks) {
    ShapeBaseImageData* aiming = makeItem("Aiming");
    // Differs from the other item only in switching the correction off, so its row shows that the
    // item too has a say.
    ShapeBaseImageData* straight = makeItem("Straight", "correctMuzzleVector = false;");
    const Point3F muzzle = HeldItem::MuzzleInAvatar;
    const Point3F eye = HeldItem::EyeInAvatar;
    const Point3F forward(0, 1, 0);
    // Who controls the avatar. A bot also has a connection, so Member and Robot together show that
    // merely having a driver is not enough for the correction.
    enum Driver { Member, Robot, Nobody };
    struct Case {
        const char* name;
        bool wall;
        Driver driver;
        bool thirdPerson;
        bool correct;
        Point3F aim;
    };
    // The corrected aim runs from the muzzle to a point on the eye's ray, so it is slightly
    // tilted; with nothing ahead that point is 500 units out. In the last four rows one condition
    // at a time is not met, and the muzzle keeps the avatar's plain forward.
    const Case cases[] = {
        // The wall 3 units before the eye is nearer than 6: the aim goes 6 along the eye ray.
        {"a wall 3 units ahead", true, Member, false, true, unit(eye + Point3F(0, 6, 0) - muzzle)},
        {"open space", false, Member, false, true, unit(eye + Point3F(0, 500, 0) - muzzle)},
        {"third person", true, Member, true, true, forward},
        {"a bot", true, Robot, false, true, forward},
        {"no driver", true, Nobody, false, true, forward},
        {"an item that keeps its aim", true, Member, false, false, forward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wall) {
            // The wall is made a ghost because the avatar is a client's, and the eye's ray has to
            // meet it on that side.
            addWall(3.0f, true);
        }
        Player* avatar = makeClientPlayer();
        place(avatar, Point3F(0, 0, 0));
        ASSERT_TRUE(avatar->setImage(0, c.correct ? aiming : straight, 0, true, false, false,
                                     false));
        // The conditional calls robot() only in the row that needs it, which keeps to one bot for
        // the test.
        GameConnection* driver = c.driver == Member ? mClient : c.driver == Robot ? robot() : nullptr;
        if (driver) {
            driver->setControlObject(avatar);
            viewInThirdPerson(driver, c.thirdPerson);
        }
        Point3F aim;
        avatar->getMuzzleVector(0, &aim);
        expectNear(aim, c.aim);
        avatar->getRenderMuzzleVector(0, &aim);
        expectNear(aim, c.aim);
        if (driver) {
            driver->setControlObject(nullptr);
        }
        avatar->deleteSelf();
        // Walls are cleared inside the loop, not just in TearDown, because the open space row
        // follows one with a wall and would otherwise still see it.
        for (auto& solid : mSolids) {
            solid->removeFromSim();
        }
        mSolids.clear();
    }
}

TEST_F(ShapeImageTransformTest, AnAimTargetAtTheMuzzleGivesNoCorrection) {
    Player* avatar = makeServerPlayer();
    place(avatar, Point3F(0, 0, 0));
    Matrix44F muzzle;
    Point3F aim;
    // The eye sees the open: the target is 500 units along the eye's forward axis.
    muzzle.setColumn(3, HeldItem::EyeInAvatar + Point3F(0, 500, 0));
    // Muzzle and target are the same point, so the vector between them has no length and no
    // direction to normalize; the call reports false and aim is not read.
    EXPECT_FALSE(avatar->getCorrectedAim(muzzle, &aim));
    muzzle.setColumn(3, HeldItem::EyeInAvatar + Point3F(0, 499.5f, 0));
    // Half a unit short of the target, the difference (0, 0.5, 0) is enough to give the direction
    // (0, 1, 0).
    ASSERT_TRUE(avatar->getCorrectedAim(muzzle, &aim));
    expectNear(aim, Point3F(0, 1, 0));
}
