// The animation adapters on a server avatar: the clip plays once through the shape
// constraint, with its lock, and both are undone at release; the damage state decides
// whether it plays at all; the lock adapter locks and unlocks; the shape constraint reads
// the shape's trigger bits. On a client's avatar: the clip takes the action thread with the
// effect's values and gives it back at release, a dead avatar falls to "death10" unless the
// clip is its death, and a lock holds the avatar still.
#include "../game/playerTestWorld.h"

#include "spk/spkConstraint.h"
#include "spk/spkConstraintMgr.h"
#include "spk/spkEA_Actions.h"
#include "spk/spkEffectWrapperData.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "core/resManager.h"
#include "game/player.h"
#include "game/playerData.h"
#include "game/tickList.h"
#include "content/shapeFiles.h"
#include "support/scriptRun.h"
#include "support/workingFolder.h"
#include "ts/tsAnimThread.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Bits of Player::lockFlags(): the first is set while a clip started by name plays, the second
// while the animation is locked. The tests mask with them so that other flags do not matter.
constexpr U32 Playing = Player::PlayingByName;
constexpr U32 Locked = Player::AnimationLocked;

// A server avatar's damage state follows its damage (Disabled from maxDamage on, never
// Destroyed); the tests hold the state each case needs.
class HeldStatePlayer : public Player {
public:
    // Sets only the state and leaves the damage value alone, so the two need not agree.
    void holdDamageState(DamageState state) { mDamageState = state; }
};

// Builds a server avatar from a shape file written for the test and binds it to the constraint
// "actor", which every effect made by declare() uses as its position.
class spkEffectAnimAdapterTest : public testing::Test {
protected:
    // The steps depend on each other: the resource manager must know how to construct a .dts and
    // have the file added before the datablock preloads it, and the avatar takes the datablock
    // before it is added to the simulation.
    void SetUp() override {
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        ShapeFiles::ShapeDescription shape = ShapeFiles::skeletonShape();
        // The skeleton shape gets one more sequence, "death10", because the client test of a dead
        // avatar looks for that action.
        shape.sequences.push_back(ShapeFiles::sequence(ShapeFiles::addName(shape, "death10")));
        mWorking.folder().write("fx/avatar.dts", ShapeFiles::buildShapeFile(shape));
        ResManager::get()->addFile("fx/avatar.dts");
        mPlayerData = new PlayerData;
        mPlayerData->shapeFile = internString("fx/avatar.dts");
        ASSERT_TRUE(mPlayerData->assignDataBlockId() && mPlayerData->addToSim());
        char error[256] = {};
        // Fills the buffer when a resource is missing, and the text is then shown with the
        // failure.
        ASSERT_TRUE(mPlayerData->preloadResources(true, error, sizeof(error))) << error;
        mPlayer = new HeldStatePlayer;
        ASSERT_TRUE(mPlayer->setDataBlock(mPlayerData));
        ASSERT_TRUE(mPlayer->addToSim());

        mManager.defineConstraint(spkConstraintMgr::PredefObject, internString("actor"));
        spkConstraintSpec actor;
        actor.parse("actor", true, true);
        mManager.initConstraintDefs({actor}, true);
        mManager.setReferenceObject(internString("actor"), mPlayer);
    }
    // Takes things down in the reverse order of their use: the effect datablocks, the avatar, its
    // datablock, and last the resource manager the shape came from. The avatar is checked because
    // the trigger test deletes it itself.
    void TearDown() override {
        run("if (isObject(FxTest)) FxTest.delete(); if (isObject(FxAction)) FxAction.delete();");
        if (mPlayer) {
            mPlayer->deleteSelf();
        }
        mPlayerData->deleteSelf();
        ResManager::destroy();
    }
    // The first argument is a whole datablock declaration without the keyword, and it must name
    // its object FxAction; the second adds fields to the wrapper. Old objects are deleted first,
    // FxTest before the FxAction it refers to, so results of an earlier call are no longer valid.
    static spkEffectWrapperData* declare(const std::string& action, const std::string& fields) {
        run("if (isObject(FxTest)) FxTest.delete(); if (isObject(FxAction)) FxAction.delete();"
            "datablock " +
            action +
            "; datablock spkEffectWrapperData(FxTest) { effect = FxAction;"
            " posConstraint = \"actor\"; " +
            fields + " };");
        return dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject("FxTest"));
    }
    // Needs a datablock that exists, so the tests assert the result of declare() before calling
    // it.
    std::unique_ptr<spkEffectWrapper> started(spkEffectWrapperData* data) {
        std::unique_ptr<spkEffectWrapper> wrapper(
            spkEffectWrapper::create(nullptr, data, &mManager, 1.0f));
        wrapper->prepTiming();
        EXPECT_TRUE(wrapper->start(0.0f));
        return wrapper;
    }

    WorkingFolder mWorking;
    PlayerData* mPlayerData = nullptr;
    SimObjectPtr<HeldStatePlayer> mPlayer;
    spkConstraintMgr mManager;
};

