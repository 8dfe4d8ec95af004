// PlaneMapper against the back end's own plane mapping, and its identity.
#include "math/mPlaneMapper.h"

#include "math/mathBackend.h"
#include "mathTestSupport.h"

#include <gtest/gtest.h>

// Maps the same planes through a PlaneMapper and through MathBackend::mapPlane and expects
// matching results. setTransform() must run before mapPlane(), since it gives the mapper the
// matrix and scale that later calls use. One mapper then serves several planes.
TEST(PlaneMapper, MapsPlanesAsTheBackEndDoes) {
    struct Case {
        Point3F angles;
        Point3F position;
        Point3F scale;
    };
    // The cases go from no change, through a rigid placement, to uneven scales. Uneven scale is
    // the hard part: it tilts a plane's normal differently from the directions lying in the plane.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{0.3f, -0.2f, 1.0f}, {5, -3, 2}, {1, 1, 1}},
        {{0.3f, -0.2f, 1.0f}, {5, -3, 2}, {2, 3, 0.5f}},
        {{-1.2f, 0.7f, 2.5f}, {-10, 4, 0.5f}, {0.25f, 4, 1}},
    };
    // The normals have unit length, for example 0.48, 0.6 and 0.64, whose squares add up to 1.
    const Plane3F planes[] = {
        {0, 0, 1, -2}, {1, 0, 0, 3}, {0.6f, 0, -0.8f, 0.5f}, {0.48f, 0.6f, 0.64f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.angles) + " " + describe(c.scale));
        Matrix44F m;
        MathBackend::eulerPositionToMatrix(c.angles, c.position, m);
        PlaneMapper mapper;
        mapper.setTransform(m, c.scale);
        for (const Plane3F& plane : planes) {
            Plane3F mapped;
            mapper.mapPlane(plane, mapped);
            Plane3F expected;
            MathBackend::mapPlane(m, c.scale, plane, expected);
            EXPECT_TRUE(pointsNear(mapped.normal(), expected.normal(), 1e-5f));
            EXPECT_NEAR(mapped.d, expected.d, 1e-4f);
        }
    }
}

TEST(PlaneMapper, TheIdentityLeavesPlanesAlone) {
    PlaneMapper mapper;
    // Starts from a scale of 2 so that identity() has old values to replace, in the scale as well
    // as in the normal matrix.
    mapper.setTransform(Matrix44F(), Point3F(2, 2, 2));
    PlaneMapper::identity(mapper);
    EXPECT_TRUE(matricesNear(mapper.transform, Matrix44F(), 0.0f));
    EXPECT_EQ(mapper.scale, Point3F(1, 1, 1));
    EXPECT_TRUE(matricesNear(mapper.normalMatrix, Matrix44F(), 0.0f));
    Plane3F mapped;
    mapper.mapPlane(Plane3F(0, 0.6f, 0.8f, -4), mapped);
    EXPECT_TRUE(pointsNear(mapped.normal(), Point3F(0, 0.6f, 0.8f)));
    EXPECT_NEAR(mapped.d, -4.0f, 1e-5f);
}
