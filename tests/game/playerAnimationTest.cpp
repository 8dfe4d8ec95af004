// Player animation: setting the action (range, force, preroll, the clients' jump blend),
// the catalogue-item triggers, the end of actions, idle variation with a fixed seed, the
// move map with and without an animation map, plays and locks, names, the footstep sounds
// and the hit location.
#include "game/player.h"

#include "audio/alxState.h"
#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/audioProfile.h"
#include "dgl/materialPropertyMap.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "sim/sceneObject.h"
#include "console/stringMap.h"
#include "core/resManager.h"
#include "fakeOpenAL.h"
#include "groundSurface.h"
#include "math/mRandom.h"
#include "platform/platformTime.h"
#include "playerSoundTestSupport.h"
#include "playerTestSupport.h"
#include "soundFixtures.h"
#include "support/capturedLog.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

// Makes protected members public, so that the tests can set the velocity, the contact timer and
// the idle clock directly and read the state that results.
class AnimatedPlayer : public Player {
public:
    using Player::mActionAnimation;
    using Player::mIdleAction;
    using Player::mIdleChangeMs;
    using Player::mIdleIntervalMs;
    using Player::mIdleName;
    using Player::mRunContactTimer;
    using Player::mVelocity;

    // The position is a fraction of the sequence, not a time: 0.25 is half a second into a
    // sequence of two seconds.
    F32 threadPosition() const {
        return getShapeInstance()->threadPosition(mActionAnimation.thread);
    }
    F32 threadRate() const { return getShapeInstance()->threadRate(mActionAnimation.thread); }
};

class PlayerAnimationTest : public PlayerTest {
protected:
    // A player finds its animation map by global name, so a map left behind would change the moves
    // of later tests. The maps go first, while the base fixture is still set up.
    void TearDown() override {
        run("if (isObject(animationMapfh)) animationMapfh.delete();"
            "if (isObject(animationMapmh)) animationMapmh.delete();");
        PlayerTest::TearDown();
    }
};