// The effects' "actor" is a client's avatar, drawn in the latest frame, so that its ticks
// move it, over a floor of the client's world.
class spkEffectAnimClientTest : public spkEffectAnimAdapterTest {
protected:
    // The base class sets up first, since the ghost shares its datablock. The server avatar
    // remains, but "actor" is pointed at the ghost at the end, so effects started in these tests
    // act on the ghost alone.
    void SetUp() override {
        spkEffectAnimAdapterTest::SetUp();
        mFloor = std::make_unique<PlayerTestWorld::SolidBox>(PlayerTestWorld::FloorBox,
                                                             Point3F(0, 0, 0), 0.0f, true);
        ASSERT_TRUE(mFloor->addToSim());
        auto* ghost = new PlayerTestWorld::TestPlayer;
        // The ghost flag is set before addToSim, so the avatar is already a client object when it
        // is added.
        ghost->setNetFlags(NetObject::IsGhost);
        ghost->setDrawnLastFrame(true);
        mGhost = ghost;
        ASSERT_TRUE(mGhost->setDataBlock(mPlayerData));
        ASSERT_TRUE(mGhost->addToSim());
        mManager.setReferenceObject(internString("actor"), mGhost);
    }
    // The ghost has to go before the base class deletes the PlayerData it uses.
    void TearDown() override {
        if (mGhost) {
            mGhost->deleteSelf();
        }
        mFloor->removeFromSim();
        spkEffectAnimAdapterTest::TearDown();
    }
    // How far ticks of a forward move take the avatar along y.
    F32 walked(U32 ticks) {
        MoveCommand forward;
        forward.y = 1.0f;
        const F32 from = mGhost->getPosition().y;
        for (U32 i = 0; i < ticks; ++i) {
            // The tick counter is a member and is raised before use, so time never runs backwards
            // between calls: ten ticks use 1 to 10 times TickMs, and the next call begins with 11.
            mGhost->tickWithMove(&forward, ++mTick * TickList::TickMs);
        }
        return mGhost->getPosition().y - from;
    }
    // Gives the index of a named action in the datablock's list, or -1 when there is none.
    S32 action(const char* name) const {
        for (U32 i = 0; i < mPlayerData->actionCount; ++i) {
            if (std::string(mPlayerData->actionList[i].name) == name) {
                return S32(i);
            }
        }
        return -1;
    }
    // Only for names that are in the action list, because the -1 for an unknown one would be used
    // as an index.
    S32 sequence(const char* name) const { return mPlayerData->actionList[action(name)].sequence; }

    std::unique_ptr<PlayerTestWorld::SolidBox> mFloor;
    SimObjectPtr<Player> mGhost;
    U32 mTick = 0;
};

} // namespace

// No lifetime is given, so the effect is endless and its length comes from the clip. The playing
// and locked bits must be set together at the start, survive an update and be cleared together by
// finish().
TEST_F(spkEffectAnimAdapterTest, TheClipPlaysOnceWithItsLockAndBothEndAtRelease) {
    spkEffectWrapperData* data =
        declare("spkAnimClipData(FxAction) { clipName = \"wave\"; lockAnimation = true; }", "");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    auto* clip = dynamic_cast<spkEA_AnimClip*>(wrapper.get());
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->clipLength(), mPlayer->getAnimationDuration("wave"))
        << "an endless effect takes the clip's own length";
    EXPECT_EQ(mPlayer->lockFlags() & (Playing | Locked), Playing | Locked);

    wrapper->update(0.5f);
    EXPECT_EQ(mPlayer->lockFlags() & (Playing | Locked), Playing | Locked);
    wrapper->finish();
    EXPECT_EQ(mPlayer->lockFlags() & (Playing | Locked), 0u);
}

