// A placed interior's render steps on the client: the detail level chosen by distance and
// preference, a dynamic light drawn on a wall and its cache of surfaces, an animated light
// redrawn into its light map only while its surface is seen, a material's detail map, and
// fog over a far building.
#include "interiorFrameSupport.h"
#include "interiorTestBuildings.h"
#include "interiorTestPictures.h"

#include "console/sim.h"
#include "console/simSet.h"
#include "dgl/materialPropertyMap.h"
#include "dgl/textureManager.h"
#include "interior/interior.h"
#include "interior/interiorLights.h"
#include "interior/interiorRenderImage.h"
#include "lighting/lightingPreferences.h"
#include "platform/glCapabilities.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneRenderPass.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// One room of 10 x 10 x 4 open towards +x, under a light map of the colour; every point
// maps into the light map's picture.
InteriorFiles::InteriorDescription room(const ColorI& lightMap) {
    TestBuildings::RowOptions options;
    options.rooms = 1;
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow(options);
    d.lightMaps = {solidLightMap(lightMap)};
    for (InteriorFiles::SurfaceRecord& surface : d.surfaces) {
        surface.lightMapEncoding = (4 << 6) | 4;
    }
    return d;
}

// A point light that joins every frame's light list through the "LightSet".
class Lamp : public SimObject {
public:
    void registerLights(LightManager* manager, bool) override { manager->submitLight(&light); }
    LightDescription light;
};

} // namespace

