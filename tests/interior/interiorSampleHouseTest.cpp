// The sample world's house as the content writer made it, placed and drawn by the client
// scene graph under Mesa: its zones and portals, its walls, roof and rooms drawn under their
// light maps from outside and inside, objects in a room drawn only where a portal shows
// them, and its own textures.
#include "interiorFrameSupport.h"
#include "interiorTestPictures.h"

#include "core/resManager.h"
#include "dgl/materialList.h"
#include "interior/interiorRes.h"
#include "sim/container.h"
#include "sim/rayHitInfo.h"
#include "support/sampleWorldFiles.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

namespace {

const std::string HouseFile = "common/art/interiors/house.dif";

// Puts the house file in place and registers it before a test starts; placeHouse then adds the
// textures and places the building. The remaining helpers give the tests something to compare the
// rendered frame with.
class SampleHouseTest : public InteriorFrameTest {
protected:
    void SetUp() override {
        InteriorFrameTest::SetUp();
        ASSERT_TRUE(SampleWorldFiles::copyArt(HouseFile)) << "the sample content is written";
        ResManager::get()->addFile(HouseFile.c_str());
    }

    // The house's own materials, as its file names them.
    std::vector<std::string> materials() {
        // On failure the list comes back empty after a recorded test failure, so placeHouse would
        // go on without preparing textures.
        ResourceObject* entry = ResManager::get()->acquire(HouseFile.c_str(), false, false);
        EXPECT_NE(entry, nullptr);
        std::vector<std::string> names;
        if (!entry) {
            return names;
        }
        // Holds the resource while its material list is read. The names are copied into strings,
        // so the caller can use them after the handle has gone.
        ResourceHandle hold(entry);
        const MaterialList& list =
            *static_cast<InteriorResource*>(entry->instance)->getDetailLevel(0)->materialList;
        for (U32 i = 0; i < list.size(); ++i) {
            names.push_back(list.getMaterialName(i));
        }
        return names;
    }
    // The house with its own textures, or with every texture white so that what is drawn is
    // the light map.
    InteriorInstance* placeHouse(bool ownTextures) {
        // The pictures have to be there before placeFile runs, since the placed house looks for
        // its textures by these names. White leaves the light map's colour unchanged when the two
        // are multiplied.
        for (const std::string& name : materials()) {
            const std::string path = "common/art/interiors/" + name + ".png";
            if (ownTextures) {
                EXPECT_TRUE(SampleWorldFiles::copyArt(path)) << path;
                ResManager::get()->addFile(path.c_str());
            } else {
                writeSolidPng(path, 8, 8, ColorI(255, 255, 255));
            }
        }
        return placeFile(HouseFile);
    }

    // The light-map texel under the point a ray from the camera meets first.
    static bool lightMapTexelAhead(InteriorInstance* house, const Point3F& camera,
                                   const Point3F& forward, ColorI& texel) {
        // The ray is cast in the interior's own space with the camera point that renderFrame also
        // uses, so the two agree only while the house stands unmoved at the origin. False means
        // that no surface was hit or that no texel could be read.
        const Interior& level = *house->detailInterior(0);
        RayHitInfo hit;
        if (!level.rayCast(camera, camera + forward * 100.0f, &hit) || hit.surfaceIndex < 0) {
            return false;
        }
        const U32 surface = U32(hit.surfaceIndex);
        const GBitmap* picture = level.lightMapPicture(house->instanceLightMapHandle(),
                                                       level.normalLightMapIndex[surface]);
        if (!picture) {
            return false;
        }
        const Interior::TexGenPlanes& planes = level.lightMapTexGens[surface];
        // The two planes turn the hit point into picture coordinates from 0 to 1, which are scaled
        // to texels and rounded down: s = 0.4 on a picture 128 wide gives 51.2, so column 51.
        const F32 s = mDot(planes.planeX.normal(), hit.point) + planes.planeX.d;
        const F32 t = mDot(planes.planeY.normal(), hit.point) + planes.planeY.d;
        return picture->readPixel(U32(std::floor(s * picture->width)),
                                  U32(std::floor(t * picture->height)), texel);
    }

