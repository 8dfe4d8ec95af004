// The probe manager: the order of its probe list, the sample walk over time events, the
// script methods, the value sources probes sample, and the report events that follow each
// other at the report interval.
#include "gameFixture.h"

#include "console/consoleCall.h"
#include "core/log.h"
#include "dgl/renderPassClock.h"
#include "platformLinux/probeManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Gives each test a fresh probe manager on top of the game fixture. The manager is a single shared
// object, registered under the name "ProbeManager" so that scripts can call its methods, and it is
// destroyed after each test so that no probes, events or pending report carry over.
class ProbeManagerTest : public GameInterfaceTest {
protected:
    void SetUp() override {
        GameInterfaceTest::SetUp();
        manager = ProbeManager::get();
        ASSERT_TRUE(manager->addToSimNamed("ProbeManager"));
    }
    void TearDown() override {
        ProbeManager::destroy();
        // existing() answers without creating a manager, so it can show that destroy() left none
        // behind.
        EXPECT_EQ(ProbeManager::existing(), nullptr);
        GameInterfaceTest::TearDown();
    }

    // Lists the names in the manager's own order, which is the order the sample walk follows.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& probe : manager->probes()) {
            result.push_back(probe->name.get());
        }
        return result;
    }

    const ProbeManager::Probe& probe(const std::string& name) const {
        for (const auto& p : manager->probes()) {
            if (name == p->name.get()) {
                return *p;
            }
        }
        // A missing name is recorded as a failure, but the helper must still return a reference,
        // so it falls back to the first probe. The list must therefore not be empty when this is
        // called.
        ADD_FAILURE() << "no probe " << name;
        return *manager->probes().first();
    }

    ProbeManager* manager = nullptr;
};

TEST_F(ProbeManagerTest, ProbesAreOrderedByCountdownWithNeverSamplingOnesLast) {
    EXPECT_TRUE(manager->addProbe("", "instant", 1, -1));
    EXPECT_TRUE(manager->addProbe("", "slow", 4, 200));
    EXPECT_TRUE(manager->addProbe("", "fast", 4, 50));
    EXPECT_TRUE(manager->addProbe("", "instant2", 1, -1));
    EXPECT_TRUE(manager->addProbe("", "middle", 4, 100));
    EXPECT_TRUE(manager->addProbe("", "fast2", 4, 50));
    // The smallest countdown comes first. Among equal countdowns the newer probe goes in front, so
    // "fast2" precedes "fast", while probes with interval -1 are appended and keep the order they
    // were added in.
    EXPECT_EQ(names(),
              (std::vector<std::string>{"fast2", "fast", "middle", "slow", "instant", "instant2"}));
}

// Countdowns over time events of 32 ms: each probe's sample count is its ring position
// (the windows are larger than the samples taken).
TEST_F(ProbeManagerTest, TheSampleWalkTakesWhatIsDueAndStopsAtTheFirstNeverSamplingProbe) {
    manager->addProbe("", "hundred", 16, 100);
    manager->addProbe("", "short", 16, 10);
    manager->addProbe("", "instant", 1, -1);
    struct Step {
        S32 hundredCountdown;
        U32 hundredSamples;
        U32 shortSamples;
    };
    // The 100 ms probe counts 68, 36, 4; the fourth event takes it to -28, so it samples and
    // restarts at 100 - 28 = 72, carrying the overrun. The 10 ms probe is due at every event but
    // samples once per event, not three times.
    const Step steps[] = {{68, 0, 1}, {36, 0, 2}, {4, 0, 3}, {72, 1, 4}, {40, 1, 5}};
    for (const Step& step : steps) {
        manager->sample(32);
        EXPECT_EQ(probe("hundred").countdown, step.hundredCountdown);
        EXPECT_EQ(probe("hundred").next, step.hundredSamples);
        EXPECT_EQ(probe("short").next, step.shortSamples);
        EXPECT_EQ(probe("short").countdown, 10); // shorter than the event: left as it was
    }
    EXPECT_EQ(probe("instant").next, 0u);
    EXPECT_EQ(probe("instant").countdown, -1);
    // The probe was added without a value source, so the sample it took is 0.
    EXPECT_EQ(probe("hundred").sum, 0.0f);
}

