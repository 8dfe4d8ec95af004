// The avatar's bone-blend slots as scripts drive them: configuring a slot under the genre or
// the neutral genre, triggering and winding down, values and targets, modulation, the face,
// dance and arm slots, the head rest values and the slot dump.
#include "playerBlendTestSupport.h"

#include "console/simEvent.h"
#include "support/capturedLog.h"
#include "ts/tsShapeInstance.h"

#include <string>

// Each case configures one slot and reads the outcome back from the record, the script getters and
// the shape's thread. The avatar is female and of genre h, so "nod" becomes "fhnod". The shape has
// no "fhsmile", so "smile" falls back to "fnsmile". "nothing" exists under neither genre: the slot
// still keeps the neutral name "fnnothing", but has no thread and a duration of 0.
TEST_F(PlayerBlendSlotTest, ConfiguredSlotsTakeTheGenresSequenceOrTheNeutralOne) {
    Player* player = makeBlendPlayer();
    struct Case {
        S32 slot;
        const char* base;
        const char* sequence; // the slot's sequence name afterwards
        bool thread;
        const char* duration;
    };
    const Case cases[] = {
        {7, "nod", "fhnod", true, "1500"},
        {8, "smile", "fnsmile", true, "500"},
        {9, "nothing", "fnnothing", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        // The flavour, rates, hold position and value expected below for every case are the
        // arguments that configure() fills in, so changing its defaults changes these checks too.
        call(player, configure(c.slot, c.base));
        const Player::BlendSlot* slot = player->blendSlot(c.slot);
        EXPECT_STREQ(slot->baseName, c.base);
        EXPECT_STREQ(slot->sequenceName, c.sequence);
        EXPECT_EQ(slot->thread != nullptr, c.thread);
        EXPECT_EQ(slot->flavor, 1);
        EXPECT_FLOAT_EQ(slot->decayRate, 3.0f);
        EXPECT_FLOAT_EQ(slot->holdPosition, 0.75f);
        // The slot's value starts at the configured defaultPosition of 0.25, even when no sequence
        // was found.
        EXPECT_EQ(call(player, "getBoneBlendValue(" + std::to_string(c.slot) + ")"), "0.25");
        EXPECT_EQ(call(player, "getBlendDuration(" + std::to_string(c.slot) + ")"), c.duration);
        // The "nothing" case has a null thread, which cannot be passed to the shape instance.
        if (slot->thread) {
            const TSShapeInstance* instance = player->getShapeInstance();
            // Configuring poses the thread at the slot's value but leaves it paused; it takes a
            // trigger to play it.
            EXPECT_FALSE(instance->isThreadPlaying(slot->thread));
            EXPECT_FLOAT_EQ(instance->threadPosition(slot->thread), 0.25f);
        }
    }
    // A sequence assigned by its full name; an empty one is refused with an error.
    call(player, "assignBoneBlendAnimation(10, \"fnsmile\")");
    // Slot 10 was never configured, so the full sequence name alone is enough to get a thread.
    EXPECT_NE(player->blendSlot(10)->thread, nullptr);
    CapturedLog log;
    call(player, "assignBoneBlendAnimation(11, \"\")");
    EXPECT_EQ(log.containing("Player::assignBoneBlendAnimation(11, NULL): attempting to use a "
                             "sequence that has not been configured yet")
                  .size(),
              1u);
    EXPECT_EQ(player->blendSlot(11)->thread, nullptr);
    // Slots outside 0..29 are ignored.
    call(player, configure(30, "nod"));
    // The negative index has no record to inspect; the call only has to return. The slot 30 check
    // below covers the upper bound.
    call(player, "assignBoneBlendAnimation(-1, \"fhnod\")");
    EXPECT_EQ(player->blendSlot(30), nullptr);
}

// The cases run in order on one avatar, so flags carry over: the fourth case winds down the slot 7
// blend that the first two started. Only starting a replacing blend without a transition resets
// the shape's blend weight. Slot 7 replaces, so 0.7 drops to 0 in the first case, but stays in the
// second (transition), the third (slot 8 does not replace) and the fourth (a wind-down).
TEST_F(PlayerBlendSlotTest, TriggersSetTheFlagsMarkTheServerAndResetAReplacingBlend) {
    Player* player = makeBlendPlayer();
    call(player, configure(7, "nod", "1", "0", "1"));
    call(player, configure(8, "smile"));
    TSShapeInstance* instance = player->getShapeInstance();
    struct Case {
        std::string call;
        S32 slot;
        bool doAnim;
        bool cancel;
        bool transition;
        F32 blendPercentAfter; // from 0.7
    };
    const Case cases[] = {
        {"triggerBoneBlendAnimation(7, true, false)", 7, true, false, false, 0.0f},
        {"triggerBoneBlendAnimation(7, true, true)", 7, true, false, true, 0.7f},
        {"triggerBoneBlendAnimation(8, 1, 0)", 8, true, false, false, 0.7f},
        {"triggerBoneBlendAnimation(7, false, false)", 7, false, true, false, 0.7f},
        {"triggerBoneBlendAnimation(30, true, false)", 30, false, false, false, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The weight and the dirty bits are set afresh for each case, so what is read afterwards
        // comes from this call alone.
        instance->boneBlendWeight = 0.7f;
        player->clearDirtyBits(~0u);
        if (const Player::BlendSlot* slot = player->blendSlot(c.slot)) {
            // 123 is a marker: a start must overwrite it with 0, while a wind-down must leave it
            // alone. The cast is needed because blendSlot() hands out a const record.
            const_cast<Player::BlendSlot*>(slot)->startTime = 123.0f;
        }
        call(player, c.call);
        const std::string slot = std::to_string(c.slot);
        // For slot 30 the script queries still answer "0", although there is no record behind
        // them.
        EXPECT_EQ(call(player, "blendIsPlaying(" + slot + ")"), c.doAnim ? "1" : "0");
        EXPECT_EQ(call(player, "blendIsTransition(" + slot + ")"), c.transition ? "1" : "0");
        EXPECT_FLOAT_EQ(instance->boneBlendWeight, c.blendPercentAfter);
        // Slot 30 gives null here, so its case ends with the query and weight checks.
        if (const Player::BlendSlot* record = player->blendSlot(c.slot)) {
            EXPECT_EQ(record->cancel, c.cancel);
            EXPECT_FLOAT_EQ(record->startTime, c.doAnim ? 0.0f : 123.0f);
            EXPECT_EQ(player->dirtyMask(), Player::AnimationMask);
        }
    }
}

TEST_F(PlayerBlendSlotTest, ValuesTargetsModulationAndTalkingTimesAreStoredPerSlot) {
    Player* player = makeBlendPlayer();
    call(player, "setBoneBlendPosition(7, 0.3)");
    call(player, "setBlendTargetValue(7, 0.8)");
    EXPECT_EQ(call(player, "getBoneBlendValue(7)"), "0.3");
    EXPECT_FLOAT_EQ(player->blendSlot(7)->targetPosition, 0.8f);
    call(player, "setBoneBlendPosition(30, 0.3)");
    // Slot 30 ignored the set above, and reading an index outside the range answers -11111, which
    // cannot be mistaken for a position between 0 and 1.
    EXPECT_EQ(call(player, "getBoneBlendValue(30)"), "-11111");
    EXPECT_EQ(call(player, "getBoneBlendValue(-1)"), "-11111");

    struct Case {
        const char* method;
        Player::BlendModulation which;
    };
    const Case cases[] = {{"Rate", Player::BlendRate},
                          {"Scale", Player::BlendScale},
                          {"Offset", Player::BlendOffset}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // The avatar-wide settings start at 50, so the 70 set below is a visible change.
        EXPECT_EQ(player->blendModulation(c.which), 50);
        player->clearDirtyBits(~0u);
        call(player, std::string("setBlend") + c.method + "(70)");
        EXPECT_EQ(player->blendModulation(c.which), 70);
        EXPECT_EQ(player->dirtyMask(), Player::AnimationMask);
        // The names are put together from the case, for example setBlendRate(70) for the avatar
        // and setBlendRateByIndex(9, 4) for one slot's target. The same call on slot 30 must
        // simply be ignored.
        call(player, std::string("setBlend") + c.method + "ByIndex(9, 4)");
        call(player, std::string("setBlend") + c.method + "ByIndex(30, 4)");
        const Player::BlendSlot* slot = player->blendSlot(9);
        // The order here must match the values of Player::BlendModulation, because c.which is the
        // index.
        const S32 targets[] = {slot->targetBlendRate, slot->targetBlendScale,
                               slot->targetBlendOffset};
        EXPECT_EQ(targets[c.which], 4);
    }
    // Moves the clock on, so that a recorded start time differs from the 0 that stopping writes.
    Sim::advanceBy(250);
    call(player, "startTalkingAnimation(12)");
    EXPECT_FLOAT_EQ(player->blendSlot(12)->startTime, F32(Sim::currentTime()));
    EXPECT_GT(player->blendSlot(12)->startTime, 0.0f);
    call(player, "stopTalkingAnimation(12)");
    EXPECT_FLOAT_EQ(player->blendSlot(12)->startTime, 0.0f);
}

// Every call answers "0" and marks the animation state dirty, whether it switches slots on or off.
// The cases build on each other, so their order matters.
TEST_F(PlayerBlendSlotTest, FaceDanceAndArmSwitchTheirSlotsAndAlwaysAnswerZero) {
    Player* player = makeBlendPlayer();
    struct Case {
        const char* call;
        // Slots 14, 15, 27, 28, 18, 19, 20, 22, 26.
        const char* doAnim;
        // One digit per slot, in the same order as doAnim.
        const char* cancel;
    };
    // The second argument of setFaceObject picks slots 14 and 15 (0) or 27 and 28 (1); 18 and 19
    // go with both. Changing from one pair to the other stops the old pair without cancelling it,
    // as the second case shows. Switching the face off does cancel: the third case marks 27, 28,
    // 18 and 19, and the fourth adds 14 and 15. The string "true" counts as off. Dance slots 20
    // and 22 and arm slot 26 stop without a cancel.
    const Case cases[] = {
        {"setFaceObject(1, 0)", "110011000", "000000000"},
        {"setFaceObject(1, 1)", "001111000", "000000000"},
        {"setFaceObject(0, 1)", "000000000", "001111000"},
        {"setFaceObject(\"true\", 0)", "000000000", "111111000"},
        {"setDanceWith(1)", "000000110", "111111000"},
        {"blendSetArmActive(2)", "000000111", "111111000"},
        {"setDanceWith(\"true\")", "000000001", "111111000"},
        {"blendSetArmActive(0)", "000000000", "111111000"},
    };
    // This order defines what each digit in the case strings means; change both together.
    const S32 slots[] = {14, 15, 27, 28, 18, 19, 20, 22, 26};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        player->clearDirtyBits(~0u);
        EXPECT_EQ(call(player, c.call), "0");
        std::string doAnim;
        std::string cancel;
        for (S32 slot : slots) {
            doAnim += player->blendSlot(slot)->doAnim ? '1' : '0';
            cancel += player->blendSlot(slot)->cancel ? '1' : '0';
        }
        EXPECT_EQ(doAnim, c.doAnim);
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(player->dirtyMask(), Player::AnimationMask);
    }
}

// A look value v from -1 to 1 becomes the rest value (v + 1) / 2, held within 0 and 1: -0.5 gives
// 0.25, 0.5 gives 0.75, while 3 and -2 end at 1 and 0. The rest value is stored in any case, but
// the hold value follows it only while no object is looked at.
TEST_F(PlayerBlendSlotTest, TheHeadRestValuesHoldUnlessAnObjectIsLookedAt) {
    Player* player = makeBlendPlayer();
    EXPECT_FLOAT_EQ(player->blendSlot(0)->holdPosition, 0.5f);
    EXPECT_FLOAT_EQ(player->blendSlot(3)->defaultPosition, 1.0f);
    EXPECT_FLOAT_EQ(player->blendSlot(22)->position, 0.5f);
    struct Case {
        const char* call;
        S32 slot;
        F32 rest;
    };
    const Case cases[] = {
        {"lookLeftRight(3)", 0, 1.0f},
        {"lookLeftRight(-0.5)", 0, 0.25f},
        {"lookUpDown(-2)", 1, 0.0f},
        {"lookUpDown(0.5)", 1, 0.75f},
    };
    Player* other = makeServerPlayer();
    // The pass without an object comes first and leaves slot 0 holding 0.25 and slot 1 holding
    // 0.75. In the second pass lookLeftRight(3) and lookUpDown(-2) ask for other values, so a hold
    // that wrongly followed would show.
    for (bool looking : {false, true}) {
        call(player, std::string("setLookAtObject(") +
                         (looking ? std::to_string(other->getId()) : "0") + ")");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.call) + (looking ? " looking" : ""));
            const F32 holdBefore = player->blendSlot(c.slot)->holdPosition;
            call(player, c.call);
            EXPECT_FLOAT_EQ(player->blendSlot(c.slot)->defaultPosition, c.rest);
            EXPECT_FLOAT_EQ(player->blendSlot(c.slot)->holdPosition, looking ? holdBefore : c.rest);
        }
    }
}

