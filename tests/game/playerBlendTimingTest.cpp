// The bone-blend slots' timing on a client, frame by frame on the simulation clock: each
// flavour's rule and wind-down, the replacing blend's weight, the transition fade, the
// mismatch check, the head and loop slots, the threads a frame ends with, a received update
// taking effect at once, and the face and dance solvers.
#include "playerBlendTestSupport.h"

#include "console/simEvent.h"
#include "support/capturedLog.h"
#include "ts/tsAnimThread.h"
#include "ts/tsShapeInstance.h"

#include <string>
#include <vector>

namespace {

class PlayerBlendTimingTest : public PlayerBlendSlotTest {
protected:
    void SetUp() override {
        PlayerBlendSlotTest::SetUp();
        Sim::advanceBy(1000); // the clock is never 0 at a start
    }
    // One client frame, ms after the previous one.
    static void frame(Player* player, U32 ms, F32 seconds = 0.1f) {
        Sim::advanceBy(ms);
        player->advanceBlendSlots(seconds);
    }
    static Player::BlendSlot& slot(Player* player, S32 index) {
        return const_cast<Player::BlendSlot&>(*player->blendSlot(index));
    }
    static void place(Player* player, const Point3F& position) {
        player->setPosition(position, Point3F(0.0f, 0.0f, 0.0f));
        player->setRenderPosition(position, Point3F(0.0f, 0.0f, 0.0f), 1.0f);
    }
    // The client's whole frame, ms after the previous one.
    static void clientFrame(Player* player, U32 ms, F32 seconds = 0.1f) {
        Sim::advanceBy(ms);
        player->advanceFrame(seconds);
    }
    // The server avatar's slots in a ghost update read by the client avatar.
    void receive(Player* server, Player* client) {
        U8 buffer[4096] = {};
        BitStream out(buffer, sizeof(buffer));
        server->packUpdate(mServer, Player::AnimationMask, &out);
        BitStream in(buffer, (out.getBitPosition() + 7) / 8);
        client->unpackUpdate(mClient, &in);
        EXPECT_FALSE(in.hasError());
    }
};

} // namespace

