// SceneObject::sampleSceneLighting: the highlight colour, terrain and interior samples
// through installed samplers, easing over simulation time and the light-map switch.
#include "console/simEvent.h"
#include "sceneObjectTestSupport.h"
#include "sim/container.h"

#include <gtest/gtest.h>

namespace {
// The samplers are free functions without state of their own, so the tests steer them through
// these globals and read the call count back.
ColorF gTerrainColor;
ColorF gNormalColor;
ColorF gAlarmColor;
bool gAlarm = false;
U32 gTerrainSamples = 0;

bool sampleTerrain(const RayHitInfo& hit, ColorF& out) {
    ++gTerrainSamples;
    out = gTerrainColor;
    return true;
}

bool sampleInterior(const RayHitInfo& hit, ColorF& normal, ColorF& alarm) {
    normal = gNormalColor;
    alarm = gAlarmColor;
    return true;
}

bool inAlarm(SceneObject* interior) {
    return gAlarm;
}

// An interior floor that reports surface 3 at every hit.
class FloorObject : public BoxObject {
public:
    explicit FloorObject(U32 typeMask) : BoxObject(Box3F({-50, -50, -1}, {50, 50, 0}), typeMask) {}
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        const bool hit = BoxObject::testRay(start, end, info);
        // The index is written on a miss as well, so info must not be null here.
        info->surfaceIndex = 3;
        return hit;
    }
};

class SceneLighting : public testing::Test {
protected:
    void SetUp() override {
        // The hooks belong to the class, not to an object, so they are in force for all scene
        // objects until TearDown puts the empty set back.
        SceneObject::LightingHooks hooks;
        hooks.sampleTerrainLightMap = sampleTerrain;
        hooks.sampleInteriorLightMaps = sampleInterior;
        hooks.isInAlarm = inAlarm;
        SceneObject::setLightingHooks(hooks);
        gTerrainSamples = 0;
        gAlarm = false;
        mObject.makeGhost();
        // The floor's top lies at z = 0, so the object hangs 5 units above it.
        mObject.setPosition({0, 0, 5});
    }
    void TearDown() override { SceneObject::setLightingHooks(SceneObject::LightingHooks()); }

    // The container keeps a pointer to the caller's local floor, so the test must unlink it before
    // the floor goes out of scope.
    void placeFloor(FloorObject& floor) {
        floor.makeGhost();
        Container::clientContainer().linkObject(&floor);
    }

    BoxObject mObject;
};

void expectColor(const ColorF& actual, F32 r, F32 g, F32 b) {
    EXPECT_NEAR(actual.red, r, 1e-5f);
    EXPECT_NEAR(actual.green, g, 1e-5f);
    EXPECT_NEAR(actual.blue, b, 1e-5f);
}
} // namespace

TEST_F(SceneLighting, AHighlightedObjectCastsNoRay) {
    FloorObject terrain(TerrainObjectType);
    placeFloor(terrain);
    mObject.setHighlighted(1);
    ColorF color;
    EXPECT_TRUE(mObject.sampleSceneLighting(color));
    // This colour is fixed for a highlighted object. The untouched ray counter of the floor shows
    // that nothing below was looked at.
    expectColor(color, 0.4f, 0.8f, 0.9f);
    EXPECT_EQ(terrain.rayTests, 0u);
    Container::clientContainer().unlinkObject(&terrain);
}

TEST_F(SceneLighting, TerrainBelowGivesItsLightMapColourEasedOverTime) {
    FloorObject terrain(TerrainObjectType);
    placeFloor(terrain);
    gTerrainColor = ColorF(1.0f, 0.0f, 0.5f, 1.0f);
    ColorF color;
    ASSERT_TRUE(mObject.sampleSceneLighting(color));
    // The first sample has no earlier colour to ease from, so it is taken over at once.
    expectColor(color, 1.0f, 0.0f, 0.5f);
    EXPECT_TRUE(mObject.lightingSample().litByTerrain);

    // Moved: sampled again; each channel moves at most 0.002 per millisecond.
    gTerrainColor = ColorF(0.0f, 1.0f, 0.5f, 1.0f);
    mObject.setPosition({1, 0, 5});
    // 100 ms allow a change of 0.2 per channel: red falls from 1.0 to 0.8, green rises from 0.0 to
    // 0.2, and blue is already at its target.
    Sim::runEventsUntil(Sim::currentTime() + 100);
    ASSERT_TRUE(mObject.sampleSceneLighting(color));
    expectColor(color, 0.8f, 0.2f, 0.5f);
    EXPECT_EQ(gTerrainSamples, 2u);
    // Not moved: no new cast.
    ASSERT_TRUE(mObject.sampleSceneLighting(color));
    EXPECT_EQ(gTerrainSamples, 2u);

    mObject.lightingProperties().receiveLMLighting = false;
    // With light-map lighting off the colour goes to black. 1000 ms allow a change of 2.0, more
    // than the whole range, so no easing is left to see.
    Sim::runEventsUntil(Sim::currentTime() + 1000);
    ASSERT_TRUE(mObject.sampleSceneLighting(color));
    expectColor(color, 0.0f, 0.0f, 0.0f);
    Container::clientContainer().unlinkObject(&terrain);
}

TEST_F(SceneLighting, AnInteriorInAlarmGivesItsAlarmColour) {
    FloorObject interior(InteriorObjectType);
    placeFloor(interior);
    gNormalColor = ColorF(0.2f, 0.2f, 0.2f, 1.0f);
    gAlarmColor = ColorF(0.9f, 0.1f, 0.1f, 1.0f);
    ColorF color;
    ASSERT_TRUE(mObject.sampleSceneLighting(color));
    // The sampler delivers both colours at once, and isInAlarm decides which of them is used.
    expectColor(color, 0.2f, 0.2f, 0.2f);
    EXPECT_FALSE(mObject.lightingSample().litByTerrain);
    gAlarm = true;
    // The object has not moved, yet the alarm must show. At 0.002 per millisecond the largest
    // change, 0.7 in red, takes 350 ms, so the wait is ample.
    Sim::runEventsUntil(Sim::currentTime() + 10000);
    ASSERT_TRUE(mObject.sampleSceneLighting(color));
    expectColor(color, 0.9f, 0.1f, 0.1f);
    Container::clientContainer().unlinkObject(&interior);
}

TEST_F(SceneLighting, NothingBelowAnswersTheLastColour) {
    ColorF color;
    // The result is false but the colour is still filled in, here with the grey an object has
    // before its first sample. A miss is not recorded as a previous sample.
    EXPECT_FALSE(mObject.sampleSceneLighting(color));
    expectColor(color, 0.5f, 0.5f, 0.5f);
    EXPECT_FALSE(mObject.lightingSample().hasPrevious);
    // The object's own collision is back after the cast.
    EXPECT_EQ(mObject.collisionOffCount(), 0u);
}