TEST_F(PlayerBlendSlotTest, TheDumpLogsTheSlotRecordAndAnswersZero) {
    Player* player = makeBlendPlayer();
    call(player, configure(7, "nod", "4", "0.25", "1"));
    CapturedLog log;
    EXPECT_EQ(call(player, "dumpBlendState(7)"), "0");
    std::vector<std::string> lines;
    for (const CapturedLog::Line& line : log.lines()) {
        // Keeps only the text after the last "] ", dropping the log prefix that each line is
        // expected to carry.
        lines.push_back(line.text.substr(line.text.rfind("] ") + 2));
    }
    // The whole list is compared, so the order and number of the dumped fields count as well as
    // their values. targetPosition is still 0 beside a defaultPosition of 0.25, since configuring
    // a slot does not set its target.
    const std::vector<std::string> expected = {"doAnim 0",
                                               "cancel 0",
                                               "cancelState 0",
                                               "modRate 1",
                                               "modScale 1",
                                               "startTime 0",
                                               "targetPosition 0",
                                               "defaultPosition 0.25",
                                               "blendRate 1",
                                               "blendScale 0.5",
                                               "blendOffset 0.5",
                                               "targetBlendRate 1",
                                               "targetBlendScale 1",
                                               "targetBlendOffset 1",
                                               "attackTime 0.1",
                                               "decayTime 0.9",
                                               "attackRate 2",
                                               "decayRate 3",
                                               "holdPosition 0.75",
                                               "flavor 4",
                                               "sequenceName fhnod",
                                               "isReplacement 1",
                                               "stopFinding 0",
                                               "transition 0",
                                               "transitionPercent 0",
                                               "blendPercent 0",
                                               "mBBval 0.25",
                                               "mBoneBlend 1",
                                               "enabled 0"};
    EXPECT_EQ(lines, expected);
    // A second capture, because the first already holds the lines of slot 7. An index out of range
    // logs nothing but still answers "0".
    CapturedLog none;
    EXPECT_EQ(call(player, "dumpBlendState(30)"), "0");
    EXPECT_TRUE(none.lines().empty());
}

