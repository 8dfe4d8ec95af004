// Timed effect channels of game objects: the "oe_" methods and their refusals, expiry in
// the tick, the channels' bits in ghost updates, and the callbacks a ghost's script hears
// for each kind of change.
#include "game/gameBase.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A registered server object and a registered ghost that reads its updates.
class EffectsTest : public testing::Test {
protected:
    void SetUp() override {
        mDataBlock = new GameBaseData;
        ASSERT_TRUE(mDataBlock->addToSim());
        mServer = new GameBase;
        mServer->setDataBlock(mDataBlock);
        ASSERT_TRUE(mServer->addToSim());
        mGhost = new GameBase;
        mGhost->setNetFlags(NetObject::IsGhost);
        mGhost->setDataBlock(mDataBlock);
        ASSERT_TRUE(mGhost->addToSim());
        mId = std::to_string(mServer->getId());
        // Each callback appends its letter, the channel and, for A and D, the effect type to $oe,
        // so the string records which callbacks ran and in what order.
        run("function GameBase::oe_OnActivate(%this, %c, %t) { $oe = $oe @ \"A\" @ %c @ \":\" @ %t "
            "@ \" \"; }"
            "function GameBase::oe_OnDeactivate(%this, %c, %t) { $oe = $oe @ \"D\" @ %c @ \":\" @ "
            "%t @ \" \"; }"
            "function GameBase::oe_OnChangedParams(%this, %c, %t) { $oe = $oe @ \"P\" @ %c @ \" "
            "\"; }"
            "function GameBase::oe_OnChangedTiming(%this, %c, %t) { $oe = $oe @ \"T\" @ %c @ \" "
            "\"; }"
            "function GameBase::oe_OnChangedUnknown(%this, %c, %t) { $oe = $oe @ \"U\" @ %c @ \" "
            "\"; }");
        Con::setVariableValue("$oe", "");
    }
    void TearDown() override {
        mGhost->deleteSelf();
        mServer->deleteSelf();
        mDataBlock->deleteSelf();
    }

    // The server's effects reach the ghost; what its script heard.
    std::string update() {
        // A change on the server has to mark the effects dirty. Clearing the bits after packing
        // makes the next call of update prove it again.
        EXPECT_TRUE(mServer->dirtyMask() & GameBase::TimedEffectsMask);
        U8 buffer[512] = {};
        BitStream out(buffer, sizeof(buffer));
        mServer->packUpdate(nullptr, GameBase::TimedEffectsMask, &out);
        mServer->clearDirtyBits(~0u);
        BitStream in(buffer, sizeof(buffer));
        // $oe is emptied right before the ghost reads, so the result holds this update's callbacks
        // only. The ghost keeps its channels between calls; what it reports is the difference from
        // the update before.
        Con::setVariableValue("$oe", "");
        mGhost->unpackUpdate(nullptr, &in);
        return Con::getVariableValue("$oe");
    }
    std::string call(const std::string& method) {
        return run("return " + mId + "." + method + ";");
    }

    GameBaseData* mDataBlock = nullptr;
    GameBase* mServer = nullptr;
    GameBase* mGhost = nullptr;
    std::string mId;
};

} // namespace

TEST_F(EffectsTest, SevenChannelsThenNone) {
    for (S32 channel = 0; channel < 7; ++channel) {
        EXPECT_EQ(call("oe_Begin(" + std::to_string(40 + channel) + ")"), std::to_string(channel));
    }
    EXPECT_EQ(call("oe_Begin(50)"), "-1");
    EXPECT_EQ(update(), "A0:40 A1:41 A2:42 A3:43 A4:44 A5:45 A6:46 ");
    // Both calls fall between two updates, so the ghost never sees channel 3 idle. It sees type 43
    // turn into 9 and reports a deactivation followed by an activation.
    call("oe_Stop(3)");
    EXPECT_EQ(call("oe_Begin(9, 500)"), "3");
    EXPECT_EQ(mServer->effectChannel(3).timeFinishMs - mServer->effectChannel(3).timeBeginMs, 500u);
    EXPECT_EQ(mServer->effectChannel(0).timeFinishMs - mServer->effectChannel(0).timeBeginMs,
              10000u);
    // Channel 3 changed type; every other active channel reports an unknown change.
    EXPECT_EQ(update(), "U0 U1 U2 D3:43 A3:9 U4 U5 U6 ");
}

