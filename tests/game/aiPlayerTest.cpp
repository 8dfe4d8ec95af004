// Bots: the AI connection's move and its script methods, "aiConnect", the move it feeds the
// server tick list; the bot's own move (facing, walking, slowing down, reaching, the stuck
// test, the line of sight), its walk over a floor, its action ending while it walks, its
// ghost applying no moves, the effects pack's pause, and its network state per receiver.
#include "support/capturedLog.h"
#include "game/aiConnection.h"
#include "game/aiPlayer.h"
#include "game/tickList.h"
#include "playerSocialTestSupport.h"
#include "playerTestSupport.h"
#include "playerTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr F32 Pi = 3.14159265f;

// A bot whose death the test sets.
class TestBot : public AIPlayer {
public:
    // Writes the state field directly, so a test can have a disabled bot without putting it
    // through any damage.
    void setDamaged(DamageState state) { mDamageState = state; }
    // Sets the id that endEffectAnimation compares with its argument; a call with another id
    // leaves the bot paused.
    void setPlayId(U32 id) { mPlayId = id; }
};

// Fixture for tests that watch a bot through its script callbacks. The callbacks write to script
// globals, which the tests read back with variable(): $reached holds the id of the bot that
// arrived, $stuck counts, and $los gains a word per call, so both the order and any repetition
// show.
class AIBotTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // Defining the callbacks here again also puts back those that the deletion test replaces,
        // and resetting the globals lets a test compare exact counts and texts.
        run("function PlayerData::onReachDestination(%this, %bot) { $reached = %bot; }"
            "function PlayerData::onMoveStuck(%this, %bot) { $stuck = $stuck + 1; }"
            "function PlayerData::onTargetEnterLOS(%this, %bot) { $los = $los @ \"in \"; }"
            "function PlayerData::onTargetExitLOS(%this, %bot) { $los = $los @ \"out \"; }"
            "$reached = \"\"; $stuck = 0; $los = \"\";");
    }
    void TearDown() override {
        // The solids belong to this fixture, not to the sim, so they must leave the sim before
        // clear() destroys them, and both happen before the base class takes its world down.
        for (auto& solid : mSolids) {
            solid->removeFromSim();
        }
        mSolids.clear();
        PlayerTest::TearDown();
    }
    // The fixture keeps ownership; the returned pointer is good until TearDown. A failed
    // registration is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    PlayerTestWorld::SolidBox* addSolid(const Box3F& box, const Point3F& position) {
        mSolids.push_back(std::make_unique<PlayerTestWorld::SolidBox>(box, position));
        EXPECT_TRUE(mSolids.back()->addToSim());
        return mSolids.back().get();
    }
    // The zero rotation makes the bot face along +y, which is the direction the expected yaws in
    // these tests are measured from.
    TestBot* makeBot(const Point3F& position = Point3F(0, 0, 0)) {
        TestBot* bot = makeServerPlayer<TestBot>();
        bot->setPosition(position, Point3F(0, 0, 0));
        return bot;
    }
    static std::string id(SimObject* object) { return std::to_string(object->getId()); }
    // The statements run with %o naming the object; the last one's value is the result.
    static std::string on(const std::string& object, const std::string& statements) {
        // Redefines the same script function on every call, so the statements are compiled afresh
        // and then run once by the next line. The object's text is pasted in unquoted, which suits
        // a numeric id.
        run("function aiTestOn(%o) { " + statements + " }");
        return run("return aiTestOn(" + object + ");");
    }

    std::vector<std::unique_ptr<PlayerTestWorld::SolidBox>> mSolids;
};

} // namespace

// ---- AIConnection -------------------------------------------------------------------------

TEST_F(AIBotTest, SetMoveClampsAxesAndNormalisesAngles) {
    // Angles are limited to -Pi..Pi first and negative ones then gain a full turn: -1.5708 becomes
    // 6.2832 - 1.5708 = 4.7124, while 4 is cut to Pi. Doing it in the other order would cut 4.7124
    // as well. Axes are limited to -1..1, field names ignore case, and the unknown field "speed"
    // is dropped and reads as 0.
    const struct {
        const char* field;
        const char* value;
        const char* readAs;
        F32 expected;
    } cases[] = {
        {"yaw", "-1.5708", "yaw", 4.7124f}, {"yaw", "4", "yaw", Pi},
        {"pitch", "-3.1416", "pitch", Pi},  {"roll", "1", "roll", 1.0f},
        {"X", "2", "x", 1.0f},              {"y", "-3", "Y", -1.0f},
        {"z", "0.5", "z", 0.5f},            {"speed", "1", "speed", 0.0f},
    };
    const std::string connection = run("return aiConnect(\"bot\");");
    for (const auto& c : cases) {
        on(connection, std::string("%o.setMove(\"") + c.field + "\", " + c.value + ");");
        const std::string read = on(connection, std::string("return %o.getMove(\"") + c.readAs + "\");");
        EXPECT_NEAR(std::stof(read), c.expected, 1e-4f) << c.field << " " << c.value;
    }
    on(connection, "%o.delete();");
}

