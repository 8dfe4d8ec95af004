// The avatar's head controls: node modulation through the shape instance's aim sets and the
// ghost update, the point-at target in the avatar's shape space, the head slots turned
// toward a looked-at object; and a death action's root motion and render tilt.
#include "playerSocialTestSupport.h"
#include "playerTestWorld.h"

#include "math/mathBackend.h"
#include "support/pointNear.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives an avatar's head and body controls and compares the resulting node targets, blend slots
// and transforms with values worked out by hand. Node aiming is checked on the shape instance
// directly, then through a packed update to a ghost, then with a target that follows another
// object's eye. Head turning goes through two blend slots instead and depends on the avatar being
// marked as in view. The last test steps a death animation by hand and reads the root motion it
// yields. HalfPi is the quarter turn used for yaw.
const F32 HalfPi = 1.5707963f;

// An avatar the test can mark as seen in the latest frame.
class ViewedPlayer : public Player {
public:
    void setInView(bool inView) { mViewState = inView ? InView : NotInView; }
};

class PlayerHeadControlTest : public PlayerSocialTest {
protected:
    // Makes a client-side avatar with the view state already set, because updateHeadTurn leaves
    // the head slots alone on one that is out of view. The ghost flag is set before the avatar
    // joins the sim, and the avatar is recorded in mPlayers with the fixture's others.
    ViewedPlayer* makeViewedGhost() {
        ViewedPlayer* ghost = new ViewedPlayer;
        ghost->setNetFlags(NetObject::IsGhost);
        EXPECT_TRUE(ghost->setDataBlock(mData));
        EXPECT_TRUE(ghost->addToSim());
        mPlayers.push_back(ghost);
        ghost->setInView(true);
        return ghost;
    }
    static Point3F eyeOf(Player* player) {
        Matrix44F eye;
        player->getRenderEyeTransform(&eye);
        Point3F position;
        // Column 3 of the transform holds its translation, here the eye's world position.
        eye.getColumn(3, position);
        return position;
    }
};

TEST_F(PlayerHeadControlTest, AnEnabledNodeIsAimedAndADisabledOneFadesBackOnlyOnAClient) {
    for (bool client : {false, true}) {
        SCOPED_TRACE(client ? "client" : "server");
        Player* player = client ? makeGhost(true) : makePlayer();
        const TSShapeInstance* instance = player->getShapeInstance();
        ASSERT_NE(instance, nullptr);
        player->modulateNode(1, Point3F(1, 2, 3), true, true);
        EXPECT_TRUE(player->isNodeModulated(1));
        EXPECT_TRUE(player->isNodeModulatedLocally(1));
        EXPECT_EQ(player->nodeModulationTarget(1), Point3F(1, 2, 3));
        EXPECT_FALSE(instance->nodeExtras[1].release);
        EXPECT_EQ(instance->nodeExtras[1].weight, 0.0f);
        EXPECT_FALSE(player->isNodeModulated(2));

        // Disabling ignores the point passed with it: the target stays (1, 2, 3) instead of
        // becoming (7, 7, 7). On a client the node is marked for release with weight -1, while on
        // the server both values stay as they were.
        player->modulateNode(1, Point3F(7, 7, 7), false, false);
        EXPECT_FALSE(player->isNodeModulatedLocally(1));
        EXPECT_EQ(player->nodeModulationTarget(1), Point3F(1, 2, 3));
        EXPECT_EQ(instance->nodeExtras[1].release, client);
        EXPECT_EQ(instance->nodeExtras[1].weight, client ? -1.0f : 0.0f);

        // Nodes the shape lacks change nothing.
        player->modulateNode(-1, Point3F(1, 1, 1), true, true);
        // The size of nodeExtras is the first index past the end, so this and -1 probe both sides
        // of the valid range. Reading the target of such a node gives the zero point.
        player->modulateNode(S32(instance->nodeExtras.size()), Point3F(1, 1, 1), true, true);
        EXPECT_FALSE(player->isNodeModulated(-1));
        EXPECT_EQ(player->nodeModulationTarget(99), Point3F(0, 0, 0));
    }
}