// Each ignore flag holds the clip back in its own state only. An enabled avatar with ignoreEnabled
// does not play, a disabled one with the same flag does, and a destroyed one plays even with both
// flags.
TEST_F(spkEffectAnimAdapterTest, TheDamageStateDecidesWhetherTheClipPlays) {
    const struct {
        ShapeBase::DamageState state;
        const char* flags;
        bool plays;
    } cases[] = {
        {ShapeBase::Enabled, "", true},
        {ShapeBase::Enabled, "ignoreEnabled = true;", false},
        {ShapeBase::Disabled, "ignoreDisabled = true;", false},
        {ShapeBase::Disabled, "ignoreEnabled = true;", true},
        {ShapeBase::Destroyed, "ignoreEnabled = true; ignoreDisabled = true;", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        // Set before the start, because that is when the decision is made.
        mPlayer->holdDamageState(c.state);
        spkEffectWrapperData* data = declare(
            std::string("spkAnimClipData(FxAction) { clipName = \"wave\"; ") + c.flags + " }",
            "lifetime = 3;");
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        // The explicit lifetime is the clip length even when the clip is held back.
        EXPECT_FLOAT_EQ(dynamic_cast<spkEA_AnimClip*>(wrapper.get())->clipLength(), 3.0f);
        EXPECT_EQ((mPlayer->lockFlags() & Playing) != 0, c.plays);
        if (!c.plays) {
            // For the row with Disabled and ignoreDisabled, the avatar is now in a state in which
            // the clip would be allowed. It still must not play, as the decision is not taken
            // again during updates.
            mPlayer->holdDamageState(ShapeBase::Enabled);
            wrapper->update(0.5f);
            EXPECT_EQ(mPlayer->lockFlags() & Playing, 0u) << "it never tries again";
        }
        wrapper->finish();
        EXPECT_EQ(mPlayer->lockFlags() & Playing, 0u);
    }
}

// This effect has no clip and no length; the lock is taken at the start and lasts until finish().
TEST_F(spkEffectAnimAdapterTest, TheLockAdapterHoldsTheAnimationUntilRelease) {
    spkEffectWrapperData* data = declare("spkAnimLockData(FxAction) { category = \"test\"; }", "");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    EXPECT_TRUE(mPlayer->isAnimationLocked());
    wrapper->update(0.5f);
    EXPECT_TRUE(mPlayer->isAnimationLocked());
    wrapper->finish();
    EXPECT_FALSE(mPlayer->isAnimationLocked());
}

// Trigger numbers count from 1; a read may clear the bit.
TEST_F(spkEffectAnimAdapterTest, TheShapeConstraintReadsTheShapesTriggerBits) {
    spkConstraintSpec actor;
    actor.parse("actor", true, true);
    // The id is looked up from a spec parsed with the same arguments as in SetUp.
    spkConstraint* constraint = mManager.getConstraint(mManager.getConstraintId(actor));
    ASSERT_NE(constraint, nullptr);
    TSShapeInstance* instance = mPlayer->getShapeInstance();
    const struct {
        S32 number;
        bool clear;
        bool set;
        // The state word left after the read. From 0x5, clearing trigger 1 leaves 0x4 and clearing
        // trigger 3 leaves 0x1. The numbers 0 and 33 fall outside the 32 bits, so they read as not
        // set and change nothing.
        U32 after;
    } cases[] = {
        {1, false, true, 0x5u}, {1, true, true, 0x4u}, {2, true, false, 0x5u},
        {3, true, true, 0x1u},  {0, true, false, 0x5u}, {33, true, false, 0x5u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        instance->triggerStates = 0x5u; // triggers 1 and 3
        EXPECT_EQ(constraint->getTriggerState(c.number, c.clear), c.set);
        EXPECT_EQ(instance->triggerStates, c.after);
    }
    // The constraint outlives its object: afterwards triggers read as not set and the damage state
    // as -1.
    mPlayer->deleteSelf();
    EXPECT_FALSE(constraint->getTriggerState(1, false)) << "no object";
    EXPECT_EQ(constraint->getDamageState(), -1);
}

// The clip's name, rate and transition time go to the action thread; it plays to its end
// without holding there, and the action from before comes back at release.
TEST_F(spkEffectAnimClientTest, TheClipTakesTheActionThreadWithTheEffectsValues) {
    const struct {
        const char* fields;
        // Position the thread starts from, as a fraction of the sequence. A negative rate runs
        // backwards, so it starts from 1 and not from 0.
        F32 start;
        F32 timeScale;
        F32 transition;
    } cases[] = {
        {"rate = 2; transitionTime = 0.3;", 0.0f, 2.0f, 0.3f},
        {"rate = -1; transitionTime = -1;", 1.0f, -1.0f, 0.25f}, // from the end; the default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // Gives the avatar a known action beforehand, so that its return at the end can be told
        // from any other.
        mGhost->setActionThread(action("run"), true, false, false, false, true, -1.0f, -1.0f);
        spkEffectWrapperData* data = declare(
            std::string("spkAnimClipData(FxAction) { clipName = \"wave\"; ") + c.fields + " }",
            "");
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        // The checks read the avatar's own action record and thread, so they show what was really
        // set and not just what the adapter asked for.
        const Player::ActionAnimation& played = mGhost->actionAnimation();
        const TSAnimThread* thread = played.thread;
        EXPECT_EQ(played.action, action("wave"));
        EXPECT_EQ(mGhost->getShapeInstance()->threadSequenceIndex(thread), sequence("wave"));
        EXPECT_FLOAT_EQ(thread->pos, c.start);
        EXPECT_FLOAT_EQ(thread->getTimeScale(), c.timeScale);
        EXPECT_TRUE(thread->inTransition);
        EXPECT_FLOAT_EQ(thread->transitionDuration, c.transition);
        EXPECT_EQ(played.forward, c.timeScale > 0.0f);
        EXPECT_FALSE(played.holdAtEnd);
        EXPECT_TRUE(played.waitForEnd);
        EXPECT_FALSE(played.firstPerson);
        EXPECT_EQ(mGhost->lockFlags() & Playing, Playing);
        wrapper->finish();
        EXPECT_EQ(mGhost->actionAnimation().action, action("run"));
        EXPECT_EQ(mGhost->lockFlags() & Playing, 0u);
    }
}

// The death flag of the clip makes its end an interrupted one, after which no "death10"
// follows.
TEST_F(spkEffectAnimClientTest, ADeadAvatarFallsToDeath10UnlessTheClipIsItsDeath) {
    // The avatar dies while the clip is playing, and the action it is left with after finish()
    // tells whether the ordinary death followed.
    for (bool treatAsDeath : {false, true}) {
        SCOPED_TRACE(treatAsDeath);
        // The previous pass left the avatar disabled, so it is revived and set running again
        // before the clip starts.
        mGhost->setDamageState(ShapeBase::Enabled);
        mGhost->setActionThread(action("run"), true, false, false, false, true, -1.0f, -1.0f);
        spkEffectWrapperData* data =
            declare(std::string("spkAnimClipData(FxAction) { clipName = \"wave\";") +
                        " treatAsDeathAnim = " + (treatAsDeath ? "true" : "false") + "; }",
                    "");
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        mGhost->setDamageState(ShapeBase::Disabled);
        wrapper->finish();
        // Without the flag the action must be "death10", and with it any other.
        EXPECT_EQ(mGhost->actionAnimation().action == action("death10"), !treatAsDeath);
    }
}

// A locked avatar's ticks take no move input; the lock goes with the effect.
TEST_F(spkEffectAnimClientTest, ALockHoldsTheAvatarStillUntilTheEffectEnds) {
    const char* actions[] = {
        "spkAnimLockData(FxAction) { category = \"test\"; }",
        "spkAnimClipData(FxAction) { clipName = \"wave\"; lockAnimation = true; }",
    };
    for (const char* effect : actions) {
        SCOPED_TRACE(effect);
        spkEffectWrapperData* data = declare(effect, "");
        ASSERT_NE(data, nullptr);
        // Puts the avatar back just above the floor and at rest, so the second pass does not
        // inherit the distance or speed of the first.
        mGhost->setPosition(Point3F(0, 0, 0.01f), Point3F(0, 0, 0));
        mGhost->setVelocity(Point3F(0, 0, 0));
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        EXPECT_TRUE(mGhost->isAnimationLocked());
        EXPECT_LT(walked(10), 0.01f);
        wrapper->finish();
        EXPECT_FALSE(mGhost->isAnimationLocked());
        // The same ten ticks now move the avatar, which shows that it was the lock that held it
        // before and not a move without effect.
        EXPECT_GT(walked(10), 0.3f);
    }
}