TEST_F(AIBotTest, TheConnectionsTriggersFreeLookAndAddress) {
    const std::string c = run("return aiConnect(\"bot\");");
    EXPECT_EQ(on(c, "return %o.isAIControlled();"), "1");
    EXPECT_EQ(on(c, "return %o.getAddress();"), "ai:local");
    // Trigger 5 is the last valid one. Setting 6 or -1 must change nothing, which the reads of 6
    // and of 0 below check.
    on(c, "%o.setFreeLook(true); %o.setTrigger(5, true); %o.setTrigger(6, true);"
          "%o.setTrigger(-1, true);");
    EXPECT_EQ(on(c, "return %o.getFreeLook();"), "1");
    EXPECT_EQ(on(c, "return %o.getTrigger(5);"), "1");
    EXPECT_EQ(on(c, "return %o.getTrigger(0);"), "0");
    EXPECT_EQ(on(c, "return %o.getTrigger(6);"), "0");
    EXPECT_FALSE(AIConnection().isRemoteCreatable());
    on(c, "%o.delete();");
}

TEST_F(AIBotTest, AiConnectJoinsTheClientGroupAndCallsOnConnectWithItsArguments) {
    // Must be defined before aiConnect runs, since the callback is made during that call. It
    // receives the connection first and then the arguments of aiConnect, the name included.
    run("function AIConnection::onConnect(%this, %a, %b) { $connected = %this SPC %a SPC %b; }");
    const std::string c = run("return aiConnect(\"bob\", 7);");
    SimObject* connection = Sim::lookupObject(c.c_str());
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->getGroup(), Sim::clientGroup());
    EXPECT_EQ(variable("$connected"), c + " bob 7");
    on(c, "%o.delete();");
}

TEST_F(AIBotTest, TheServerTickListFeedsTheConnectionsMoveToItsControlObjectEveryTick) {
    addSolid(PlayerTestWorld::FloorBox, Point3F(0, 0, 0));
    TestBot* bot = makeBot(Point3F(0, 0, 0.01f));
    const std::string c = run("return aiConnect(\"bot\");");
    on(c, "%o.setControlObject(" + id(bot) + "); %o.setMove(\"y\", 1);");
    TickList& ticks = TickList::server();
    // Advances exactly to the next tick boundary, because the list's clock may stand anywhere when
    // the test starts. If a tick were 32 ms and the clock at 70, this would add 32 - 6 = 26 and
    // reach 96, giving one tick; on a boundary it adds a whole tick.
    ticks.advanceServerTime(TickList::TickMs - ticks.currentTimeMs() % TickList::TickMs, true);
    const F32 afterOne = bot->getPosition().y;
    ticks.advanceServerTime(10 * TickList::TickMs, true);
    EXPECT_GT(afterOne, 0.0f);
    // The move was set once, so going on for ten more ticks shows that the connection hands over
    // the same move again at every tick.
    EXPECT_GT(bot->getPosition().y, afterOne + 0.5f);
    // A fed bot walks the connection's move, not its own: it has no destination yet it goes.
    EXPECT_EQ(bot->getAIMoveState(), AIPlayer::Stop);
    on(c, "%o.delete();");
}

// ---- The bot's own move -------------------------------------------------------------------

