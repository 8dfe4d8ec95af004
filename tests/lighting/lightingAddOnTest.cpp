// The lighting add-on: its preferences, its score and best lights, the shadow direction over
// a test clock, the zone filter, the recorded sun colour and the default object lighting.
#include "lighting/lightingAddOn.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/resManager.h"
#include "dgl/textureManager.h"
#include "lighting/kvLightingModel.h"
#include "lighting/lightingPreferences.h"
#include "platform/glCapabilities.h"
#include "lightingTestEnvironment.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace {

// The radius of 1 keeps the expected values simple: the stock model's D is then the squared
// distance, 1 at distance 1 and 4 at distance 2.
LightDescription light(S32 type, const ColorF& color, const Point3F& position = Point3F()) {
    LightDescription d;
    d.type = type;
    d.color = color;
    d.position = position;
    d.radius = 1.0f;
    return d;
}

const ColorF White(1.0f, 1.0f, 1.0f, 1.0f);

// A box in the world, lit from the scene sample its highlight gives.
class LitBox : public SceneObject {
public:
    // The world box is worked out from the object box, so it is recomputed after setObjBox. The
    // type mask is a parameter because the zone filter treats interiors and terrains differently.
    explicit LitBox(const Box3F& box, U32 typeMask = StaticObjectType) {
        setObjBox(box);
        setTypeMask(typeMask);
        recomputeWorldBox();
        applyRenderTransform(mObjToWorld);
    }
};

// A zone manager of two zones over its box; an object overlapping it lies in both.
class TwoZones : public SceneObject {
public:
    explicit TwoZones(const Box3F& box) {
        setObjBox(box);
        setTypeMask(StaticObjectType);
        recomputeWorldBox();
        applyRenderTransform(mObjToWorld);
    }
    // The base class attaches first, because the zone range is claimed from the graph the object
    // has joined.
    bool attachToSceneGraph(SceneGraph* graph) override {
        const bool attached = SceneObject::attachToSceneGraph(graph);
        graph->claimZoneRange(this, 2);
        return attached;
    }
    // The reverse order of attaching: the range is released while getSceneGraph still gives the
    // graph. The test for null allows a detach without an attach.
    void detachFromSceneGraph() override {
        if (getSceneGraph()) {
            getSceneGraph()->releaseZoneRange(this);
        }
        SceneObject::detachFromSceneGraph();
    }
    // Both zones are reported for whatever object is asked about, without looking at its box. The
    // caller's array needs room for two entries.
    bool findOverlappingZones(SceneObject* object, U32* zones, U32& count) override {
        zones[0] = U32(zoneRangeStart());
        zones[1] = U32(zoneRangeStart()) + 1;
        count = 2;
        return false;
    }
    // A point inside the box gets the first of the two zones, and a point outside gets zone 0.
    U32 zoneOfPoint(const Point3F& point) override {
        return getWorldBox().containsPoint(point) ? U32(zoneRangeStart()) : 0;
    }
};

// The one shape of the follow test, mounted 2 above its position on every mount point.
SceneObject* gShape = nullptr;
// Returning false tells the caller that the object has no mount points, so it has to use the plain
// position. For mount point 1 the height added is 2 + 1 = 3.
bool testMountTransform(SceneObject* object, U32 mountPoint, Matrix44F& out) {
    if (object != gShape) {
        return false;
    }
    out = object->getTransform();
    out.setColumn(3, object->getPosition() + Point3F(0, 0, 2.0f + F32(mountPoint)));
    return true;
}

// Time moves only when a check assigns it, so intervals are exact to the millisecond.
U32 gNowMs = 0;
U32 testClock() {
    return gNowMs;
}

// A client scene graph standing in as the process-wide one, its manager gathered once.
class LightingAddOn : public testing::Test {
protected:
    // The resource manager comes up before the texture manager, and TearDown takes them down in
    // reverse. The global lighting state is reset here as well, since an earlier check may have
    // left it changed.
    void SetUp() override {
        ResManager::create(false);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        mGraph = std::make_unique<SceneGraph>(true);
        mRoot = std::make_unique<SceneRoot>();
        mGraph->attachObject(mRoot.get());
        gClientSceneGraph = mGraph.get();
        mManager = mGraph->getLightManager();
        gLightingState.customAmbient = false;
        setInteriorZoneFilter(false, nullptr);
        installObjectLightingHooks();
    }

