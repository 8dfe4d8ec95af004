// Interior frames drawn by the client scene graph under Mesa and read back: the base texture
// under its light map in both passes, a dynamic light on a wall, fog, an alarm light's ramp,
// translucent surfaces and a mirror.
#include "interiorFrameSupport.h"
#include "interiorQueryTestSupport.h"
#include "interiorTestBuildings.h"
#include "interiorTestPictures.h"

#include "console/consoleVariables.h"
#include "core/stringTable.h"
#include "dgl/materialPropertyMap.h"
#include "interior/interiorTrans.h"
#include "platform/glCapabilities.h"
#include "platform/glDebugModes.h"
#include "platform/glEntryTable.h"
#include "sim/container.h"
#include "sceneGraph/sceneRenderPass.h"

namespace {

const ColorI Red(255, 0, 0);

// One room of 10 x 10 x 4 open towards +x, its stone red under a light map of the colour.
InteriorFiles::InteriorDescription redRoom(const ColorI& lightMap) {
    TestBuildings::RowOptions options;
    options.rooms = 1;
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow(options);
    d.lightMaps = {solidLightMap(lightMap)};
    // Light-map coordinates of a sixteenth per unit: every point maps into the picture.
    for (InteriorFiles::SurfaceRecord& surface : d.surfaces) {
        surface.lightMapEncoding = (4 << 6) | 4;
    }
    return d;
}

} // namespace

TEST_F(InteriorFrameTest, TheBaseTextureIsDrawnUnderItsLightMapInEitherPass) {
    writeSolidPng("interiors/stone.png", 8, 8, Red);
    ASSERT_NE(place("red", redRoom(ColorI(128, 128, 128))), nullptr);
    for (bool vertexLighting : {false, true}) {
        SCOPED_TRACE(vertexLighting ? "vertex-lit" : "light-mapped");
        InteriorInstance::smPreferences.vertexLighting = vertexLighting;
        renderFrame(OutsideCamera, TowardsWestWall);
        EXPECT_TRUE(nearColor(pixel(160, 120), ColorI(128, 0, 0)))
            << int(pixel(160, 120).red) << " " << int(pixel(160, 120).green) << " "
            << int(pixel(160, 120).blue);
        EXPECT_TRUE(nearColor(pixel(2, 2), mClear, 0)); // above the roof's edge: nothing
    }
    // With no scratch room left the temporary lists come from the heap: the same frame.
    InteriorInstance::smPreferences.vertexLighting = false;
    {
        ScratchExhausted full;
        renderFrame(OutsideCamera, TowardsWestWall);
    }
    EXPECT_TRUE(nearColor(pixel(160, 120), ColorI(128, 0, 0)));
}

