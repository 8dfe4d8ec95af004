// The shared pieces of the static light maps: grid placement from light-map coordinate
// planes, the quality profile's copies, adding into pictures, the terrain filter, packing
// and sampling; and the sun's box hull of the stock stage.
#include "lighting/staticLightMaps.h"

#include "dgl/gBitmap.h"
#include "lighting/lightingPreferences.h"
#include "lighting/stockLighting.h"
#include "sceneGraph/lightManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

void expectNear(const Point3F& actual, const Point3F& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

std::vector<ColorF> terrainGrid() {
    return std::vector<ColorF>(TerrainLightMapSide * TerrainLightMapSide,
                               ColorF(0.0f, 0.0f, 0.0f, 0.0f));
}

LightDescription sunFrom(const Point3F& direction) {
    LightDescription light;
    light.type = LightDescription::Vector;
    light.direction = direction;
    light.direction.normalize();
    return light;
}

} // namespace

// A floor (z = 2, facing up) whose light map maps x and y at 4 texels per unit in a 64-wide
// picture: texel (x0, y0) lies where the planes give it, steps are a quarter unit, and the
// placement's scale and translation carry both over.
TEST(StaticLightMapGrid, PlacesTexelsFromTheCoordinatePlanes) {
    const Plane3F s(0.0625f, 0.0f, 0.0f, 0.5f); // 64 px: 4 per unit, x = -8 at s = 0
    const Plane3F t(0.0f, 0.0625f, 0.0f, 0.25f);
    const Plane3F floor(0.0f, 0.0f, 1.0f, -2.0f);
    Point3F point, stepS, stepT;
    ASSERT_TRUE(lightMapGridPlacement(s, t, floor, 64, 8, 4, Matrix44F(), Point3F(1, 1, 1), point,
                                      stepS, stepT));
    expectNear(point,
               Point3F((8.0f / 64.0f - 0.5f) / 0.0625f, (4.0f / 64.0f - 0.25f) / 0.0625f, 2.0f));
    expectNear(stepS, Point3F(0.25f, 0.0f, 0.0f));
    expectNear(stepT, Point3F(0.0f, 0.25f, 0.0f));

    Matrix44F moved;
    moved.setColumn(3, Point3F(10.0f, 20.0f, 30.0f));
    ASSERT_TRUE(
        lightMapGridPlacement(s, t, floor, 64, 8, 4, moved, Point3F(2, 2, 2), point, stepS, stepT));
    expectNear(point, Point3F(10.0f - 12.0f, 20.0f - 6.0f, 34.0f));
    expectNear(stepS, Point3F(0.5f, 0.0f, 0.0f));
}

