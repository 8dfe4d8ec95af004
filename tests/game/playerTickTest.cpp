// Avatar tick drivers: the server's neutral and autonomous moves, a warp tick's correction,
// client prediction from the last move and its end, ghosts not drawn, the between-tick
// blend, and the moves handed to a control object.
#include "game/cameraEffects.h"
#include "game/gameConnection.h"
#include "game/shapeBaseData.h"
#include "playerTestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PlayerTestWorld;

namespace {

MoveCommand walkForward() {
    MoveCommand move;
    move.y = 1.0f;
    return move;
}

// A bot that always walks forward.
class WalkingBot : public TestPlayer {
public:
    // Returning true makes the tick use the move written here; JournalPlayer returns false and
    // gets the neutral move instead.
    bool computeAutonomousMove(MoveCommand* move) override {
        *move = walkForward();
        return true;
    }
};

// A shape that keeps the moves it is ticked with.
class RecordingShape : public ShapeBase {
public:
    // Stores a copy of the move. A null move is stored as a default one, and hadMove at the same
    // index tells the two apart.
    void tickWithMove(const MoveCommand* move, U32) override {
        moves.push_back(move ? *move : MoveCommand());
        hadMove.push_back(move != nullptr);
    }
    std::vector<MoveCommand> moves;
    std::vector<bool> hadMove;
};

class PlayerTick : public World {
protected:
    // The avatars go first, so none is still registered when the shapes it may control or ride are
    // removed.
    void TearDown() override {
        World::TearDown();
        for (auto& shape : shapes) {
            shape->removeFromSim();
        }
    }
    RecordingShape* addShape() {
        shapes.push_back(std::make_unique<RecordingShape>());
        EXPECT_TRUE(shapes.back()->setDataBlock(&shapeData));
        EXPECT_TRUE(shapes.back()->addToSim());
        return shapes.back().get();
    }
    // A drawn ghost standing on a ghost floor.
    TestPlayer* addStandingGhost() {
        // The floor is a ghost too, so that it belongs to the same side as the avatar standing on
        // it.
        addFloor(true);
        TestPlayer* ghost = addPlayer(Point3F(0, 0, 0.01f), true);
        // Prediction depends on this flag: an avatar not drawn in the last frame does not move on
        // with its last move.
        ghost->setDrawnLastFrame(true);
        return ghost;
    }

    ShapeBaseData shapeData;
    std::vector<std::unique_ptr<RecordingShape>> shapes;
};

} // namespace

TEST_F(PlayerTick, TheServerUsesTheNeutralMoveOrTheBotsOwn) {
    addFloor();
    TestPlayer* still = addPlayer(Point3F(0, 0, 0.01f));
    // addPlayer makes only plain TestPlayers, so the bot is set up by hand. Keeping it in avatars
    // lets TearDown remove it.
    avatars.push_back(std::make_unique<WalkingBot>());
    TestPlayer* bot = avatars.back().get();
    ASSERT_TRUE(bot->setDataBlock(&data));
    ASSERT_TRUE(bot->addToSim());
    bot->setPosition(Point3F(5, 0, 0.01f), Point3F());
    // Both get a null move, so the difference comes from computeAutonomousMove alone. Ten ticks of
    // 0.032 s are 0.32 s, in which the bot must cover more than 1 unit.
    for (U32 tick = 1; tick <= 10; ++tick) {
        still->tickWithMove(nullptr, tick * 32);
        bot->tickWithMove(nullptr, tick * 32);
    }
    EXPECT_NEAR(still->getPosition().y, 0.0f, 1e-5f);
    EXPECT_GT(bot->getPosition().y, 1.0f);
    EXPECT_EQ(bot->lastMove().y, 1.0f);
}

TEST_F(PlayerTick, AWarpTickCorrectsThePositionAndTakesNoInput) {
    TestPlayer* ghost = addStandingGhost();
    ghost->setWarp(2, Point3F(0.5f, 0, 0));
    const MoveCommand move = walkForward();
    ghost->tickWithMove(&move, 32);
    EXPECT_NEAR(ghost->getPosition().x, 0.5f, 1e-6f);
    // The forward move passed in has no effect while a warp tick is used up.
    EXPECT_EQ(ghost->getVelocity(), Point3F(0, 0, 0));
    EXPECT_EQ(ghost->delta().warpTicks, 1);
    // positionVector points from the tick's end back to its start: 0 - 0.5 = -0.5. Blending adds a
    // part of it to the end position.
    EXPECT_EQ(ghost->delta().positionVector, Point3F(-0.5f, 0, 0));
    EXPECT_NEAR(ghost->getRenderTransform()(0, 3), 0.5f, 1e-6f);
    // This tick uses up the second warp step and brings x to 1.0. The next has no warp left, so it
    // takes the move and y grows while x stays.
    ghost->tickWithMove(&move, 64);
    ghost->tickWithMove(&move, 96);
    EXPECT_NEAR(ghost->getPosition().x, 1.0f, 1e-6f);
    EXPECT_GT(ghost->getPosition().y, 0.0f);
}

