// Render preparation on row buildings: the merged zone lists, the facing test by plane side
// and flip bit, the fog estimate with per-point fog values, and the merge of sorted lists.
#include "interiorQueryTestSupport.h"

#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interiorGLContext.h"
#include "interiorTestPictures.h"
#include "platform/glCapabilities.h"
#include "sceneGraph/sceneRenderPass.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using TestBuildings::rowSurface;

// Tests here may change the global gGLCapabilities, so the fixture copies it after the base SetUp
// and puts it back before the base TearDown; a card feature switched on by one test does not leak
// into the next.
class InteriorRenderPrepTest : public InteriorQueryTest {
protected:
    void SetUp() override {
        InteriorQueryTest::SetUp();
        mSavedCapabilities = gGLCapabilities;
    }
    void TearDown() override {
        gGLCapabilities = mSavedCapabilities;
        InteriorQueryTest::TearDown();
    }

    // A pass whose zone states 0.. stand for interior zones 1..; state 9 for the outside.
    std::unique_ptr<SceneRenderPass> pass(const std::vector<U32>& visibleZones,
                                          const Point3F& camera = Point3F(0, 0, 0)) {
        // Ten states cover interior zones 1 to 9 in states 0 to 8, with state 9 left for the
        // outside. Fog starts at 250 units, and the camera positions of the fog test are chosen
        // around that distance.
        SceneRenderPass::Setup setup;
        setup.zoneCount = 10;
        setup.camera = camera;
        setup.fogDistance = 250.0f;
        setup.visibleDistance = 500.0f;
        auto made = std::make_unique<SceneRenderPass>(nullptr, setup);
        for (U32 zone : visibleZones) {
            // Zone 0 is the outside and goes to state 9; interior zone 3, for example, goes to
            // state 2. This mapping has to agree with the one query() hands to the interior.
            made->zoneState(zone == 0 ? 9 : zone - 1).render = true;
        }
        return made;
    }

    // The counterpart of pass(): the first interior zone starts at state 0 and the outside reads
    // state 9. Changing one without the other would make the interior look up the wrong zones.
    static ZoneQuery query(SceneRenderPass* renderPass) {
        ZoneQuery q;
        q.pass = renderPass;
        q.firstZoneState = 0;
        q.outsideZoneState = 9;
        return q;
    }

    // Runs the preparation and copies the visible list out of the render frame. The frame is
    // shared by all interiors and refilled by the next call, so the copy is what lets a test
    // compare two preparations.
    static std::vector<U16> prepare(Interior& interior, SceneRenderPass* renderPass,
                                    const Point3F& camera) {
        interior.prepareVisibleSurfaces(query(renderPass), renderPass, camera, Point3F(1, 0, 0),
                                        Point3F(0, 0, 1), 0.0f, Point3F(1, 1, 1));
        const Vector<U16>& visible = Interior::renderFrame().visibleSurfaces;
        return std::vector<U16>(visible.begin(), visible.end());
    }

    GLCapabilities mSavedCapabilities;
};