// A sloped wall: the steps follow the plane along the axis neither coordinate plane uses,
// and planes that do not span the surface lay no grid.
TEST(StaticLightMapGrid, StepsFollowTheSurfaceAndRefuseDegeneratePlanes) {
    // The plane x + z = 0 seen along y and z: stepping along x drops z as well.
    Plane3F slope(0.7071068f, 0.0f, 0.7071068f, 0.0f);
    const Plane3F s(0.125f, 0.0f, 0.0f, 0.0f);
    const Plane3F t(0.0f, 0.125f, 0.0f, 0.0f);
    Point3F point, stepS, stepT;
    ASSERT_TRUE(lightMapGridPlacement(s, t, slope, 8, 0, 0, Matrix44F(), Point3F(1, 1, 1), point,
                                      stepS, stepT));
    expectNear(stepS, Point3F(1.0f, 0.0f, -1.0f));
    EXPECT_NEAR(slope.distanceTo(point + stepS * 3.0f + stepT * 2.0f), 0.0f, 1e-4f);

    const Plane3F zero(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(lightMapGridPlacement(zero, t, slope, 8, 0, 0, Matrix44F(), Point3F(1, 1, 1),
                                       point, stepS, stepT));
    // A wall facing x mapped by x and y: no third axis to follow.
    const Plane3F wall(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(lightMapGridPlacement(s, t, wall, 8, 0, 0, Matrix44F(), Point3F(1, 1, 1), point,
                                       stepS, stepT));
}

// Quality 2 on a 9 x 9 grid computes the points 0, 4 and 8 of each axis and copies each to
// the rest of its block; quality 1 works in 2 x 2 blocks; the step follows the preference.
TEST(StaticLightMapGrid, QualityBlocksCopyTheComputedPoint) {
    std::vector<ColorF> grid(81, ColorF(0.0f, 0.0f, 0.0f, 0.0f));
    for (U32 t = 0; t < 9; t += 4) {
        for (U32 s = 0; s < 9; s += 4) {
            grid[t * 9 + s] = ColorF(F32(s) / 10.0f, F32(t) / 10.0f, 0.5f, 1.0f);
        }
    }
    copyQualityBlocks(grid.data(), 9, 9, 4);
    for (U32 t = 0; t < 9; ++t) {
        for (U32 s = 0; s < 9; ++s) {
            const ColorF& c = grid[t * 9 + s];
            EXPECT_FLOAT_EQ(c.red, F32(s / 4 * 4) / 10.0f) << s << "," << t;
            EXPECT_FLOAT_EQ(c.green, F32(t / 4 * 4) / 10.0f) << s << "," << t;
        }
    }

    const S32 saved = gLightingPreferences.kvLightingProfileQuality;
    const struct {
        S32 quality;
        U32 step;
    } steps[] = {{0, 1}, {1, 2}, {2, 4}, {3, 1}, {-1, 1}};
    for (const auto& c : steps) {
        gLightingPreferences.kvLightingProfileQuality = c.quality;
        EXPECT_EQ(lightingQualityStep(), c.step) << c.quality;
    }
    gLightingPreferences.kvLightingProfileQuality = saved;
}

// A corner grid adds the mean of each cell's four corners to what the picture holds,
// saturating at 255, and nothing outside the picture: a grid hanging over the edges writes
// only its cells inside.
TEST(StaticLightMapPicture, CornerGridAddsCellMeansClippedAndSaturated) {
    GBitmap picture(4, 4);
    for (U32 y = 0; y < 4; ++y) {
        for (U32 x = 0; x < 4; ++x) {
            U8* p = picture.pixelAddress(x, y);
            p[0] = 100;
            p[1] = 250;
            p[2] = 0;
        }
    }
    // 3 x 3 corners: 2 x 2 cells. Corner (0, 0) alone is bright.
    std::vector<ColorF> grid(9, ColorF(0.0f, 0.0f, 0.0f, 0.0f));
    grid[0] = ColorF(1.0f, 1.0f, 0.4f, 1.0f);
    addCornerGridToPicture(grid.data(), 3, 3, picture, -1, 3);
    // Only cell (1, 0) lands inside, at (0, 3); it does not touch corner 0.
    EXPECT_EQ(picture.pixelAddress(0, 3)[0], 100);
    grid.assign(9, ColorF(0.2f, 0.2f, 0.2f, 1.0f));
    grid[0] = ColorF(1.0f, 1.0f, 0.6f, 1.0f);
    addCornerGridToPicture(grid.data(), 3, 3, picture, 2, 2);
    const U8* cell = picture.pixelAddress(2, 2);
    EXPECT_EQ(cell[0], 100 + 102); // (1 + 0.2 x 3) / 4 x 255
    EXPECT_EQ(cell[1], 255);       // 250 + 102 saturates
    EXPECT_EQ(cell[2], 77);        // (0.6 + 0.6) / 4 x 255, rounded
    EXPECT_EQ(picture.pixelAddress(3, 3)[0], 100 + 51);
    // Unreached pixels keep their bytes.
    EXPECT_EQ(picture.pixelAddress(1, 1)[0], 100);
}

// Each terrain texel gets a quarter of itself and its right, lower and lower-right
// neighbours, wrapping at the edges, added to what the output holds.
TEST(StaticLightMapTerrain, FilterWrapsAtTheEdgesAndAdds) {
    std::vector<ColorF> grid = terrainGrid();
    std::vector<ColorF> out = terrainGrid();
    const U32 side = TerrainLightMapSide;
    grid[0] = ColorF(1.0f, 0.5f, 0.0f, 1.0f);
    out[side * side - 1] = ColorF(0.1f, 0.0f, 0.0f, 0.0f);
    addFilteredTerrainGrid(grid.data(), out.data());
    const struct {
        U32 x, y;
        F32 red;
    } cases[] = {
        {0, 0, 0.25f}, {side - 1, 0, 0.25f}, {0, side - 1, 0.25f}, {side - 1, side - 1, 0.35f},
        {1, 0, 0.0f},  {0, 1, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(out[c.y * side + c.x].red, c.red) << c.x << "," << c.y;
    }
    EXPECT_FLOAT_EQ(out[side - 1].green, 0.125f);
}

// Packing adds base and add-on colours, clamps, rounds 31 x c + 0.5 and sets bit 0; the
// sample reads the same layout back, blends between texels and wraps at the map's edges.
TEST(StaticLightMapTerrain, PackAndSampleShareOneLayout) {
    std::vector<ColorF> base = terrainGrid();
    std::vector<ColorF> addOn = terrainGrid();
    base[0] = ColorF(0.5f, 1.0f, 0.0f, 1.0f);
    addOn[0] = ColorF(0.7f, 0.0f, 0.5f, 1.0f);
    base[1] = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    base[TerrainLightMapSide - 1] = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    std::vector<U16> packed(TerrainLightMapSide * TerrainLightMapSide);
    packTerrainLightMap(base.data(), addOn.data(), packed.data());
    EXPECT_EQ(packed[0], U16(1 | (31 << 1) | (31 << 6) | (16 << 11)));
    EXPECT_EQ(packed[1], 1);
    packTerrainLightMap(base.data(), nullptr, packed.data());
    EXPECT_EQ(packed[0], U16(1 | (16 << 1) | (31 << 6)));

    const Point3F origin(-100.0f, -100.0f, 0.0f);
    ColorF c = sampleTerrainLightMap(packed.data(), Point3F(-100.0f, -100.0f, 5.0f), origin, 2.0f);
    EXPECT_NEAR(c.red, 16.0f / 31.0f, 1e-4f);
    EXPECT_NEAR(c.green, 1.0f, 1e-4f);
    // Halfway to texel 1 (black).
    c = sampleTerrainLightMap(packed.data(), Point3F(-99.0f, -100.0f, 0.0f), origin, 2.0f);
    EXPECT_NEAR(c.green, 0.5f, 1e-4f);
    // Halfway between the last texel and texel 0, across the wrap.
    c = sampleTerrainLightMap(packed.data(), Point3F(-100.0f - 1.0f, -100.0f, 0.0f), origin, 2.0f);
    EXPECT_NEAR(c.red, 0.5f + 0.5f * 16.0f / 31.0f, 1e-4f);
    // Far-away and bad points still read inside the map.
    c = sampleTerrainLightMap(packed.data(), Point3F(1e30f, -1e30f, 0.0f), origin, 2.0f);
    EXPECT_GE(c.red, 0.0f);
    c = sampleTerrainLightMap(packed.data(), Point3F(NAN, 0.0f, 0.0f), origin, 2.0f);
    EXPECT_EQ(c.red, 0.0f);
}

// The sun straight down keeps only the box's top face; its shadow hull holds the box and
// what lies below it, its occluder hull what lies above, and neither reaches beside it.
TEST(StockBoxHull, SunFromAboveKeepsTheTopFace) {
    BoxLightHull hull;
    const Box3F box(Point3F(-1, -1, -1), Point3F(1, 1, 1));
    ASSERT_TRUE(hull.build(box, Matrix44F(), Point3F(1, 1, 1), sunFrom(Point3F(0, 0, -1))));
    ASSERT_EQ(hull.faces().size(), 1u);
    EXPECT_EQ(hull.silhouettePlanes().size(), 4u);
    std::vector<Plane3F> shadow, occluder;
    hull.shadowHull(shadow);
    hull.occluderHull(occluder);
    const auto inside = [](const std::vector<Plane3F>& region, const Point3F& p) {
        for (const Plane3F& plane : region) {
            if (plane.distanceTo(p) < 0.0f) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(inside(shadow, Point3F(0, 0, -5)));
    EXPECT_FALSE(inside(shadow, Point3F(0, 0, 5)));
    EXPECT_TRUE(inside(occluder, Point3F(0.5f, 0.5f, 5)));
    EXPECT_FALSE(inside(occluder, Point3F(0, 0, -5)));
    EXPECT_FALSE(inside(shadow, Point3F(3, 0, -5)));
    EXPECT_FALSE(inside(occluder, Point3F(0, 3, 5)));
    EXPECT_TRUE(boxOutsideRegion(Box3F(Point3F(5, 5, -9), Point3F(6, 6, -8)), shadow));
    EXPECT_FALSE(boxOutsideRegion(Box3F(Point3F(0, 0, -9), Point3F(6, 6, -8)), shadow));

    LightDescription point = sunFrom(Point3F(0, 0, -1));
    point.type = LightDescription::Point;
    EXPECT_FALSE(hull.build(box, Matrix44F(), Point3F(1, 1, 1), point));
    EXPECT_FALSE(hull.built());
}

// A slanted sun keeps two or three faces: shared edges give no silhouette plane; with two
// faces their common side planes are kept once, and a box lit along its diagonal has a
// six-sided silhouette.
TEST(StockBoxHull, SilhouetteSkipsSharedEdges) {
    const Box3F box(Point3F(0, 0, 0), Point3F(2, 2, 2));
    const struct {
        Point3F direction;
        size_t faces;
        size_t silhouette;
    } cases[] = {
        {Point3F(-1, 0, -1), 2, 4},
        {Point3F(-1, -1, -1), 3, 6},
        {Point3F(0, 0, 1), 1, 4},
    };
    for (const auto& c : cases) {
        BoxLightHull hull;
        ASSERT_TRUE(hull.build(box, Matrix44F(), Point3F(1, 1, 1), sunFrom(c.direction)));
        EXPECT_EQ(hull.faces().size(), c.faces);
        EXPECT_EQ(hull.silhouettePlanes().size(), c.silhouette);
        // The box's own centre lies in both regions' side planes.
        for (const Plane3F& plane : hull.silhouettePlanes()) {
            EXPECT_GT(plane.distanceTo(Point3F(1, 1, 1)), 0.0f);
        }
    }
}

// One box shadows another below it: a face of the lower box lies in the upper box's
// shadow, while a box beside it does not.
TEST(StockBoxHull, FacesInShadowOfAnotherBox) {
    const LightDescription sun = sunFrom(Point3F(0.1f, 0.0f, -1.0f));
    BoxLightHull upper, lower, beside;
    upper.build(Box3F(Point3F(0, 0, 10), Point3F(4, 4, 12)), Matrix44F(), Point3F(1, 1, 1), sun);
    lower.build(Box3F(Point3F(1, 1, 0), Point3F(3, 3, 2)), Matrix44F(), Point3F(1, 1, 1), sun);
    beside.build(Box3F(Point3F(20, 0, 0), Point3F(22, 2, 2)), Matrix44F(), Point3F(1, 1, 1), sun);
    EXPECT_TRUE(lower.facesInShadowOf(upper));
    EXPECT_FALSE(beside.facesInShadowOf(upper));
    EXPECT_FALSE(upper.facesInShadowOf(lower));
}
