// Tests of Plane3F construction and classification.
#include "math/mPlane.h"

#include "mathTestSupport.h"

#include <gtest/gtest.h>

// Checks how planes are built and how points, boxes and segments are measured against them. A
// plane holds a unit normal and d, and the signed distance of p is normal . p + d, so d is minus
// the normal's dot product with a point on the plane. The classifiers turn that distance into 1, 0
// or -1.
TEST(Plane3F, ThreePointsFaceAlongTheirWindingAndDegenerateOnesFaceUp) {
    Plane3F plane;
    plane.setFromThreePoints(Point3F(0, 0, 2), Point3F(1, 0, 2), Point3F(1, 1, 2));
    // (a - b) x (c - b) = (-1, 0, 0) x (0, 1, 0) = (0, 0, -1).
    EXPECT_TRUE(pointsNear(plane.normal(), Point3F(0, 0, -1)));
    EXPECT_FLOAT_EQ(plane.d, 2.0f);
    EXPECT_FLOAT_EQ(plane.distanceTo(Point3F(5, 5, 0)), 2.0f);

    const Point3F same(3, 4, 5);
    // Equal points give a zero cross product, which has no direction; up is used instead, and d
    // still puts the plane through the point.
    plane.setFromThreePoints(same, same, same);
    EXPECT_EQ(plane.normal(), Point3F(0, 0, 1));
    EXPECT_EQ(plane.d, -5.0f);

    plane.setFromPointNormal(Point3F(1, 2, 3), Point3F(0, 0, 0));
    EXPECT_EQ(plane.normal(), Point3F(0, 0, 1));
    EXPECT_EQ(plane.d, -3.0f);
    // The length of 10 must be divided out before d is computed: -2, not -20.
    plane.setFromPointNormal(Point3F(1, 2, 3), Point3F(0, 10, 0));
    EXPECT_TRUE(pointsNear(plane.normal(), Point3F(0, 1, 0)));
    EXPECT_FLOAT_EQ(plane.d, -2.0f);
}

TEST(Plane3F, ClassifyPointHasAnOnPlaneBand) {
    const Plane3F plane(0, 0, 1, 0);
    struct Case {
        F32 z;
        S32 side;
    };
    // The band's ends lie outside it: 0.005 is already in front and -0.005 behind.
    const Case cases[] = {{0.005f, 1},  {0.004f, 0},   {0.0f, 0},
                          {-0.004f, 0}, {-0.005f, -1}, {3.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(plane.classifyPoint(Point3F(7, -7, c.z)), c.side);
    }
}

TEST(Plane3F, ClassifyBoxComparesTheCentreWithTheBoxReach) {
    const Plane3F plane(1, 0, 0, -10); // x = 10
    const Point3F a1(1, 1, 0);
    const Point3F a2(-1, 1, 0);
    const Point3F a3(0, 0, 5);
    struct Case {
        F32 centreX;
        S32 side;
    };
    // The reach is |1| + |-1| + |0| = 2; without absolute values the first two axes would cancel.
    // A centre exactly 2 away, at 12 or 8, counts as clear of the plane.
    const Case cases[] = {{12.0f, 1}, {13.0f, 1}, {11.9f, 0}, {8.1f, 0}, {8.0f, -1}, {0.0f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centreX);
        EXPECT_EQ(plane.classifyBox(Point3F(c.centreX, 3, 3), a1, a2, a3), c.side);
    }
    const Point3F zero;
    // Distance and reach are both 0, which meets both side tests; the front wins.
    EXPECT_EQ(plane.classifyBox(Point3F(10, 0, 0), zero, zero, zero), 1);
}

TEST(Plane3F, SegmentFraction) {
    const Plane3F plane(0, 1, 0, -4); // y = 4
    EXPECT_FLOAT_EQ(plane.segmentFraction(Point3F(0, 0, 0), Point3F(0, 8, 0)), 0.5f);
    // The start is 2 above the plane and the segment descends 1, so the crossing lies at 2, past
    // the end. The fraction is not clamped.
    EXPECT_FLOAT_EQ(plane.segmentFraction(Point3F(0, 6, 0), Point3F(0, 5, 0)), 2.0f);
    // A segment parallel to the plane has no crossing and gets the huge value instead of a
    // division by zero.
    EXPECT_EQ(plane.segmentFraction(Point3F(0, 0, 0), Point3F(9, 0, 3)), 1e20f);
}
