// AbstractPolyList through a plain collector: the facing test, transforms and scale, the
// box emitter's faces and the reset.
#include "collision/concretePolyList.h"
#include "math/mathBackend.h"
#include "polyListTestSupport.h"

#include <cmath>

using namespace PolyListTest;

namespace {
// Drives AbstractPolyList through a ConcretePolyList and reads back the points, planes and
// polygons it stored. Object transform, scale and facing direction are list state that acts on
// later calls, so the tests set that state and then append or ask. Planes reach the list either
// whole, through acceptsPlane and usePlane, or by the index appendPlane returned. The last test
// covers the concrete list itself, which stores polygons as given.
const F32 Pi = 3.14159265f;

Matrix44F rotationAboutX(F32 angle) {
    Matrix44F m;
    MathBackend::eulerToMatrix(Point3F(angle, 0.0f, 0.0f), m);
    return m;
}
} // namespace

TEST(AbstractPolyList, FacingTestAcceptsOnlyPlanesAgainstTheDirection) {
    struct Case {
        const char* name;
        Point3F normal;
        bool accepted;
    };
    const Case cases[] = {
        {"opposite", {0, 0, -1}, true},
        {"perpendicular", {1, 0, 0}, false},
        {"along", {0, 0, 1}, false},
        {"slightly against", {0.6f, 0, -0.8f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConcretePolyList list;
        const Plane3F plane(c.normal.x, c.normal.y, c.normal.z, 0.0f);
        const U32 index = list.appendPlane(plane);
        // Holds even for the "along" case, which is refused once the direction is set two lines
        // below.
        EXPECT_TRUE(list.acceptsPlane(plane)) << "the test is off until a direction is set";
        list.setFacingDirection({0, 0, 1});
        // Acceptance needs a dot product strictly below zero: the perpendicular normal gives 0 and
        // is refused, while (0.6, 0, -0.8) gives -0.8 and passes.
        EXPECT_EQ(list.acceptsPlane(plane), c.accepted);
        EXPECT_EQ(list.acceptsPlaneIndex(index), c.accepted);
    }
}

TEST(AbstractPolyList, AcceptsPlaneTestsThePlaneAfterTheObjectTransform) {
    ConcretePolyList list;
    list.applyObjectTransform(rotationAboutX(Pi), {1, 1, 1});
    list.setFacingDirection({0, 0, 1});
    const Plane3F up(0, 0, 1, 0);
    // Half a turn about x takes the normal (0, 0, 1) to (0, 0, -1), whose dot product with the
    // direction is -1. Tested unmapped it would be +1 and refused.
    EXPECT_TRUE(list.acceptsPlane(up)) << "turned over, the plane faces down";
    // A stored plane is taken as it is: mapped once when appended.
    EXPECT_TRUE(list.acceptsPlaneIndex(list.appendPlane(up)));
}

TEST(AbstractPolyList, ScaleAppliesBeforeTheTransformAndMappedPlanesStayUnit) {
    ConcretePolyList list;
    Matrix44F transform;
    transform.setColumn(3, {10, 0, 0});
    list.applyObjectTransform(transform, {2, 1, 1});
    list.appendPoint({3, 4, 5});
    // Scaling first gives 3 * 2 + 10 = 16; the other order would give (3 + 10) * 2 = 26.
    expectNear(list.vertices()[0], {16, 4, 5});

    list.openPolygon(0, 0);
    const Point3F slanted = Point3F(1, 1, 0) * (1.0f / std::sqrt(2.0f));
    // The normal must slant, since uneven scale changes its length: dividing x by 2 gives about
    // (0.354, 0.707, 0), of length 0.79, so the check below holds only if the mapped normal is
    // normalised again.
    list.usePlane(Plane3F(slanted.x, slanted.y, slanted.z, -1.0f));
    EXPECT_NEAR(list.polygons()[0].plane.normal().length(), 1.0f, 1e-6f);
}

TEST(AbstractPolyList, EmitBoxGivesEachFaceItsOutwardPlane) {
    ConcretePolyList list;
    list.emitBox(Box3F({0, 0, 0}, {1, 1, 1}));
    ASSERT_EQ(list.vertices().size(), 8u);
    ASSERT_EQ(list.polygons().size(), 6u);
    // Listed in the emitter's face order, which is also the surfaceKey order, so changing the
    // order of the box's faces changes this table too.
    const Point3F outward[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0},
                                {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    for (U32 face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const PolyListPolygon& polygon = list.polygons()[face];
        EXPECT_EQ(polygon.surfaceKey, face);
        EXPECT_EQ(polygon.material, 0u);
        EXPECT_EQ(polygon.vertexCount, 4u);
        expectNear(polygon.plane.normal(), outward[face]);
        // Every corner of the face lies on its plane.
        for (U32 i = 0; i < 4; ++i) {
            const Point3F& corner = list.vertices()[list.indices()[polygon.vertexStart + i]];
            EXPECT_NEAR(polygon.plane.distanceTo(corner), 0.0f, 1e-6f);
        }
    }
}

TEST(AbstractPolyList, ResetTransformsLeavesIdentityAndNoFacingTest) {
    ConcretePolyList list;
    Matrix44F transform = rotationAboutX(1.0f);
    transform.setColumn(3, {5, 6, 7});
    list.applyObjectTransform(transform, {3, 3, 3});
    list.setFacingDirection({0, 0, 1});
    list.resetTransforms();
    list.appendPoint({1, 2, 3});
    expectNear(list.vertices()[0], {1, 2, 3});
    // This plane points along the direction set earlier, so it passes only because the facing test
    // is off again.
    EXPECT_TRUE(list.acceptsPlane(Plane3F(0, 0, 1, 0)));
    EXPECT_EQ(list.currentObject(), nullptr);
    // The object transform keeps the last value given.
    EXPECT_EQ(list.objectTransform().m[3], 5.0f);
}

TEST(ConcretePolyList, KeepsPolygonsUnclippedAndNeverReportsEmpty) {
    ConcretePolyList list;
    // The answer is false even for a list with nothing in it, so callers of this list learn
    // emptiness from polygons() instead.
    EXPECT_FALSE(list.holdsNoPolygons());
    emitPolygon(list, {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}}, 7, 3);
    ASSERT_EQ(list.polygons().size(), 1u);
    EXPECT_EQ(list.polygons()[0].vertexCount, 3u);
    EXPECT_EQ(list.polygons()[0].material, 7u);
    EXPECT_EQ(list.polygons()[0].surfaceKey, 3u);
    list.reset();
    EXPECT_TRUE(list.polygons().empty());
    EXPECT_FALSE(list.holdsNoPolygons());
}
