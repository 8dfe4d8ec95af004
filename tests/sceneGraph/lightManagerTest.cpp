// The light manager's sun, its stock scores and selection, and zone-restricted lights.
#include "sceneGraph/lightManager.h"

#include <gtest/gtest.h>

namespace {

// The type is a plain number so that a test can pass one outside the known types, such as 9 below.
// A brightness of 0 gives a black light.
LightDescription light(S32 type, F32 brightness = 0.0f) {
    LightDescription d;
    d.type = type;
    d.color = ColorF(brightness, brightness, brightness);
    return d;
}

} // namespace

TEST(LightManager, TheSunsDirectionOrStraightDown) {
    LightManager manager;
    EXPECT_EQ(manager.sunDirection().z, -1.0f);
    LightDescription sun = light(LightDescription::Vector, 0.5f);
    sun.direction.set(0.6f, 0.0f, -0.8f);
    manager.submitLight(&sun);
    EXPECT_EQ(manager.sunDirection().x, 0.6f);
    // Taking the sun out of the list must also drop it as the source of the direction, which then
    // falls back to straight down.
    manager.removeLight(&sun);
    EXPECT_EQ(manager.sunDirection().z, -1.0f);
}

TEST(LightManager, StockSelectionTakesTheBrightestFirstAndStopsAtTheMaximum) {
    LightManager manager;
    LightDescription lights[] = {light(LightDescription::Point), light(LightDescription::Vector, 0.5f),
                                 light(LightDescription::Point), light(LightDescription::Ambient, 1.0f),
                                 light(9)};
    for (LightDescription& l : lights) {
        manager.submitLight(&l);
    }
    ::Vector<LightDescription*> out;
    manager.scoreAndSelectStock(out, 3);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], &lights[3]); // 100 + 100 x clamp(2) = 200
    EXPECT_EQ(out[1], &lights[1]); // 100 + trunc(100 x 0.5 x 1.004)
    EXPECT_EQ(out[0]->score, 200);
    EXPECT_EQ(out[1]->score, 150);
    // Only the score of the third light is checked, not which light it is.
    EXPECT_EQ(out[2]->score, 1);
    // A light with score 0 is never handed out.
    for (LightDescription& l : lights) {
        l.score = 0;
    }
    lights[4].score = 7;
    out.clear();
    // selectLights uses the scores as they stand, so the light of unknown type is taken on its 7,
    // and one light comes out although three are allowed.
    manager.selectLights(out, 3);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], &lights[4]);
}

TEST(LightDescription, ARestrictedLightReachesOnlyItsZones) {
    struct Case {
        bool restricted;
        S32 zones[2];
        S32 zone;
        bool affects;
    };
    // A light holds up to two zones, with -1 for none. Zone 0 is a real zone: {3, 0} reaches it,
    // while {-1, -1} reaches no zone once the light is restricted.
    const Case cases[] = {
        {false, {-1, -1}, 0, true}, {true, {-1, -1}, 0, false}, {true, {3, 0}, 0, true},
        {true, {3, 5}, 5, true},    {true, {3, 5}, 4, false},
    };
    for (const Case& c : cases) {
        LightDescription d;
        d.kvDiffuseRestrictZone = c.restricted;
        d.zone[0] = c.zones[0];
        d.zone[1] = c.zones[1];
        EXPECT_EQ(d.affectsZone(c.zone), c.affects) << c.zone;
    }
}