TEST_F(PlayerTick, AGhostPredictsWithItsLastMoveUntilItsTicksRunOut) {
    struct Case {
        const char* name;
        bool drawn;
        U32 movingTicks;
    };
    // Ticks 2 to 49 are 48 ticks without a move. A drawn ghost advances on 30 of them and stands
    // for the other 18; one not drawn does not advance at all.
    const Case cases[] = {{"drawn", true, 30}, {"not drawn", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer* ghost = addStandingGhost();
        ghost->setDrawnLastFrame(c.drawn);
        const MoveCommand move = walkForward();
        // This is the one tick with a real move; the null moves after it make the ghost fall back
        // on what it remembers.
        ghost->tickWithMove(&move, 32);
        U32 moving = 0;
        for (U32 tick = 2; tick < 50; ++tick) {
            const F32 before = ghost->getPosition().y;
            ghost->tickWithMove(nullptr, tick * 32);
            moving += ghost->getPosition().y > before ? 1 : 0;
        }
        EXPECT_EQ(moving, c.movingTicks);
        // Each case needs an empty world, so the fixture is torn down inside the loop. Clearing
        // the vectors frees the objects and keeps the final TearDown from removing them twice.
        TearDown();
        avatars.clear();
        solids.clear();
    }
}

TEST_F(PlayerTick, BlendingRunsFromTheTicksStartToItsEnd) {
    TestPlayer* ghost = addStandingGhost();
    const MoveCommand move = walkForward();
    for (U32 tick = 1; tick <= 5; ++tick) {
        ghost->tickWithMove(&move, tick * 32);
    }
    const Point3F end = ghost->delta().position;
    // Since positionVector is start minus end, adding it to the end gives back the tick's start.
    const Point3F start = end + ghost->delta().positionVector;
    ASSERT_GT(end.y, start.y);
    struct Case {
        F32 blend;
        bool timingOut;
        Point3F expected;
    };
    // The blend is the part of the tick still to go, so 0 shows the end, 1 the start and 0.5 the
    // midpoint. A connection timing out holds the avatar at the end, even with a blend of 1.
    const Case cases[] = {
        {0.0f, false, end},
        {1.0f, false, start},
        {0.5f, false, (start + end) * 0.5f},
        {1.0f, true, end},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        ghost->setTimingOut(c.timingOut);
        ghost->blendTicks(c.blend);
        Point3F shown;
        ghost->getRenderTransform().getColumn(3, shown);
        EXPECT_NEAR(shown.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(shown.z, c.expected.z, 1e-5f);
    }
}

TEST_F(PlayerTick, AControlObjectGetsTheMoveWithoutTheAvatarsShare) {
    TestPlayer* avatar = addPlayer(Point3F(0, 0, 10));
    RecordingShape* control = addShape();
    RecordingShape* mount = addShape();
    avatar->setControlObject(control);
    ASSERT_EQ(avatar->getControlObject(), control);

    // The move sets one input of each kind, so the checks below show which side receives it.
    MoveCommand move = walkForward();
    move.trigger[0] = 1;
    move.trigger[2] = 1;
    move.freeLook = 1;
    move.yaw = 0.25f;
    move.pitch = 0.125f;
    struct Case {
        const char* name;
        bool mounted;
        bool dead;
        bool controlJumps;
    };
    // The jump, trigger 2, reaches the control object only when the avatar is walking. A mounted
    // avatar keeps it for itself, and a dead one passes on neither jump, walking nor trigger 0.
    const Case cases[] = {
        {"walking", false, false, true},
        {"mounted", true, false, false},
        {"dead", false, true, false},
    };
    U32 tick = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mounted) {
            mount->mountObject(avatar, 0);
        }
        avatar->setDamaged(c.dead ? ShapeBase::Disabled : ShapeBase::Enabled);
        avatar->tickWithMove(&move, ++tick * 32);
        const MoveCommand& got = control->moves.back();
        EXPECT_EQ(got.trigger[2] != 0, c.controlJumps);
        // Free look belongs to the avatar, so the flag and both turns are cleared from the control
        // object's copy.
        EXPECT_EQ(got.freeLook, 0);
        EXPECT_EQ(got.yaw, 0.0f);
        EXPECT_EQ(got.pitch, 0.0f);
        EXPECT_EQ(got.y, c.dead ? 0.0f : 1.0f);
        EXPECT_EQ(got.trigger[0], c.dead ? 0 : 1);
        // The avatar keeps only the free-look turns and a mounted jump.
        const MoveCommand& own = avatar->lastMove();
        EXPECT_EQ(own.y, 0.0f);
        EXPECT_EQ(own.trigger[0], 0);
        EXPECT_EQ(own.trigger[2] != 0, c.mounted);
        EXPECT_EQ(own.freeLook, 1);
        EXPECT_EQ(own.yaw, 0.25f);
        // Undoes the mount so that the dead case starts unmounted.
        avatar->unmount();
    }
    avatar->setDamaged(ShapeBase::Enabled);
    // Without a move the control object is still ticked, and gets null rather than a neutral move.
    avatar->tickWithMove(nullptr, ++tick * 32);
    EXPECT_FALSE(control->hadMove.back());
    avatar->setControlObject(nullptr);
}

