// Mission lighting of a placed interior: the add-on's static lights through the surface grids
// (reach, zones, facing, saturation, clearing again), and the interior proxy of scene
// lighting with the sun (facing surfaces lit by the angle, the others by the ambient colour,
// with and without shadows) and its resources.
#include "interiorFrameSupport.h"
#include "interiorTestBuildings.h"
#include "interiorTestPictures.h"

#include "dgl/gBitmap.h"
#include "interior/interior.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorSceneLighting.h"
#include "interior/interiorStaticLighting.h"
#include "lighting/lightingPreferences.h"
#include "sceneGraph/lightManager.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using TestBuildings::Floor;
using TestBuildings::rowSurface;

const ColorI Base(40, 40, 40);

// One room of 10 x 10 x 4 open towards +x under a grey light map of 16 x 16 texels, each
// surface with its own 4 x 4 rectangle at a sixteenth of the picture per unit, all of them
// seen from outside.
InteriorFiles::InteriorDescription litRoom(const ColorI& base = Base) {
    TestBuildings::RowOptions options;
    options.rooms = 1;
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow(options);
    InteriorFiles::LightMapRecord map = solidLightMap(base);
    map.picture.width = 16;
    map.picture.height = 16;
    d.lightMaps = {map};
    for (size_t i = 0; i < d.surfaces.size(); ++i) {
        InteriorFiles::SurfaceRecord& surface = d.surfaces[i];
        surface.lightMapEncoding = (4 << 6) | 4;
        surface.surface.lightMapOffsetX = U8((i % 4) * 4);
        surface.surface.lightMapOffsetY = U8((i / 4) * 4);
        surface.surface.lightMapSizeX = 3;
        surface.surface.lightMapSizeY = 3;
        surface.surface.surfaceFlags |= Interior::FlagOutsideVisible;
    }
    return d;
}

LightDescription staticPoint(const Point3F& position, F32 radius) {
    LightDescription light;
    light.type = LightDescription::KVStaticPoint;
    light.position = position;
    light.radius = radius;
    light.color = ColorF(0.5f, 0.25f, 1.0f, 1.0f);
    light.kvCastsShadows = false;
    return light;
}

class InteriorSceneLightingTest : public InteriorFrameTest {
protected:
    void SetUp() override {
        InteriorFrameTest::SetUp();
        writeSolidPng("interiors/stone.png", 8, 8, ColorI(200, 0, 0));
        mSaved = gLightingPreferences;
    }
    void TearDown() override {
        gLightingPreferences = mSaved;
        InteriorFrameTest::TearDown();
    }

    // The placement's lit picture and the first texel of a surface's rectangle.
    const U8* texelOf(InteriorInstance* placed, U32 surface, U32 dx = 1, U32 dy = 1) {
        Interior& level = *placed->detailInterior(0);
        GBitmap* picture = litLightMapPicture(placed, level, level.normalLightMapIndex[surface]);
        if (!picture) {
            return nullptr;
        }
        const Interior::Surface& s = level.surfaces[surface];
        return picture->pixelAddress(s.lightMapOffsetX + dx, s.lightMapOffsetY + dy);
    }

    LightingPreferences mSaved;
};

} // namespace

// A static light above the floor adds its colour to the floor's texels (the walls it
// reaches too) and leaves the base map alone; a second step adds no more, and init of the
// proxy starts again from the base map.
TEST_F(InteriorSceneLightingTest, StaticLightAddsIntoThePlacementsOwnMap) {
    InteriorInstance* placed = place("room", litRoom());
    ASSERT_NE(placed, nullptr);
    Interior& level = *placed->detailInterior(0);
    LightDescription light = staticPoint(Point3F(5, 5, 1), 100.0f);
    InteriorLightPass pass(placed);
    pass.addLight(&light);
    ASSERT_EQ(pass.lightCount(), 1u);
    EXPECT_EQ(pass.surfaceCount(), level.surfaces.size());
    pass.step(&light);
    EXPECT_EQ(pass.surfacesLit(), pass.surfaceCount());
    const U8* floor = texelOf(placed, rowSurface(0, Floor));
    ASSERT_NE(floor, nullptr);
    EXPECT_GT(floor[0], Base.red);
    EXPECT_GT(floor[2], floor[1]); // blue above green, as the light's colour
    // The interior's own map keeps its picture.
    GBitmap* own = InteriorLMManager::lightMapBitmap(level.lightMapHandle, 0, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->pixelAddress(1, 1)[0], Base.red);

    const U8 lit = floor[0];
    pass.step(&light);
    EXPECT_EQ(texelOf(placed, rowSurface(0, Floor))[0], lit);

    SceneLighting::InteriorProxy proxy(placed);
    proxy.init();
    EXPECT_EQ(texelOf(placed, rowSurface(0, Floor))[0], Base.red);
}