TEST_F(InteriorFrameTest, ATranslucentSurfaceIsBlendedOverWhatLiesBehindItWithItsReflection) {
    // The stone is half transparent; only the far wall is drawn as translucent.
    writeSolidPng("interiors/stone.png", 8, 8, ColorI(255, 0, 0, 128));
    InteriorFiles::InteriorDescription room = redRoom(ColorI(128, 128, 128));
    room.surfaces[TestBuildings::RowWestWall].surface.surfaceFlags |= Interior::FlagTranslucent;
    room.surfaces[TestBuildings::RowWestWall].surface.translucentByte = 50;
    InteriorInstance* interior = place("glass", room);
    ASSERT_NE(interior, nullptr);
    ASSERT_EQ(interior->transparentSurfaces().size(), 1u);
    renderFrame(OutsideCamera, TowardsWestWall);
    // Light-mapped red (128, 0, 0) at alpha 128 over the clear colour.
    const ColorI blended(191, 0, 128);
    EXPECT_TRUE(nearColor(pixel(160, 120), blended))
        << int(pixel(160, 120).red) << " " << int(pixel(160, 120).green) << " "
        << int(pixel(160, 120).blue);
    // A level whose light maps joined no registry draws neither its surfaces nor its glass.
    Interior& level = *interior->detailInterior(0);
    const S32 handle = level.lightMapHandle;
    level.lightMapHandle = Interior::NoLightMapHandle;
    renderFrame(OutsideCamera, TowardsWestWall);
    level.lightMapHandle = handle;
    EXPECT_TRUE(nearColor(pixel(160, 120), mClear, 0));
    removePlaced();

    // The draw colour's alpha: 1 with the fix (its default), else the translucency / 100.
    struct Case {
        const char* fix; // null: unset
        F32 alpha;
    };
    const Case cases[] = {{nullptr, 1.0f}, {"1", 1.0f}, {"0", 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fix ? c.fix : "unset");
        Con::setVariableValue("$pref::VRN::OpenGL::TransparentDifFix", c.fix ? c.fix : "");
        InteriorInstance* copy = place(std::string("glass") + (c.fix ? c.fix : "unset"), room);
        ASSERT_NE(copy, nullptr);
        EXPECT_FLOAT_EQ(copy->transparentSurfaces()[0]->drawAlpha(), c.alpha);
    }
    Con::setVariableValue("$pref::VRN::OpenGL::TransparentDifFix", "");
    removePlaced();

    // A cube map of the material adds its colour where the wall leaves room for it.
    for (U32 face = 1; face <= 6; ++face) {
        writeSolidPng("interiors/sky_" + std::to_string(face) + ".png", 8, 8, ColorI(0, 255, 0));
    }
    MaterialPropertyMap::MaterialMapping mapping;
    mapping.name = StringTable::global()->intern("stone", true);
    mapping.environmentCubeMap = StringTable::global()->intern("interiors/sky", true);
    Vector<MaterialPropertyMap::MaterialMapping>& mappings =
        MaterialPropertyMap::instance()->mappings;
    mappings.pushBack(mapping);
    InteriorInstance* reflecting = place("reflecting", room);
    mappings.popBack();
    ASSERT_NE(reflecting, nullptr);
    ASSERT_NE(reflecting->detailInterior(0)->environmentCubeMaps[0].glName(), 0u);
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        InteriorInstance::smPreferences.showEnvironmentMaps = shown;
        renderFrame(OutsideCamera, TowardsWestWall);
        const ColorI wall = pixel(160, 120);
        EXPECT_TRUE(nearColor(wall, ColorI(191, shown ? 255 : 0, 128)))
            << int(wall.red) << " " << int(wall.green) << " " << int(wall.blue);
    }
}

TEST_F(InteriorFrameTest, AMirrorShowsAnObjectBehindTheCamera) {
    writeSolidPng("interiors/stone.png", 8, 8, Red);
    InteriorFiles::InteriorDescription room = redRoom(ColorI(255, 255, 255));
    // The far wall is a half-transparent mirror of room 1, drawn only as the mirror.
    InteriorFiles::SubObjectRecord mirror;
    mirror.mirror.detailLevel = 0;
    mirror.mirror.zone = 1;
    mirror.mirror.alphaLevel = 0.5f;
    mirror.mirror.surfaceStart = TestBuildings::RowWestWall;
    mirror.mirror.surfaceCount = 1;
    mirror.mirror.centroidX = 0.0f;
    mirror.mirror.centroidY = 5.0f;
    mirror.mirror.centroidZ = 2.0f;
    room.subObjects = {mirror};
    room.zones[1].surfaceCount = U16(room.zones[1].surfaceCount - 1);
    ASSERT_NE(place("mirror", room), nullptr);
    // A green panel behind the camera, facing the mirror.
    Panel panel(Box3F(Point3F(9.5f, 3, 1), Point3F(9.6f, 7, 3)), ColorF(0, 1, 0, 1));
    Container::clientContainer().linkObject(&panel);
    mGraph->attachObject(&panel);
    renderFrame(Point3F(7, 5, 2), TowardsWestWall);
    mGraph->detachObject(&panel);
    Container::clientContainer().unlinkObject(&panel);
    EXPECT_GT(panel.drawn, 0u);
    // Half the red wall, half the reflected green.
    EXPECT_TRUE(nearColor(pixel(160, 120), ColorI(128, 128, 0), 12))
        << int(pixel(160, 120).red) << " " << int(pixel(160, 120).green) << " "
        << int(pixel(160, 120).blue);
    // Beside the panel's reflection the mirror shows the room's reflected walls.
    EXPECT_FALSE(nearColor(pixel(20, 120), mClear, 0));
}