TEST_F(PlayerTick, AServerAvatarAndAPredictingGhostGivenTheSameMovesStayTogether) {
    // The same world on both sides: a floor, a low step, a high step and a wall.
    for (bool ghost : {false, true}) {
        // Each side gets its own floor and obstacles: a step 0.4 high from y = 4 to 7, one 1.5
        // high from x = 3 to 9, and a wall from x = -6 to -5.
        addFloor(ghost);
        addSolid(Box3F(Point3F(-3, 0, 0), Point3F(3, 3, 0.4f)), Point3F(0, 4, 0), 0.0f, ghost);
        addSolid(Box3F(Point3F(-3, 0, 0), Point3F(3, 3, 1.5f)), Point3F(6, 0, 0), 0.0f, ghost);
        addSolid(Box3F(Point3F(0, -8, 0), Point3F(1, 8, 6)), Point3F(-6, 0, 0), 0.0f, ghost);
    }
    TestPlayer* server = addPlayer(Point3F(0, 0, 0.5f));
    TestPlayer* ghost = addPlayer(Point3F(0, 0, 0.5f), true);
    ghost->setDrawnLastFrame(true);
    U32 seed = 12345;
    for (U32 tick = 1; tick <= 500; ++tick) {
        // A fixed seed makes every run the same, and the unsigned product simply wraps. The moves
        // use shifted bits because the lowest bits of such a generator repeat after a few steps.
        // Forward input stops on about one tick in 4, and a jump comes on about one in 16.
        seed = seed * 1103515245u + 12345u;
        MoveCommand move;
        move.y = (seed >> 16) % 4 == 0 ? 0.0f : 1.0f;
        move.x = (seed >> 20) % 3 == 0 ? -0.5f : 0.0f;
        move.yaw = (seed >> 24) % 8 == 0 ? 0.7f : 0.0f;
        move.trigger[2] = (seed >> 12) % 16 == 0 ? 1 : 0;
        server->tickWithMove(&move, tick * 32);
        ghost->tickWithMove(&move, tick * 32);
        // Comparing on every tick makes the failure name the first tick where the two part, before
        // the difference spreads.
        ASSERT_EQ(ghost->getPosition(), server->getPosition()) << "tick " << tick;
        ASSERT_EQ(ghost->getVelocity(), server->getVelocity()) << "tick " << tick;
    }
    EXPECT_EQ(ghost->getRotation(), server->getRotation());
    // It went somewhere.
    EXPECT_GT((server->getPosition() - Point3F(0, 0, 0.5f)).length(), 2.0f);
}

namespace {

// An avatar that writes the steps of its server tick into a journal.
class JournalPlayer : public TestPlayer {
public:
    bool computeAutonomousMove(MoveCommand* move) override {
        journal.push_back("autonomous");
        return false;
    }
    void applyMoveInput(const MoveCommand* move) override {
        // The label shows which move arrived: the neutral move has no free look, while the
        // avatar's share of a real one keeps it. It is written before the base call, so the
        // journal follows the order of entry.
        journal.push_back(move->freeLook ? "input free-look" : "input");
        TestPlayer::applyMoveInput(move);
    }
    void updateActionThread() override {
        journal.push_back("action");
        TestPlayer::updateActionThread();
    }
    std::vector<std::string> journal;
};

// A control object that notes its tick in the avatar's journal.
class JournalShape : public RecordingShape {
public:
    void tickWithMove(const MoveCommand* move, U32 tick) override {
        journal->push_back(move ? "control move" : "control");
        RecordingShape::tickWithMove(move, tick);
    }
    // Must be set before the first tick, which writes through it.
    std::vector<std::string>* journal = nullptr;
};

} // namespace