TEST_F(PlayerHeadControlTest, TheGhostUpdateCarriesAimedNodesAndTheirRelease) {
    Player* speaker = makePlayer();
    receiveAs(makePlayer(Point3F(1, 0, 0)));
    const S32 head = 3;
    speaker->modulateNode(head, Point3F(0.5f, 1.25f, 3.0f), true, true);
    Player* ghost = makeGhost(true);
    ASSERT_TRUE(unpack(pack(speaker, ~0u), ghost));
    EXPECT_TRUE(ghost->isNodeModulated(head));
    EXPECT_TRUE(ghost->isNodeModulatedLocally(head));
    expectNear(ghost->nodeModulationTarget(head), Point3F(0.5f, 1.25f, 3.0f), 0.01f);
    EXPECT_FALSE(ghost->isNodeModulated(1));

    // Once the server stops aiming it, the ghost lets the node fade back.
    speaker->getShapeInstance()->aimNodes.clear(U32(head));
    ASSERT_TRUE(unpack(pack(speaker, Player::AnimationMask), ghost));
    EXPECT_TRUE(ghost->getShapeInstance()->nodeExtras[U32(head)].release);
    EXPECT_EQ(ghost->getShapeInstance()->nodeExtras[U32(head)].weight, -1.0f);
}

TEST_F(PlayerHeadControlTest, ThePointAtTargetIsTheObjectsEyeInTheAvatarsShapeSpace) {
    ViewedPlayer* avatar = makeViewedGhost();
    // With no object to point at, the target is the zero point.
    EXPECT_EQ(avatar->pointAtTarget(), Point3F(0, 0, 0));
    Player* object = makePlayer(Point3F(15, 0, 0));
    avatar->setPosition(Point3F(10, 0, 0), Point3F(0, 0, HalfPi));
    avatar->setScale(Point3F(2, 2, 2));
    // The render placement is set to match the tick placement, since the expected values below are
    // measured from the avatar's drawn position and yaw.
    avatar->setRenderPosition(Point3F(10, 0, 0), Point3F(0, 0, HalfPi), -1.0f);
    avatar->setPointAtObject(object->getId(), "Bip01 Head");
    ASSERT_EQ(avatar->pointAtNode(), 3);
    EXPECT_TRUE(avatar->isNodeModulated(3));

    // Turned a quarter to the left the avatar faces +x: the object is straight ahead.
    const Point3F eye = eyeOf(object);
    // World offsets are divided by the scale of 2 to reach shape space, where y is forward. An
    // object eye at x 15 is 5 units ahead of the avatar at x 10, giving y 2.5.
    const Point3F expected(0.0f, (eye.x - 10.0f) / 2.0f, eye.z / 2.0f);
    expectNear(avatar->pointAtTarget(), expected, 1e-4f);
    expectNear(avatar->nodeModulationTarget(3), expected, 1e-4f);

    // Each frame the node follows the object.
    object->setTransform([] {
        Matrix44F moved(true);
        moved.setColumn(3, Point3F(20, 0, 4));
        return moved;
    }());
    avatar->tickAnimation(0.016f);
    expectNear(avatar->nodeModulationTarget(3), avatar->pointAtTarget(), 1e-5f);
    // Comparing the node with pointAtTarget shows that the two agree; this line also ties them to
    // the object's new place. An eye at x 20 gives y 5.
    EXPECT_NEAR(avatar->nodeModulationTarget(3).y, (eyeOf(object).x - 10.0f) / 2.0f, 1e-4f);
}

