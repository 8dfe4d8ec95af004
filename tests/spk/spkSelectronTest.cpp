// Selectrons on the client's frame list: the datablock's lists on the wire and the registry
// by selection style, startSelectron's refusals, and the phases main, deselect and done with
// the deletion after the last effect.
#include "spkTestEffects.h"

#include "spk/sparkwork.h"
#include "spk/spkPhrase.h"
#include "spk/spkSelectron.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/tickList.h"
#include "sim/sceneObject.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Follows a selectron from the script call startSelectron to its deletion, with time moved by
// hand. SetUp makes the connection to the server first, because a selectron joins that
// connection's group and cannot be registered without it. It then declares PlayerPick with one
// effect in each of its three lists and preloads it, which enters it in the registry that
// startSelectron searches. The tests step through the phases with frames() and compare the state,
// the starts counted in gCounts and the $log text written by the script callbacks.
constexpr U32 PlayerType = 0x4000;
// The script texts repeat both values as literals, and an expected log line shows PlayerType as
// 4000, so they have to change together.
constexpr U32 ItemType = 0x0100;

class spkSelectronTest : public testing::Test {
protected:
    void SetUp() override {
        gCounts = TestEffectCounts();
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
        // The times are set against frames of 32 ms: the halo's fade-out of 0.064 s is two frames,
        // and the deselect effect of 0.1 s ends between the third frame (96 ms) and the fourth
        // (128 ms). A mainDur of -1 makes the main phase last until it is stopped.
        run("datablock spkChoreographerData(GlowHalo) { category = \"test\"; };"
            "datablock spkEffectWrapperData(HaloFx) { effect = GlowHalo; lifetime = -1;"
            "  fadeOutTime = 0.064; };"
            "datablock spkEffectWrapperData(PickFx) { effect = GlowHalo; lifetime = -1; };"
            "datablock spkEffectWrapperData(DropFx) { effect = GlowHalo; lifetime = 0.1; };"
            "datablock spkSelectronData(PlayerPick) { mainDur = -1; selectionTypeStyle = 2;"
            "  selectionTypeMask = 0x4000; addMainEffect = HaloFx;"
            "  addSelectEffect = PickFx; addDeselectEffect = DropFx; };"
            "function spkSelectronData::onActivate(%this, %id) { $log = $log @ \"on \"; }"
            "function spkSelectronData::onDeactivate(%this, %id) { $log = $log @ \"off \"; }"
            "$log = \"\";");
        mData = dynamic_cast<spkSelectronData*>(Sim::lookupObject("PlayerPick"));
        ASSERT_NE(mData, nullptr);
        preloadOnClient(mData);
        mPicked = new SceneObject;
        mPicked->setTypeMask(PlayerType);
        ASSERT_TRUE(mPicked->addToSimNamed("Picked"));
    }
    void TearDown() override {
        mPicked->deleteSelf();
        NetConnection::setConnectionToServer(nullptr);
        // Null when the test has closed the connection itself. Selectrons still alive go with the
        // connection, so it is deleted before the datablocks they play from.
        if (mConnection) {
            mConnection->deleteSelf();
        }
        run("PlayerPick.delete(); HaloFx.delete(); PickFx.delete(); DropFx.delete();"
            "GlowHalo.delete();");
    }

    // Passing false preloads for the client's side: effect ids from the stream become pointers,
    // and the datablock enters the selection registry. The assertion leaves only this helper, so a
    // test goes on after a failure here.
    static void preloadOnClient(spkSelectronData* data) {
        char error[128] = "";
        ASSERT_TRUE(data->preloadResources(false, error, sizeof(error))) << error;
    }
    // Client frames of 32 ms with the event queue advanced alongside.
    static void frames(U32 count) {
        // The clock moves before the tick, so the tick already sees the time of its own frame.
        for (U32 i = 0; i < count; ++i) {
            Sim::advanceBy(TickList::TickMs);
            TickList::client().advanceClientTime(TickList::TickMs, true);
        }
    }
    // The script returns the new object's id as text. A refusal returns "0", which finds no
    // object, so callers check for null before using the result.
    spkSelectron* startOn(const char* object, const char* style) {
        const std::string text =
            run(std::string("return startSelectron(") + object + ", " + style + ");");
        return dynamic_cast<spkSelectron*>(Sim::lookupObjectById(SimObjectId(std::stoi(text))));
    }