TEST_F(PlayerAnimationTest, SetActionThreadKeepsTheRangeAndRestartsOnlyWhenForced) {
    AnimatedPlayer* player = makeServerPlayer<AnimatedPlayer>();
    const S32 wave = action("wave");
    // The second argument is the direction, the third holds the action at its end and the sixth
    // forces a restart. The last two are the blend time in seconds and the preroll in
    // milliseconds; a negative blend time selects the default of 0.25 seconds.
    player->setActionThread(wave, true, false, false, false, false, -1.0f, -1.0f);
    ASSERT_EQ(player->actionAnimation().action, wave);
    EXPECT_FLOAT_EQ(player->actionAnimation().transitionTime, 0.25f);
    struct Case {
        const char* name;
        S32 action;
        bool force;
        S32 delayAfter;
        const char* error;
    };
    // A forced restart sets the delay to 4 ticks. NoAnimation is ignored without a message, while
    // 1024 and -1 are logged; in all three cases wave goes on.
    const Case cases[] = {
        {"the same, not forced", wave, false, 0, nullptr},
        {"the same, forced", wave, true, 4, nullptr},
        {"none", Player::NoAnimation, true, 0, nullptr},
        {"past the list", 1024, true, 0, "Player::setActionThread(1024): Player action out of range"},
        {"negative", -1, true, 0, "Player::setActionThread(-1): Player action out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed by hand as a marker: a value of 4 after the call can only come from a restart.
        player->mActionAnimation.delayTicks = 0;
        CapturedLog log;
        player->setActionThread(c.action, true, false, false, false, c.force, -1.0f, -1.0f);
        EXPECT_EQ(player->actionAnimation().action, wave);
        EXPECT_EQ(player->actionAnimation().delayTicks, c.delayAfter);
        EXPECT_EQ(log.containing("out of range").size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_EQ(log.containing(c.error).size(), 1u);
        }
    }
}

TEST_F(PlayerAnimationTest, APrerollStartsPartWayIntoTheSequence) {
    struct Case {
        const char* name;
        const char* sequence;
        F32 prerollMs;
        bool forward;
        F32 position;
    };
    // The start is the preroll over the duration: 500 / 2000 = 0.25, and played backwards 1 - 0.25
    // = 0.75. A preroll longer than the sequence starts at 0, not at the end. A sequence of no
    // length also gives 0, where a plain division would have a zero divisor.
    const Case cases[] = {
        {"500 ms of 2 s", "wave", 500.0f, true, 0.25f},
        {"backwards", "wave", 500.0f, false, 0.75f},
        {"past the end", "wave", 3000.0f, true, 0.0f},
        {"none", "wave", -1.0f, true, 0.0f},
        {"a sequence of no length", "still", 500.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedPlayer* player = makeServerPlayer<AnimatedPlayer>();
        player->setActionThread(action(c.sequence), c.forward, false, false, false, true, 0.0f,
                                c.prerollMs);
        EXPECT_FLOAT_EQ(player->threadPosition(), c.position);
        // The requested preroll is stored as given, even where it was too long or negative and had
        // no effect on the position.
        EXPECT_EQ(player->actionAnimation().prerollMs, c.prerollMs);
    }
}

TEST_F(PlayerAnimationTest, ClientsBlendIntoJumpsIn015SecondsAndHearTheStart) {
    run("function Player::onAnimationStart(%this, %name) { $started = $started @ %name; }");
    run("$started = \"\";");
    Player* client = makeClientPlayer();
    // The caller asks for 2 seconds. On a client a jump overrides that with 0.15, while wave, and
    // a jump on the server, keep the 2 seconds.
    client->setActionThread(action("jump"), true, false, false, false, false, 2.0f, -1.0f);
    EXPECT_FLOAT_EQ(client->actionAnimation().transitionTime, 0.15f);
    client->setActionThread(action("wave"), true, false, false, false, false, 2.0f, -1.0f);
    EXPECT_FLOAT_EQ(client->actionAnimation().transitionTime, 2.0f);
    Player* server = makeServerPlayer();
    server->setActionThread(action("jump"), true, false, false, false, false, 2.0f, -1.0f);
    EXPECT_FLOAT_EQ(server->actionAnimation().transitionTime, 2.0f);
    // The server's player also started a jump, yet the text holds just the client's two starts, so
    // the callback runs on clients alone.
    EXPECT_EQ(variable("started"), "jumpwave");
}

TEST_F(PlayerAnimationTest, SkuTriggersReportOnOrOffAndBothAtOnceIsAnError) {
    run("function Player::onAnimationSku(%this, %on, %action, %sequence)"
        "{ $sku = $sku @ %on @ \":\" @ %action @ \":\" @ %sequence @ \" \"; }");
    struct Case {
        const char* name;
        U32 triggers;
        const char* heard;
        size_t errors;
    };
    // Bit 4 puts the item on and bit 5 takes it off. When both are set the error is logged and
    // putting on wins, so the script still hears exactly one report.
    const Case cases[] = {
        {"put on", 1u << 4, "1:wave:wave ", 0},
        {"take off", 1u << 5, "0:wave:wave ", 0},
        {"both", (1u << 4) | (1u << 5), "1:wave:wave ", 1},
        {"neither", 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* client = makeClientPlayer();
        // Held at its end, so the action cannot finish during the update and change the name that
        // is reported.
        client->setActionThread(action("wave"), true, true, false, false, false, -1.0f, -1.0f);
        run("$sku = \"\";");
        // The trigger bits are set by hand, so no sequence with real triggers has to be advanced.
        client->getShapeInstance()->setTriggerStates(c.triggers, true);
        CapturedLog log;
        client->updateActionThread();
        EXPECT_EQ(variable("sku"), c.heard);
        EXPECT_EQ(log.containing("Player::updateActionThread - trying to activate and "
                                 "deactivate a sku at the same time.")
                      .size(),
                  c.errors);
        // The update must use the trigger up, or the following tick would report the same item
        // again.
        EXPECT_FALSE(client->getShapeInstance()->checkTriggerBit(5, false));
    }
}

TEST_F(PlayerAnimationTest, AnActionEndsAfterItsDelayAndTellsTheScripts) {
    run("function Player::onAnimationDone(%this, %name) { $done = $done @ %name; }");
    run("$done = \"\";");
    Player* player = makeServerPlayer();
    player->setActionThread(action("wave"), true, false, false, false, false, -1.0f, -1.0f);
    // A start sets a delay of 4 ticks. Three updates must leave the action running, and the fourth
    // ends it.
    for (U32 i = 0; i < 3; ++i) {
        player->updateActionThread();
    }
    EXPECT_EQ(variable("done"), "");
    EXPECT_EQ(player->actionAnimation().action, action("wave"));
    player->updateActionThread();
    EXPECT_EQ(variable("done"), "wave");
    // Without an animation map the search from index 1 never finds root, so nothing plays.
    EXPECT_EQ(player->actionAnimation().action, action("wave"));

    // With the hold argument set the action does not end, even after ten updates. The script
    // variable still holds the single "wave" of the first player.
    Player* held = makeServerPlayer();
    held->setActionThread(action("wave"), true, true, false, false, false, -1.0f, -1.0f);
    for (U32 i = 0; i < 10; ++i) {
        held->updateActionThread();
    }
    EXPECT_EQ(variable("done"), "wave");
}

TEST_F(PlayerAnimationTest, TheMoveMapSearchesFromIndexOneThroughTheAnimationMap) {
    Player* plain = makeServerPlayer();
    // Without a map the search skips index 0, where root stands, so root is not found although it
    // is a valid move. Indices 1 to 7 give the moves themselves; 8 and -1 lie outside the table
    // and are logged.
    EXPECT_EQ(plain->getMappedMoveAnimation(0), Player::NoAnimation);
    EXPECT_EQ(plain->getMappedMoveAnimation(1), action("run"));
    EXPECT_EQ(plain->getMappedMoveAnimation(7), action("land"));
    CapturedLog log;
    EXPECT_EQ(plain->getMappedMoveAnimation(8), Player::NoAnimation);
    EXPECT_EQ(plain->getMappedMoveAnimation(-1), Player::NoAnimation);
    EXPECT_EQ(log.containing("Player moveAction out of range").size(), 2u);
    // The reverse lookup: land comes back to index 7, and an action that is no move gives
    // NoAnimation.
    EXPECT_EQ(plain->moveIndexOfAction(action("land")), 7);
    EXPECT_EQ(plain->moveIndexOfAction(action("wave")), Player::NoAnimation);

    // The map's name ends in the gender letter and the genre letter, here m and h, so it serves
    // only players with that pair.
    run("new StringMap(animationMapmh); animationMapmh.put(\"root\", \"idl2b\");"
        "animationMapmh.put(\"run\", \"wave\");");
    mData->possibleGenders = internString("mf", true);
    Player* mapped = makeServerPlayer();
    EXPECT_EQ(mapped->genderLetter(), 'm');
    EXPECT_EQ(mapped->genreLetter(), 'h');
    // With a map index 0 does resolve, through the entry for root. A move without an entry, such
    // as back, keeps its own name.
    EXPECT_EQ(mapped->getMappedMoveAnimation(0), action("idl2b"));
    EXPECT_EQ(mapped->getMappedMoveAnimation(1), action("wave"));
    EXPECT_EQ(mapped->getMappedMoveAnimation(2), action("back"));
    EXPECT_EQ(mapped->findActionByName("root"), action("idl2b"));
    EXPECT_EQ(mapped->findActionByName("Land"), action("land"));
    // An unknown name gives 0, which is also root's index, so the result alone does not tell a
    // failure from root. findAnimationIndex returns BadAnimationId instead.
    EXPECT_EQ(mapped->findActionByName("nothing"), 0);
    mData->possibleGenders = internString("fmnd", true);
}

TEST_F(PlayerAnimationTest, IdlesVaryTheirLastLetterOnTheClockWithTheProcessSeed) {
    run("new StringMap(animationMapfh); animationMapfh.put(\"root\", \"idl1a\");");
    AnimatedPlayer* player = makeServerPlayer<AnimatedPlayer>();
    player->setCycleIdles(true);
    // The mirror starts from the same seed and must repeat the player's draws in the same order:
    // one raw number for the letter, then one for the interval. The player is made before seeding,
    // so draws made while creating it do not count.
    ProcessRandom.setSeed(1234);
    MRandomLCG mirror(1234);
    for (U32 round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        // Thirty seconds back is more than the longest interval of 20 seconds, so a change is due
        // in every round.
        player->mIdleChangeMs = getRealMilliseconds() - 30000;
        // The idle chosen before the change plays; the new one comes next time.
        const S32 playing = player->mIdleAction;
        player->pickIdleAnimation();
        EXPECT_EQ(player->actionAnimation().action, playing);
        // The low two bits pick one of a to d. Index 4 is the last letter of a name such as idl1a.
        const char letter = char('a' + (mirror.nextRaw() & 3));
        EXPECT_EQ(player->mIdleName[4], letter);
        const std::string name = player->mIdleName;
        EXPECT_EQ(player->mIdleAction, action(name.c_str()));
        // This idle has a fixed interval of 2 seconds and takes no second number, so the mirror
        // must not draw one either or the two sequences would drift apart.
        if (name == "idl3c") {
            EXPECT_EQ(player->mIdleIntervalMs, 2000u);
        } else {
            const U32 seconds = U32(mirror.randomIntInRange(10, 20));
            EXPECT_EQ(player->mIdleIntervalMs, seconds * 1000);
        }
    }
    // Within the interval the name stays.
    const std::string kept = player->mIdleName;
    // With the last change set to now, the interval has not run out and no new letter is drawn.
    player->mIdleChangeMs = getRealMilliseconds();
    player->pickIdleAnimation();
    EXPECT_EQ(std::string(player->mIdleName), kept);
}

TEST_F(PlayerAnimationTest, RunningPicksTheMoveAnimationAlongTheVelocity) {
    run("new StringMap(animationMapfh); animationMapfh.put(\"root\", \"idl1a\");");
    struct Case {
        const char* name;
        Point3F velocity;
        S32 contactTicks;
        const char* expected;
    };
    // The player is not turned, so +y is forwards. A speed of 0.05 counts as standing, and 30
    // ticks without ground contact count as being in the air; both fall back to the idle that root
    // maps to.
    const Case cases[] = {
        {"forwards", {0, 3, 0}, 0, "run"},
        {"backwards", {0, -3, 0}, 0, "back"},
        {"sideways", {-3, 0, 0}, 0, "side"},
        {"too slow", {0, 0.05f, 0}, 0, "idl1a"},
        {"in the air long", {0, 3, 0}, 30, "idl1a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedPlayer* player = makeServerPlayer<AnimatedPlayer>();
        // Keeps the idle change from falling due, so the last two rows can expect exactly idl1a.
        player->mIdleChangeMs = getRealMilliseconds();
        player->mVelocity = c.velocity;
        player->mRunContactTimer = c.contactTicks;
        player->pickIdleAnimation();
        EXPECT_EQ(player->actionAnimation().action, action(c.expected));
    }
}

TEST_F(PlayerAnimationTest, PlaysAndLocksHandOutGrowingIdsAndOnlyTheCurrentOneEnds) {
    Player* client = makeClientPlayer();
    // Gives the player an action to return to; the last check expects wave again once the named
    // play has ended.
    client->setActionThread(action("wave"), true, false, false, false, false, -1.0f, -1.0f);
    CapturedLog log;
    // 0 means that nothing was played, so a real id is never 0.
    EXPECT_EQ(client->playAnimation(Player::BadAnimationId, 0, 1, 0, false, false), 0u);
    EXPECT_EQ(client->playAnimation(-1, 0, 1, 0, false, false), 0u);
    EXPECT_EQ(log.containing("Player::playAnimation() problem. BAD_ANIM_ID").size(), 2u);
    EXPECT_EQ(client->lockFlags(), 0u);

    // The negative speed makes the play run backwards, and the first flag makes it wait for its
    // end.
    const U32 first = client->playAnimation(action("idl1b"), 0.5f, -1.0f, 0.1f, true, false);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(client->actionAnimation().action, action("idl1b"));
    EXPECT_FALSE(client->actionAnimation().forward);
    EXPECT_TRUE(client->actionAnimation().waitForEnd);
    EXPECT_EQ(client->lockFlags(), U32(Player::PlayingByName));
    // While an animation is playing by name, another action by name is refused.
    EXPECT_FALSE(client->playActionByName("idl2a", false, false, false, -1.0f, -1.0f));

    // Locks and plays draw from the same growing ids, so a lock taken later has the higher number.
    const U32 lock = client->lockAnimation();
    EXPECT_GT(lock, first);
    EXPECT_TRUE(client->isAnimationLocked());
    // An id other than the current one leaves the lock alone, so a late unlock cannot release a
    // newer lock. The forced call below works without knowing the id.
    client->unlockAnimation(lock + 1, false);
    EXPECT_TRUE(client->isAnimationLocked());
    client->unlockAnimation(0, true);
    EXPECT_FALSE(client->isAnimationLocked());

    // An id that is not the current play's is ignored and the flag stays. With the right id the
    // flag clears and the earlier action returns.
    client->animationDone(first + 100, false);
    EXPECT_EQ(client->lockFlags(), U32(Player::PlayingByName));
    client->animationDone(first, true);
    EXPECT_EQ(client->lockFlags(), 0u);
    EXPECT_EQ(client->actionAnimation().action, action("wave"));
}

TEST_F(PlayerAnimationTest, ADeadAvatarsFinishedPlayEndsInDeath10) {
    Player* client = makeClientPlayer();
    const U32 play = client->playAnimation(action("idl1b"), 0, 1, 0, false, false);
    // Disabled is the dead state. The play was started while alive, so its end has to look at the
    // state of that moment and choose death10, not the action before.
    client->setDamageState(ShapeBase::Disabled);
    client->animationDone(play, false);
    EXPECT_EQ(client->actionAnimation().action, action("death10"));
}

TEST_F(PlayerAnimationTest, NamesAreFoundWholeOrWithoutTheirFirstLetter) {
    Player* player = makeServerPlayer();
    CapturedLog log;
    struct Case {
        const char* name;
        S32 expected;
    };
    // A leading "!" stands in for the first letter: "!ave" is compared with wave from the second
    // letter on. It is not a prefix, so "!idl1a" would need a name with one letter more and fails.
    // Without it the whole name must match, whatever its case, and so "ave" fails.
    const Case cases[] = {
        {"WAVE", action("wave")},
        {"!ave", action("wave")},
        {"!dl1a", action("idl1a")},
        {"!idl1a", Player::BadAnimationId},
        {"root", 0},
        {"ave", Player::BadAnimationId},
        {"", Player::BadAnimationId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(player->findAnimationIndex(c.name), c.expected);
    }
    EXPECT_EQ(log.containing("BAD_ANIM_ID for ave").size(), 1u);
    EXPECT_EQ(log.containing("BAD_ANIM_ID for !idl1a").size(), 1u);
    // The empty name is logged as NULL.
    EXPECT_EQ(log.containing("BAD_ANIM_ID for NULL").size(), 1u);
    EXPECT_FLOAT_EQ(player->getAnimationDuration("wave"), 2.0f);
    EXPECT_FLOAT_EQ(player->getAnimationDuration("nothing"), 0.0f);
    EXPECT_TRUE(player->isAnimationCyclic("run"));
    EXPECT_FALSE(player->isAnimationCyclic("wave"));
    EXPECT_TRUE(player->playActionByName("Wave", false, false, false, -1.0f, -1.0f));
    EXPECT_EQ(player->actionAnimation().action, action("wave"));
    // The action has to be marked dirty, or the clients would not be sent the new one.
    EXPECT_TRUE(player->dirtyMask() & Player::ActionMask);
}

TEST_F(PlayerAnimationTest, TheFootstepSoundFollowsSurfaceAndWater) {
    // The profiles are never loaded or played; the test tells them apart by address alone.
    AudioProfile profiles[PlayerData::SoundCount];
    PlayerData data;
    for (U32 i = 0; i < PlayerData::SoundCount; ++i) {
        data.sound[i] = &profiles[i];
    }
    data.footstepSplashHeight = 0.1f;
    struct Case {
        const char* name;
        U32 foot;
        S32 soundType;
        F32 coverage;
        S32 step;
        S32 bubbles;
    };
    // In the two sound columns -1 means null. With the splash height at 0.1, coverage 0.05 is
    // shallow, 0.5 is wading and 1 is under water, and water takes precedence over the surface.
    // Under water only the left foot sounds, so a pair of steps is heard once. A surface without a
    // material falls back to FootSound1.
    const Case cases[] = {
        {"soft ground", 0, 0, 0.0f, PlayerData::FootSound0, -1},
        {"metal", 1, 2, 0.0f, PlayerData::FootSound2, -1},
        {"snow", 0, 3, 0.0f, PlayerData::FootSound3, -1},
        {"festive", 0, 7, 0.0f, PlayerData::FootBubblesSound, -1},
        {"no material", 0, -1, 0.0f, PlayerData::FootSound1, -1},
        {"shallow water", 0, 0, 0.05f, PlayerData::FootShallowSound, -1},
        {"wading", 1, 0, 0.5f, PlayerData::FootWadingSound, -1},
        {"under water, left", 0, 0, 1.0f, PlayerData::FootUnderwaterSound,
         PlayerData::FootBubblesSound},
        {"under water, right", 1, 0, 1.0f, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Player::FootstepSounds sounds =
            Player::footstepSounds(data, c.foot, c.soundType, c.coverage);
        EXPECT_EQ(sounds.step, c.step < 0 ? nullptr : &profiles[c.step]);
        EXPECT_EQ(sounds.bubbles, c.bubbles < 0 ? nullptr : &profiles[c.bubbles]);
    }
}

TEST_F(PlayerAnimationTest, TheHitLocationSplitsTheBoxByHeightSideAndHeadPart) {
    struct Case {
        const char* name;
        Point3F box;
        bool quarters; // head splits at a quarter and three quarters, else at the faces
        Point3F point;
        const char* location;
    };
    // On a box 2 wide and 1 deep the quarters cut x at -0.5 and 0.5 and y at -0.25 and 0.25. So
    // (0.4, 0.3) is middle and front, and (-0.6, -0.3) is left and back. Without quarters the cuts
    // are the faces, x at -1 and 1 and y at -0.5 and 0.5, so only a point outside the box leaves
    // the middle. Zero counts as left and as front.
    const Case cases[] = {
        {"feet, front left", {1, 1, 2}, false, {-0.2f, 0.1f, 0}, "legs front_left"},
        {"feet, back right", {1, 1, 2}, false, {0.2f, -0.1f, 0}, "legs back_right"},
        {"torso", {1, 1, 2}, false, {0, 0, 1.5f}, "torso front_left"},
        {"top of the head", {1, 1, 2}, false, {0, 0, 2}, "head middle_middle"},
        {"2 x 1, x within the width", {2, 1, 2}, false, {0.9f, 0, 1.9f}, "head middle_middle"},
        {"2 x 1, y past the depth", {2, 1, 2}, false, {0, 0.6f, 1.9f}, "head middle_front"},
        {"2 x 1, quarters, front", {2, 1, 2}, true, {0.4f, 0.3f, 1.9f}, "head middle_front"},
        {"2 x 1, quarters, back left", {2, 1, 2}, true, {-0.6f, -0.3f, 1.9f}, "head left_back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mData->boundingBox = c.box;
        mData->boxHeadLeftPercentage = c.quarters ? 0.25f : 0.0f;
        mData->boxHeadRightPercentage = c.quarters ? 0.75f : 1.0f;
        mData->boxHeadBackPercentage = c.quarters ? 0.25f : 0.0f;
        mData->boxHeadFrontPercentage = c.quarters ? 0.75f : 1.0f;
        Player* player = makeServerPlayer();
        // Away from the origin, so the location must be worked out relative to the player; the
        // point is shifted by the same amount.
        player->setPosition(Point3F(10, 20, 30), Point3F());
        EXPECT_STREQ(player->getDamageLocation(c.point + Point3F(10, 20, 30)), c.location);
    }
}

} // namespace

namespace {

TEST_F(PlayerAnimationTest, AFootstepHearsTheSurfaceWithinTwoUnitsBelowTheFoot) {
    MaterialPropertyMap* materials = MaterialPropertyMap::instance();
    // The size before the push is the index of the new material. One more than that is past the
    // end of the list, which the row without a material uses.
    const U32 snow = materials->mappings.size();
    MaterialPropertyMap::MaterialMapping mapping;
    mapping.name = internString("footstepSnow");
    mapping.soundType = 3;
    materials->mappings.pushBack(mapping);
    struct Case {
        const char* name;
        U32 type;
        U32 material;
        F32 below;
        S32 soundType;
    };
    // Terrain and interiors take the sound type of their material. Water answers 2 and a vehicle
    // -1, although both are given the snow material. NoFootstepSurface means that nothing was hit,
    // which differs from a hit without a sound type.
    const Case cases[] = {
        {"terrain of snow", TerrainObjectType, snow, 0.5f, 3},
        {"interior of snow", InteriorObjectType, snow, 1.5f, 3},
        {"terrain without its material", TerrainObjectType, snow + 1, 0.5f, -1},
        {"water", WaterObjectType, snow, 0.5f, 2},
        {"vehicle", VehicleObjectType, snow, 0.5f, -1},
        {"a static shape is stepped through", StaticShapeObjectType, snow, 0.5f,
         Player::NoFootstepSurface},
        {"too far below", TerrainObjectType, snow, 2.5f, Player::NoFootstepSurface},
    };
    mData->decalOffset = 0.25f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The player stands at z 10, so the surface lies the row's distance under the feet: 0.5
        // gives 9.5.
        GroundSurface ground(c.type, c.material, 10.0f - c.below);
        Player* player = makeClientPlayer();
        player->setPosition(Point3F(3, 4, 10), Point3F(0, 0, 1));
        EXPECT_EQ(player->footstepSurface(0), c.soundType);
        EXPECT_EQ(player->footstepSurface(1), c.soundType);
    }
    // The material map is a shared instance, so the added entry must go or later tests would see a
    // longer list.
    materials->mappings.popBack();
}

} // namespace

namespace {

TEST_F(PlayerAnimationTest, TheArmAnimationIsFoundAgainByNameInANewDatablock) {
    ShapeFiles::ShapeDescription shape = avatarShape();
    // Placed in front, the extra sequence shifts the ones after it, so wave has another index in
    // this shape. With equal indices the test could not tell a search by name from a copied
    // number.
    shape.sequences.insert(shape.sequences.begin(),
                           ShapeFiles::sequence(ShapeFiles::addName(shape, "extra")));
    ShapeTestFiles::writeShape(mWorking, "shapes/other.dts", shape);
    PlayerData* other = new PlayerData;
    other->shapeFile = internString("shapes/other.dts");
    ASSERT_TRUE(other->assignDataBlockId() && other->addToSim());
    mObjects.emplace_back(other);
    char error[256] = {};
    ASSERT_TRUE(other->preloadResources(true, error, sizeof(error))) << error;

    Player* player = makeServerPlayer();
    const S32 wave = action("wave");
    player->clearDirtyBits(~0u);
    EXPECT_TRUE(player->setArmThread(wave));
    EXPECT_TRUE(player->dirtyMask() & Player::ActionMask);
    // Setting the same arm action again changes nothing and returns false, as does an index out of
    // range.
    EXPECT_FALSE(player->setArmThread(wave));
    EXPECT_FALSE(player->setArmThread(-1));
    ASSERT_TRUE(player->setDataBlock(other));
    const S32 otherWave = player->findAnimationIndex("wave");
    ASSERT_NE(otherWave, wave);
    EXPECT_EQ(player->armAnimation().action, otherWave);
    const TSShapeInstance* instance = player->getShapeInstance();
    // The stored action number is not enough: the thread itself must play the sequence that the
    // new datablock lists for it.
    EXPECT_EQ(instance->threadSequenceIndex(player->armAnimation().thread),
              other->actionList[otherWave].sequence);
}

} // namespace

namespace {

class PlayerFootstepSoundTest : public PlayerSoundTest {};

// Lets the tests set water coverage and velocity by hand, with no water in the world, and read the
// handles of the two looping sounds.
class WetPlayer : public Player {
public:
    using Player::mMovingBubblesHandle;
    using Player::mVelocity;
    using Player::mWaterBreathHandle;
    using Player::mWaterCoverage;
};

TEST_F(PlayerFootstepSoundTest, TheFootTriggersPlayTheSoundOfTheSurfaceOrOfTheWater) {
    MaterialPropertyMap* materials = MaterialPropertyMap::instance();
    MaterialPropertyMap::MaterialMapping mapping;
    mapping.name = internString("footstepSnow");
    mapping.soundType = 3;
    materials->mappings.pushBack(mapping);
    struct Case {
        const char* name;
        U32 trigger;
        U32 ground;
        F32 coverage;
        bool festive;
        std::vector<U32> played;
    };
    // The sounds are compared in order, so under water the step must start before the bubbles. A
    // vehicle has no sound type and gives FootSound1. Festive prints sound like bubbles indoors
    // and are silent on terrain.
    const Case cases[] = {
        {"left foot on snow", 1, TerrainObjectType, 0.0f, false, {PlayerData::FootSound3}},
        {"right foot on a vehicle", 2, VehicleObjectType, 0.0f, false, {PlayerData::FootSound1}},
        {"left foot under water", 1, TerrainObjectType, 1.0f, false,
         {PlayerData::FootUnderwaterSound, PlayerData::FootBubblesSound}},
        {"right foot under water", 2, TerrainObjectType, 1.0f, false, {}},
        {"nothing below", 1, StaticShapeObjectType, 0.0f, false, {}},
        {"festive, indoors", 1, InteriorObjectType, 0.0f, true, {PlayerData::FootBubblesSound}},
        {"festive, outdoors", 1, TerrainObjectType, 0.0f, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last material is the snow just added, and 9.5 is half a unit below the feet, within
        // reach of the search.
        GroundSurface ground(c.ground, materials->mappings.size() - 1, 9.5f);
        WetPlayer* player = makeClientPlayer<WetPlayer>();
        player->setPosition(Point3F(3, 4, 10), Point3F());
        player->mWaterCoverage = c.coverage;
        player->setHalloweenFootprint(c.festive);
        // Clears the calls made while the player was created, so that only the footstep's are
        // compared.
        mOpenAL.clearCalls();
        // Foot triggers count from 1, so trigger 1 is bit 0 for the left foot and trigger 2 is bit
        // 1 for the right.
        player->getShapeInstance()->setTriggerStates(1u << (c.trigger - 1), true);
        player->updateActionThread();
        std::vector<ALsizei> expected;
        for (U32 sound : c.played) {
            // A sound is recognised by the byte size of its buffer, so two sounds of equal size
            // could not be told apart here.
            expected.push_back(ALsizei(mBytes[sound]));
        }
        EXPECT_EQ(playedSizes(), expected);
    }
    materials->mappings.popBack();
}

} // namespace

namespace {

TEST_F(PlayerFootstepSoundTest, UnderWaterTheBreathLoopsAndTheBubblesWhileMoving) {
    struct Step {
        const char* name;
        F32 coverage;
        F32 speed;
        bool dead;
        bool bubbles;
        bool breath;
    };
    // The steps run in order on one player, so each also checks the change from the step before.
    // When the swimmer stops, the bubbles end while the breath goes on. Speed 0.5 is too slow for
    // bubbles and 1.5 is enough. Death stops both loops, and coverage 0.5 starts neither.
    const Step steps[] = {
        {"dry", 0.0f, 3.0f, false, false, false},
        {"under water, swimming", 1.0f, 3.0f, false, true, true},
        {"under water, still", 1.0f, 0.5f, false, false, true},
        {"under water, swimming again", 1.0f, 1.5f, false, true, true},
        {"dead under water", 1.0f, 1.5f, true, false, false},
        {"wading", 0.5f, 3.0f, false, false, false},
    };
    WetPlayer* player = makeClientPlayer<WetPlayer>();
    // Within hearing of the listener at the origin.
    player->setPosition(Point3F(3, 4, 10), Point3F());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        player->mWaterCoverage = step.coverage;
        player->mVelocity = Point3F(step.speed, 0, 0);
        player->setDamageState(step.dead ? ShapeBase::Disabled : ShapeBase::Enabled);
        // The loops are started and stopped during the frame update, so the handles are read only
        // after it.
        player->advanceFrame(0.016f);
        EXPECT_EQ(alxIsPlaying(player->mMovingBubblesHandle), step.bubbles);
        EXPECT_EQ(alxIsPlaying(player->mWaterBreathHandle), step.breath);
    }
}

} // namespace
