// Phrases on a real server choreographer with the test adapter: which effects run, loops
// and their timing, the late start into a loop, delayed and immediate stops.
#include "spkTestEffects.h"

#include "spk/spkChoreographer.h"
#include "spk/spkEffectWrapperData.h"
#include "spk/spkPhrase.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds phrases by hand on one choreographer and reads back the running effects, the loop counter
// and the adapter's totals in gCounts. The script in SetUp declares effect wrappers that differ in
// lifetime, fade-out, ranking and side, and each test picks from them by name. A phrase takes its
// effects in init, launches them in start with its start time and the present time, and is then
// carried on by update or nextLoop. The tests pass the times in themselves, so no frames have to
// run.
spkEffectWrapperData* effect(const char* name) {
    return dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject(name));
}

class spkPhraseTest : public testing::Test {
protected:
    void SetUp() override {
        // The totals are global and would otherwise carry over from the test before.
        gCounts = TestEffectCounts();
        run("datablock spkChoreographerData(PhraseChoreoData) { category = \"test\"; };"
            "datablock spkChoreographerData(BoltFx) { category = \"test\"; };"
            "datablock spkChoreographerData(GlowFx) { category = \"test\"; };"
            "datablock spkChoreographerData(ServerFx) { category = \"test\"; };"
            "datablock spkEffectWrapperData(Flash) { effect = BoltFx; };"
            "datablock spkEffectWrapperData(Aura) { effect = GlowFx; fadeOutTime = 1; };"
            "datablock spkEffectWrapperData(Timed) { effect = GlowFx; lifetime = 1; };"
            "datablock spkEffectWrapperData(Ranked) { effect = BoltFx; rankingRange = \"5 10\"; };"
            "datablock spkEffectWrapperData(OnServer) { effect = ServerFx; lifetime = 1; };"
            "new spkChoreographer(PhraseChoreo) { dataBlock = PhraseChoreoData; };");
        mChoreo = dynamic_cast<spkChoreographer*>(Sim::lookupObject("PhraseChoreo"));
        ASSERT_NE(mChoreo, nullptr);
        // None of the wrappers above names a constraint, so an empty set of definitions is enough.
        mChoreo->constraintManager().initConstraintDefs({}, true);
    }
    void TearDown() override {
        // Users go before what they use: the choreographer, then the wrappers, then the datablocks
        // those refer to.
        run("PhraseChoreo.delete(); Flash.delete(); Aura.delete(); Timed.delete();"
            "Ranked.delete(); OnServer.delete(); BoltFx.delete(); GlowFx.delete();"
            "ServerFx.delete(); PhraseChoreoData.delete();");
    }

    spkChoreographer* mChoreo = nullptr;
};

} // namespace

TEST_F(spkPhraseTest, AGroupRunsTheEffectsThatApplyHere) {
    const std::vector<spkEffectWrapperData*> effects{effect("Flash"), effect("Aura"),
                                                     effect("Ranked"), nullptr};
    // Ranking 11 lies outside the wrapper's range of 5 to 10, and 7 lies inside it. The null entry
    // in the list must be skipped both times.
    mChoreo->setRanking(11);
    spkPhrase wontStop(true, false);
    wontStop.init(effects, 2, mChoreo, 1, 1, 0);
    EXPECT_EQ(wontStop.currentGroup().wrappers().size(), 1u)
        << "without a stop to come, only the flash: the aura never ends, the ranking is out";
    mChoreo->setRanking(7);
    spkPhrase willStop(true, true);
    willStop.init(effects, 2, mChoreo, 1, 1, 0);
    EXPECT_EQ(willStop.currentGroup().wrappers().size(), 3u);

    spkPhrase client(false, true);
    client.init({effect("OnServer"), effect("Timed")}, 2, mChoreo, 1, 1, 0);
    client.start(0, 0);
    EXPECT_EQ(client.runningCount(), 1u) << "the server-only effect goes at the client's start";
    EXPECT_FLOAT_EQ(client.effectsEndTime(), 1.0f);
}