    // Objects local to a check are already destroyed when this runs. The root is detached while
    // both it and the graph still exist. The script puts back the preferences that several checks
    // change; a check that changes another variable has to restore it itself.
    void TearDown() override {
        SceneObject::setLightingHooks(SceneObject::LightingHooks());
        mGraph->detachObject(mRoot.get());
        mRoot.reset();
        mGraph.reset();
        gClientSceneGraph = nullptr;
        TextureManager::shutdown();
        ResManager::destroy();
        setLightingClock(nullptr);
        Con::evaluateScript("$pref::OpenGL::kvDynamicDTSVectorLighting = 0;"
                            "$pref::TS::kvMultiDynamicDTSShadows = 1;",
                            false, nullptr);
    }

    void place(SceneObject* object) {
        Container::clientContainer().linkObject(object);
        mGraph->attachObject(object);
    }

    std::unique_ptr<SceneGraph> mGraph;
    std::unique_ptr<SceneRoot> mRoot;
    LightManager* mManager = nullptr;
};

} // namespace

// The values are compared as text and belong to the whole process, so a check that changes one of
// them and leaves it changed would make this one fail when it runs later.
TEST_F(LightingAddOn, PreferencesBoundWithTheirDefaults) {
    struct Case { const char* name; const char* value; };
    const Case cases[] = {
        {"$pref::OpenGL::kvDynamicDTSVectorLighting", "0"},
        {"$pref::TS::kvShadowDetailSize", "0"},
        {"$pref::OpenGL::kvDynamicParticleSystemLighting", "1"},
        {"$pref::OpenGL::kvDynamicDTSShadingDiffuseAmount", "0.3"},
        {"$pref::TS::kvMultiDynamicDTSShadows", "1"},
        {"$pref::kvLightManager::kvLightingProfileQuality", "0"},
        {"$pref::kvLightManager::kvLightingProfileAllowShadows", "1"},
        {"$pref::Terrain::kvUndergroundWater", "0"},
        {"$pref::Interior::kvDetailMaps", "1"},
        {"$pref::OpenGL::maxHardwareLights", "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = std::string("return ") + c.name + ";";
        EXPECT_STREQ(Con::evaluateScript(script.c_str(), false, nullptr), c.value);
    }
}

TEST_F(LightingAddOn, ShadowDetailSizeIsClampedAndWrittenBack) {
    struct Case { const char* set; S32 size; const char* read; };
    const Case cases[] = {{"9", 6, "6"}, {"-3", 0, "0"}, {"4", 4, "4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        Con::setVariableValue("$pref::TS::kvShadowDetailSize", c.set);
        // The variable still holds the text set above until shadowDetailSize is called. That call
        // clamps to 0 through 6 and writes the result back, so it has to come before the next
        // line: "9" becomes 6, and "-3" becomes 0.
        EXPECT_EQ(shadowDetailSize(), c.size);
        EXPECT_STREQ(Con::getVariableValue("$pref::TS::kvShadowDetailSize"), c.read);
    }
    Con::setVariableValue("$pref::TS::kvShadowDetailSize", "0");
}

TEST_F(LightingAddOn, ScoreByWeightStrengthAndAttenuation) {
    struct Case {
        const char* name;
        LightDescription light;
        F32 distance; // of the sphere centre from the light
        S32 score;
    };
    // A sun adds its ambient to its colour, channel by channel: red 1, green 0.5 + 0.5 = 1, blue
    // 0.25. Weighted, that is 0.346 + 0.588 + 0.0175 = 0.9515, and 0.9515 * 6 * 1024 gives 5846.
    // Its distance of 100 does not count.
    LightDescription sun = light(LightDescription::Vector, ColorF(1.0f, 0.5f, 0.25f, 1.0f));
    sun.ambientColor = ColorF(0.0f, 0.5f, 0.0f, 1.0f);
    LightDescription point = light(LightDescription::Point, ColorF(0.6f, 0.3f, 0.0f, 1.0f));
    LightDescription staticPoint = point;
    staticPoint.type = LightDescription::KVStaticSpot;
    LightDescription group = point;
    group.inLightGroup = true;
    LightDescription emitter = point;
    emitter.colourFromEmitter = true;
    // A mean of 0.0033 would score 3 at 1024 steps. The expected score is 0, so a light this weak
    // is dropped and not just ranked low.
    LightDescription faint = light(LightDescription::Point, ColorF(0.01f, 0.0f, 0.0f, 1.0f));
    // Radius 0 at distance 0 has the stock model's attenuation of 1000000. Times 6 and 1024 that
    // is about 6.1 billion, more than an S32 holds, so the score has to stop at the largest S32.
    LightDescription centred = light(LightDescription::Point, White);
    centred.inLightGroup = true;
    centred.radius = 0.0f;
    // Lights other than the sun use the plain mean of their channels: (0.6 + 0.3 + 0) * 0.3333 is
    // about 0.3, which scores 307 at distance 1 and 76 at distance 2.
    const F32 pointIntensity = 0.9f * 0.3333f;
    const Case cases[] = {
        {"sun", sun, 100.0f, S32(6.0f * (0.346f + 1.0f * 0.588f + 0.25f * 0.07f) * 1024.0f)},
        {"point at its radius", point, 1.0f, S32(pointIntensity * 1024.0f)},
        {"point at twice its radius", point, 2.0f, S32(pointIntensity * 0.25f * 1024.0f)},
        {"static light", staticPoint, 1.0f, S32(4.0f * pointIntensity * 1024.0f)},
        {"light-group light", group, 1.0f, S32(6.0f * pointIntensity * 1024.0f)},
        {"emitter colour", emitter, 1.0f, S32(0.5f * 1024.0f)},
        {"too faint", faint, 1.0f, 0},
        {"object centred on it", centred, 0.0f, std::numeric_limits<S32>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightDescription l = c.light;
        const S32 score = LightManager::scoreLight(l, Point3F(c.distance, 0.0f, 0.0f), 0.5f);
        EXPECT_NEAR(score, c.score, 2);
        // A score that overflowed would wrap to a negative number and put the strongest light
        // last.
        EXPECT_GE(score, 0);
    }
}

TEST_F(LightingAddOn, ZoneFilterKeepsRestrictedLightsInTheirZones) {
    struct Case { S32 filter[2]; S32 zones[2]; bool restricted; bool lit; };
    // A restricted light is lit when one of its zones is among the filter's: 5 matches in the
    // third row. In the fourth 5 matches too, but a first filter zone of -1 rejects the light
    // before that. A second filter zone of -2 stands for an object in a single zone. The last row
    // is unrestricted, so no zone is compared.
    const Case cases[] = {
        {{3, -2}, {3, -1}, true, true},   {{3, -2}, {4, 5}, true, false},
        {{3, 5}, {4, 5}, true, true},     {{-1, 5}, {4, 5}, true, false},
        {{3, -2}, {4, 5}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filter[0] << "," << c.filter[1]);
        // The state is filled in directly instead of through setInteriorZoneFilter, to reach
        // combinations such as a first zone of -1. It is global, so the filter is switched off
        // after the loop.
        gLightingState.zoneFilterActive = true;
        gLightingState.filterZones[0] = c.filter[0];
        gLightingState.filterZones[1] = c.filter[1];
        LightDescription l = light(LightDescription::Point, White);
        l.kvDiffuseRestrictZone = c.restricted;
        l.zone[0] = c.zones[0];
        l.zone[1] = c.zones[1];
        EXPECT_EQ(LightManager::scoreLight(l, Point3F(0.5f, 0, 0), 1.0f) > 0, c.lit);
    }
    setInteriorZoneFilter(false, nullptr);
}

TEST_F(LightingAddOn, SelectionRanksRandomLightSetsByScore) {
    std::mt19937 random(7);
    std::uniform_real_distribution<F32> unit(0.0f, 1.0f);
    std::uniform_int_distribution<S32> type(0, 5);
    for (U32 round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        // Sized in full before any light is submitted: the manager is given pointers to the
        // elements, and growing the vector would move them. The count runs from 1 to 12, so there
        // are rounds both below and above the limit of 4.
        std::vector<LightDescription> lights(1 + round % 12);
        LightManager manager;
        for (LightDescription& l : lights) {
            l = light(type(random), ColorF(unit(random), unit(random), unit(random), 1.0f),
                      Point3F(unit(random) * 10.0f, unit(random) * 10.0f, 0.0f));
            l.radius = unit(random) * 4.0f;
            // The model changes with the round, so each of the six has a share in the ranking.
            l.kvLightingModelName = kvLightingModel::getModel(round % 6)->getName();
            manager.submitLight(&l);
        }
        const Point3F center(5.0f, 5.0f, 0.0f);
        std::vector<S32> expected;
        for (LightDescription& l : lights) {
            const S32 score = LightManager::scoreLight(l, center, 1.0f);
            // A score of 0 means the light does not reach the sphere. It must not fill a place,
            // even when fewer than four lights are left.
            if (score != 0) {
                expected.push_back(score);
            }
        }
        // Sorting through reverse iterators puts the highest score first.
        std::sort(expected.rbegin(), expected.rend());
        expected.resize(std::min<size_t>(expected.size(), 4));
        ::Vector<LightDescription*> out;
        manager.scoreAndSelect(center, 1.0f, out, 4);
        std::vector<S32> got;
        for (U32 i = 0; i < out.size(); ++i) {
            // Scores are compared instead of light pointers, because two lights with equal scores
            // may come out in either order.
            got.push_back(out[i]->score);
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(LightingAddOn, BestLightsStopAtTheFirstBelowOne) {
    LightManager manager;
    LightDescription lights[12];
    // getBestLights goes through the lights in the order they were submitted and does not sort.
    // The 0 in fourth place ends the list after three lights, although a 90 follows it, so lights
    // have to be ranked before this call.
    const S32 scores[12] = {50, 40, 30, 0, 90, 20, 20, 20, 20, 20, 20, 20};
    for (U32 i = 0; i < 12; ++i) {
        lights[i].score = scores[i];
        manager.submitLight(&lights[i]);
    }
    ::Vector<LightDescription*> out;
    // The list starts with an entry that does not belong in the result. Ending at three lights
    // shows that old contents are dropped.
    out.pushBack(&lights[4]);
    manager.getBestLights(out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[2], &lights[2]);
    // Now none of the twelve ends the list early, so the hardware limit of 8 has to.
    for (U32 i = 0; i < 12; ++i) {
        lights[i].score = 10;
    }
    manager.getBestLights(out);
    EXPECT_EQ(out.size(), 8u); // "$pref::OpenGL::maxHardwareLights"
}

TEST_F(LightingAddOn, ShadowDirectionResamplesAfterThreeMilliseconds) {
    Con::setVariableValue("$pref::TS::kvMultiDynamicDTSShadows", "0");
    setLightingClock(testClock);
    LitBox shape(Box3F({-1, -1, 0}, {1, 1, 2}));
    LightDescription lamp = light(LightDescription::Point, White, Point3F(0, 0, 10));
    // The score is given by hand, since no scoring pass runs here and the direction is weighed by
    // the scores it finds.
    lamp.score = 100;
    LightManager manager;
    manager.submitLight(&lamp);
    ShapeShadowState state;
    gNowMs = 1000;
    // The first call with a new state takes the lamp's direction in full, straight down, without
    // blending.
    const Point3F first = manager.shapeShadowDirection(shape, state);
    EXPECT_NEAR(first.z, -1.0f, 1e-5f);
    lamp.position = Point3F(10, 0, 0);
    // Two milliseconds after the sample the stored direction is returned unchanged, though the
    // lamp has moved. At 1003 the three milliseconds are up and the lamp is looked at again.
    gNowMs = 1002;
    EXPECT_EQ(manager.shapeShadowDirection(shape, state), first);
    gNowMs = 1003;
    const Point3F moved = manager.shapeShadowDirection(shape, state);
    // A fifth of the way toward (-1, 0, 0), normalised.
    EXPECT_LT(moved.x, -0.1f);
    EXPECT_NEAR(moved.length(), 1.0f, 1e-5f);
}

TEST_F(LightingAddOn, ShadowDirectionBlendsTheTwoHeaviestLights) {
    Con::setVariableValue("$pref::TS::kvMultiDynamicDTSShadows", "0");
    setLightingClock(testClock);
    LitBox shape(Box3F({-1, -1, 0}, {1, 1, 2}));
    LightDescription above = light(LightDescription::Point, White, Point3F(0, 0, 10));
    above.score = 300;
    LightDescription beside = light(LightDescription::Point, White, Point3F(-10, 0, 0));
    beside.score = 100;
    LightDescription weak = light(LightDescription::Point, White, Point3F(0, -10, 0));
    weak.score = 50;
    LightManager manager;
    // Submitted from the weakest to the strongest, so taking the first two lights in the list
    // would give a wrong direction.
    manager.submitLight(&weak);
    manager.submitLight(&beside);
    manager.submitLight(&above);
    ShapeShadowState state;
    gNowMs = 50;
    const Point3F d = manager.shapeShadowDirection(shape, state);
    // 3/4 of (0, 0, -1) and 1/4 of (1, 0, 0), normalised; the weakest light takes no part.
    const F32 length = std::sqrt(0.75f * 0.75f + 0.25f * 0.25f);
    // The two scores give weights of 300 / 400 and 100 / 400. The length is about 0.79, so x comes
    // to 0.32 and z to -0.95.
    EXPECT_NEAR(d.x, 0.25f / length, 1e-3f);
    EXPECT_NEAR(d.y, 0.0f, 1e-5f);
    EXPECT_NEAR(d.z, -0.75f / length, 1e-3f);
}

TEST_F(LightingAddOn, SunColourFollowsTheAppliedLightUnlessCustomAmbient) {
    // The alpha of 0.5 in both colours shows that the recorded colour is given an alpha of 1 and
    // does not copy theirs.
    const ColorF diffuse(0.8f, 0.6f, 0.4f, 0.5f);
    const ColorF ambient(0.1f, 0.2f, 0.3f, 0.5f);
    recordSunColour(light(LightDescription::Vector, White), diffuse, ambient);
    EXPECT_EQ(gLightingState.sunColour, ColorF(0.8f, 0.6f, 0.4f, 1.0f));
    recordSunColour(light(LightDescription::Ambient, White), diffuse, ambient);
    EXPECT_EQ(gLightingState.sunColour, ColorF(0.1f, 0.2f, 0.3f, 1.0f));
    gLightingState.customAmbient = true;
    // A vector light would record the diffuse colour, but with a custom ambient nothing is
    // recorded and the ambient from the previous call stays.
    recordSunColour(light(LightDescription::Vector, White), diffuse, ambient);
    EXPECT_EQ(gLightingState.sunColour, ColorF(0.1f, 0.2f, 0.3f, 1.0f));
}

TEST_F(LightingAddOn, ObjectLightingInOneZoneAndInTwo) {
    openLightingGLContext();
    Con::setVariableValue("$pref::OpenGL::kvDynamicDTSVectorLighting", "1");
    mManager->registerLights(false);
    LightDescription sun = light(LightDescription::Vector, White);
    sun.direction = Point3F(0, 0.6f, -0.8f);
    // The rooms are placed before the boxes, so their zones exist when the inner box is attached
    // and looks for the zones it overlaps. The outer box is far from them and stays in one zone.
    TwoZones rooms(Box3F({90, -10, -10}, {110, 10, 10}));
    place(&rooms);
    LitBox outside(Box3F({-1, -1, -1}, {1, 1, 1}));
    LitBox inside(Box3F({99, -1, -1}, {101, 1, 1}));
    place(&outside);
    place(&inside);
    // A highlighted object samples (0.4, 0.8, 0.9) from the scene.
    outside.setHighlighted(1);
    inside.setHighlighted(1);
    ASSERT_EQ(outside.zoneRefCount(), 1u);
    ASSERT_EQ(inside.zoneRefCount(), 2u);

    mManager->submitLight(&sun);
    outside.setupLights();
    // In a single zone the real sun is kept as a vector light. The filter then holds that zone, 0,
    // and -2 for the unused second place.
    EXPECT_TRUE(gLightingState.receiveSunAsVector);
    EXPECT_NEAR(mManager->sunLevel, 0.7f, 1e-5f);
    EXPECT_TRUE(mManager->sunEnabled);
    EXPECT_EQ(mManager->installedCount(), 1u);
    EXPECT_EQ(gLightingState.filterZones[0], 0);
    EXPECT_EQ(gLightingState.filterZones[1], -2);
    // Lights and filter are shared by all objects, so one object's lighting is undone before the
    // next is set up.
    outside.resetLights();
    EXPECT_FALSE(mManager->lightsInstalled());
    EXPECT_FALSE(gLightingState.zoneFilterActive);

    // Across two zones the sun is replaced for this object by a light built from the scene sample.
    // That light keeps the sun's direction, and the sun itself gets score 0, which leaves one
    // installed light and not two.
    inside.setupLights();
    const LightDescription& synthetic = gLightingState.sceneAmbientLight;
    EXPECT_FALSE(gLightingState.receiveSunAsVector);
    EXPECT_FALSE(mManager->sunEnabled);
    EXPECT_EQ(synthetic.type, LightDescription::Ambient);
    EXPECT_EQ(synthetic.direction, sun.direction);
    // The sample is split into 0.3 for the colour and 0.7 for the ambient: green 0.8 becomes 0.24
    // and 0.56, which together make up the whole sample again.
    EXPECT_NEAR(synthetic.color.green, 0.8f * 0.3f, 1e-5f);
    EXPECT_NEAR(synthetic.ambientColor.green, 0.8f * 0.7f, 1e-5f);
    EXPECT_EQ(sun.score, 0);
    EXPECT_EQ(mManager->installedCount(), 1u);
    EXPECT_EQ(gLightingState.filterZones[0], inside.zoneOfRef(0));
    EXPECT_EQ(gLightingState.filterZones[1], inside.zoneOfRef(1));
    inside.resetLights();
    ::Vector<LightDescription*> lights;
    mManager->getLights(lights);
    // After the reset the manager lists the real sun alone. The replacement light must not stay
    // behind for the next object.
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0], &sun);
    EXPECT_TRUE(mManager->sunEnabled);
}

TEST_F(LightingAddOn, InteriorsAndTerrainsTakeNoZoneFilter) {
    struct Case { U32 typeMask; bool active; };
    const Case cases[] = {{StaticObjectType, true}, {InteriorObjectType, false},
                          {TerrainObjectType, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeMask);
        LitBox object(Box3F({-1, -1, -1}, {1, 1, 1}), c.typeMask);
        // The filter is asked for each time, but the object's type decides: interiors and terrains
        // leave it off.
        setInteriorZoneFilter(true, &object);
        EXPECT_EQ(gLightingState.zoneFilterActive, c.active);
        // Switched off before the object of this pass is destroyed, so the next pass starts from a
        // clear filter.
        setInteriorZoneFilter(false, &object);
    }
}

TEST_F(LightingAddOn, AttachedLightFollowsTheMountPointOfAShape) {
    LitBox shape(Box3F({-1, -1, -1}, {1, 1, 1}));
    shape.setPosition(Point3F(5, 0, 0));
    LitBox other(Box3F({-1, -1, -1}, {1, 1, 1}));
    other.setPosition(Point3F(0, 7, 0));
    // The mount function recognises the shape through this pointer, so it is set before the first
    // call. Both globals are cleared at the end because they would otherwise refer to a local
    // object that is gone.
    gShape = &shape;
    setMountTransformFunction(testMountTransform);
    Matrix44F offset;
    offset.setColumn(3, Point3F(1, 0, 0));
    Matrix44F transform;
    Point3F position;
    followAttachedObject(&shape, 1, offset, transform, position);
    // The mount point is 3 above the shape, at (5, 0, 3), and the offset adds 1 in x.
    EXPECT_EQ(position, Point3F(6, 0, 3));
    Point3F translation;
    transform.getColumn(3, translation);
    EXPECT_EQ(translation, position);

    // The mount function refuses this object, so its plain position is used and the offset is not
    // added. The transform keeps the result of the call before.
    followAttachedObject(&other, 1, offset, transform, position);
    EXPECT_EQ(position, Point3F(0, 7, 0));
    transform.getColumn(3, translation);
    EXPECT_EQ(translation, Point3F(6, 0, 3)); // only the position follows a plain object
    setMountTransformFunction(nullptr);
    gShape = nullptr;
}

TEST_F(LightingAddOn, DetailMapsNeedThePreferenceAndThreeTextureUnits) {
    struct Case { const char* preference; bool multitexture; bool disabled; S32 units; bool on; };
    // The first row has everything that is needed; each of the others takes one thing away: the
    // preference, the support, the permission to use it, or the third texture unit.
    const Case cases[] = {{"1", true, false, 4, true},  {"0", true, false, 4, false},
                          {"1", false, false, 4, false}, {"1", true, true, 4, false},
                          {"1", true, false, 2, false}};
    const GLCapabilities saved = gGLCapabilities;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preference << c.multitexture << c.disabled << c.units);
        Con::setVariableValue("$pref::Interior::kvDetailMaps", c.preference);
        gGLCapabilities.multitextureSupported = c.multitexture;
        gGLCapabilities.disableARBMultitexture = c.disabled;
        gGLCapabilities.maxTextureUnits = c.units;
        EXPECT_EQ(interiorDetailMapsEnabled(), c.on);
    }
    // Capabilities and preference are global and TearDown restores neither, so both are put back
    // here.
    gGLCapabilities = saved;
    Con::setVariableValue("$pref::Interior::kvDetailMaps", "1");
}