    // A panel standing in the scene for one frame; how often it was drawn.
    U32 drawPanel(const Box3F& box, const Point3F& camera, const Point3F& forward) {
        // The panel lives on the stack, so it must leave both the scene graph and the container
        // before returning, in the reverse order of joining them. The rendered frame stays behind,
        // and callers read its pixels afterwards.
        Panel panel(box, ColorF(0, 1, 0, 1));
        Container::clientContainer().linkObject(&panel);
        mGraph->attachObject(&panel);
        renderFrame(camera, forward);
        mGraph->detachObject(&panel);
        Container::clientContainer().unlinkObject(&panel);
        return panel.drawn;
    }
};

std::string describe(const ColorI& c) {
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue);
}

} // namespace

// Zone 0 is the outside, 1 the hall and 2 the parlour; zoneOfPoint gives -1 for a point in solid
// wall.
TEST_F(SampleHouseTest, ItLoadsWithAZonePerRoomAndPortalsForItsOpenings) {
    InteriorInstance* house = placeHouse(true);
    ASSERT_NE(house, nullptr);
    const Interior& level = *house->detailInterior(0);
    EXPECT_EQ(level.zones.size(), 3u);
    EXPECT_NE(house->zoneRangeStart(), -1) << "the house manages its zones";
    // The front door and two windows of the hall, two windows of the parlour, the doorway
    // between them.
    std::multiset<std::pair<U16, U16>> joined;
    for (const Interior::Portal& portal : level.portals) {
        // Which side of a portal is the front does not matter here: front 1 with back 0 is stored
        // as {0, 1}, just like the reverse. A multiset keeps repeats, so a missing window changes
        // the result.
        joined.insert({std::min(portal.frontZone, portal.backZone),
                       std::max(portal.frontZone, portal.backZone)});
    }
    const std::multiset<std::pair<U16, U16>> expected = {{0, 1}, {0, 1}, {0, 1},
                                                         {0, 2}, {0, 2}, {1, 2}};
    EXPECT_EQ(joined, expected);
    const MaterialList& textures = *house->materialList(0);
    for (U32 i = 0; i < textures.size(); ++i) {
        // OpenGL never gives a texture the name 0, so a nonzero name shows that one was created
        // for this material.
        EXPECT_NE(textures.handles[i].glName(), 0u) << textures.getMaterialName(i);
    }
    struct Case {
        const char* where;
        Point3F point;
        S32 zone;
    };
    // The doorway and wall points share the same y and z and differ only in x, so the pair shows
    // that the opening is really cut through the wall.
    const Case cases[] = {
        {"in the hall", {-2, 1, 1}, 1},        {"in the parlour", {3, 1, 1}, 2},
        {"in the front doorway", {-1.7f, -3.85f, 1}, 1}, {"in the wall", {3, -3.85f, 1}, -1},
        {"in front of the house", {-1.7f, -6, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(level.zoneOfPoint(c.point), c.zone);
    }
}

TEST_F(SampleHouseTest, WallsRoofAndRoomsAreDrawnUnderTheirLightMaps) {
    InteriorInstance* house = placeHouse(false);
    ASSERT_NE(house, nullptr);
    struct Case {
        const char* what;
        Point3F camera;
        Point3F forward;
    };
    // The first two rows have to stay first, because the loop picks out the sunny and shaded walls
    // by their position in this table.
    const Case cases[] = {
        {"the parlour's south wall, in the sun", {3, -12, 1.5f}, {0, 1, 0}},
        {"the north wall, in the shade", {0.5f, 12, 1.5f}, {0, -1, 0}},
        {"the east wall", {12, -2.5f, 1.5f}, {-1, 0, 0}},
        {"the roof, from above", {0, -6, 20}, {0, 0.3f, -1}},
        {"the hall's north wall, through the front door", {-1.2f, -9, 1.5f}, {0, 1, 0}},
        {"the hall's north wall, from inside", {-4, -2, 1.5f}, {0, 1, 0}},
        {"the parlour's east wall, through the inner doorway", {-4.2f, 0, 0.6f}, {1, 0, 0}},
    };
    ColorI sunny, shaded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Point3F forward = c.forward;
        // The roof's direction has a length of about 1.04; a unit vector keeps the ray at exactly
        // 100 units and gives the renderer the same direction.
        forward.normalize();
        ColorI texel;
        ASSERT_TRUE(lightMapTexelAhead(house, c.camera, forward, texel));
        renderFrame(c.camera, forward);
        const ColorI drawn = pixel(160, 120);
        // With white textures the centre pixel should be the light-map texel itself; the margin of
        // 6 leaves room for filtering and rounding.
        EXPECT_TRUE(nearColor(drawn, texel, 6)) << describe(drawn) << " for " << describe(texel);
        sunny = &c == &cases[0] ? drawn : sunny;
        shaded = &c == &cases[1] ? drawn : shaded;
    }
    EXPECT_GT(sunny.red, shaded.red + 60) << "the sun is baked into the south wall";
}

// Checks each view twice: the panel's draw count shows whether the portals let it through, and the
// centre pixel shows what reached the picture. A panel hidden by depth alone would still be
// counted as drawn, so the pixel would not be enough.
TEST_F(SampleHouseTest, ARoomsObjectsAreDrawnOnlyWhereAPortalShowsThem) {
    ASSERT_NE(placeHouse(false), nullptr);
    struct Case {
        const char* view;
        Point3F camera;
        Point3F forward;
        Box3F panel;
        bool drawn;
    };
    // A panel in the parlour in line with the inner doorway and the east window, and one
    // behind the wall between the rooms.
    const Box3F inLine(Point3F(3.5f, -0.4f, 0.4f), Point3F(3.6f, 0.4f, 1.9f));
    // The hall camera at y = -2.6 looks along +x at the middle of this box, which spans -3 to
    // -2.2, so only the wall between the rooms keeps it from view.
    const Box3F behindWall(Point3F(3.5f, -3, 0.4f), Point3F(3.6f, -2.2f, 1.9f));
    const Case cases[] = {
        {"from the hall through the inner doorway", {-4.2f, 0, 0.9f}, {1, 0, 0}, inLine, true},
        {"from outside through the east window", {12, 0, 1.5f}, {-1, 0, 0}, inLine, true},
        {"from the hall, the wall between in the way", {-4.2f, -2.6f, 0.9f}, {1, 0, 0},
         behindWall, false},
        {"from outside the south wall", {3, -12, 1.2f}, {0, 1, 0}, behindWall, false},
        {"from the hall, looking away", {-1, 0, 0.9f}, {-1, 0, 0}, inLine, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(drawPanel(c.panel, c.camera, c.forward) > 0, c.drawn);
        // Reads the frame that drawPanel has just rendered, so it must follow that call. The
        // margin is 0 because the panel is drawn in pure green.
        EXPECT_EQ(nearColor(pixel(160, 120), ColorI(0, 255, 0), 0), c.drawn)
            << describe(pixel(160, 120));
    }
}

// Uses the cameras of the south wall and roof cases above, now with the real textures. Brick has
// to be clearly redder than green. The roof must first differ from the clear colour, or a view
// that missed the house could pass on the background alone.
TEST_F(SampleHouseTest, ItsOwnTexturesShowBrickWallsAndTheRoofFromOutside) {
    ASSERT_NE(placeHouse(true), nullptr);
    renderFrame(Point3F(3, -12, 1.5f), Point3F(0, 1, 0));
    const ColorI wall = pixel(160, 120);
    EXPECT_GT(wall.red, wall.green + 30) << describe(wall);
    renderFrame(Point3F(0, -6, 20), Point3F(0, 0.3f, -1));
    const ColorI roof = pixel(160, 120);
    EXPECT_FALSE(nearColor(roof, mClear, 20)) << describe(roof);
    EXPECT_GT(roof.red, roof.blue) << describe(roof);
}