TEST_F(AIBotTest, TheMoveTurnsTowardTheDestinationAndWalksForward) {
    // The forward value is speed times the slowing factor, distance / 5 when nearer than 5 units:
    // 3 / 5 = 0.6, and at half speed 0.3. The world direction is divided by its larger component,
    // so (10, 5) becomes (1, 0.5) with length 1.118. Turned into the frame of a bot that already
    // faces the goal, that length lies wholly on y, and may therefore exceed 1.
    const struct {
        Point3F destination;
        bool slowDown;
        F32 speed;
        F32 yaw;
        F32 forward;
    } cases[] = {
        {{0, 3, 0}, true, 1.0f, 0.0f, 0.6f},        // slowing within 5 units
        {{0, 3, 0}, false, 1.0f, 0.0f, 1.0f},       //
        {{0, 3, 0}, true, 0.5f, 0.0f, 0.3f},        //
        {{10, 0, 0}, true, 1.0f, Pi / 2, 1.0f},     // world direction (1, 0)
        {{10, 5, 0}, true, 1.0f, std::atan2(10.0f, 5.0f), std::sqrt(1.25f)}, // (1, 0.5)
        {{-10, 0, 0}, true, 1.0f, -Pi / 2, 1.0f},   //
        {{0, -10, 0}, true, 1.0f, Pi, 1.0f},        // turning right round
    };
    // One bot serves all the cases because computing a move does not apply it: position and
    // rotation stay at zero, so yaw is the turn from +y. Setting a destination in each case also
    // restarts the stuck test, which would otherwise trip at the second case.
    TestBot* bot = makeBot();
    for (const auto& c : cases) {
        bot->setMoveSpeed(c.speed);
        bot->setMoveDestination(c.destination, c.slowDown);
        MoveCommand move;
        ASSERT_TRUE(bot->computeAutonomousMove(&move));
        EXPECT_NEAR(move.yaw, c.yaw, 1e-5f) << c.destination.x << " " << c.destination.y;
        EXPECT_NEAR(move.x, 0.0f, 1e-5f) << c.destination.x << " " << c.destination.y;
        EXPECT_NEAR(move.y, c.forward, 1e-5f) << c.destination.x << " " << c.destination.y;
        EXPECT_EQ(move.pitch, 0.0f);
    }
}

TEST_F(AIBotTest, WithinTheToleranceTheBotStopsAndReportsReachingItsDestination) {
    TestBot* bot = makeBot();
    // The goal is 5 units up but only 0.2 away on x and y. Height does not count, so the bot has
    // arrived without taking a step.
    on(id(bot), "%o.setMoveDestination(\"0.2 -0.2 5\");");
    EXPECT_EQ(on(id(bot), "return %o.getMoveState();"), "move");
    MoveCommand move;
    bot->computeAutonomousMove(&move);
    EXPECT_EQ(variable("$reached"), id(bot));
    EXPECT_EQ(on(id(bot), "return %o.getMoveState();"), "stop");
    EXPECT_EQ(move.x, 0.0f);
    EXPECT_EQ(move.y, 0.0f);
    // Stopping keeps the destination; a script can still read where the bot was sent.
    EXPECT_EQ(on(id(bot), "return %o.getMoveDestination();"),
              "0.200000 -0.200000 5.000000");
}

// The first computation after a destination never counts as stuck; a bot that did not move
// between two computations does.
TEST_F(AIBotTest, ABotThatDidNotMoveSinceItsLastMoveIsStuck) {
    TestBot* bot = makeBot();
    bot->setMoveDestination(Point3F(0, 10, 0), true);
    MoveCommand move;
    bot->computeAutonomousMove(&move);
    EXPECT_EQ(variable("$stuck"), "0");
    // Half a unit of movement since the last computation is enough to count as progress.
    bot->setPosition(Point3F(0, 0.5f, 0), Point3F());
    bot->computeAutonomousMove(&move);
    EXPECT_EQ(variable("$stuck"), "0");
    // Nothing has moved the bot since the computation before, so this one reports it stuck and
    // stops it.
    bot->computeAutonomousMove(&move);
    EXPECT_EQ(variable("$stuck"), "1");
    EXPECT_EQ(bot->getAIMoveState(), AIPlayer::Stop);
    // A new destination discards the remembered place. Without that, the next computation would
    // find the bot where it was and report it stuck again at once.
    bot->setMoveDestination(Point3F(0, 10, 0), true);
    bot->computeAutonomousMove(&move);
    EXPECT_EQ(variable("$stuck"), "1");
}