TEST_F(ProbeManagerTest, TheScriptMethodsAddProbesAndEvents) {
    Con::evaluateScript(R"script(
        $r1 = ProbeManager.addProbeMovingAverage("Logging Network", "fps", "$fps::real", 3, 250);
        $r2 = ProbeManager.addProbeInstantaneous("Logging", "mem", "getMemory()");
        $r3 = ProbeManager.addEventF32("Logging", "load", "2.5");
        $r4 = ProbeManager.addEventString("Logging", "level", "rooms01");
        $r5 = ProbeManager.addProbeMovingAverage("", "empty", "", 0, 100);
        $r6 = ProbeManager.addProbeMovingAverage("", "huge", "", 70000, 100);
        $r7 = ProbeManager.addProbeMovingAverage("", "negative", "", -1, 100);
    )script",
                        false, nullptr);
    // Each call adds one digit, so "1111000" reads as four successes and then three refusals, for
    // the windows 0, 70000 and -1.
    std::string results;
    for (const char* name : {"$r1", "$r2", "$r3", "$r4", "$r5", "$r6", "$r7"}) {
        results += Con::getVariableValue(name);
    }
    EXPECT_EQ(results, "1111000");
    // The refused probes left nothing in the list, and "mem" comes last because it never samples
    // on its own.
    ASSERT_EQ(names(), (std::vector<std::string>{"fps", "mem"}));
    const ProbeManager::Probe& fps = probe("fps");
    EXPECT_EQ(fps.window, 3u);
    EXPECT_EQ(fps.interval, 250);
    EXPECT_EQ(fps.countdown, 250);
    EXPECT_EQ(fps.kind, ProbeManager::ScriptProbeKind);
    EXPECT_EQ(fps.systems, Con::parseLogSystems("Logging Network"));
    // Guards the comparison above, which would also hold if neither system name were known and
    // both masks were 0.
    EXPECT_NE(fps.systems, 0u);
    // An instantaneous probe is stored as a window of one sample with interval -1, the value that
    // keeps it out of the sample walk.
    EXPECT_EQ(probe("mem").window, 1u);
    EXPECT_EQ(probe("mem").interval, -1);

    ASSERT_EQ(manager->events().size(), 2u);
    const ProbeManager::ProbeEvent& load = *manager->events()[0];
    EXPECT_EQ(std::string(load.name.get()), "load");
    EXPECT_EQ(load.number, 2.5f);
    // An event carries either a number or a text. A number event has a null text, and a text event
    // has the number 0.
    EXPECT_EQ(load.text, nullptr);
    const ProbeManager::ProbeEvent& level = *manager->events()[1];
    EXPECT_EQ(level.number, 0.0f);
    ASSERT_NE(level.text, nullptr);
    EXPECT_EQ(std::string(level.text.get()), "rooms01");
}

TEST_F(ProbeManagerTest, ReportsFollowEachOtherAtTheIntervalAndGoWithTheManager) {
    EXPECT_EQ(manager->reportInterval(), ProbeManager::DefaultReportIntervalMs);
    // Counted before an interval is set, when the manager has no report pending, so the counts
    // below differ from it by exactly the manager's own events.
    const U32 eventsBefore = Sim::getEventCount();
    // The interval is given in seconds and kept in milliseconds: 30 becomes 30000.
    manager->setReportInterval(30);
    EXPECT_EQ(manager->reportInterval(), 30000);
    const U32 first = manager->pendingReport();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(Sim::getEventTimeLeft(first), 30000);

    // One millisecond short of the interval the same report is still pending. The next millisecond
    // runs it, and it schedules its successor a full interval ahead.
    Sim::advanceBy(29999);
    EXPECT_EQ(manager->pendingReport(), first);
    Sim::advanceBy(1);
    const U32 second = manager->pendingReport();
    EXPECT_NE(second, first);
    EXPECT_EQ(Sim::getEventTimeLeft(second), 30000);

    // A new interval replaces the pending report.
    manager->setReportInterval(5);
    EXPECT_FALSE(Sim::isEventPending(second));
    EXPECT_EQ(Sim::getEventTimeLeft(manager->pendingReport()), 5000);
    // One event more than at the start: the replaced report was cancelled, not left to run beside
    // the new one.
    EXPECT_EQ(Sim::getEventCount(), eventsBefore + 1);

    ProbeManager::destroy();
    EXPECT_EQ(Sim::getEventCount(), eventsBefore);
    // The old pointer is invalid after destroy(), so the fixture's member is set to a new manager.
    manager = ProbeManager::get();
    EXPECT_TRUE(manager->addToSimNamed("ProbeManager"));
}