    GameConnection* mConnection = nullptr;
    spkSelectronData* mData = nullptr;
    SceneObject* mPicked = nullptr;
};

} // namespace

TEST_F(spkSelectronTest, TheDatablockSendsItsFieldsAndThreeLists) {
    EXPECT_EQ(run("return PlayerPick.addMainEffect;"), "") << "the field only appends";
    // A second assignment adds to the list: main then holds HaloFx and PickFx, in that order.
    run("PlayerPick.addMainEffect = PickFx; PlayerPick.numSelectLoops = 3;"
        "PlayerPick.deselectDur = 0.5;");
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    mData->packToStream(&out);
    spkSelectronData copy;
    BitStream in(buffer, sizeof(buffer));
    copy.unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    // The stream carries effect ids only; the lists can be compared by pointer once preloading has
    // looked them up.
    preloadOnClient(&copy);
    EXPECT_EQ(copy.mainDur, -1.0f);
    EXPECT_EQ(copy.deselectDur, 0.5f);
    // Script knows this member as numSelectLoops.
    EXPECT_EQ(copy.selectRepeats, 3);
    EXPECT_EQ(copy.selectionTypeStyle, 2);
    EXPECT_EQ(copy.selectionTypeMask, PlayerType);
    const std::vector<spkEffectWrapperData*>& main =
        copy.lists[spkSelectronData::MainList].effects();
    ASSERT_EQ(main.size(), 2u);
    EXPECT_EQ(main[1], Sim::lookupObject("PickFx"));
    ASSERT_EQ(copy.lists[spkSelectronData::DeselectList].effects().size(), 1u);
    EXPECT_EQ(copy.lists[spkSelectronData::DeselectList].effects()[0],
              Sim::lookupObject("DropFx"));
    run("PlayerPick.reset();");
    for (const spkEffectList& list : mData->lists) {
        EXPECT_TRUE(list.effects().empty());
    }
}

// The effect is deleted between the server's pack and the client's preload.
TEST_F(spkSelectronTest, AnUnknownEffectIdIsLoggedWithItsListAndLeftEmpty) {
    run("datablock spkEffectWrapperData(GoneFx) { effect = GlowHalo; };"
        "datablock spkSelectronData(GonePick) { addSelectEffect = GoneFx; };");
    auto* sender = dynamic_cast<spkSelectronData*>(Sim::lookupObject("GonePick"));
    ASSERT_NE(sender, nullptr);
    // Noted while the effect still exists, for the message expected later.
    const SimObjectId goneId = Sim::lookupObject("GoneFx")->getId();
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    sender->packToStream(&out);
    run("GonePick.delete(); GoneFx.delete();");

    spkSelectronData copy;
    BitStream in(buffer, sizeof(buffer));
    copy.unpackFromStream(&in);
    // The reader spans the whole buffer, so reading too far would raise no error; equal positions
    // show that it took exactly what was written.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    CapturedLog log;
    preloadOnClient(&copy);
    char expected[128];
    snprintf(expected, sizeof(expected),
             "spkSelectronData::expand_fx_list() -- bad datablockId: 0x%x (select)", goneId);
    EXPECT_EQ(log.containing(expected).size(), 1u);
    const spkEffectList& list = copy.lists[spkSelectronData::SelectList];
    // The unknown effect keeps its place as a null entry, so users of the list must allow for
    // null, as spkPhrase::init does.
    ASSERT_EQ(list.effects().size(), 1u);
    EXPECT_EQ(list.effects()[0], nullptr);
}