TEST_F(PlayerHeadControlTest, TheHeadSlotsTurnTowardTheLookedAtObjectUntilItIsBehind) {
    // The slot position for a target 45 degrees off centre: 0.5 is centred, and the offset is half
    // of one minus the cosine, (1 - 0.7071) / 2 = 0.1464. That gives 0.6464 to the left or above
    // and 0.3536 to the right or below.
    const F32 side = 0.5f + (1.0f - std::sqrt(0.5f)) / 2.0f;
    struct Case {
        const char* name;
        Point3F at; // from the avatar facing +y
        F32 yaw;
        F32 pitch;
        bool kept;
    };
    const Case cases[] = {
        {"straight ahead", {0, 4, 0}, 0.5f, 0.5f, true},
        {"ahead on the left", {-2, 2, 0}, side, 0.5f, true},
        {"ahead on the right", {2, 2, 0}, 1.0f - side, 0.5f, true},
        {"ahead and above", {0, 2, 2}, 0.5f, side, true},
        {"ahead and below", {0, 2, -2}, 0.5f, 1.0f - side, true},
        {"behind", {0, -3, 0}, 0.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewedPlayer* avatar = makeViewedGhost();
        avatar->setPosition(Point3F(0, 0, 10), Point3F(0, 0, 0));
        avatar->setRenderPosition(Point3F(0, 0, 10), Point3F(0, 0, 0), -1.0f);
        // Both avatars use the same datablock, so their eyes are equally high and the offset
        // between their positions is also the offset between their eyes.
        Player* object = makePlayer(Point3F(0, 0, 10) + c.at);
        avatar->setLookAtObject(object->getId());
        avatar->updateHeadTurn();
        // Slot 0 holds the yaw and slot 1 the pitch. Both keep animating even for the object
        // behind, where they return to the centre and the look-at object is dropped.
        EXPECT_NEAR(avatar->blendSlot(0)->holdPosition, c.yaw, 1e-4f);
        EXPECT_NEAR(avatar->blendSlot(1)->holdPosition, c.pitch, 1e-4f);
        EXPECT_TRUE(avatar->blendSlot(0)->doAnim);
        EXPECT_TRUE(avatar->blendSlot(1)->doAnim);
        EXPECT_EQ(avatar->lookAtObject() != nullptr, c.kept);
    }
}

TEST_F(PlayerHeadControlTest, AnAvatarOutOfViewLeavesItsHeadAlone) {
    ViewedPlayer* avatar = makeViewedGhost();
    avatar->setInView(false);
    Player* object = makePlayer(Point3F(2, 2, 0));
    avatar->setLookAtObject(object->getId());
    avatar->updateHeadTurn();
    EXPECT_FALSE(avatar->blendSlot(0)->doAnim);
    EXPECT_EQ(avatar->blendSlot(0)->holdPosition, 0.5f);
    // Nothing but the view state changes here, so the turn that follows shows that the look-at
    // object was kept while the avatar was out of view.
    avatar->setInView(true);
    avatar->updateHeadTurn();
    EXPECT_NE(avatar->blendSlot(0)->holdPosition, 0.5f);
}

TEST_F(PlayerHeadControlTest, ADeathActionsThreadGivesRootMotionAndTiltsTheRenderTransform) {
    S32 run = -1;
    for (U32 i = 0; i < mData->actionCount; ++i) {
        // The previous index is kept when the name does not match, so run stays -1 if no action is
        // called "run", and the assertion below catches that before it is used as an index.
        run = std::string(mData->actionList[i].name) == "run" ? S32(i) : run;
    }
    ASSERT_GE(run, 0);
    mData->actionList[run].death = true;
    PlayerTestWorld::SolidBox floor(PlayerTestWorld::FloorBox, Point3F(0, 0, 0));
    ASSERT_TRUE(floor.addToSim());
    Player* player = makePlayer(Point3F(0, 0, 0.5f));
    player->setActionThread(run, true, false, false, false, true, 0.0f, -1.0f);
    ASSERT_TRUE(player->rootMotionActive());
    TSShapeInstance* instance = player->getShapeInstance();
    TSAnimThread* thread = player->actionAnimation().thread;

    // This first call, with the thread still at its start, gives no displacement and sets the
    // baseline for the next one.
    player->updateGroundAlignment();
    EXPECT_EQ(player->rootMotion().displacement, Point3F(0, 0, 0));
    instance->advanceThreadTime(0.5f * instance->threadDuration(thread), thread);
    const F32 position = instance->threadPosition(thread);
    player->updateGroundAlignment();
    Matrix44F ground;
    // Root motion is the ground transform between two thread positions, here from 0 to the halfway
    // point. The expected displacement is checked to be non-zero, as otherwise an avatar that
    // never moved would pass too.
    instance->groundTransformOf(thread, 0.0f, position, ground);
    Point3F expected;
    ground.getColumn(3, expected);
    EXPECT_NE(expected, Point3F(0, 0, 0));
    EXPECT_EQ(player->rootMotion().displacement, expected);
    EXPECT_EQ(player->rootMotion().lastPosition, position);
    // Only the change since the last tick counts.
    player->updateGroundAlignment();
    EXPECT_EQ(player->rootMotion().displacement, Point3F(0, 0, 0));

    // Dead on level ground the render transform is lifted 0.1; alive it is not.
    player->setRenderPosition(Point3F(0, 0, 0.5f), Point3F(0, 0, 0), -1.0f);
    EXPECT_NEAR(player->getRenderTransform()(2, 3), 0.6f, 1e-5f);
    // Clearing the flag makes the same action an ordinary one: the render height falls from 0.6
    // back to 0.5, and the next alignment resets the stored thread position to 0.
    mData->actionList[run].death = false;
    player->setRenderPosition(Point3F(0, 0, 0.5f), Point3F(0, 0, 0), -1.0f);
    EXPECT_NEAR(player->getRenderTransform()(2, 3), 0.5f, 1e-5f);
    player->updateGroundAlignment();
    EXPECT_EQ(player->rootMotion().lastPosition, 0.0f);
    // The floor is a local object, so it must leave the sim before it goes out of scope.
    floor.removeFromSim();
}

} // namespace