TEST_F(AIBotTest, AnAimPointSetsYawAndPitchAndStaysWhenCleared) {
    TestBot* bot = makeBot();
    // The point is 10 units ahead and 10 below, so the pitch is atan(10 / 10) = Pi / 4; looking
    // down is positive.
    on(id(bot), "%o.setAimLocation(\"0 10 -10\");");
    MoveCommand move;
    bot->computeAutonomousMove(&move);
    EXPECT_NEAR(move.yaw, 0.0f, 1e-6f);
    EXPECT_NEAR(move.pitch, Pi / 4, 1e-5f);
    // Level: within 0.01 of no pitch the head is left alone.
    bot->setAimLocation(Point3F(10, 0, 0.05f));
    // A rise of 0.05 over 10 units is about 0.005 radians, inside the limit of 0.01, so the pitch
    // stays exactly 0 while the yaw still turns.
    bot->computeAutonomousMove(&move);
    EXPECT_NEAR(move.yaw, Pi / 2, 1e-5f);
    EXPECT_EQ(move.pitch, 0.0f);
    // Clearing ends the turning but not the stored point, which the script can still read; an
    // absent aim object reads as -1.
    on(id(bot), "%o.clearAim();");
    bot->computeAutonomousMove(&move);
    EXPECT_EQ(move.yaw, 0.0f);
    EXPECT_EQ(on(id(bot), "return %o.getAimLocation();"), "10.000000 0.000000 0.050000");
    EXPECT_EQ(on(id(bot), "return %o.getAimObject();"), "-1");
}

TEST_F(AIBotTest, TheAimObjectsLineOfSightIsReportedOnlyWhenItChanges) {
    TestBot* bot = makeBot();
    Player* target = makeServerPlayer();
    target->setPosition(Point3F(0, 10, 0), Point3F());
    // The wall stands halfway between the bot at y = 0 and its target at y = 10, wide and high
    // enough to block the view.
    PlayerTestWorld::SolidBox* wall =
        addSolid(Box3F(Point3F(-5, -0.5f, -1), Point3F(5, 0.5f, 10)), Point3F(0, 5, 0));
    on(id(bot), "%o.setAimObject(" + id(target) + ");");
    EXPECT_EQ(on(id(bot), "return %o.getAimObject();"), id(target));
    MoveCommand move;
    bot->computeAutonomousMove(&move);
    // A target counts as out of sight to begin with, so one hidden from the start causes no exit
    // callback.
    EXPECT_EQ(variable("$los"), "");
    // The wall leaves the world's collision but stays registered, so the same object can be put
    // back further down.
    wall->removeFromWorld();
    bot->computeAutonomousMove(&move);
    // A second computation with the view unchanged must not add another "in ".
    bot->computeAutonomousMove(&move);
    EXPECT_EQ(variable("$los"), "in ");
    EXPECT_TRUE(bot->isTargetInLOS());
    wall->addToWorld();
    bot->computeAutonomousMove(&move);
    EXPECT_EQ(variable("$los"), "in out ");
    // An aim object that is no game object is none.
    on(id(bot), "%o.setAimObject(RootGroup);");
    EXPECT_EQ(on(id(bot), "return %o.getAimObject();"), "-1");
}

TEST_F(AIBotTest, ABotWalksOverTheFloorToItsDestinationOnItsOwn) {
    const Point3F destinations[] = {{0, 6, 0}, {6, 0, 0}, {-4, -4, 0}};
    addSolid(PlayerTestWorld::FloorBox, Point3F(0, 0, 0));
    for (const Point3F& destination : destinations) {
        TestBot* bot = makeBot(Point3F(0, 0, 0.01f));
        run("$reached = \"\";");
        bot->setMoveDestination(destination, true);
        U32 tick = 0;
        // The tick limit makes a bot that never arrives fail the checks below instead of looping
        // forever.
        while (variable("$reached").empty() && tick < 600) {
            // A null move makes the bot compute its own. The time is raised first, so the first
            // tick runs at one tick length, not at zero.
            bot->tickWithMove(nullptr, ++tick * TickList::TickMs);
        }
        EXPECT_EQ(variable("$reached"), id(bot)) << destination.x << " " << destination.y;
        EXPECT_NEAR(bot->getPosition().x, destination.x, 0.3f);
        EXPECT_NEAR(bot->getPosition().y, destination.y, 0.3f);
        EXPECT_EQ(variable("$stuck"), "0");
        // Removed before the next round, whose bot starts from the same spot.
        bot->deleteSelf();
    }
}

