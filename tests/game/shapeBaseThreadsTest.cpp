// ShapeBase script threads through script calls, server ticks and client frames: a sequence
// already playing left running unless forced, "onEndSequence" once at each end of a
// sequence that does not loop (and a callback that deletes the object), and a client thread
// that runs back to the pause position it was given.
#include "game/shapeBase.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "shapeBaseTestSupport.h"
#include "support/scriptRun.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Plays sequences on a server object and, where a test needs one, on a ghost, and compares the
// positions read from their shape instances. Server time moves through ticks, in steps of 0.032 s,
// and ghost time through advanceFrame, in seconds. State crosses only when send packs the thread
// masks and unpacks them into the ghost, so until then the two run apart. The script callback from
// SetUp collects ended slots in $ends and the last object in $ender. mObjects owns the shapes and
// must be cleared before the datablock they use is deleted.
class ShapeThreadTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/arm.dts", ShapeTestFiles::skeletonWith({}));
        run("datablock ShapeBaseData(Arm) { shapeFile = \"shapes/arm.dts\"; };"
            "$ends = \"\";"
            "function Arm::onEndSequence(%db, %obj, %slot) {"
            "  $ends = $ends @ %slot @ \" \"; $ender = %obj; }");
        mData = asShapeBaseData(Sim::lookupObject("Arm"));
        char error[256] = {};
        ASSERT_TRUE(mData && mData->preloadResources(true, error, sizeof(error))) << error;
    }
    void TearDown() override {
        mObjects.clear();
        run("Arm.delete(); $ends = \"\"; $ender = \"\";");
        ResManager::destroy();
    }

    ShapeBase* make(bool ghost = false) {
        ShapeBase* object = mObjects.make(mData, ghost);
        EXPECT_NE(object, nullptr);
        return object;
    }
    // The slot must already have a sequence, because its thread pointer is passed straight on.
    static F32 position(ShapeBase* object, U32 slot) {
        return object->getShapeInstance()->threadPosition(object->scriptThread(slot).thread);
    }
    static void ticks(ShapeBase* object, U32 count) {
        for (U32 i = 0; i < count; ++i) {
            object->tick(nullptr);
        }
    }
    // The server's thread updates carried to the ghost.
    static void send(ShapeBase* server, ShapeBase* ghost) {
        ShapeTestFiles::PackTrip trip;
        trip.pack(*server, ShapeBase::ThreadMasks);
        trip.unpack(*ghost);
        // Drops the bits just carried, so a later dirty check shows only what changed since.
        server->clearDirtyBits(ShapeBase::ThreadMasks);
    }

    WorkingFolder mWorking;
    ShapeBaseData* mData = nullptr;
    ShapeTestFiles::ShapeObjects mObjects;
};

using ShapeTestFiles::runOn;

} // namespace

TEST_F(ShapeThreadTest, ASequenceAlreadyPlayingRunsOnUnlessForced) {
    ShapeBase* server = make();
    ShapeBase* ghost = make(true);
    ASSERT_EQ(runOn(server, "return %o.playThread(1, \"run\");"), "1");
    send(server, ghost);
    ticks(server, 8);
    // Eight ticks of 0.032 s make 0.256 s, so both sides stand at the same place in the one-second
    // sequence.
    ghost->advanceFrame(0.256f);
    ASSERT_NEAR(position(server, 1), 0.256f, 1e-4f);

    struct Step {
        const char* script;
        bool restarted;
    };
    // The steps build on each other. The first leaves the thread at 0.256, and eight ticks then
    // take it to 0.512. The forced replay puts it back to 0, and eight more ticks bring it to
    // 0.256 again, where the third step finds it.
    const Step steps[] = {
        {"return %o.playThread(1, \"run\");", false},
        {"return %o.forceReplayThread(1, \"run\");", true},
        {"return %o.playThread(1, \"run\");", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.script);
        EXPECT_EQ(runOn(server, step.script), "1");
        EXPECT_EQ(server->scriptThread(1).forceReplay, step.restarted);
        EXPECT_EQ((server->dirtyMask() & ShapeBase::ThreadMask1) != 0, step.restarted);
        EXPECT_NEAR(position(server, 1), step.restarted ? 0.0f : 0.256f, 1e-4f);
        // Only a forced replay restarts the client's thread of the same sequence.
        send(server, ghost);
        EXPECT_NEAR(position(ghost, 1), step.restarted ? 0.0f : 0.256f, 1e-4f);
        // The ghost must use up the replay flag, or the order to restart would linger on its
        // thread.
        EXPECT_FALSE(ghost->scriptThread(1).forceReplay);
        ticks(server, 8);
        ghost->advanceFrame(0.256f);
    }
    // A thread that plays already cannot be played again; a stopped one cannot stop.
    EXPECT_EQ(runOn(server, "return %o.playThread(1) @ %o.stopThread(1) @ %o.stopThread(1);"), "010");
}

