// Shadow volumes of a directional light: insertion, lit areas and the roll-back.
#include "sceneGraph/shadowVolumeTree.h"
#include "sceneGraph/lightManager.h"

#include <gtest/gtest.h>

namespace {

// With the light along -z a shadow has the same x and y extent as its occluder at every lower
// height, so the expected areas follow from overlapping rectangles.
LightDescription sunStraightDown() {
    LightDescription light;
    light.type = LightDescription::Vector;
    light.direction = Point3F(0, 0, -1);
    return light;
}

// A horizontal square [x0, x1] x [y0, y1] at height z, facing up.
ShadowVolumeTree::ShadowPoly* square(ShadowVolumeTree& tree, F32 x0, F32 y0, F32 x1, F32 y1,
                                     F32 z) {
    // The polygon comes from the tree's own store. It is either inserted or may be handed back
    // through releasePoly, and is not to be deleted by the caller.
    ShadowVolumeTree::ShadowPoly* poly = tree.newPoly();
    poly->numPoints = 4;
    poly->points[0] = Point3F(x0, y0, z);
    poly->points[1] = Point3F(x1, y0, z);
    poly->points[2] = Point3F(x1, y1, z);
    poly->points[3] = Point3F(x0, y1, z);
    // The plane's last term is the negated height, so that a point on the square gives z - z = 0.
    // At height 5 it is (0, 0, 1, -5).
    poly->plane = Plane3F(0, 0, 1, -z);
    return poly;
}

// Builds the volume first and then inserts the polygon that refers to it. The surface is set
// before both calls, because the volumes that already shadow the polygon are recorded in it along
// the way.
void addOccluder(ShadowVolumeTree& tree, F32 x0, F32 y0, F32 x1, F32 y1, F32 z,
                 ShadowVolumeTree::SurfaceInfo* surface = nullptr) {
    ShadowVolumeTree::ShadowPoly* poly = square(tree, x0, y0, x1, y1, z);
    poly->surfaceInfo = surface;
    tree.buildShadowVolume(poly, sunStraightDown());
    tree.insertPoly(poly);
}

} // namespace

// For the other light types the build leaves the polygon's volume index at -1 and adds neither a
// volume nor a plane to the tree.
TEST(ShadowVolumeTree, OnlyVectorLightsCastVolumes) {
    ShadowVolumeTree tree;
    for (S32 type : {LightDescription::Point, LightDescription::Spot, LightDescription::Ambient}) {
        LightDescription light = sunStraightDown();
        light.type = type;
        ShadowVolumeTree::ShadowPoly* poly = square(tree, 0, 0, 1, 1, 5);
        tree.buildShadowVolume(poly, light);
        EXPECT_EQ(poly->shadowVolume, -1);
        // Never inserted, so it can go straight back to the tree.
        tree.releasePoly(poly);
    }
    EXPECT_EQ(tree.volumeCount(), 0u);
    EXPECT_EQ(tree.planeCount(), 0u);
}