// A script may delete the bot from its callback; the tick then ends without touching it.
TEST_F(AIBotTest, ABotDeletedByItsCallbackEndsItsTick) {
    // Each case brings about its callback within the first tick: a goal already within reach, a
    // bot that has not moved since an earlier computation, or a target in plain view.
    const struct {
        const char* callback;
        bool aim;
    } cases[] = {{"onReachDestination", false}, {"onMoveStuck", false}, {"onTargetEnterLOS", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callback);
        run(std::string("function PlayerData::") + c.callback + "(%this, %bot) { %bot.delete(); }");
        TestBot* bot = makeBot();
        // This pointer turns null when the object is deleted, so the result can be checked without
        // touching the raw pointer, which is no longer valid by then.
        SimObjectPtr<TestBot> alive(bot);
        if (c.aim) {
            bot->setAimObject(makeServerPlayer());
        } else if (std::string(c.callback) == "onMoveStuck") {
            bot->setMoveDestination(Point3F(0, 20, 0), false);
            MoveCommand move;
            bot->computeAutonomousMove(&move); // the stuck test compares with this place
        } else {
            bot->setMoveDestination(Point3F(0, 0.1f, 0), true);
        }
        bot->tickWithMove(nullptr, 64);
        EXPECT_FALSE(alive);
        // An empty callback takes the place of the deleting one, so it cannot delete the bot of a
        // later case.
        run(std::string("function PlayerData::") + c.callback + "(%this, %bot) {}");
    }
}

// ---- The action while walking -------------------------------------------------------------

TEST_F(AIBotTest, AWalkingBotsActionEndsWithoutWaiting) {
    // The bot needs a squared speed above a small limit for its action to end. The plain player at
    // speed 1 keeps waving, which shows that the rule belongs to bots alone.
    const struct {
        bool bot;
        Point3F velocity;
        bool ends;
    } cases[] = {
        {true, {0, 1, 0}, true},
        {true, {0, 0.005f, 0}, false}, // speed squared 0.000025
        {false, {0, 1, 0}, false},
    };
    const S32 wave = action("wave");
    for (const auto& c : cases) {
        Player* avatar = c.bot ? makeServerPlayer<TestBot>() : makeServerPlayer();
        avatar->setActionThread(wave, true, true, true, false, true, -1.0f, -1.0f);
        avatar->setVelocity(c.velocity);
        avatar->updateActionThread();
        EXPECT_EQ(avatar->actionAnimation().action != wave, c.ends) << c.bot;
    }
}

// ---- Ghosts and the effects pack ----------------------------------------------------------

TEST_F(AIBotTest, ABotGhostWithoutAControllingConnectionAppliesNoMoves) {
    MoveCommand move;
    move.y = 1.0f;
    TestBot* ghost = makeClientPlayer<TestBot>();
    ghost->applyMoveInput(&move);
    EXPECT_EQ(ghost->getVelocity(), Point3F(0, 0, 0));
    // The same move does set a plain player's ghost in motion, so the zero velocity above comes
    // from the bot's own rule and not from being a ghost.
    Player* avatar = makeClientPlayer();
    avatar->applyMoveInput(&move);
    EXPECT_NE(avatar->getVelocity(), Point3F(0, 0, 0));
}

TEST_F(AIBotTest, AnEffectAnimationPausesTheBotAndItsEndRestoresIt) {
    TestBot* bot = makeBot();
    bot->setMoveDestination(Point3F(0, 10, 0), true);
    // Order matters: Move is kept, the bot is stopped, and the second save must not replace it
    // with Stop, or the end of the effect would leave the bot standing.
    bot->saveMoveState();
    bot->stop();
    bot->saveMoveState(); // the first kept state stays
    EXPECT_EQ(bot->savedMoveState(), AIPlayer::Move);
    bot->setPlayId(41);
    bot->lockAnimation();
    // Id 40 is not the effect being played, so neither the stop nor the animation lock may be
    // undone.
    bot->endEffectAnimation(40, false);
    EXPECT_EQ(bot->getAIMoveState(), AIPlayer::Stop);
    EXPECT_TRUE(bot->isAnimationLocked());
    bot->endEffectAnimation(41, false);
    EXPECT_EQ(bot->getAIMoveState(), AIPlayer::Move);
    // -1 means that no state is kept, which leaves room for the next effect to save one.
    EXPECT_EQ(bot->savedMoveState(), -1);
    EXPECT_FALSE(bot->isAnimationLocked());
    bot->endEffectAnimation(41, false); // forgotten
    // A dead bot falls back to its death pose unless it keeps the effect's.
    const S32 death = action("death10");
    for (bool keepPose : {true, false}) {
        TestBot* dead = makeBot();
        dead->setDamaged(ShapeBase::Disabled);
        dead->setPlayId(7);
        // The wave stands in for the effect's animation; whether it is still playing afterwards
        // tells the two outcomes apart.
        dead->setActionThread(action("wave"), true, false, false, false, true, -1.0f, -1.0f);
        dead->endEffectAnimation(7, keepPose);
        EXPECT_EQ(dead->actionAnimation().action == death, !keepPose) << keepPose;
    }
}