TEST_F(PlayerTick, TheServerTickRunsItsStepsInOrder) {
    avatars.push_back(std::make_unique<JournalPlayer>());
    JournalPlayer* avatar = static_cast<JournalPlayer*>(avatars.back().get());
    ASSERT_TRUE(avatar->setDataBlock(&data));
    ASSERT_TRUE(avatar->addToSim());
    // A local object, so it has to be released by the avatar and removed from the simulation
    // before the test returns.
    JournalShape control;
    control.journal = &avatar->journal;
    ASSERT_TRUE(control.setDataBlock(&shapeData));
    ASSERT_TRUE(control.addToSim());
    avatar->setControlObject(&control);

    avatar->tickWithMove(nullptr, 32);
    MoveCommand move = walkForward();
    move.freeLook = 1;
    avatar->tickWithMove(&move, 64);
    // With a single warp tick the control object still gets its move, but the avatar's own input
    // and action steps are skipped.
    avatar->setWarp(1, Point3F(1, 0, 0));
    avatar->tickWithMove(&move, 96);
    // computeAutonomousMove is asked only when no move is given, so "autonomous" appears just
    // once. The three ticks give 4, 3 and 1 entries.
    const std::vector<std::string> expected = {
        "autonomous", "control", "input", "action",              // no move: neutral
        "control move", "input free-look", "action",             // the avatar's share
        "control move",                                          // a warp tick stops early
    };
    EXPECT_EQ(avatar->journal, expected);
    avatar->setControlObject(nullptr);
    control.removeFromSim();
}

TEST_F(PlayerTick, TheControlledGhostsHardLandingShakesItsFirstPersonView) {
    GameConnection* connection = new GameConnection;
    connection->setConnectionFlag(NetConnection::ConnectionToServer, true);
    ASSERT_TRUE(connection->addToSim());
    NetConnection::setConnectionToServer(connection);
    // The effect list is shared by the whole process, so effects left by another test would upset
    // the counts below.
    CameraEffectList::get().clear();
    // A shake of amplitude 20 x (15 - 10) / 25 = 4 whose x swings to its peak at 0.1 s,
    // where the decay has divided it by (0.1 x 10 + 1)^2.
    data.groundImpactShakeFreq = Point3F(2.5f, 2.5f, 2.5f);
    addFloor(true);
    TestPlayer* ghost = addPlayer(Point3F(0, 0, 0.3f), true);
    // The ghost becomes the connection's control object before it lands, as the shake is for the
    // controlled avatar's view.
    connection->setControlObject(ghost);
    ghost->updateWorkingCollisionSet();
    // At -15 the avatar would fall 15 x 0.032 = 0.48 in one tick, more than its height of 0.3, so
    // it meets the floor within this tick.
    ghost->setVelocity(Point3F(0, 0, -15));
    ghost->updatePosition(0.032f, 1);
    ASSERT_EQ(CameraEffectList::get().count(), 1u);

    // Advancing the frame ages the shake by 0.1 s, and blending then builds the render transform
    // that shows it.
    ghost->advanceFrame(0.1f);
    ghost->blendTicks(0.5f);
    const Point3F unshaken = ghost->delta().position + ghost->delta().positionVector * 0.5f;
    Point3F shown;
    ghost->getRenderTransform().getColumn(3, shown);
    // The shake has decayed to 4 / (1 + 1)^2 = 1, and subtracting the plain blended position
    // leaves just that offset.
    EXPECT_NEAR(shown.x - unshaken.x, 1.0f, 1e-4f);

    // Once the avatar is disabled, the next frame leaves no shake in the list.
    ghost->setDamaged(ShapeBase::Disabled);
    ghost->advanceFrame(0.1f);
    EXPECT_EQ(CameraEffectList::get().count(), 0u);
    // The control object is cleared first, so the connection does not go while still controlling
    // the ghost.
    connection->setControlObject(nullptr);
    connection->deleteSelf();
}