TEST_F(spkSelectronTest, TheRegistryGivesTheFirstDatablockServingStyleAndType) {
    run("datablock spkSelectronData(AnyPick) { selectionTypeStyle = 2; };"
        "datablock spkSelectronData(ItemPick) { selectionTypeStyle = 5;"
        "  selectionTypeMask = 0x0100; };");
    spkSelectronData* any = dynamic_cast<spkSelectronData*>(Sim::lookupObject("AnyPick"));
    spkSelectronData* item = dynamic_cast<spkSelectronData*>(Sim::lookupObject("ItemPick"));
    ASSERT_TRUE(any && item);
    // Being declared is not enough to be found; preloading makes the entry.
    EXPECT_EQ(Sparkwork::findSelectronData(ItemType, 5), nullptr) << "not preloaded here yet";
    preloadOnClient(any);
    preloadOnClient(item);
    preloadOnClient(any); // listed once
    struct Case {
        U32 typeMask;
        U8 style;
        spkSelectronData* expected;
    };
    // PlayerPick and AnyPick both serve a player in style 2, and the one preloaded first wins.
    // PlayerPick's mask shuts out items, so those fall to AnyPick, which sets no mask and takes
    // them. One shared bit is enough: 0x4100 & 0x0100 is not zero, so ItemPick serves the combined
    // type. Style 0 finds nothing.
    const Case cases[] = {{PlayerType, 2, mData}, {ItemType, 2, any},
                          {ItemType | PlayerType, 5, item}, {PlayerType, 5, nullptr},
                          {ItemType, 0, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typeMask << "/" << S32(c.style));
        EXPECT_EQ(Sparkwork::findSelectronData(c.typeMask, c.style), c.expected);
    }
    run("ItemPick.delete();");
    EXPECT_EQ(Sparkwork::findSelectronData(ItemType, 5), nullptr) << "left when destroyed";
    EXPECT_TRUE(any->isInRegistry());
    // The end of a mission empties the registry but leaves the datablocks alive.
    run("spkEndMissionNotify();");
    EXPECT_FALSE(any->isInRegistry());
    EXPECT_EQ(Sparkwork::findSelectronData(PlayerType, 2), nullptr);
    run("AnyPick.delete();");
    // PlayerPick was taken out with the others, so it is entered again before TearDown deletes it.
    preloadOnClient(mData);
}

TEST_F(spkSelectronTest, StartSelectronRefusesWhatItCannotServe) {
    CapturedLog log;
    EXPECT_EQ(run("return startSelectron(NoSuchThing, 2);"), "0");
    EXPECT_EQ(log.containing("startSelectron() -- failed to find selected object "
                             "[NoSuchThing].")
                  .size(),
              1u);
    EXPECT_EQ(run("return startSelectron(Picked, 7);"), "0");
    EXPECT_EQ(log.containing("startSelectron() -- failed to match object-type (4000/7) to a "
                             "selection-effect.")
                  .size(),
              1u);
    // Only the registered pointer is cleared; TearDown still deletes the connection through
    // mConnection.
    NetConnection::setConnectionToServer(nullptr);
    EXPECT_EQ(run("return startSelectron(Picked, 2);"), "0");
    EXPECT_EQ(log.containing("spkSelectron: failed to register selectron instance.").size(),
              1u);
    // None of the three refusals may have reached onActivate.
    EXPECT_EQ(run("return $log;"), "");
}