TEST(SortedUnionTest, MergesAscendingListsWithoutRepeats) {
    struct Case {
        std::vector<U16> a, b, out;
    };
    // The cases cover interleaved lists with one shared value, an empty list on either side,
    // identical lists, and the largest U16, which must be merged like any other index and not
    // taken for an end mark.
    const Case cases[] = {
        {{1, 3, 5}, {2, 3, 6, 9}, {1, 2, 3, 5, 6, 9}},
        {{}, {4, 7}, {4, 7}},
        {{4, 7}, {}, {4, 7}},
        {{1, 2}, {1, 2}, {1, 2}},
        {{65535}, {0, 65535}, {0, 65535}},
    };
    for (const Case& c : cases) {
        // The output has room for both lists without any overlap, plus one. In the first case that
        // is 3 + 4 + 1 = 8 entries for a result of 6. The 0xABCD fill makes an entry that was
        // counted but never written fail the comparison.
        std::vector<U16> out(c.a.size() + c.b.size() + 1, 0xABCD);
        const U32 n = sortedUnion(c.a.data(), U32(c.a.size()), c.b.data(), U32(c.b.size()),
                                  out.data());
        out.resize(n);
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(InteriorRenderPrepTest, ASurfaceOfTwoVisibleZonesIsListedOnce) {
    TestBuildings::RowOptions options;
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow(options);
    // Room 1's list also holds every surface of room 0.
    d.zones[2].surfaceCount = U16(d.zones[2].surfaceCount + d.zones[1].surfaceCount);
    // Moving the start back to room 0's first surface, with the two counts added, makes one
    // continuous range over both rooms. Zone 2 is room 1 because zone 0 is the outside.
    d.zones[2].surfaceStart = d.zones[1].surfaceStart;
    std::unique_ptr<Interior> interior = readRecord(d);
    ASSERT_NE(interior, nullptr);
    // From above the roof every surface but the ceilings (1, 6 and 10) faces the camera.
    auto renderPass = pass({1, 2, 3});
    const std::vector<U16> expected = {0, 2, 3, 4, 5, 7, 8, 9, 11, 12};
    EXPECT_EQ(prepare(*interior, renderPass.get(), {5, 5, 100}), expected);
    // Only room 1 seen: both rooms' surfaces through its list, room 2's not.
    auto secondOnly = pass({2});
    // The first seven expected entries, 0 to 8 without the ceilings 1 and 6, belong to rooms 0 and
    // 1; the entries from 9 on are room 2's.
    EXPECT_EQ(prepare(*interior, secondOnly.get(), {5, 5, 100}),
              std::vector<U16>(expected.begin(), expected.begin() + 7));
    // No visible zone: nothing, the list keeping its storage for the next frame.
    auto none = pass({});
    EXPECT_TRUE(prepare(*interior, none.get(), {5, 5, 100}).empty());
    EXPECT_GE(Interior::renderFrame().visibleSurfaces.capacity(), expected.size());
}

TEST_F(InteriorRenderPrepTest, FacingFollowsThePlaneSideAndTheFlipBit) {
    struct Case {
        const char* what;
        Point3F camera;
        bool flipped;
        bool floorFaces;
    };
    // Flipped planes describe the same floor with the opposite normal and the flip bit set, so
    // above and below give the same answer either way. They differ on the plane itself: distance 0
    // counts as the plane's front, which an unflipped surface faces and a flipped one does not.
    const Case cases[] = {
        {"above the floor", {5, 5, 2}, false, true},
        {"above the floor, flipped planes", {5, 5, 2}, true, true},
        {"on the floor", {5, 5, 0}, false, true},
        {"on the floor, flipped planes", {5, 5, 0}, true, false},
        {"below the floor", {5, 5, -0.5f}, false, false},
        {"below the floor, flipped planes", {5, 5, -0.5f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Interior> interior = loadRow(3, c.flipped);
        auto renderPass = pass({1});
        const std::vector<U16> seen = prepare(*interior, renderPass.get(), c.camera);
        const U16 floor = U16(rowSurface(0, TestBuildings::Floor));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), floor), c.floorFaces ? 1 : 0);
        // The ceiling faces down at a camera below it in every case.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), U16(rowSurface(0, TestBuildings::Ceiling))),
                  1);
    }
}

TEST_F(InteriorRenderPrepTest, FogIsNeededOnlyWhenACornerReachesOneStepOfFog) {
    gGLCapabilities.fogCoordSupported = true;
    gGLCapabilities.disableEXTFogCoord = false;
    InteriorInstance::smPreferences.texturedFog = false;
    struct Case {
        F32 cameraX; // the building spans x in [-1, 30]
        bool fogNeeded;
    };
    // Measured along x, the far end at 30 is 230 units from a camera at -200, short of the 250
    // where fog starts. From -240 it is 270 units away and fogged, while the west end is still
    // only about 240 away.
    const Case cases[] = {{-200.0f, false}, {-240.0f, true}};
    for (const Case& c : cases) {
        // Fog values are stored in the interior's own points, so each case loads a new building;
        // values left by an earlier case could otherwise pass for this one's.
        std::unique_ptr<Interior> interior = loadRow(3);
        const Point3F camera(c.cameraX, 5, 2);
        auto renderPass = pass({1, 2, 3}, camera);
        prepare(*interior, renderPass.get(), camera);
        EXPECT_EQ(Interior::renderFrame().fogNeeded, c.fogNeeded) << c.cameraX;
        // Only points of drawn surfaces get fog values, and only when fog is needed.
        const Interior::Surface& west = interior->surfaces[TestBuildings::RowWestWall];
        const Interior::Surface& farWall = interior->surfaces[rowSurface(2, TestBuildings::SouthWall)];
        const F32 westFog = interior->points[interior->windings[west.windingStart]].fogCoord;
        F32 farFog = 0.0f;
        // The wall's corners lie at different distances, so the largest value is taken: one corner
        // far enough away is enough to show that fog was written.
        for (U32 k = 0; k < farWall.windingCount; ++k) {
            farFog = std::max(farFog,
                              interior->points[interior->windings[farWall.windingStart + k]].fogCoord);
        }
        EXPECT_EQ(westFog, 0.0f);
        if (c.fogNeeded) {
            EXPECT_GT(farFog, 0.0f);
        } else {
            EXPECT_EQ(farFog, 0.0f);
        }
    }
}