// Slot 7 on "fhnod" (1.5 s): rest 0.25, hold 0.75, attack rate 2, decay rate 3; frames of
// 0.1 s. A step runs its script, then its frames, then checks the slot.
TEST_F(PlayerBlendTimingTest, EachFlavourGivesTheSlotItsValueAndWindsDownToRest) {
    struct Step {
        const char* script; // on the avatar, or null
        U32 ms;             // before each frame
        U32 frames;
        F32 value;
        bool doAnim;
        bool cancel;
    };
    struct Case {
        const char* flavor;
        std::vector<Step> steps;
    };
    const char* play = "triggerBoneBlendAnimation(7, 1, 0)";
    const char* stop = "triggerBoneBlendAnimation(7, 0, 0)";
    // A wind-down received from the server starts its time again.
    const char* restart = "stopTalkingAnimation(7)";
    const Case cases[] = {
        {"1",
         {{play, 0, 1, 0.0f, true, false},
          {nullptr, 750, 1, 0.5f, true, false},
          {nullptr, 750, 1, 0.25f, false, false},
          {play, 0, 1, 0.0f, true, false},
          {nullptr, 300, 1, 0.2f, true, false},
          {stop, 0, 1, 0.25f, false, false}}},
        {"6",
         {{play, 0, 1, 0.0f, true, false},
          {nullptr, 750, 1, 0.5f, true, false},
          {nullptr, 750, 2, 0.75f, true, false},
          {stop, 0, 0, 0.75f, false, true},
          {restart, 0, 1, 0.75f, false, true},
          {nullptr, 300, 1, 0.55f, false, true},
          {nullptr, 600, 1, 0.25f, false, false}}},
        {"7",
         {{play, 0, 1, 0.0f, true, false},
          {nullptr, 750, 1, 0.5f, true, false},
          {nullptr, 750, 1, 0.75f, true, false},
          {nullptr, 300, 1, 0.75f, true, false},
          {stop, 150, 1, 0.85f, false, true},
          {nullptr, 225, 1, 0.25f, false, false}}},
        {"8",
         {{play, 0, 1, 0.0f, true, false},
          {nullptr, 750, 1, 0.5f, true, false},
          {nullptr, 1500, 1, 0.75f, true, false},
          {stop, 0, 1, 0.25f, false, false}}},
        {"4",
         {{"setBlendTargetValue(7, 0.75)", 0, 0, 0.25f, false, false},
          {play, 0, 1, 0.35f, true, false},
          {nullptr, 16, 1, 0.43f, true, false},
          {stop, 16, 1, 0.376f, false, true},
          {nullptr, 16, 13, 0.25122f, false, true},
          {nullptr, 16, 1, 0.25f, false, false}}},
        {"5",
         {{play, 0, 1, 0.25f, true, false},
          {nullptr, 750, 1, 0.25f, true, false},
          {stop, 750, 1, 0.25f, false, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flavour ") + c.flavor);
        Player* player = makeBlendPlayer(true);
        call(player, configure(7, "nod", c.flavor));
        const TSShapeInstance* instance = player->getShapeInstance();
        U32 stepNumber = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(stepNumber++));
            if (step.script) {
                call(player, step.script);
            }
            for (U32 i = 0; i < step.frames; ++i) {
                frame(player, step.ms);
            }
            const Player::BlendSlot& record = slot(player, 7);
            EXPECT_NEAR(record.position, step.value, 0.0001f);
            EXPECT_EQ(record.doAnim, step.doAnim);
            EXPECT_EQ(record.cancel, step.cancel);
            // A slot at rest has its thread paused; a playing thread shows the value.
            const bool resting = !step.doAnim && !step.cancel;
            EXPECT_EQ(instance->isThreadPlaying(record.thread), !resting);
            if (!resting && step.frames) {
                EXPECT_NEAR(instance->threadPosition(record.thread), step.value, 0.0001f);
            }
        }
    }
}

TEST_F(PlayerBlendTimingTest, AModulatingSlotFollowsTheAvatarWideRateScaleAndOffset) {
    Player* player = makeBlendPlayer(true);
    call(player, configure(7, "nod", "2"));
    call(player, "triggerBoneBlendAnimation(7, 1, 0)");
    struct Case {
        const char* script;
        F32 rate;
        F32 scale;
        F32 offset;
    };
    const Case cases[] = {
        {"setBlendRate(50)", 6.0f, 0.5f, 0.5f}, // one cycle in 2 pi / 6 = 1.05 s
        {"setBlendRate(100)", 12.0f, 0.5f, 0.5f},
        {"setBlendScale(20)", 12.0f, 0.2f, 0.5f},
        {"setBlendOffset(70)", 12.0f, 0.2f, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        call(player, c.script);
        F32 low = 1.0f;
        F32 high = 0.0f;
        for (U32 i = 0; i < 400; ++i) {
            frame(player, 16);
            const Player::BlendSlot& record = slot(player, 7);
            low = std::min(low, record.position);
            high = std::max(high, record.position);
            EXPECT_EQ(record.targetPosition, record.position);
        }
        const Player::BlendSlot& record = slot(player, 7);
        EXPECT_NEAR(record.blendRate, c.rate, 0.001f);
        EXPECT_NEAR(record.blendScale, c.scale, 0.001f);
        EXPECT_NEAR(record.blendOffset, c.offset, 0.001f);
        // The wave swings scale / 2 around the offset (the range of the last 400 frames
        // includes the approach from the previous settings).
        EXPECT_LE(low, c.offset - c.scale * 0.45f);
        EXPECT_GE(high, c.offset + c.scale * 0.45f);
    }
    // Wound down, the value returns to rest by 0.032 of the way a frame and then rests.
    call(player, "triggerBoneBlendAnimation(7, 0, 0)");
    const F32 before = slot(player, 7).position;
    frame(player, 16);
    EXPECT_NEAR(slot(player, 7).position, before + (0.25f - before) * 0.032f, 0.0001f);
    for (U32 i = 0; i < 400 && slot(player, 7).cancel; ++i) {
        frame(player, 16);
    }
    EXPECT_FALSE(slot(player, 7).cancel);
    EXPECT_FLOAT_EQ(slot(player, 7).position, 0.25f);
}

TEST_F(PlayerBlendTimingTest, TheDriftRuleCreepsForwardWrappingAboveOne) {
    Player* player = makeBlendPlayer(true);
    struct Case {
        S32 slot;
        const char* setup;
    };
    const Case cases[] = {
        {7, "configBoneBlendAnimation(7, \"nod\", 3, 0.25, 0, 0, 0, 0, 0, 1)"},
        {3, "assignBoneBlendAnimation(3, \"fhnod\")"}, // the drift slot, whatever its flavour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        call(player, c.setup);
        call(player, "triggerBoneBlendAnimation(" + std::to_string(c.slot) + ", 1, 0)");
        call(player, "setBoneBlendPosition(" + std::to_string(c.slot) + ", 0.5)");
        frame(player, 16);
        // Each frame adds 0.064 x (0.064 + 0.3 x (1 + sin)): between 0.0041 and 0.0425.
        const F32 moved = slot(player, c.slot).position - 0.5f;
        EXPECT_GE(moved, 0.0040f);
        EXPECT_LE(moved, 0.0426f);
        call(player, "setBoneBlendPosition(" + std::to_string(c.slot) + ", 0.999)");
        frame(player, 16);
        EXPECT_LT(slot(player, c.slot).position, 0.0416f);
        call(player, "triggerBoneBlendAnimation(" + std::to_string(c.slot) + ", 0, 0)");
        const F32 before = slot(player, c.slot).position;
        const F32 rest = slot(player, c.slot).defaultPosition;
        frame(player, 16);
        EXPECT_NEAR(slot(player, c.slot).position, before + (rest - before) * 0.064f, 0.0001f);
    }
}

// Slot 7 on "fhnod", replacing, attack time 0.1, decay time 0.9: the weight is worked out
// from the value before the frame's rule moves it.
TEST_F(PlayerBlendTimingTest, AReplacingSlotFadesItsWeightInAndOut) {
    struct Step {
        U32 ms;
        F32 weight;
    };
    struct Case {
        const char* flavor;
        const char* setup;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // Not begun, then values 0, 0.05, 0.1, 0.5, 0.9 and 0.95 before the frames.
        {"1",
         "",
         {{0, -0.01f}, {75, -0.01f}, {75, 0.5f}, {600, 1.0f}, {600, 1.0f}, {75, 1.0f}, {75, 0.5f}}},
        // Toward 1 at 2 x 0.025 a frame: values 0, 0.05, 0.0975, 0.1426 before the frames.
        {"4", "setBlendTargetValue(7, 1)", {{0, -0.01f}, {0, 0.5f}, {0, 0.975f}, {0, 1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flavour ") + c.flavor);
        Player* player = makeBlendPlayer(true);
        call(player, "configBoneBlendAnimation(7, \"nod\", " + std::string(c.flavor) +
                         ", 0, 0.1, 0.9, 2, 3, 1, 1)");
        if (c.setup[0]) {
            call(player, c.setup);
        }
        TSShapeInstance* instance = player->getShapeInstance();
        instance->boneBlendWeight = 0.7f;
        call(player, "triggerBoneBlendAnimation(7, 1, 0)");
        EXPECT_EQ(instance->boneBlendWeight, 0.0f);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.ms);
            frame(player, step.ms, 0.025f);
            EXPECT_NEAR(instance->boneBlendWeight, step.weight, 0.001f);
        }
    }
}

TEST_F(PlayerBlendTimingTest, WindingDownAnApproachingReplacementKeepsFullWeightPastDecay) {
    Player* player = makeBlendPlayer(true);
    call(player, "configBoneBlendAnimation(7, \"nod\", 4, 0, 0.1, 0.8, 2, 3, 1, 1)");
    TSShapeInstance* instance = player->getShapeInstance();
    call(player, "triggerBoneBlendAnimation(7, 1, 0)");
    call(player, "setBoneBlendPosition(7, 0.9)");
    call(player, "triggerBoneBlendAnimation(7, 0, 0)");
    struct Step {
        F32 value; // set before the frame
        F32 weight;
    };
    const Step steps[] = {{0.9f, 1.0f}, {0.4f, 0.5f}, {0.8f, 1.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        slot(player, 7).position = step.value;
        slot(player, 7).startTime = 5.0f; // begun
        frame(player, 16, 0.0f);
        EXPECT_NEAR(instance->boneBlendWeight, step.weight, 0.0001f);
    }
}

TEST_F(PlayerBlendTimingTest, TransitionsTakeTheCrossFadeOnAndTheFadesReturnWithoutSlots) {
    Player* player = makeBlendPlayer(true);
    call(player, configure(7, "nod", "4"));
    TSShapeInstance* instance = player->getShapeInstance();
    TSAnimThread* thread = slot(player, 7).thread;
    instance->layerCrossFade = 1.0f;
    call(player, "triggerBoneBlendAnimation(7, 1, 1)");
    struct Step {
        F32 seconds;
        F32 fade;
        bool transition;
    };
    const Step steps[] = {
        {0.4f, 0.001f, true}, {0.4f, 0.401f, true}, {0.4f, 0.801f, true}, {0.4f, 1.0f, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fade);
        frame(player, 16, step.seconds);
        EXPECT_NEAR(instance->layerCrossFade, step.fade, 0.0001f);
        EXPECT_EQ(slot(player, 7).transition, step.transition);
        EXPECT_EQ(thread->layered, step.transition);
        EXPECT_FALSE(thread->fadingOutLayer);
    }
    // Winding down, the thread fades out as the cancelled layer.
    call(player, "triggerBoneBlendAnimation(7, 0, 1)");
    frame(player, 16, 0.0f);
    EXPECT_TRUE(thread->layered);
    EXPECT_TRUE(thread->fadingOutLayer);
    EXPECT_NEAR(instance->layerCrossFade, 1.0f, 0.0001f); // no advance while cancelling

    // With no slot in transition and none replacing, both fades return by 10 x dt.
    Player* idle = makeBlendPlayer(true);
    TSShapeInstance* idleInstance = idle->getShapeInstance();
    idleInstance->layerCrossFade = 0.5f;
    idleInstance->boneBlendWeight = 0.5f;
    const F32 fades[][2] = {{0.7f, 0.3f}, {0.9f, 0.1f}, {1.0f, 0.0f}};
    for (const auto& expected : fades) {
        frame(idle, 16, 0.02f);
        EXPECT_NEAR(idleInstance->layerCrossFade, expected[0], 0.0001f);
        EXPECT_NEAR(idleInstance->boneBlendWeight, expected[1], 0.0001f);
    }
}

TEST_F(PlayerBlendTimingTest, SlotThreadsCarryTheReplacementFlagFromAssignment) {
    Player* player = makeBlendPlayer(true);
    call(player, configure(7, "nod", "1", "0", "1"));
    call(player, configure(8, "smile", "1", "0", "0"));
    EXPECT_TRUE(slot(player, 7).thread->weightedBlend);
    EXPECT_FALSE(slot(player, 8).thread->weightedBlend);
}

TEST_F(PlayerBlendTimingTest, AFinishedLayeredBlendClearsTheLayerNodes) {
    Player* player = makeBlendPlayer(true);
    call(player, configure(7, "nod", "1"));
    TSShapeInstance* instance = player->getShapeInstance();
    call(player, "triggerBoneBlendAnimation(7, 1, 1)");
    frame(player, 16, 0.0f);
    call(player, "triggerBoneBlendAnimation(7, 0, 1)");
    instance->fadeInNodes.set(3);
    instance->fadeOutNodes.set(4);
    struct Step {
        F32 fade; // set before the frame
        bool finished;
    };
    // A one-shot wound down in a transition plays on until the fade reaches 0.98.
    const Step steps[] = {{0.5f, false}, {0.97f, false}, {0.98f, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.fade);
        instance->layerCrossFade = step.fade;
        frame(player, 16, 0.0f);
        EXPECT_EQ(slot(player, 7).cancel, !step.finished);
        EXPECT_EQ(instance->fadeInNodes.test(3), !step.finished);
        EXPECT_EQ(instance->fadeOutNodes.test(4), !step.finished);
    }
    EXPECT_FALSE(instance->isThreadPlaying(slot(player, 7).thread));
}

TEST_F(PlayerBlendTimingTest, APlayingThreadOfARestingSlotIsShutDown) {
    Player* player = makeBlendPlayer(true);
    call(player, configure(9, "nod", "4", "0.3"));
    TSShapeInstance* instance = player->getShapeInstance();
    TSAnimThread* thread = slot(player, 9).thread;
    instance->setThreadPlaying(thread, true);
    instance->setThreadPosition(thread, 0.8f);
    slot(player, 9).position = 0.8f;
    CapturedLog log;
    frame(player, 16);
    EXPECT_EQ(log.containing("9 mismatch - enabled blend not active, shutting it down... "
                             "shapes/blend.dts")
                  .size(),
              1u);
    EXPECT_FALSE(instance->isThreadPlaying(thread));
    EXPECT_FLOAT_EQ(instance->threadPosition(thread), 0.3f);
    frame(player, 16);
    EXPECT_EQ(log.containing("mismatch").size(), 1u);
}

TEST_F(PlayerBlendTimingTest, TheHeadSlotsApproachTheirHoldValuesBySecondsElapsed) {
    Player* player = makeBlendPlayer(true);
    call(player, "lookLeftRight(1)"); // slot 0 holds 1
    call(player, "lookUpDown(-1)");   // slot 1 holds 0
    struct Step {
        U32 ms;
        F32 yaw;
        F32 pitch;
    };
    // The first frame only takes the time; no step passes the hold value.
    const Step steps[] = {{500, 0.5f, 0.5f},
                          {100, 0.6f, 0.4f},
                          {300, 0.9f, 0.1f},
                          {300, 1.0f, 0.0f},
                          {50, 1.0f, 0.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        frame(player, step.ms);
        EXPECT_NEAR(slot(player, 0).position, step.yaw, 0.0001f);
        EXPECT_NEAR(slot(player, 1).position, step.pitch, 0.0001f);
    }
}

TEST_F(PlayerBlendTimingTest, TheLoopSlotRunsFreeAndAWindDownStopsAtRest) {
    Player* player = makeBlendPlayer(true);
    call(player, "assignBoneBlendAnimation(2, \"fnsmile\")"); // 0.5 s, rest 0
    call(player, "triggerBoneBlendAnimation(2, 1, 0)");
    struct Step {
        const char* script;
        U32 ms;
        F32 value;
        bool cancel;
    };
    const Step steps[] = {
        {nullptr, 0, 0.0f, false}, // takes the time
        {nullptr, 100, 0.2f, false},
        {nullptr, 300, 0.8f, false},
        {nullptr, 200, 0.2f, false}, // wrapped
        {"triggerBoneBlendAnimation(2, 0, 0)", 300, 0.8f, true},
        {nullptr, 200, 0.0f, false}, // would pass the rest value: stops on it
        {nullptr, 200, 0.0f, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        if (step.script) {
            call(player, step.script);
        }
        frame(player, step.ms);
        EXPECT_NEAR(slot(player, 2).position, step.value, 0.0001f);
        EXPECT_EQ(slot(player, 2).cancel, step.cancel);
    }
    EXPECT_FLOAT_EQ(slot(player, 2).startTime, 0.0f);
}

// A frame ends with every playing slot thread at its value, and the threads of slots 0 to 3
// there too while paused; a paused general slot's thread keeps its place.
TEST_F(PlayerBlendTimingTest, AFrameEndsWithTheHeadLoopAndDriftThreadsAtTheirValues) {
    struct Case {
        S32 slot;
        std::string setup[2];
        F32 value;  // after the two frames
        F32 thread; // the thread's position then
    };
    // Drift slot 3 at rest 1 from 0.5: 0.064 of the way a frame.
    const F32 drift = 0.532f + (1.0f - 0.532f) * 0.064f;
    const Case cases[] = {
        {0, {"assignBoneBlendAnimation(0, \"fhnod\")", "lookLeftRight(1)"}, 0.8f, 0.8f},
        {1, {"assignBoneBlendAnimation(1, \"fhnod\")", "lookUpDown(-1)"}, 0.2f, 0.2f},
        {2, {"assignBoneBlendAnimation(2, \"fnsmile\")", "setBoneBlendPosition(2, 0.4)"}, 0.4f,
         0.4f},
        {3, {"assignBoneBlendAnimation(3, \"fhnod\")", "setBoneBlendPosition(3, 0.5)"}, drift,
         drift},
        {7, {configure(7, "nod", "4"), "setBoneBlendPosition(7, 0.6)"}, 0.6f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        Player* player = makeBlendPlayer(true);
        for (const std::string& script : c.setup) {
            call(player, script);
        }
        clientFrame(player, 16);
        clientFrame(player, 300); // the head slots move 0.3 in 0.3 s
        const Player::BlendSlot& record = slot(player, c.slot);
        const TSShapeInstance* instance = player->getShapeInstance();
        EXPECT_FALSE(instance->isThreadPlaying(record.thread));
        EXPECT_NEAR(record.position, c.value, 0.0001f);
        EXPECT_NEAR(instance->threadPosition(record.thread), c.thread, 0.0001f);
    }
}

// Slot 7 on "fhnod" (1.5 s) at rest 0.25 on the client; the server triggers it and the
// ghost update carries the trigger. A slot not in transition takes it before any frame.
TEST_F(PlayerBlendTimingTest, AReceivedTriggerTakesEffectBeforeTheNextFrame) {
    struct Step {
        const char* script; // on the server avatar, then received; or null
        U32 frameMs;        // a client frame this long after the previous step; 0 none
        bool doAnim;
        bool cancel;
        bool playing;
        F32 value;
    };
    struct Case {
        const char* flavor;
        std::vector<Step> steps;
    };
    const char* play = "triggerBoneBlendAnimation(7, 1, 0)";
    const Case cases[] = {
        // The one-shot's time starts with the update, not with the next frame.
        {"1",
         {{play, 0, true, false, true, 0.0f},
          {nullptr, 750, true, false, true, 0.5f},
          {"triggerBoneBlendAnimation(7, 0, 0)", 0, false, false, false, 0.25f}}},
        {"8",
         {{play, 0, true, false, true, 0.0f},
          {"triggerBoneBlendAnimation(7, 0, 0)", 0, false, false, false, 0.25f}}},
        // In transition the slot waits for the frame.
        {"8",
         {{play, 0, true, false, true, 0.0f},
          {"triggerBoneBlendAnimation(7, 0, 1)", 0, false, true, true, 0.0f},
          {nullptr, 16, false, false, false, 0.25f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flavour ") + c.flavor);
        Player* server = makeBlendPlayer();
        Player* client = makeBlendPlayer(true);
        call(client, configure(7, "nod", c.flavor));
        const TSShapeInstance* instance = client->getShapeInstance();
        U32 stepNumber = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(stepNumber++));
            if (step.script) {
                call(server, step.script);
                receive(server, client);
            }
            if (step.frameMs) {
                clientFrame(client, step.frameMs);
            }
            const Player::BlendSlot& record = slot(client, 7);
            EXPECT_EQ(record.doAnim, step.doAnim);
            EXPECT_EQ(record.cancel, step.cancel);
            EXPECT_EQ(instance->isThreadPlaying(record.thread), step.playing);
            EXPECT_NEAR(record.position, step.value, 0.0001f);
            if (step.playing) {
                EXPECT_NEAR(instance->threadPosition(record.thread), step.value, 0.0001f);
            }
        }
    }
}

// A slot the client has no sequence for gets no thread: a thread of some other sequence
// would pose the avatar over its action animation.
TEST_F(PlayerBlendTimingTest, AReceivedTriggerOfASlotWithoutASequenceStartsNoThread) {
    Player* server = makeBlendPlayer();
    Player* client = makeBlendPlayer(true);
    call(client, configure(9, "nosuch"));
    const U32 threads = client->getShapeInstance()->threads.size();
    call(server, "triggerBoneBlendAnimation(9, 1, 0)");
    receive(server, client);
    EXPECT_TRUE(slot(client, 9).doAnim);
    EXPECT_EQ(slot(client, 9).thread, nullptr);
    clientFrame(client, 16);
    EXPECT_EQ(client->getShapeInstance()->threads.size(), threads);
}

// Facing +y from the origin: the looked-at avatar's side and height set the face targets.
TEST_F(PlayerBlendTimingTest, TheFaceSolverAimsTheVariantSlotsOncePerUpdate) {
    struct Case {
        Point3F own;
        Point3F other;
        F32 yaw;      // slot 28's target minus its value
        F32 yawBody;  // slot 18's target
        bool yawStop; // slot 28's stopFinding
        F32 pitch;    // slot 27's target
        F32 pitchBody;
        bool pitchStop;
    };
    const F32 side = 0.25f * 0.70710678f;
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 0}, side, 2 * side + 0.5f, false, 0.0f, 0.5f, true},
        {{0, 0, 0}, {-1, 1, 0}, -side, 0.5f - 2 * side, false, 0.0f, 0.5f, true},
        {{0, 0, 1}, {1, 1, 0}, side, 2 * side + 0.5f, false, 1.2f, -1.5f, false},
        {{0, 0, 0}, {1, 1, 1}, side, 2 * side + 0.5f, false, 0.5f, 2.5f, false},
        {{0, 0, 0}, {0.005f, 1, 0}, 0.0f, 0.5f, true, 0.0f, 0.5f, true},
        {{0, 0, 0}, {0, 1, 0}, 0.0f, 0.5f, false, 0.0f, 0.5f, true}, // straight ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.other.x << " " << c.other.z);
        Player* player = makeBlendPlayer(true);
        Player* other = makeBlendPlayer(true);
        place(player, c.own);
        place(other, c.other);
        for (S32 index : {27, 28, 18, 19}) {
            call(player, configure(index, "nod", "4", "0.5"));
            slot(player, index).targetPosition = 0.5f;
        }
        call(player, "setLookAtObject(" + std::to_string(other->getId()) + ")");
        call(player, "setFaceObject(1, 1)");
        frame(player, 16, 0.0f);
        EXPECT_NEAR(slot(player, 28).targetPosition - slot(player, 28).position, c.yaw, 0.0001f);
        EXPECT_NEAR(slot(player, 18).targetPosition, c.yawBody, 0.0001f);
        EXPECT_EQ(slot(player, 28).stopFinding, c.yawStop);
        if (c.pitchStop) {
            EXPECT_EQ(slot(player, 27).targetPosition, slot(player, 27).position);
        } else {
            EXPECT_NEAR(slot(player, 27).targetPosition, c.pitch, 0.0001f);
        }
        EXPECT_NEAR(slot(player, 19).targetPosition, c.pitchBody, 0.0001f);
        EXPECT_EQ(slot(player, 27).stopFinding, c.pitchStop);
        // Once per update: moving the other avatar changes nothing until the next one.
        const F32 solved = slot(player, 18).targetPosition;
        place(other, Point3F(-1, 1, 0));
        frame(player, 16, 0.0f);
        EXPECT_EQ(slot(player, 18).targetPosition, solved);
    }
}

TEST_F(PlayerBlendTimingTest, AnUpdateOfTheSlotsLetsTheFaceSolverRunAgain) {
    Player* server = makeBlendPlayer();
    call(server, "setFaceObject(1, 1)");
    Player* player = makeBlendPlayer(true);
    Player* other = makeBlendPlayer(true);
    place(other, Point3F(1, 1, 0));
    for (S32 index : {27, 28}) {
        call(player, configure(index, "nod", "4", "0.5"));
    }
    call(player, "setLookAtObject(" + std::to_string(other->getId()) + ")");
    call(player, "setFaceObject(1, 1)");
    frame(player, 16, 0.0f);
    EXPECT_FALSE(slot(player, 28).stopFinding);
    const F32 first = slot(player, 18).targetPosition;
    EXPECT_GT(first, 0.5f);

    U8 buffer[4096] = {};
    BitStream out(buffer, sizeof(buffer));
    server->packUpdate(mServer, Player::AnimationMask, &out);
    BitStream in(buffer, (out.getBitPosition() + 7) / 8);
    player->unpackUpdate(mClient, &in);
    ASSERT_FALSE(in.hasError());
    // The update names no looked-at ghost; the test looks again from here.
    call(player, "setLookAtObject(" + std::to_string(other->getId()) + ")");
    place(other, Point3F(-1, 1, 0));
    frame(player, 16, 0.0f);
    EXPECT_LT(slot(player, 18).targetPosition, 0.5f);
}

TEST_F(PlayerBlendTimingTest, TheServerSolvesTheFaceAtOnce) {
    Player* player = makeBlendPlayer();
    Player* other = makeBlendPlayer();
    place(player, Point3F(0, 0, 0));
    place(other, Point3F(1, 1, 0));
    call(player, "setLookAtObject(" + std::to_string(other->getId()) + ")");
    call(player, "setFaceObject(1, 0)");
    EXPECT_NEAR(slot(player, 18).targetPosition, 2 * 0.25f * 0.70710678f + 0.5f, 0.0001f);
    EXPECT_TRUE(slot(player, 27).stopFinding);
}

TEST_F(PlayerBlendTimingTest, TheDanceSolverFollowsThePartnersEyeHeightAndOffset) {
    Player* player = makeBlendPlayer(true);
    Player* partner = makeBlendPlayer(true);
    place(player, Point3F(0, 0, 0.2f));
    place(partner, Point3F(1, 0, 0));
    call(player, "setLookAtObject(" + std::to_string(partner->getId()) + ")");
    call(player, "setDanceWith(1)");
    struct Step {
        U32 ms;
        Point3F partnerAt;
        F32 height; // slot 20's value
        F32 offset; // slot 22's value
        F32 phase;  // slot 20's attack time
    };
    const Step steps[] = {
        // From the records' 0.5 to 0.2 and 1: both changes capped.
        {16, {1, 0, 0}, -0.03f, 0.53f, 0.0f},
        {500, {1, 0, 0}, -0.03f, 0.53f, 1.0f},            // no change
        {500, {1.01f, 0, 0}, -0.03f, 0.555f, 2.0f},       // 0.01 x 2.5
        {500, {1.01f, 0, 0.004f}, -0.044f, 0.555f, 3.0f}, // -0.004 x 3.5
        {2000, {1.01f, 0, 0.004f}, -0.044f, 0.555f, 7.0f - 6.2831853f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.ms);
        place(partner, step.partnerAt);
        frame(player, step.ms, 0.0f);
        EXPECT_NEAR(slot(player, 20).position, step.height, 0.0001f);
        EXPECT_NEAR(slot(player, 22).position, step.offset, 0.0001f);
        EXPECT_NEAR(slot(player, 20).attackTime, step.phase, 0.0001f);
    }
}