TEST_F(PlayerBlendSlotTest, TheAnimationDumpListsTheActionSequencesAndEverySlot) {
    Player* player = makeBlendPlayer();
    call(player, configure(7, "nod"));
    call(player, "setActionThread(\"wave\")");
    CapturedLog log;
    EXPECT_EQ(call(player, "dumpAnimationState()"), "0");
    EXPECT_EQ(log.containing("Current Action: wave").size(), 1u);
    // The action's sequence length is printed in seconds, whereas the blend line below gives
    // milliseconds: 1500 for the 1.5 s "fhnod".
    EXPECT_EQ(log.containing("  sequence->duration 2").size(), 1u);
    EXPECT_EQ(log.containing("confirming blend load/config").size(), 1u);
    EXPECT_EQ(log.containing("  blend 7 duration 1500").size(), 1u);
    // Every slot is dumped, including those without a sequence.
    EXPECT_EQ(log.containing("dumping blend state: ").size(), Player::BlendSlotCount);
    // Only slot 7 has a sequence.
    EXPECT_EQ(log.containing("ACK!! blend has no duration!").size(), Player::BlendSlotCount - 1);
    EXPECT_EQ(log.containing("SPINE NODE").size(), 6u); // the test skeleton has all six
    EXPECT_EQ(log.containing("actionmap fhnod").size(), 1u);
}

