// Tickable objects advanced in 32 ms ticks. The tick clock is process-wide and starts at
// 0, so the whole sequence runs in one test.
#include "platform/iTickable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Recorder objects append their callbacks to one shared list, so the order across objects is
// checked along with the arguments. Each pass covers the list in order of construction before the
// next begins: ticks, then interpolation, then elapsed time in seconds. The steps build on the
// clock left by the step before, so they cannot be reordered or dropped.
std::vector<std::string> gCalls;

class Recorder : public ITickable {
public:
    Recorder(const char* name, bool ticks) : mName(name) { setProcessTicks(ticks); }

    void interpolateTick(F32 delta) override {
        // std::to_string writes six decimals, which is why 0.75 appears as 0.750000 in the
        // expected calls.
        gCalls.push_back(mName + " interpolate " + std::to_string(delta));
    }
    void processTick() override { gCalls.push_back(mName + " tick"); }
    void advanceTime(F32 seconds) override {
        gCalls.push_back(mName + " advance " + std::to_string(seconds));
    }

private:
    std::string mName;
};

} // namespace

TEST(ITickable, AdvancesInTicksOf32MsWithTheRemainderInterpolated) {
    Recorder a("a", true);
    Recorder idle("idle", false); // only its advanceTime is called
    Recorder b("b", true);
    struct Step {
        U32 elapsedMs;
        bool ticked;
        std::vector<std::string> calls;
    };
    // Ticks run ahead of the clock, and the fraction is what remains up to the last tick: at 40 ms
    // two ticks reach 64, so (64 - 40) / 32 = 0.75. At 70 ms the tick to 96 is due, and the
    // unfinished interpolation is first brought to 0.
    const Step steps[] = {
        {40,
         true,
         {"a tick", "b tick", "a tick", "b tick", "a interpolate 0.750000",
          "b interpolate 0.750000", "a advance 0.040000", "idle advance 0.040000",
          "b advance 0.040000"}},
        {10,
         false,
         {"a interpolate 0.437500", "b interpolate 0.437500", "a advance 0.010000",
          "idle advance 0.010000", "b advance 0.010000"}},
        {20,
         true,
         {"a interpolate 0.000000", "b interpolate 0.000000", "a tick", "b tick",
          "a interpolate 0.812500", "b interpolate 0.812500", "a advance 0.020000",
          "idle advance 0.020000", "b advance 0.020000"}},
        {26,
         false,
         {"a interpolate 0.000000", "b interpolate 0.000000", "a advance 0.026000",
          "idle advance 0.026000", "b advance 0.026000"}}, // exactly on tick 96
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.elapsedMs);
        gCalls.clear();
        EXPECT_EQ(ITickable::advanceTime(step.elapsedMs), step.ticked);
        EXPECT_EQ(gCalls, step.calls);
    }
    {
        Recorder late("late", true); // joins at the end of the list, leaves again
        gCalls.clear();
        ITickable::advanceTime(0u);
        EXPECT_EQ(gCalls.back(), "late advance 0.000000");
    }
    // The inner scope has destroyed late, so b must be last again.
    gCalls.clear();
    ITickable::advanceTime(0u);
    EXPECT_EQ(gCalls.back(), "b advance 0.000000");
}