// Two mirrors of one room, the south wall's listed first. Whichever of them draws the
// frame's first reflected view clears what an earlier frame left in the stencil buffer, also
// when the first listed is behind the camera or outside the view and opens none; a mirror
// seen aslant returns its own pixels to 0 after its reflected view has set a projection of
// its own, and so does one whose wall, drawn in its reflection, wins the depth test there.
TEST_F(InteriorFrameTest, MirrorsLeaveTheStencilBufferClearWhateverTheFrameFoundInIt) {
    writeSolidPng("interiors/stone.png", 8, 8, Red);
    InteriorFiles::InteriorDescription room = redRoom(ColorI(255, 255, 255));
    const U32 south = TestBuildings::rowSurface(0, TestBuildings::SouthWall);
    const U32 north = TestBuildings::rowSurface(0, TestBuildings::NorthWall);
    std::vector<InteriorFiles::SubObjectRecord> mirrors(2);
    const U32 walls[2] = {south, north};
    for (U32 i = 0; i < 2; ++i) {
        mirrors[i].mirror.zone = 1;
        mirrors[i].mirror.alphaLevel = 0.5f;
        mirrors[i].mirror.surfaceStart = walls[i];
        mirrors[i].mirror.surfaceCount = 1;
        mirrors[i].mirror.centroidX = 5.0f;
        mirrors[i].mirror.centroidY = i == 0 ? 0.0f : 10.0f;
        mirrors[i].mirror.centroidZ = 2.0f;
    }
    room.subObjects = mirrors;
    ASSERT_NE(place("mirrors", room), nullptr);
    struct Case {
        const char* what;
        Point3F camera;
        Point3F forward;
    };
    const Case cases[] = {
        {"the south mirror behind the camera", Point3F(5, 8, 2), Point3F(0, 1, 0)},
        {"the south mirror straight ahead", Point3F(5, 2, 2), Point3F(0, -1, 0)},
        {"the south mirror seen aslant", Point3F(7, 5, 2), Point3F(-1, -1, 0)},
        {"the north mirror ahead, the south one behind the camera in its reflection",
         Point3F(5, 1, 2), Point3F(0, 1, 0)},
        {"both mirrors in view, their walls drawn in their reflections", Point3F(9, 5, 2),
         Point3F(-1, 0, 0)},
        {"both mirrors in view, the north one nearer the middle", Point3F(9, 5, 2),
         Point3F(-1, 0.2f, 0)},
        {"the north mirror ahead, the south one listed first and outside the view",
         Point3F(8, 3, 2), Point3F(-1, 0.5f, 0)},
    };
    constexpr GLenum StencilIndex = 0x1901;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderFrame(c.camera, c.forward, 1);
        std::vector<U8> stencil(Width * Height, 0xff);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, StencilIndex, GL_UNSIGNED_BYTE, stencil.data());
        U32 marked = 0;
        for (U8 value : stencil) {
            marked += value != 0 ? 1 : 0;
        }
        EXPECT_EQ(marked, 0u);
    }
}