// The end is decided by the simulation clock, not by the seconds passed to the tick: four ticks of
// 0.032 s come nowhere near 1.5 s. Slot 8's sequence lasts just 0.5 s, yet its flavour keeps it
// playing throughout.
TEST_F(PlayerBlendSlotTest, AServerOneShotSlotEndsAfterItsSequencesDuration) {
    Player* player = makeBlendPlayer();
    call(player, configure(7, "nod"));        // flavour 1, 1.5 s
    call(player, configure(8, "smile", "4")); // not a one-shot
    Sim::advanceBy(100);
    call(player, "triggerBoneBlendAnimation(7, true, false)");
    call(player, "triggerBoneBlendAnimation(8, true, false)");
    struct Step {
        U32 ms; // simulation time advanced before the tick
        bool playing;
    };
    // Time since the first tick is 0, 1000, 1500 and 1532 ms. At exactly 1500 the slot still
    // plays; it ends once the duration has been passed.
    const Step steps[] = {{0, true}, {1000, true}, {500, true}, {32, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        Sim::advanceBy(step.ms);
        player->tickAnimation(0.032f);
        EXPECT_EQ(player->blendSlot(7)->doAnim, step.playing);
        EXPECT_TRUE(player->blendSlot(8)->doAnim);
    }
    // Ending clears the start time, so nothing of this run is left in the record.
    EXPECT_FLOAT_EQ(player->blendSlot(7)->startTime, 0.0f);
}