TEST_F(InteriorFrameTest, TheDetailLevelFollowsTheProjectedSizeAndThePreference) {
    writeSolidPng("interiors/stone.png", 8, 8, ColorI(255, 0, 0));
    InteriorFiles::ResourceDescription resource;
    resource.detailLevels = {room(ColorI(128, 128, 128)), room(ColorI(128, 128, 128))};
    resource.detailLevels[0].minPixels = 50;
    resource.detailLevels[1].detailLevel = 1;
    // The last level's sphere: radius 10 around (4, 5, 2).
    resource.detailLevels[1].sphereCenter = Point3F(4, 5, 2);
    resource.detailLevels[1].sphereRadius = 10.0f;
    InteriorInstance* interior = place("levels", resource);
    ASSERT_NE(interior, nullptr);
    ASSERT_EQ(interior->detailCount(), 2u);
    ASSERT_EQ(interior->zoneOfRef(0), 0);

    // 16 from the sphere's centre, a window of 2 at the near distance 1 over 320 pixels:
    // 160 x 10 / 16 = 100 pixels at full adjustment.
    const Point3F camera(20, 5, 2);
    struct Case {
        const char* what;
        F32 adjust;
        S32 forced;
        Point3F camera;
        bool zoneRendered;
        U32 level;
        F32 adjustAfter;
    };
    const Case cases[] = {
        {"100 pixels", 1.0f, -1, camera, true, 0, 1.0f},
        {"adjustment above 1", 5.0f, -1, camera, true, 0, 1.0f},
        {"adjustment below 0.3: 30 pixels", 0.1f, -1, camera, true, 1, 0.3f},
        {"forced level", 1.0f, 1, camera, true, 1, 1.0f},
        {"forced past the count", 0.3f, 2, camera, true, 1, 0.3f},
        {"camera inside the box", 0.3f, -1, Point3F(5, 5, 2), true, 0, 0.3f},
        {"no zone rendered", 1.0f, -1, camera, false, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneRenderPass::Setup setup;
        setup.zoneCount = 1;
        setup.nearPlane = 1.0;
        SceneRenderPass pass(nullptr, setup);
        SceneRenderPass::ZoneState& zone = pass.zoneState(0);
        zone.render = c.zoneRendered;
        zone.frustum[0] = -1;
        zone.frustum[1] = 1;
        zone.viewport[2] = 320;
        zone.viewport[3] = 240;
        InteriorInstance::smPreferences.detailAdjust = c.adjust;
        interior->setForcedDetailLevel(c.forced);
        EXPECT_EQ(interior->selectDetailLevel(&pass, c.camera), c.level);
        EXPECT_FLOAT_EQ(InteriorInstance::smPreferences.detailAdjust, c.adjustAfter);
    }
}

TEST_F(InteriorFrameTest, ADynamicLightBrightensTheWallWithinItsRadius) {
    writeSolidPng("interiors/stone.png", 8, 8, ColorI(255, 0, 0));
    std::filesystem::create_directories("common/lighting");
    writeFalloffPng("common/lighting/lightFalloffMono.png", 32);
    InteriorInstance* interior = place("lit", room(ColorI(64, 64, 64)));
    ASSERT_NE(interior, nullptr);
    renderFrame(OutsideCamera, TowardsWestWall);
    const ColorI dark = pixel(160, 120);
    EXPECT_TRUE(nearColor(dark, ColorI(64, 0, 0))) << int(dark.red);

    auto* lamp = new Lamp;
    ASSERT_TRUE(lamp->addToSim());
    mObjects.emplace_back(lamp);
    dynamic_cast<SimSet*>(Sim::lookupObject("LightSet"))->addObject(lamp);
    // 1 in front of the wall's middle with radius 3: two thirds of the light's grey times the
    // wall's red texture at double brightness added.
    lamp->light.position = Point3F(1, 5, 2);
    lamp->light.radius = 3.0f;
    lamp->light.color = ColorF(0.5f, 0.5f, 0.5f, 1);
    renderFrame(OutsideCamera, TowardsWestWall);
    const ColorI lit = pixel(160, 120);
    EXPECT_TRUE(nearColor(lit, ColorI(64 + 170, 0, 0), 12))
        << int(lit.red) << " " << int(lit.green) << " " << int(lit.blue);
    EXPECT_EQ(interior->dynamicLightCacheSize(), 1u);
    // Beyond the radius on the wall (y = 1, 4 from the light) nothing is added.
    const ColorI beyond = pixel(160 - 46, 120);
    EXPECT_TRUE(nearColor(beyond, dark))
        << int(beyond.red) << " " << int(beyond.green) << " " << int(beyond.blue);

    // A light that reaches only its zones lights the room's wall only from the room's zone.
    ASSERT_NE(interior->zoneRangeStart(), -1);
    lamp->light.kvDiffuseRestrictZone = true;
    const struct {
        S32 zone;
        bool lights;
    } zones[] = {{interior->zoneRangeStart(), true}, {interior->zoneOfRef(0), false}};
    for (const auto& z : zones) {
        lamp->light.zone[0] = z.zone;
        renderFrame(OutsideCamera, TowardsWestWall);
        EXPECT_TRUE(nearColor(pixel(160, 120), z.lights ? lit : dark, 12)) << z.zone;
    }
    lamp->light.kvDiffuseRestrictZone = false;

    // Turned off, the preference draws no light at all.
    InteriorInstance::smPreferences.dynamicLights = false;
    renderFrame(OutsideCamera, TowardsWestWall);
    EXPECT_TRUE(nearColor(pixel(160, 120), dark));

    // Moved out of reach, the light's entry stays through 1000 more draws with lights and
    // goes at the next.
    InteriorInstance::smPreferences.dynamicLights = true;
    lamp->light.position = Point3F(1000, 5, 2);
    SceneRenderPass::Setup setup;
    setup.zoneCount = 1;
    SceneRenderPass pass(nullptr, setup);
    Interior& level = *interior->detailInterior(0);
    for (U32 draw = 1; draw <= 1000; ++draw) {
        interior->renderDynamicLights(&pass, level);
    }
    EXPECT_EQ(interior->dynamicLightCacheSize(), 1u);
    interior->renderDynamicLights(&pass, level);
    EXPECT_EQ(interior->dynamicLightCacheSize(), 0u);
}

// A material with a detail map in the material property map: white detail doubles the wall
// on each of units 2 and 3; with the preference off the wall keeps its light-mapped colour.
TEST_F(InteriorFrameTest, ADetailMapBrightensItsMaterialWhileDetailMapsAreOn) {
    writeSolidPng("interiors/stone.png", 8, 8, ColorI(255, 0, 0));
    // One texel, one level: nothing to fade with distance.
    writeSolidPng("interiors/chalk.png", 1, 1, ColorI(255, 255, 255));
    if (gGLCapabilities.maxTextureUnits <= 2) {
        GTEST_SKIP() << "the GL has no third texture unit";
    }
    MaterialPropertyMap* map = MaterialPropertyMap::instance();
    const Vector<MaterialPropertyMap::MaterialMapping> saved = map->mappings;
    MaterialPropertyMap::MaterialMapping mapping;
    mapping.name = internString("stone");
    mapping.detailTexture = internString("interiors/chalk");
    map->mappings.pushBack(mapping);
    const LightingPreferences savedPreferences = gLightingPreferences;
    struct Case {
        bool detailMaps;
        ColorI wall;
    };
    // The light map (40, 40, 40) over the red texture: 40 alone, 160 through the detail.
    const Case cases[] = {{false, ColorI(40, 0, 0)}, {true, ColorI(160, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detailMaps);
        gLightingPreferences.kvDetailMaps = c.detailMaps;
        InteriorInstance* interior =
            place(c.detailMaps ? "detailed" : "plain", room(ColorI(40, 40, 40)));
        ASSERT_NE(interior, nullptr);
        renderFrame(OutsideCamera, TowardsWestWall);
        const ColorI wall = pixel(160, 120);
        EXPECT_TRUE(nearColor(wall, c.wall, 6))
            << int(wall.red) << " " << int(wall.green) << " " << int(wall.blue);
        removePlaced();
    }
    gLightingPreferences = savedPreferences;
    map->mappings = saved;
}

// The far wall under an alarm light ramping from black to (200, 200, 200) over a second,
// added through an intensity map of full strength to the alarm light map (32, 32, 32).
TEST_F(InteriorFrameTest, AnAlarmRampIsRedrawnIntoTheLightMapWhileItsSurfaceIsSeen) {
    writeSolidPng("interiors/stone.png", 8, 8, ColorI(255, 0, 0));
    InteriorFiles::InteriorDescription d = room(ColorI(32, 32, 32));
    d.alarmByte = 1;
    d.lightMaps.push_back(solidLightMap(ColorI(32, 32, 32)));
    d.alarmLightMapIndex.assign(d.surfaces.size(), 1);
    Interior::Surface& wall = d.surfaces[TestBuildings::RowWestWall].surface;
    wall.lightStateStart = 0;
    wall.lightStateCount = 1;
    wall.lightMapSizeX = 4;
    wall.lightMapSizeY = 4;
    d.lightStateEntryCount = 1;
    Interior::AnimatedLight alarm;
    alarm.stateCount = 2;
    alarm.flags = 0x8; // a ramp that runs in the alarm mode
    alarm.duration = 1000;
    d.animatedLights = {alarm};
    d.nameBuffer = std::string("siren\0", 6);
    d.lightStates = {{0, 0, 0, 0, 0, 1}, {200, 200, 200, 1000, 0, 1}};
    d.lightStateData = {{TestBuildings::RowWestWall, 0, 0}};
    d.stateDataBuffer.assign(16, 255);
    // Sub-image updates, or the whole picture written back and uploaded again.
    for (bool wholePicture : {false, true}) {
        SCOPED_TRACE(wholePicture ? "whole picture" : "sub-image");
        TextureManager::smPreferences.disableSubImage = wholePicture;
        InteriorInstance* interior = place(wholePicture ? "sirenWhole" : "siren", d);
        ASSERT_NE(interior, nullptr);
        interior->setAlarmMode(true);
        ASSERT_TRUE(interior->inAlarmState());
        const BitVector& dirty = interior->lightSet(0)->dirtySurfaces;

        struct Step {
            U32 elapsedMs;
            bool seen;
            U8 red; // of the wall when seen
        };
        // 32 + (c x 255 + 128) >> 8 for the ramp's colour c of 0, 100 and 200.
        const Step steps[] = {{0, true, 32}, {500, false, 0}, {0, true, 132}, {500, true, 231}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.elapsedMs * 10 + step.seen);
            interior->updateLights(step.elapsedMs);
            const bool wasDirty = dirty.test(TestBuildings::RowWestWall);
            renderFrame(OutsideCamera, step.seen ? TowardsWestWall : Point3F(1, 0, 0));
            // A hidden surface keeps its bit for the frame that shows it.
            EXPECT_EQ(dirty.test(TestBuildings::RowWestWall), wasDirty && !step.seen);
            if (step.seen) {
                const ColorI shown = pixel(160, 120);
                EXPECT_TRUE(nearColor(shown, ColorI(step.red, 0, 0), 4)) << int(shown.red);
            }
        }
        removePlaced();
    }
    TextureManager::smPreferences.disableSubImage = false;
}

TEST_F(InteriorFrameTest, AFarBuildingIsTintedByTheFog) {
    writeSolidPng("interiors/stone.png", 8, 8, ColorI(255, 0, 0));
    ASSERT_NE(place("far", room(ColorI(128, 128, 128))), nullptr);
    mGraph->setFogColor(ColorF(0, 0, 1, 1));
    mGraph->setVisibleDistance(110);
    mGraph->setFogDistance(50);
    struct Case {
        F32 distance; // of the camera from the far wall
        ColorI wall;
    };
    // Haze 1 - ((d - 50) / 60 - 1)^2 of the fog colour over the light-mapped (128, 0, 0).
    const Case cases[] = {{40, ColorI(128, 0, 0)}, {80, ColorI(32, 0, 191)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        renderFrame(Point3F(c.distance, 5, 2), TowardsWestWall);
        const ColorI shown = pixel(160, 120);
        EXPECT_TRUE(nearColor(shown, c.wall, 12))
            << int(shown.red) << " " << int(shown.green) << " " << int(shown.blue);
    }
}

// The passes draw through the screen extent of the image's zone: the room's zone state
// when the camera starts in the room, else the union over the zones holding the building.
TEST_F(InteriorFrameTest, TheImagesZoneGivesTheInteriorViewport) {
    writeSolidPng("interiors/stone.png", 8, 8, ColorI(255, 0, 0));
    InteriorInstance* interior = place("extent", room(ColorI(128, 128, 128)));
    ASSERT_NE(interior, nullptr);
    ASSERT_NE(interior->zoneRangeStart(), -1);
    SceneRenderPass::Setup setup;
    setup.zoneCount = mGraph->zoneCount();
    SceneRenderPass pass(nullptr, setup);
    for (U32 z = 0; z < pass.zoneStateCount(); ++z) {
        pass.zoneState(z).render = true;
        const S32 viewport[4] = {S32(z) * 10, 5, 100, 50};
        std::copy(viewport, viewport + 4, pass.zoneState(z).viewport);
    }
    const U32 room = U32(interior->zoneRangeStart());
    struct Case {
        U32 baseZone;
        std::vector<S32> viewport;
    };
    const Case cases[] = {
        {1, {S32(room) * 10, 5, 100, 50}},
        {0, {0, 5, 100, 50}}, // the building stands in zone 0 only
    };
    for (const Case& c : cases) {
        InteriorRenderImage image;
        image.obj = interior;
        image.baseZone = c.baseZone;
        interior->renderObject(&pass, &image);
        const S32* seen = Interior::renderFrame().viewport;
        EXPECT_EQ(std::vector<S32>(seen, seen + 4), c.viewport) << c.baseZone;
    }
}
