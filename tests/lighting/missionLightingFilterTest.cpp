// The mission lighting filter: which filter of "kvMissionLightingFilterSet" a light's zone
// takes, and the tint, scale and cinematic shift of its colours.
#include "lighting/missionLightingFilter.h"

#include "console/sim.h"
#include "console/simSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A filter standing in a fixed zone with fixed settings.
class FixedFilter : public SimObject, public MissionLightingFilterLink {
public:
    FixedFilter(S32 zone, F32 intensity, bool withData = true) : mZone(zone), mData(withData) {
        mSettings.lightingIntensity = intensity;
    }
    S32 filterZone() const override { return mZone; }
    const MissionLightingFilterSettings* filterSettings() const override {
        return mData ? &mSettings : nullptr;
    }

private:
    S32 mZone;
    bool mData;
    MissionLightingFilterSettings mSettings;
};

class MissionLightingFilterTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(Sim::kvMissionLightingFilterSet(), nullptr); }
    void TearDown() override {
        for (auto& filter : mFilters) {
            filter->removeFromSim();
        }
    }
    void add(S32 zone, F32 intensity, bool withData = true) {
        mFilters.push_back(std::make_unique<FixedFilter>(zone, intensity, withData));
        ASSERT_TRUE(mFilters.back()->addToSim());
        Sim::kvMissionLightingFilterSet()->addObject(mFilters.back().get());
    }
    // The red a light of 0.8 takes in the zone.
    static F32 redIn(S32 zone) {
        ColorF colour(0.8f, 0.8f, 0.8f, 1.0f);
        ColorF ambient(0.8f, 0.8f, 0.8f, 1.0f);
        applyMissionLightingFilter(colour, ambient, zone);
        EXPECT_EQ(colour.red, ambient.red);
        return colour.red;
    }

    std::vector<std::unique_ptr<FixedFilter>> mFilters;
};

void expectColour(const ColorF& c, F32 r, F32 g, F32 b, F32 a) {
    EXPECT_NEAR(c.red, r, 1e-5f);
    EXPECT_NEAR(c.green, g, 1e-5f);
    EXPECT_NEAR(c.blue, b, 1e-5f);
    EXPECT_NEAR(c.alpha, a, 1e-5f);
}

} // namespace

TEST_F(MissionLightingFilterTest, WithoutFiltersLightsAreUnchanged) {
    EXPECT_FLOAT_EQ(redIn(0), 0.8f);
    EXPECT_FLOAT_EQ(redIn(5), 0.8f);
}

// A zone takes its own filter; any other zone the last outdoor filter met, while zone 0
// itself takes the first.
TEST_F(MissionLightingFilterTest, AZoneTakesItsOwnFilterElseTheLastOutdoorOne) {
    add(0, 0.5f);
    add(5, 0.25f);
    add(0, 0.75f);
    add(5, 1.0f);
    EXPECT_FLOAT_EQ(redIn(5), 0.2f);
    EXPECT_FLOAT_EQ(redIn(7), 0.6f);
    EXPECT_FLOAT_EQ(redIn(0), 0.4f);
    EXPECT_FLOAT_EQ(redIn(-1), 0.6f);
}

// A chosen filter without a datablock stops the search: nothing changes.
TEST_F(MissionLightingFilterTest, AChosenFilterWithoutDataChangesNothing) {
    add(0, 0.5f);
    add(3, 0.5f, false);
    EXPECT_FLOAT_EQ(redIn(3), 0.8f);
    EXPECT_FLOAT_EQ(redIn(4), 0.4f);
}

// Every channel is scaled by the intensity times the tint and held to 0..1.
TEST(MissionLightingFilterColours, TintAndIntensityScaleEveryChannelAndClamp) {
    MissionLightingFilterSettings s;
    s.lightingIntensity = 2.0f;
    s.lightingFilter = ColorF(0.5f, 1.0f, 0.25f, 0.4f);
    ColorF colour(0.4f, 0.6f, 0.8f, 1.0f);
    ColorF ambient(0.1f, -0.5f, 0.2f, 0.5f);
    filterLightColours(s, colour, ambient);
    expectColour(colour, 0.4f, 1.0f, 0.4f, 0.8f);
    expectColour(ambient, 0.1f, 0.0f, 0.1f, 0.4f);
}

// Brighter than the reference turns bluer, dimmer turns redder; green loses half of the
// shift either way and alpha stays.
TEST(MissionLightingFilterColours, CinematicShiftFollowsTheReferenceLight) {
    struct Case {
        ColorF reference;
        F32 amount;
        F32 r, g, b;    // of the light colour 0.5
        F32 ar, ag, ab; // of the ambient 0.1
    };
    const Case cases[] = {
        // Sum 1.8 against 0.6: t = 1.2 * 0.25 * 0.1 = 0.03.
        {ColorF(0.2f, 0.2f, 0.2f, 1.0f), 1.0f, 0.485f, 0.4925f, 0.515f, 0.097f, 0.0985f, 0.103f},
        // Sum 1.8 against 3: t = -1.2 * 0.1 = -0.12.
        {ColorF(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0.56f, 0.47f, 0.44f, 0.112f, 0.094f, 0.088f},
        // Twice the amount, twice the shift.
        {ColorF(1.0f, 1.0f, 1.0f, 1.0f), 2.0f, 0.62f, 0.44f, 0.38f, 0.124f, 0.088f, 0.076f},
        // Equal to the reference: no shift.
        {ColorF(0.6f, 0.6f, 0.6f, 1.0f), 1.0f, 0.5f, 0.5f, 0.5f, 0.1f, 0.1f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference.red);
        MissionLightingFilterSettings s;
        s.cinematicFilter = true;
        s.cinematicFilterAmount = c.amount;
        s.cinematicFilterReferenceColor = c.reference;
        ColorF colour(0.5f, 0.5f, 0.5f, 0.7f);
        ColorF ambient(0.1f, 0.1f, 0.1f, 0.3f);
        filterLightColours(s, colour, ambient);
        expectColour(colour, c.r, c.g, c.b, 0.7f);
        expectColour(ambient, c.ar, c.ag, c.ab, 0.3f);
    }
}