TEST_F(InteriorRenderPrepTest, AFullScratchBlockStillGivesTheWholeList) {
    std::unique_ptr<Interior> interior = loadRow(12);
    std::vector<U32> all;
    for (U32 z = 1; z <= 9; ++z) {
        all.push_back(z);
    }
    auto renderPass = pass(all);
    const std::vector<U16> roomy = prepare(*interior, renderPass.get(), {5, 5, 100});
    // This object stays alive to the end of the test, so the second preparation runs with the
    // scratch block used up and must still match the first list, order included.
    ScratchExhausted full;
    EXPECT_EQ(prepare(*interior, renderPass.get(), {5, 5, 100}), roomy);
    // Nine rooms of three facing surfaces each, and room 0's west wall.
    EXPECT_EQ(roomy.size(), 28u);
}

} // namespace

namespace {

// Vertex colours and texel density need loaded textures and light maps, so this fixture starts a
// GL context, then the texture manager, then the light-map manager, and shuts the managers down in
// reverse. Tests put their interiors in mLevels and work through a reference.
class InteriorVertexColorTest : public InteriorQueryTest {
protected:
    void SetUp() override {
        InteriorQueryTest::SetUp();
        openInteriorGLContext();
        // Registered before any interior is prepared, so that the .png written below can be loaded
        // as a bitmap.
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        InteriorLMManager::init();
        std::filesystem::create_directory("interiors");
        // The 16-texel width enters the expected value of the density test; another size would
        // change its result.
        writeSolidPng("interiors/stone.png", 16, 16, ColorI(200, 0, 0));
    }
    void TearDown() override {
        // The interiors go first, while the managers that served their textures and light maps are
        // still running.
        mLevels.clear();
        InteriorLMManager::shutdown();
        TextureManager::shutdown();
        InteriorQueryTest::TearDown();
    }
    std::vector<std::unique_ptr<Interior>> mLevels;
};

// Each winding entry takes the light-map texel under its point, opaque; a point mapped
// outside the picture gets black.
TEST_F(InteriorVertexColorTest, VertexColoursAreTheLightMapTexelsUnderThePoints) {
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow({});
    const U32 shifted = rowSurface(1, TestBuildings::Floor);
    mLevels.push_back(readRecord(d));
    Interior& level = *mLevels.back();
    // One surface maps every point to texel (2, 1), another beyond the picture.
    level.lightMapTexGens[0].planeX = Plane3F(0, 0, 0, 0.6f);
    // With a zero normal the plane gives its constant for every point, so s = 0.6 and t = 0.3
    // across the whole surface and all its corners share one texel.
    level.lightMapTexGens[0].planeY = Plane3F(0, 0, 0, 0.3f);
    // Here s = 2 at every point, past the picture's 0..1 range; t keeps the building's own
    // equation.
    level.lightMapTexGens[shifted].planeX = Plane3F(0, 0, 0, 2.0f);
    ASSERT_TRUE(level.prepForRendering("interiors"));
    Vector<ColorI> normal, alarm;
    level.fillVertexColors(0, normal, alarm);
    // Colours are stored per winding entry, not per point: a point shared by two surfaces can lie
    // on a different texel in each. A surface's colours are therefore found from its windingStart.
    ASSERT_EQ(normal.size(), level.windings.size());
    EXPECT_TRUE(alarm.empty());
    const ColorI pixel = InteriorFiles::picturePixel(d.lightMaps[0].picture.shade, 2, 1);
    const Interior::Surface& first = level.surfaces[0];
    for (U32 k = 0; k < first.windingCount; ++k) {
        const ColorI& c = normal[first.windingStart + k];
        EXPECT_EQ(c, ColorI(pixel.red, pixel.green, pixel.blue, 255));
    }
    const Interior::Surface& outside = level.surfaces[shifted];
    EXPECT_EQ(normal[outside.windingStart], ColorI(0, 0, 0, 255));
}

TEST_F(InteriorVertexColorTest, TexelDensityAveragesOverEverySurface) {
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow({});
    // Set in the description before it is read, so the interior is loaded with it. The S normal
    // has length 0.5, meaning half a texture per unit, and on the 16-texel picture that makes 8
    // texels per unit.
    d.texGenEquations[0].planeX = Plane3F(0.5f, 0, 0, 0);
    mLevels.push_back(readRecord(d));
    Interior& level = *mLevels.back();
    ASSERT_TRUE(level.prepForRendering("interiors"));
    // Every surface: |S| = 0.5 times 16 texels.
    EXPECT_FLOAT_EQ(level.averageTexelDensity, 8.0f);
}

} // namespace