TEST_F(AIBotTest, TextsLongerThan255CharactersAreCutWithAnError) {
    TestBot* bot = makeBot();
    const std::string longText(300, 'a');
    // Must exist before the script runs in order to catch the error. The short owner name goes
    // through the same script and is stored whole.
    CapturedLog log;
    on(id(bot), "%o.setMsgBlab(\"" + longText + "\"); %o.setOwnerName(\"Ann\");");
    EXPECT_EQ(std::string(bot->getMsgBlab()), std::string(255, 'a'));
    EXPECT_EQ(log.containing("AIPlayer::setMsgBlab - string too long.").size(), 1u);
    EXPECT_EQ(on(id(bot), "return %o.getOwnerName();"), "Ann");
}

TEST_F(AIBotTest, TheSocialFlagsReadAsOneOrEmpty) {
    TestBot* bot = makeBot();
    bot->setModStaticFields(true); // as for a bot made by script
    const std::string b = id(bot);
    // An unset flag reads as empty text through the field but as 0 through its getter, so "101"
    // below means write set, read unset and spew set.
    EXPECT_EQ(on(b, "return %o.dressUpWrite;"), "");
    on(b, "%o.dressUpWrite = 1; %o.canSpew = true; %o.restlessness = 0.5;");
    EXPECT_EQ(on(b, "return %o.dressUpWrite;"), "1");
    EXPECT_EQ(on(b, "return %o.getDressUpWrite() @ %o.getDressUpRead() @ %o.getCanSpew();"),
              "101");
    EXPECT_EQ(bot->getRestlessness(), 0.5f);
}

// ---- Network state ------------------------------------------------------------------------

class AIBotPackingTest : public PlayerSocialTest {
protected:
    // Adds the bot to the fixture's own list of players. The data block is set before the bot
    // joins the sim, as the ghosts below also get theirs before unpacking.
    AIPlayer* makeBot() {
        AIPlayer* bot = new AIPlayer;
        EXPECT_TRUE(bot->setDataBlock(mData));
        EXPECT_TRUE(bot->addToSim());
        mPlayers.push_back(bot);
        return bot;
    }
};

TEST_F(AIBotPackingTest, OnlyTheOwnersClientReceivesTheMessagesAndEveryoneTheFlags) {
    AIPlayer* bot = makeBot();
    bot->setOwnerName("Ann");
    bot->setMsgBlab("hello");
    bot->setMsgWhisper("psst");
    AIPlayer::setDressUpReadField(bot, "1");
    // The owner is "Ann" and the receiver "ann", so names are compared without regard to case. The
    // social and initial masks carry the messages; the chat line mask does not, yet the flags
    // arrive in every case, whatever the mask or receiver.
    const struct {
        const char* receiverName;
        U32 mask;
        const char* blab;
    } cases[] = {
        {"ann", Player::SocialMask, "hello"},
        {"ann", GameBase::InitialUpdateMask, "hello"},
        {"ann", Player::ChatLineMask, ""},
        {"Bob", Player::SocialMask, ""},
        {nullptr, Player::SocialMask, ""},
    };
    for (const auto& c : cases) {
        Player* receiver = makePlayer();
        if (c.receiverName) {
            receiver->setShapeName(c.receiverName);
        }
        receiveAs(receiver);
        // A new ghost for each case, so a message received earlier cannot pass for one that was
        // just sent.
        std::unique_ptr<AIPlayer> ghost(new AIPlayer);
        ghost->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(ghost->setDataBlock(mData));
        ASSERT_TRUE(unpack(pack(bot, c.mask), ghost.get()));
        EXPECT_EQ(std::string(ghost->getMsgBlab()), c.blab) << c.receiverName << " " << c.mask;
        // The expected blab text also tells whether the whisper should arrive, since both are sent
        // or withheld together.
        EXPECT_EQ(std::string(ghost->getMsgWhisper()), c.blab[0] ? "psst" : "");
        EXPECT_FALSE(ghost->getDressUpWrite());
        EXPECT_TRUE(ghost->getDressUpRead());
        EXPECT_FALSE(ghost->getCanSpew());
        // Lets go of this case's receiver before the next one takes its place.
        mServer->setControlObject(nullptr);
    }
}
