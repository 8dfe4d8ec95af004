// The geodesic sphere generator: level counts and the level limit, corners on the unit
// sphere, the order of the children and the outward normals of the icosahedron.
#include "math/mGeodesicSphere.h"

#include <gtest/gtest.h>

namespace {

// The generator starts from a base solid with 4, 8 or 20 faces and splits every triangle into four
// for each further level, pushing new corners out to the unit sphere. The tests check triangle
// counts, corner lengths, the order of corners in a child and the direction of the normals.
// Corners are compared with a tolerance, since normalising them rounds.
void expectNear(const Point3F& actual, const Point3F& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

} // namespace

TEST(GeodesicSphereGenerator, LevelsHoldFourTimesTheTrianglesOfTheOneBeforeUpToLevelFive) {
    const struct {
        U32 base;
        U32 level;
        size_t triangles;
    } cases[] = {{4, 0, 4}, {8, 1, 32}, {20, 0, 20}, {20, 2, 320}, {20, 9, 20480}};
    // The count is base x 4^level: 20 x 4² = 320. Level 9 is held at level 5, which gives 20 x 4⁵
    // = 20480.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " level " << c.level);
        GeodesicSphereGenerator generator(c.base);
        const GeodesicMesh& mesh = generator.getLevel(c.level);
        EXPECT_EQ(mesh.triangles.size(), c.triangles);
        for (const GeodesicTriangle& t : mesh.triangles) {
            for (const Point3F& v : t.vertices) {
                EXPECT_NEAR(v.length(), 1.0f, 1e-5f);
            }
        }
    }
}

TEST(GeodesicSphereGenerator, ChildrenFollowTheirParentsCornersAndTheIcosahedronFacesOut) {
    GeodesicSphereGenerator generator(20);
    // This is a copy, so it does not rely on the level 0 storage while further levels are
    // requested.
    const GeodesicTriangle parent = generator.getLevel(0).triangles[0];
    const Point3F v4(0.525731f, 0.0f, 0.850651f);
    const Point3F v8(0.0f, 0.850651f, 0.525731f);
    const Point3F v7(-0.525731f, 0.0f, 0.850651f);
    expectNear(parent.vertices[0], v4);
    // The midpoint of two corners lies inside the sphere, so it has to be normalised to match the
    // child's corner.
    Point3F pq = (v4 + v8) * 0.5f;
    pq.normalize();
    Point3F pr = (v4 + v7) * 0.5f;
    pr.normalize();
    const GeodesicTriangle& child = generator.getLevel(1).triangles[0];
    expectNear(child.vertices[0], v4);
    expectNear(child.vertices[1], pq);
    expectNear(child.vertices[2], pr);
    for (U32 level = 0; level <= 2; ++level) {
        for (const GeodesicTriangle& t : generator.getLevel(level).triangles) {
            // The corner sum points from the sphere's centre through the triangle. Only the sign
            // matters, so it needs no division by three.
            EXPECT_GT(mDot(t.normal, t.vertices[0] + t.vertices[1] + t.vertices[2]), 0.0f);
        }
    }
    // The level asked for again is the one kept.
    EXPECT_EQ(&generator.getLevel(1), &generator.getLevel(1));
}