TEST_F(EffectsTest, RefusedCalls) {
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"oe_Stop(7)", "GameBase::oe_Stop() - channel 7 is out of range [0, 6]. "},
        {"oe_Stop(5)", "GameBase::oe_Stop() - channel 5 is not active. "},
        {"oe_SetTimeRemaining(-1, 5)",
         "GameBase::oe_SetTimeRemaining() - channel -1 is out of range"},
        {"oe_SetParamF32(1, 7, 0.5)",
         "GameBase::oe_SetParamF32() - paramNum 7 is out of range [0, 6]. "},
        {"oe_SetParamS32(1, 0, 40000)",
         "GameBase::oe_SetParamS32() - value 40000 is out of range [-32767, 32767]. "},
        {"oe_SetParamF32(1, 0, 1.5)",
         "GameBase::oe_SetParamF32() - value 1.500000 is out of range [0.0, 1.0]. "},
    };
    // Channels 0 and 1 are active and 5 is not, so the calls on channel 1 pass the channel checks
    // and reach the checks of parameter number and value.
    call("oe_Begin(1)");
    call("oe_Begin(2)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CapturedLog log;
        call(c.call);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    // Out-of-range values are refused: the parameters keep their values.
    EXPECT_EQ(mServer->effectChannel(1).intParams[0], 0);
    EXPECT_EQ(mServer->effectChannel(1).floatParams[0], 0.0f);
}

TEST_F(EffectsTest, ParametersAndTimingChanges) {
    call("oe_Begin(5)");
    // A value 0.1 of a step above a step: a change of 0.00001 stays in the step.
    const F32 base = 1000.1f / 65535.0f;
    call("oe_SetParamF32(0, 2, " + std::to_string(base) + ")");
    call("oe_SetParamS32(0, 6, -300)");
    // Parameters set before the ghost knows the effect arrive with its activation and cause no P
    // of their own.
    EXPECT_EQ(update(), "A0:5 ");
    EXPECT_EQ(mGhost->effectChannel(0).intParams[6], -300);
    EXPECT_NEAR(mGhost->effectChannel(0).floatParams[2], base, 1.0f / 65535.0f);

    call("oe_SetParamF32(0, 2, " + std::to_string(base + 0.00001f) + ")");
    EXPECT_EQ(update(), "U0 ");
    call("oe_SetParamF32(0, 2, " + std::to_string(base + 0.01f) + ")");
    EXPECT_EQ(update(), "P0 ");
    call("oe_SetParamS32(0, 6, -301)");
    EXPECT_EQ(update(), "P0 ");

    // Both new times start from the same remaining time, so the second call moves the finish by 30
    // ms from the first. A shift of 15 ms is too small to count as a timing change and is reported
    // as U.
    const U32 remaining = mServer->effectChannel(0).timeFinishMs - Sim::currentTime();
    call("oe_SetTimeRemaining(0, " + std::to_string(remaining + 15) + ")");
    EXPECT_EQ(update(), "U0 ");
    call("oe_SetTimeRemaining(0, " + std::to_string(remaining + 45) + ")");
    EXPECT_EQ(update(), "T0 ");
    call("oe_Stop(0)");
    // The type is 0, not 5, when a channel just ends; D carries the old type where another effect
    // takes over the channel.
    EXPECT_EQ(update(), "D0:0 ");
}

TEST_F(EffectsTest, LongTimesTravelHeldTo1023TensOfMs) {
    call("oe_Begin(1)");
    call("oe_SetTimeRemaining(0, 12000)");
    CapturedLog log;
    // Times are sent in tens of ms: 12000 becomes 1200, over the limit, and is held to 1023, so
    // the ghost's effect ends after 10230 ms. The log is opened before packing, where the warning
    // comes from.
    update();
    EXPECT_EQ(log.containing("GameBase::OrblyEffect::packUpdate() - dTimeFinish = 1200 out of "
                             "range: [-1023, 1023]")
                  .size(),
              1u);
    EXPECT_EQ(mGhost->effectChannel(0).timeFinishMs - Sim::currentTime(), 10230u);
}

TEST_F(EffectsTest, ExpiredEffectsStopInTheTick) {
    call("oe_Begin(1, 100)");
    call("oe_Begin(2, 1000)");
    update();
    // Advancing by exactly 100 ms puts the time on the first effect's finish, which is enough to
    // end it.
    Sim::advanceBy(100);
    mServer->tick(nullptr);
    EXPECT_FALSE(mServer->effectChannel(0).active);
    EXPECT_TRUE(mServer->effectChannel(1).active);
    EXPECT_EQ(update(), "D0:0 U1 ");
}

// A cut update leaves every channel as it was.
TEST_F(EffectsTest, ACutUpdateChangesNoChannel) {
    call("oe_Begin(1)");
    call("oe_SetParamS32(0, 0, 77)");
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    mServer->packUpdate(nullptr, GameBase::TimedEffectsMask, &out);
    const U32 bits = out.getBitPosition();
    // (bits - 1) / 8 whole bytes leave out the last 1 to 8 bits: 81 bits give 10 bytes, 80 bits
    // give 9. Channel 0 itself may lie wholly before the cut, so the ghost has to read the
    // complete update before it applies any channel.
    BitStream in(buffer, (bits - 1) / 8);
    mGhost->unpackUpdate(nullptr, &in);
    EXPECT_FALSE(mGhost->effectChannel(0).active);
    EXPECT_EQ(Con::getVariableValue("$oe"), std::string(""));
}