// Lights that cannot reach, lights behind a surface without local ambient, and lights held
// to other zones leave the texels as they were; a light in the room's own zone lights it.
TEST_F(InteriorSceneLightingTest, ReachFacingAndZonesDecideWhatIsLit) {
    InteriorInstance* placed = place("room", litRoom());
    ASSERT_NE(placed, nullptr);
    const U32 floor = rowSurface(0, Floor);
    struct Case {
        const char* name;
        LightDescription light;
        bool lightsFloor;
    };
    LightDescription far = staticPoint(Point3F(500, 500, 1), 2.0f);
    LightDescription below = staticPoint(Point3F(5, 5, -0.5f), 100.0f);
    LightDescription otherZones = staticPoint(Point3F(5, 5, 1), 100.0f);
    otherZones.kvDiffuseRestrictZone = true;
    otherZones.zone[0] = 3;
    otherZones.zone[1] = 4;
    LightDescription ownZone = otherZones;
    ownZone.zone[1] = placed->zoneRangeStart(); // the room is interior zone 1
    const Case cases[] = {
        {"out of reach", far, false},
        {"below the floor", below, false},
        {"zones 3 and 4", otherZones, false},
        {"the room's zone", ownZone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneLighting::InteriorProxy(placed).init();
        LightDescription light = c.light;
        InteriorLightPass pass(placed);
        pass.addLight(&light);
        if (pass.lightCount() == 0) {
            EXPECT_FALSE(c.lightsFloor);
            continue;
        }
        pass.lightSurface(0, floor);
        const U8* texel = texelOf(placed, floor);
        ASSERT_NE(texel, nullptr);
        EXPECT_EQ(texel[0] > Base.red, c.lightsFloor);
    }
}

// A bright light on a light map near white saturates at 255.
TEST_F(InteriorSceneLightingTest, BrightLightsSaturate) {
    InteriorInstance* placed = place("room", litRoom(ColorI(250, 250, 250)));
    ASSERT_NE(placed, nullptr);
    LightDescription light = staticPoint(Point3F(5, 5, 1), 100.0f);
    light.color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    InteriorLightPass pass(placed);
    pass.addLight(&light);
    pass.lightSurface(0, rowSurface(0, Floor));
    const U8* texel = texelOf(placed, rowSurface(0, Floor));
    ASSERT_NE(texel, nullptr);
    EXPECT_EQ(texel[0], 255);
}

// The sun from above lights the floor by the angle plus its ambient colour and gives the
// ceiling, which faces away, the ambient colour alone; without shadows allowed the same
// texels are fully lit; the last light rebuilds the vertex colours.
TEST_F(InteriorSceneLightingTest, SunLightsFacingSurfacesAndGivesTheRestAmbient) {
    InteriorInstance* placed = place("room", litRoom());
    ASSERT_NE(placed, nullptr);
    LightDescription sun;
    sun.type = LightDescription::Vector;
    sun.direction = Point3F(0.6f, 0.0f, -0.8f);
    sun.color = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
    sun.ambientColor = ColorF(0.1f, 0.1f, 0.1f, 1.0f);
    for (U8 shadows : {U8(1), U8(0)}) {
        SCOPED_TRACE(int(shadows));
        gLightingPreferences.kvLightingProfileAllowShadows = shadows;
        SceneLighting::InteriorProxy proxy(placed);
        ASSERT_TRUE(proxy.loadResources());
        proxy.init();
        ASSERT_TRUE(proxy.inOutsideZone());
        ASSERT_TRUE(proxy.prepareLight(&sun));
        proxy.light(&sun);
        proxy.finishLight(true);
        const U8* floor = texelOf(placed, rowSurface(0, Floor));
        const U8* ceiling = texelOf(placed, rowSurface(0, TestBuildings::Ceiling));
        ASSERT_NE(floor, nullptr);
        ASSERT_NE(ceiling, nullptr);
        EXPECT_NEAR(floor[0], Base.red + (0.5f * 0.8f + 0.1f) * 255.0f, 1.5f);
        EXPECT_NEAR(ceiling[0], Base.red + 0.1f * 255.0f, 1.5f);
    }
    LightDescription spot = sun;
    spot.type = LightDescription::Spot;
    SceneLighting::InteriorProxy proxy(placed);
    EXPECT_FALSE(proxy.prepareLight(&spot));
}

// A proxy whose object is gone refuses its resources with the message, and gives no CRC;
// a placed interior gives its file's.
TEST_F(InteriorSceneLightingTest, ResourcesNeedThePlacement) {
    InteriorInstance* placed = place("room", litRoom());
    ASSERT_NE(placed, nullptr);
    SceneLighting::InteriorProxy proxy(placed);
    EXPECT_EQ(proxy.resourceCRC(), placed->serverFileCrc());
    EXPECT_NE(proxy.resourceCRC(), 0u);
    removePlaced();
    CapturedLog log;
    EXPECT_FALSE(proxy.loadResources());
    EXPECT_EQ(log.containing("InteriorProxy::loadResources failed to get interior").size(), 1u);
    EXPECT_EQ(proxy.resourceCRC(), 0u);
    LightDescription sun;
    sun.type = LightDescription::Vector;
    EXPECT_FALSE(proxy.prepareLight(&sun));
}

// A room straight above another shadows the lower floor: with shadows allowed the floor gets
// the sun's ambient colour alone, without them it is fully lit. A room beside it casts no
// shadow on it.
TEST_F(InteriorSceneLightingTest, AnInteriorAboveShadowsTheOneBelow) {
    InteriorInstance* lower = place("lower", litRoom());
    Matrix44F up;
    up.setColumn(3, Point3F(0, 0, 20));
    InteriorFiles::ResourceDescription upperFile;
    upperFile.detailLevels = {litRoom()};
    InteriorInstance* upper = place("upper", upperFile, up);
    Matrix44F aside;
    aside.setColumn(3, Point3F(40, 0, 20));
    InteriorInstance* beside = place("beside", upperFile, aside);
    ASSERT_TRUE(lower && upper && beside);
    LightDescription sun;
    sun.type = LightDescription::Vector;
    sun.direction = Point3F(0.0f, 0.0f, -1.0f);
    sun.color = ColorF(0.5f, 0.5f, 0.5f, 1.0f);
    sun.ambientColor = ColorF(0.1f, 0.1f, 0.1f, 1.0f);
    const struct {
        const char* name;
        InteriorInstance* other;
        U8 shadows;
        F32 floor;
    } cases[] = {
        {"above, shadows", upper, 1, Base.red + 0.1f * 255.0f},
        {"above, no shadows", upper, 0, Base.red + 0.6f * 255.0f},
        {"beside, shadows", beside, 1, Base.red + 0.6f * 255.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gLightingPreferences.kvLightingProfileAllowShadows = c.shadows;
        SceneLighting::InteriorProxy lit(lower);
        SceneLighting::InteriorProxy other(c.other);
        lit.init();
        ASSERT_TRUE(lit.prepareLight(&sun));
        ASSERT_TRUE(other.prepareLight(&sun));
        ::Vector<SceneLighting::ObjectProxy*> current;
        current.pushBack(&lit);
        current.pushBack(&other);
        lit.lightWithSun(sun, current);
        const U8* floor = texelOf(lower, rowSurface(0, Floor));
        ASSERT_NE(floor, nullptr);
        EXPECT_NEAR(floor[0], c.floor, 1.5f);
    }
}