TEST(ShadowVolumeTree, LitAreaBelowAnOccluder) {
    ShadowVolumeTree tree;
    addOccluder(tree, 0, 0, 2, 2, 10);
    // The shadow is the square 0 to 2 in x and y, below height 10. A square from 1 to 3 both ways
    // has an area of 4 and overlaps it by 1 x 1, which leaves 3 lit. The one at height 20 has the
    // occluder's outline but lies above it, so all 4 stay lit.
    const struct {
        const char* name;
        F32 x0, y0, x1, y1, z;
        F32 lit;
    } cases[] = {
        {"beside the shadow", 5, 5, 7, 7, 0, 4.0f},
        {"above the occluder", 0, 0, 2, 2, 20, 4.0f},
        {"inside the shadow", 0.5f, 0.5f, 1.5f, 1.5f, 0, 0.0f},
        {"half in the shadow", 1, 0, 3, 2, 0, 2.0f},
        {"a quarter in the shadow", 1, 1, 3, 3, 0, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(tree.litArea(tree.root(), square(tree, c.x0, c.y0, c.x1, c.y1, c.z)), c.lit,
                    1e-3f);
    }
}

TEST(ShadowVolumeTree, APolygonInAnEarlierShadowAddsNoVolumeAndIsRecorded) {
    ShadowVolumeTree tree;
    addOccluder(tree, 0, 0, 4, 4, 10);
    // The surface's plane is z = 5, the height of the polygon inserted next and of those measured
    // by litSurfaceArea below.
    ShadowVolumeTree::SurfaceInfo* surface = tree.addSurface(7, Plane3F(0, 0, 1, -5));
    addOccluder(tree, 1, 1, 2, 2, 5, surface);
    ASSERT_EQ(surface->shadowedVolumes.size(), 1u);
    // Volume 0 is that of the first occluder, the upper square.
    EXPECT_EQ(surface->shadowedVolumes[0], 0u);
    // The lower square lies wholly in the upper one's shadow: the lit region is unchanged.
    EXPECT_NEAR(tree.litArea(tree.root(), square(tree, 0, 0, 8, 8, 0)), 64.0f - 16.0f, 1e-3f);
    EXPECT_NEAR(tree.litSurfaceArea(square(tree, 1, 1, 2, 2, 5), surface), 0.0f, 1e-4f);
    // The square from 3 to 6 has an area of 9, and the shadow up to 4 covers one unit of it.
    EXPECT_NEAR(tree.litSurfaceArea(square(tree, 3, 3, 6, 6, 5), surface), 9.0f - 1.0f, 1e-3f);
}

TEST(ShadowVolumeTree, TestPolygonFindsShadowedParts) {
    ShadowVolumeTree tree;
    addOccluder(tree, 0, 0, 2, 2, 10);
    ShadowVolumeTree::ShadowPoly* lit = square(tree, 5, 5, 6, 6, 0);
    ShadowVolumeTree::ShadowPoly* partly = square(tree, 1, 1, 5, 5, 0);
    EXPECT_FALSE(tree.testPolygon(tree.root(), lit));
    // One shadowed part is enough: only 1 to 2 in x and y of this 4 x 4 square is dark.
    EXPECT_TRUE(tree.testPolygon(tree.root(), partly));
    tree.releasePoly(lit);
    tree.releasePoly(partly);
}

TEST(ShadowVolumeTree, ResetKeepsTheOccludersBeforeTheFirstLitSurface) {
    ShadowVolumeTree tree;
    addOccluder(tree, 0, 0, 2, 2, 10);
    const U32 planesBefore = tree.planeCount();
    // Adding the first surface marks the state that reset returns to. The occluder before it
    // stays, and the one after it is dropped.
    ShadowVolumeTree::SurfaceInfo* surface = tree.addSurface(1, Plane3F(0, 0, 1, -5));
    addOccluder(tree, 4, 4, 6, 6, 5, surface);
    EXPECT_EQ(tree.volumeCount(), 2u);
    // The second occluder darkens this square completely, which makes the full 4 after the reset
    // evidence that its volume has left the tree.
    EXPECT_NEAR(tree.litArea(tree.root(), square(tree, 4, 4, 6, 6, 0)), 0.0f, 1e-4f);

    tree.reset();
    EXPECT_EQ(tree.volumeCount(), 1u);
    EXPECT_LE(tree.planeCount(), planesBefore + 1);
    EXPECT_NEAR(tree.litArea(tree.root(), square(tree, 4, 4, 6, 6, 0)), 4.0f, 1e-3f);
    // The first occluder still casts its shadow after the roll-back.
    EXPECT_NEAR(tree.litArea(tree.root(), square(tree, 0, 0, 2, 2, 0)), 0.0f, 1e-4f);
}

TEST(ShadowVolumeTree, FreedPolygonsAreReused) {
    ShadowVolumeTree tree;
    ShadowVolumeTree::ShadowPoly* first = tree.newPoly();
    tree.releasePoly(first);
    // The same address comes back, so a pointer must not be used once its polygon has been
    // released.
    EXPECT_EQ(tree.newPoly(), first);
}