TEST_F(spkPhraseTest, LoopsCountTheirDurationAndEndAtTheLimit) {
    spkPhrase phrase(true, true);
    phrase.init({effect("Timed")}, 2, mChoreo, 2, 3, 0);
    // The duration of 2 is scaled by the factor 2 to 4 s a loop, so three loops end at 12 s. The
    // call at 12.5 is refused and must start nothing, which leaves three starts.
    EXPECT_FLOAT_EQ(phrase.loopDuration(), 4.0f);
    phrase.start(0, 0);
    EXPECT_FALSE(phrase.isExpired(3.9f));
    EXPECT_TRUE(phrase.isExpired(4.5f));
    EXPECT_TRUE(phrase.nextLoop(4.5f));
    EXPECT_EQ(phrase.loopCounter(), 2);
    EXPECT_TRUE(phrase.nextLoop(8.5f));
    EXPECT_EQ(phrase.loopCounter(), 3);
    EXPECT_FALSE(phrase.nextLoop(12.5f));
    EXPECT_EQ(gCounts.starts, 3u);

    spkPhrase endless(true, true);
    endless.init({effect("Aura")}, -1, mChoreo, 1, 1, 0);
    endless.start(0, 0);
    // A negative duration never expires, even with a loop limit of 1.
    EXPECT_FALSE(endless.isExpired(1e6f));
}

TEST_F(spkPhraseTest, ALateStartJoinsItsLoopPartWay) {
    spkPhrase phrase(true, true);
    phrase.init({effect("Aura")}, 4, mChoreo, 1, -1, 0);
    phrase.start(0, 9);
    // Nine seconds late with loops of 4 s: two whole loops (8 s) are over, so the phrase joins the
    // third, 1 s in.
    EXPECT_EQ(phrase.loopCounter(), 3);
    ASSERT_EQ(phrase.currentGroup().wrappers().size(), 1u);
    EXPECT_FLOAT_EQ(phrase.currentGroup().wrappers()[0]->elapsed(), 1.0f);
}

TEST_F(spkPhraseTest, AStopWaitsForTheExtraTimeThenEffectsFadeOut) {
    spkPhrase phrase(true, true);
    phrase.init({effect("Aura"), effect("Timed")}, -1, mChoreo, 1, 1, 1.5f);
    phrase.start(0, 0);
    phrase.update(1.1f, 1.1f);
    EXPECT_EQ(phrase.runningCount(), 1u) << "the timed effect ran its second and is done";
    // The extra time of 1.5 s moves the stop from 10 to 11.5, which lies between the next two
    // updates at 11.0 and 11.6.
    phrase.stop(10);
    phrase.update(0.1f, 11.0f); // the aura's elapsed time runs on its own clock
    EXPECT_FALSE(phrase.currentGroup().wrappers()[0]->isStopped());
    phrase.update(0.1f, 11.6f);
    EXPECT_TRUE(phrase.currentGroup().wrappers()[0]->isStopped());
    // The aura fades for 1 s after its stop: 0.6 s leaves it running, 1.2 s ends it.
    phrase.update(0.6f, 12.2f);
    EXPECT_EQ(phrase.runningCount(), 1u) << "fading out";
    phrase.update(0.6f, 12.8f);
    EXPECT_EQ(phrase.runningCount(), 0u);
    EXPECT_FALSE(phrase.currentGroup().isActive());

    spkPhrase interrupted(true, true);
    interrupted.init({effect("Aura")}, -1, mChoreo, 1, 1, 0);
    interrupted.start(0, 0);
    // The phrase above has already released effects, so the count is compared with its present
    // value.
    const U32 released = gCounts.releases;
    // Unlike stop, interrupt skips the fade-out: the effect is released within the call.
    interrupted.interrupt(1);
    EXPECT_EQ(interrupted.runningCount(), 0u);
    EXPECT_EQ(gCounts.releases, released + 1);
}