TEST_F(InteriorFrameTest, AnEnvironmentMapIsBlendedOverItsMaterialAtItsReflectance) {
    writeSolidPng("interiors/stone.png", 8, 8, Red);
    writeSolidPng("interiors/sky.png", 8, 8, ColorI(0, 0, 255));
    MaterialPropertyMap::MaterialMapping mapping;
    mapping.name = StringTable::global()->intern("stone", true);
    mapping.environmentMap = StringTable::global()->intern("interiors/sky", true);
    mapping.reflectivity = 0.5f;
    Vector<MaterialPropertyMap::MaterialMapping>& mappings =
        MaterialPropertyMap::instance()->mappings;
    mappings.pushBack(mapping);
    InteriorInstance* interior = place("shiny", redRoom(ColorI(128, 128, 128)));
    ASSERT_NE(interior, nullptr);
    EXPECT_EQ(interior->detailInterior(0)->environmentMapCount, 1u);
    struct Case {
        bool shown;
        ColorI wall;
    };
    // Half the sky's blue over the light-mapped (128, 0, 0).
    const Case cases[] = {{true, ColorI(64, 0, 128)}, {false, ColorI(128, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        InteriorInstance::smPreferences.showEnvironmentMaps = c.shown;
        renderFrame(OutsideCamera, TowardsWestWall);
        const ColorI shown = pixel(160, 120);
        EXPECT_TRUE(nearColor(shown, c.wall))
            << int(shown.red) << " " << int(shown.green) << " " << int(shown.blue);
    }
    mappings.popBack();
}

// The debug views in place of the passes: the wall under its light map alone, its base
// texture alone, highlighted by its flag (or left out when focused on another flag), and
// nothing at all in mode 15. The pixel lies above the wall's strip diagonals.
TEST_F(InteriorFrameTest, DebugViewsReplaceTheNormalPasses) {
    writeSolidPng("interiors/stone.png", 8, 8, Red);
    InteriorFiles::InteriorDescription room = redRoom(ColorI(128, 128, 128));
    room.surfaces[TestBuildings::RowWestWall].surface.surfaceFlags |= 0x01;
    ASSERT_NE(place("debug", room), nullptr);
    struct Case {
        S32 mode;
        bool focused;
        ColorI wall;
    };
    const Case cases[] = {
        {0, false, ColorI(128, 0, 0)},
        {5, false, ColorI(128, 128, 128)},
        {6, false, ColorI(255, 0, 0)},
        {2, true, ColorI(255, 0, 0)},
        {3, true, mClear},
        {15, false, mClear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Interior::smRenderMode = c.mode;
        Interior::smFocusedDebug = c.focused;
        renderFrame(OutsideCamera, TowardsWestWall);
        const ColorI shown = pixel(160, 106);
        EXPECT_TRUE(nearColor(shown, c.wall))
            << int(shown.red) << " " << int(shown.green) << " " << int(shown.blue);
    }
    Interior::smRenderMode = 0;
    Interior::smFocusedDebug = false;
}

// Under the metrics mode an interior's draws count in the interior bucket, and each view
// render starts the counts again.
TEST_F(InteriorFrameTest, MetricsCountTheInteriorsDrawsInItsBucketPerFrame) {
    writeSolidPng("interiors/stone.png", 8, 8, Red);
    ASSERT_NE(place("counted", redRoom(ColorI(128, 128, 128))), nullptr);
    GLDebugModes::enableMetrics(true);
    renderFrame(OutsideCamera, TowardsWestWall);
    const S32 triangles = gGLCapabilities.triCount[InteriorMetricsBucket];
    const S32 draws = gGLCapabilities.primCount[InteriorMetricsBucket];
    renderFrame(OutsideCamera, TowardsWestWall);
    GLDebugModes::enableMetrics(false);
    EXPECT_GT(draws, 0);
    // Five surfaces of two triangles each are in view at most.
    EXPECT_GE(triangles, 2);
    EXPECT_LE(triangles, 10);
    EXPECT_EQ(gGLCapabilities.triCount[InteriorMetricsBucket], triangles);
    EXPECT_EQ(gGLCapabilities.primCount[InteriorMetricsBucket], draws);
    EXPECT_EQ(gGLCapabilities.primCount[TerrainMetricsBucket], 0);
    EXPECT_EQ(gGLCapabilities.metricsBucket, OtherMetricsBucket);
}

// An object standing in the room takes the light of the floor under it from the interior's
// vertex colours, once interiors answer the scene objects' samples.
TEST_F(InteriorFrameTest, AnObjectInsideSamplesTheFloorsVertexLighting) {
    // Without its texture a level never joins the light-map registry: its vertex colours are
    // black, and rebuilding them does no harm.
    InteriorInstance* bare = place("untextured", redRoom(ColorI(128, 128, 128)));
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->detailInterior(0)->lightMapHandle, Interior::NoLightMapHandle);
    bare->rebuildVertexColors();
    ASSERT_FALSE(bare->normalVertexColors(0)->empty());
    EXPECT_EQ((*bare->normalVertexColors(0))[0], ColorI(0, 0, 0, 255));
    removePlaced();

    writeSolidPng("interiors/stone.png", 8, 8, Red);
    InteriorInstance* interior = place("sampled", redRoom(ColorI(128, 128, 128)));
    ASSERT_NE(interior, nullptr);
    interior->rebuildVertexColors();
    const SceneObject::LightingHooks saved = SceneObject::lightingHooks();
    InteriorInstance::installLightingHooks();
    Panel standing(Box3F(Point3F(4, 4, 1), Point3F(6, 6, 3)), ColorF(1, 1, 1, 1));
    ColorF sample(0, 0, 0, 0);
    const bool sampled = standing.sampleSceneLighting(sample);
    const bool alarm = SceneObject::lightingHooks().isInAlarm(interior);
    SceneObject::setLightingHooks(saved);
    ASSERT_TRUE(sampled);
    EXPECT_NEAR(sample.red, 128 / 255.0f, 0.01f);
    EXPECT_NEAR(sample.blue, 128 / 255.0f, 0.01f);
    EXPECT_FALSE(alarm); // the room has no alarm state to switch to
}