TEST_F(ShapeThreadTest, ASequenceThatDoesNotLoopEndsOnceAtEachEnd) {
    ShapeBase* server = make();
    ShapeBase* ghost = make(true);
    ASSERT_EQ(runOn(server, "return %o.playThread(2, \"wave\");"), "1");
    send(server, ghost);
    struct Step {
        const char* name;
        const char* script;
        U32 ticks;
        const char* ends;
        F32 position;
    };
    // Traced at 0.032 s a tick: 30 ticks reach 0.96; 10 more would reach 1.28 but stop at 1.0 with
    // one callback. Forty ticks backwards stop at 0 with one more, and the looping "run" wraps
    // from 1.28 to 0.28 without any.
    const Step steps[] = {
        {"not yet at the end", "", 30, "", 0.96f},
        {"at the end and beyond", "", 10, "2 ", 1.0f},
        {"backwards to the start", "%o.setThreadDir(2, false);", 40, "2 ", 0.0f},
        {"the looping sequence never ends", "%o.playThread(2, \"run\");", 40, "", 0.28f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        runOn(server, step.script);
        run("$ends = \"\";");
        ticks(server, step.ticks);
        EXPECT_EQ(Con::getVariableValue("$ends"), std::string(step.ends));
        EXPECT_NEAR(position(server, 2), step.position, 1e-4f);
    }
    EXPECT_EQ(Con::getVariableValue("$ender"), std::to_string(server->getId()));

    // A client reaching the end holds it without a callback.
    run("$ends = \"\";");
    // Nothing was sent after the first playThread, so the ghost still plays "wave" forwards. Forty
    // frames make 1.28 s, enough to pass the end.
    for (U32 i = 0; i < 40; ++i) {
        ghost->advanceFrame(0.032f);
    }
    EXPECT_TRUE(ghost->scriptThread(2).atEnd);
    EXPECT_EQ(position(ghost, 2), 1.0f);
    EXPECT_EQ(Con::getVariableValue("$ends"), std::string(""));
}

TEST_F(ShapeThreadTest, AnEndCallbackThatDeletesTheObjectEndsTheTick) {
    // Replaces the callback from SetUp, which defines its own again for the next test.
    run("function Arm::onEndSequence(%db, %obj, %slot) { $ends = $ends @ %slot; %obj.delete(); }");
    // This pointer turns null when the script deletes the object, which ends the loop below before
    // a dead object is ticked.
    SimObjectPtr<ShapeBase> object = make();
    runOn(object, "%o.playThread(0, \"wave\"); %o.playThread(3, \"wave\");");
    for (U32 i = 0; i < 40 && !object.isNull(); ++i) {
        object->tick(nullptr);
    }
    EXPECT_TRUE(object.isNull());
    // Slots 0 and 3 reach their end in the same tick. Only slot 0 may report, because its callback
    // has already deleted the object.
    EXPECT_EQ(Con::getVariableValue("$ends"), std::string("0"));
}

TEST_F(ShapeThreadTest, AClientRunsBackToThePausePositionAndHoldsThere) {
    ShapeBase* server = make();
    ShapeBase* ghost = make(true);
    runOn(server, "%o.playThread(0, \"wave\");");
    send(server, ghost);
    ghost->advanceFrame(0.8f);
    ASSERT_NEAR(position(ghost, 0), 0.8f, 1e-4f);

    // The server jumps to the position at once; the pause position travels in 4 bits.
    ASSERT_EQ(runOn(server, "return %o.pauseThread(0, 0.5);"), "1");
    EXPECT_NEAR(position(server, 0), 0.5f, 1e-4f);
    send(server, ghost);
    // Four bits hold 0 to 15, so 0.5 becomes 7.5 and is cut to 7, and the ghost aims for 7/15,
    // about 0.467.
    const F32 target = 7.0f / 15.0f;
    F32 last = position(ghost, 0);
    U32 frames = 0;
    // From 0.8 down to 0.467 takes about 21 frames of 0.016 s; the limit of 100 only keeps a
    // thread that never pauses from hanging the test.
    while (ghost->scriptThread(0).state != ShapeBase::Thread::Pause && frames < 100) {
        ghost->advanceFrame(0.016f);
        const F32 now = position(ghost, 0);
        EXPECT_LE(now, last) << "frame " << frames; // backwards all the way
        last = now;
        ++frames;
    }
    ASSERT_EQ(ghost->scriptThread(0).state, ShapeBase::Thread::Pause);
    EXPECT_FALSE(ghost->scriptThread(0).forward);
    // This field is back at 0 on arrival; the place where the thread is held is read from the
    // shape instance.
    EXPECT_EQ(ghost->scriptThread(0).position, 0.0f);
    EXPECT_NEAR(position(ghost, 0), target, 1e-5f);
    EXPECT_GT(frames, 10u); // it ran there rather than jumping
    // Half a second would carry a running thread well away, so an unchanged position shows that
    // the pause holds.
    ghost->advanceFrame(0.5f);
    EXPECT_NEAR(position(ghost, 0), target, 1e-5f);
}