TEST_F(spkSelectronTest, ASelectionPlaysUntilStoppedThenDeselectsAndGoes) {
    run("datablock spkSelectronData(NoExtra) { selectionTypeStyle = 9; };");
    spkSelectron* selectron = startOn("Picked", "2");
    ASSERT_NE(selectron, nullptr);
    const SimObjectId id = selectron->getId();
    EXPECT_EQ(selectron->getGroup(), mConnection) << "it goes with the connection";
    EXPECT_FALSE(selectron->isGhostable());
    EXPECT_EQ(run("return $log;"), "on ");
    // The activation callback runs within startSelectron, but the phases begin only with the next
    // client frame.
    EXPECT_EQ(selectron->state(), spkSelectron::Inactive);
    frames(1);
    EXPECT_EQ(selectron->state(), spkSelectron::Main);
    EXPECT_EQ(gCounts.starts, 2u) << "main and select effects";
    frames(30);
    EXPECT_EQ(selectron->state(), spkSelectron::Main) << "an endless main phase";
    // The request is acted on in the following frame, not within the call.
    run(std::to_string(id) + ".stopSelectron();");
    frames(1);
    EXPECT_EQ(selectron->state(), spkSelectron::Deselect);
    EXPECT_EQ(gCounts.starts, 3u) << "the deselect effect";
    EXPECT_NE(selectron->eventFlags() & spkSelectron::DeselectEntered, 0);
    EXPECT_EQ(selectron->phrase(spkSelectronData::SelectList)->runningCount(), 0u)
        << "the select effects are interrupted";
    U32 framesToDone = 0;
    // The cap of 20 frames turns a selectron that never finishes into a failed expectation instead
    // of a hang.
    while (selectron->state() != spkSelectron::Done && framesToDone < 20) {
        frames(1);
        ++framesToDone;
    }
    // 0.1 s is 3.125 frames, and the bounds leave room for where within a frame the effect starts
    // and ends.
    EXPECT_GE(framesToDone, 3u) << "the 0.1 s deselect effect plays out";
    EXPECT_LE(framesToDone, 5u);
    EXPECT_EQ(selectron->state(), spkSelectron::Done);
    EXPECT_EQ(run("return $log;"), "on off ");
    // The endless main phase counts its halo's 64 ms fade-out: gone 564 ms after the end.
    frames(17);
    // 17 frames are 544 ms, still short of 564; the eighteenth makes 576.
    EXPECT_NE(Sim::lookupObjectById(id), nullptr);
    frames(1);
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    run("NoExtra.delete();");
}

TEST_F(spkSelectronTest, AStopBeforeStartUpDeselectsInTheSecondFrame) {
    spkSelectron* selectron = startOn("Picked", "2");
    ASSERT_NE(selectron, nullptr);
    // A stop before the first frame is kept, not lost: that frame still starts the main and select
    // effects, and the next one turns to the deselect effect, the third start.
    selectron->stop();
    frames(1);
    EXPECT_EQ(selectron->state(), spkSelectron::Main);
    EXPECT_EQ(gCounts.starts, 2u);
    frames(1);
    EXPECT_EQ(selectron->state(), spkSelectron::Deselect);
    EXPECT_EQ(gCounts.starts, 3u);
}

TEST_F(spkSelectronTest, AFiniteMainPhaseEndsTheSelectionByItself) {
    // Two loops of 0.1 s end at 200 ms. Six frames are at most 192 ms, so the phrase is then in
    // its second loop, and four more carry it past the end without any call to stop.
    run("PlayerPick.mainDur = 0.1; PlayerPick.mainRepeats = 2;");
    spkSelectron* selectron = startOn("Picked", "2");
    ASSERT_NE(selectron, nullptr);
    frames(6); // one loop of 0.1 s
    EXPECT_EQ(selectron->state(), spkSelectron::Main);
    EXPECT_EQ(selectron->phrase(spkSelectronData::MainList)->loopCounter(), 2);
    frames(4);
    EXPECT_EQ(selectron->state(), spkSelectron::Deselect);
}

TEST_F(spkSelectronTest, ClosingTheConnectionTakesTheSelectronAlong) {
    spkSelectron* selectron = startOn("Picked", "2");
    ASSERT_NE(selectron, nullptr);
    const SimObjectId id = selectron->getId();
    // Lets the effects start, so that the connection closes on a selectron in the middle of its
    // main phase.
    frames(2);
    NetConnection::setConnectionToServer(nullptr);
    mConnection->deleteSelf();
    // Keeps TearDown from deleting the connection a second time.
    mConnection = nullptr;
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
}