// A frame with a terrain drawn inside the GUI: the probes of the frame clock's passes sample
// the last frame's times, a variable's probe its value, and one without a source 0.
TEST_F(ProbeManagerTest, ProbesSampleTheirValueSources) {
    {
        RenderPassClock::Scope gui(RenderPassClock::Gui);
        RenderPassClock::Scope terrain(RenderPassClock::Terrain);
        // Waits until the clock moves on, because a pass that begins and ends within one tick
        // would measure 0 and fail the check below.
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() == start) {
        }
    }
    // Called after both scopes have closed, so their times belong to the frame it ends and can be
    // read as the last frame's.
    RenderPassClock::endFrame();
    const F32 terrainMs = RenderPassClock::lastFrameMs(RenderPassClock::Terrain);
    EXPECT_GT(terrainMs, 0.0f);
    EXPECT_EQ(RenderPassClock::lastFrameMs(RenderPassClock::Water), 0.0f);
    // PassCount asks for the total of all passes, and only these two ran in the frame.
    EXPECT_FLOAT_EQ(RenderPassClock::lastFrameMs(RenderPassClock::PassCount),
                    terrainMs + RenderPassClock::lastFrameMs(RenderPassClock::Gui));

    Con::setVariableValue("$Probe::testValue", "2.5");
    Con::evaluateScript(R"script(
        ProbeManager.addProbeMovingAverage("", "terrain", "frame.terrain", 4, 0);
        ProbeManager.addProbeMovingAverage("", "variable", "$Probe::testValue", 4, 0);
        ProbeManager.addProbeMovingAverage("", "nothing", "frame.nothing", 4, 0);
    )script",
                        false, nullptr);
    // Interval 0 makes the probes due at every event, so the two calls take two samples. The
    // variable changes in between, but no frame ends, so the terrain probe reads the same time
    // twice.
    manager->sample(32);
    Con::setVariableValue("$Probe::testValue", "4.5");
    manager->sample(32);
    EXPECT_EQ(probe("terrain").samples[0], terrainMs);
    EXPECT_EQ(probe("terrain").samples[1], terrainMs);
    EXPECT_EQ(probe("variable").samples[0], 2.5f);
    EXPECT_EQ(probe("variable").samples[1], 4.5f);
    EXPECT_EQ(probe("nothing").sum, 0.0f);
    EXPECT_EQ(probe("nothing").taken, 2u);

    // The average counts only the samples taken while the ring is not yet full.
    Con::evaluateScript(R"script(
        $average = ProbeManager.getProbeAverage("variable");
        $missing = ProbeManager.getProbeAverage("missing");
    )script",
                        false, nullptr);
    // (2.5 + 4.5) / 2 = 3.5; dividing by the window of 4 would give 1.75.
    EXPECT_EQ(std::string(Con::getVariableValue("$average")), "3.5");
    EXPECT_EQ(std::string(Con::getVariableValue("$missing")), "0");
    // Four more samples of 4.5 overwrite the whole ring, so the early 2.5 no longer counts in the
    // average.
    for (int i = 0; i < 4; ++i) {
        manager->sample(32);
    }
    EXPECT_FLOAT_EQ(probe("variable").average(), 4.5f);
}

// The main loop samples with the simulated elapsed time.
TEST_F(ProbeManagerTest, EveryTimeEventSamplesWithTheSimulatedTime) {
    manager->addProbe("", "hundred", 4, 100);
    Con::setVariableInt("timeAdvance", 30);
    // A timeAdvance above zero replaces the real 16 ms, so the countdown drops by 30 to 70.
    mApp->onTimeEvent(16);
    EXPECT_EQ(probe("hundred").countdown, 70);
    Con::setVariableInt("timeAdvance", 0);
    Con::setVariableFloat("timeScale", 2.0f);
    // With timeAdvance off the real time is scaled: 16 * 2 = 32, and 70 - 32 = 38.
    mApp->onTimeEvent(16);
    EXPECT_EQ(probe("hundred").countdown, 38);
}

} // namespace
