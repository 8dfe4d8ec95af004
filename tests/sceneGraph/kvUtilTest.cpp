// Plane clipping and frustum planes.
#include "sceneGraph/kvUtil.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// With the normal along +z and no offset, distanceTo gives a point's z, so each clip case below
// can be read off its z coordinates alone.
const Plane3F Ground(0.0f, 0.0f, 1.0f, 0.0f); // in front: z > 0

// An expectedCount of 0 means that the polygon is clipped away whole, which still counts as a
// successful clip.
struct ClipCase {
    const char* name;
    std::vector<Point3F> points;
    U32 expectedCount;
};

// A cut point comes from interpolation and may land a hair behind the plane, so anything less than
// PlaneEpsilon behind it still passes.
bool onOrInFront(const Point3F& p, const Plane3F& plane) {
    return plane.distanceTo(p) > -KVUtil::PlaneEpsilon;
}

} // namespace

TEST(KVUtilClip, KeepsThePartInFrontOfThePlane) {
    const ClipCase cases[] = {
        {"wholly in front", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 3},
        {"wholly behind", {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}}, 0},
        {"within the epsilon band, none in front", {{0, 0, 0.004f}, {1, 0, -0.004f}, {0, 1, 0}}, 0},
        {"one corner in front: a triangle", {{0, 0, 1}, {1, 0, -1}, {-1, 0, -1}}, 3},
        {"two corners in front: a quadrilateral", {{0, 0, 1}, {1, 0, 1}, {1, 0, -1}}, 4},
        {"an edge on the plane stays", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 3},
        {"no points", {}, 0},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clipping works in place and can add a point, so the array has the full winding size: the
        // quadrilateral case goes in with 3 points and comes out with 4.
        Point3F points[KVUtil::MaxWindingPoints];
        for (U32 i = 0; i < c.points.size(); ++i) {
            points[i] = c.points[i];
        }
        U32 count = U32(c.points.size());
        // True is expected even when nothing is left, as for the empty and the wholly behind
        // cases; false is the answer to a polygon that would outgrow the limit.
        ASSERT_TRUE(KVUtil::clipToPlane(points, count, Ground));
        EXPECT_EQ(count, c.expectedCount);
        for (U32 i = 0; i < count; ++i) {
            EXPECT_TRUE(onOrInFront(points[i], Ground)) << i;
        }
    }
}

TEST(KVUtilClip, CrossingEdgesGiveTheirPointsOnThePlane) {
    // Both slanted edges run between z = 1 and z = -1, so they cross the plane halfway: x = 0 to 2
    // gives 1, and x = -2 to 0 gives -1. The result keeps the order of the outline, kept corner
    // first.
    Point3F points[KVUtil::MaxWindingPoints] = {{0, 0, 1}, {2, 0, -1}, {-2, 0, -1}};
    U32 count = 3;
    ASSERT_TRUE(KVUtil::clipToPlane(points, count, Ground));
    ASSERT_EQ(count, 3u);
    // The kept corner is compared exactly because it is passed through unchanged; the two computed
    // points get a tolerance.
    EXPECT_EQ(points[0], Point3F(0, 0, 1));
    EXPECT_NEAR(points[1].x, 1.0f, 1e-5f);
    EXPECT_NEAR(points[1].z, 0.0f, 1e-5f);
    EXPECT_NEAR(points[2].x, -1.0f, 1e-5f);
    EXPECT_NEAR(points[2].z, 0.0f, 1e-5f);
}

TEST(KVUtilClip, AClipPastTheLimitIsRefusedAndWritesNothing) {
    // A convex 128-gon whose lowest corner alone lies behind the plane: cutting it off
    // gives two points for one, 129 in all.
    Point3F points[KVUtil::MaxWindingPoints + 4];
    // The four elements past this count take no part in the polygon; they are there to show a
    // write beyond the limit.
    const U32 count = KVUtil::MaxWindingPoints;
    for (U32 i = 0; i < count; ++i) {
        // The quarter turn subtracted here puts point 0 at the bottom, at z = -100 + 99.9 = -0.1.
        // Its neighbours, one 128th of a turn away, lie at about z = -99.88 + 99.9 = 0.02, already
        // in front.
        const F32 angle = F32(i) * 6.2831853f / F32(count) - 1.5707963f;
        points[i] = Point3F(100.0f * std::cos(angle), 0.0f, 100.0f * std::sin(angle) + 99.9f);
    }
    // Every polygon point has y = 0, so this value cannot be mistaken for one of them.
    const Point3F sentinel(99, 99, 99);
    for (U32 i = count; i < count + 4; ++i) {
        points[i] = sentinel;
    }
    const Point3F before = points[5];
    CapturedLog log;
    U32 clippedCount = count;
    EXPECT_FALSE(KVUtil::clipToPlane(points, clippedCount, Ground));
    EXPECT_EQ(clippedCount, count);
    EXPECT_EQ(points[5], before);
    for (U32 i = count; i < count + 4; ++i) {
        EXPECT_EQ(points[i], sentinel);
    }
    // This has to be checked before clipWinding runs below, since the log goes on capturing and
    // the count is exactly one.
    EXPECT_EQ(log.containing("MaxWindingPoints exceeded").size(), 1u);

    // The refused clip left the points as they were, so the same polygon can be used again to see
    // that clipWinding passes the failure on and keeps its numPoints.
    KVUtil::Winding winding;
    winding.numPoints = count;
    for (U32 i = 0; i < count; ++i) {
        winding.points[i] = points[i];
    }
    EXPECT_FALSE(KVUtil::clipWinding(winding, Ground));
    EXPECT_EQ(winding.numPoints, count);
}

TEST(KVUtilPyramid, TheApexAndTheInsideAreInFrontWhateverTheBaseOrder) {
    const Point3F apex(0.5f, 0.5f, 3.0f);
    // Both arrays hold the same unit square in opposite directions. Normals taken from the corner
    // order alone would flip between them, so the planes must be turned to face the inside.
    const Point3F counterClockwise[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const Point3F clockwise[4] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    for (const Point3F* base : {counterClockwise, clockwise}) {
        SCOPED_TRACE(base == clockwise ? "clockwise" : "counter-clockwise");
        Plane3F planes[5];
        KVUtil::buildPyramidPlanes(apex, base, planes);
        EXPECT_GT(planes[4].distanceTo(apex), 0.0f);
        // At z = 0.5 the pyramid spans x from about 0.083 to 0.917, so 0.5 is well inside and 3.0
        // well outside.
        const Point3F inside(0.5f, 0.5f, 0.5f);
        const Point3F outside(3.0f, 0.5f, 0.5f);
        // A point outside need only be behind one plane; it can be in front of the others, as this
        // one is above the base.
        bool outsideBehindSome = false;
        for (const Plane3F& plane : planes) {
            EXPECT_GT(plane.distanceTo(inside), 0.0f);
            outsideBehindSome = outsideBehindSome || plane.distanceTo(outside) < 0.0f;
        }
        EXPECT_TRUE(outsideBehindSome);
    }
}

TEST(KVUtilFrustum, PlanesFaceIntoTheView) {
    Matrix44F cameraToWorld;
    // The camera position goes in twice, as the matrix's translation and as the last point, and
    // the two must agree.
    cameraToWorld.setColumn(3, Point3F(10, 20, 5));
    Plane3F planes[5];
    KVUtil::objectSpaceFrustumPlanes(-1, 1, -0.75, 0.75, 1, 100, cameraToWorld, Point3F(10, 20, 5),
                                     planes);
    // The camera looks along +y. At depth d the view reaches d to each side and 0.75 d up and
    // down: at y = 40 the depth is 20, so an x offset of 70 exceeds 20 and a z offset of 25
    // exceeds 15. At y = 130 the depth of 110 exceeds the far distance of 100.
    const struct {
        Point3F point;
        bool inside;
    } cases[] = {
        {{10, 70, 5}, true},   // straight ahead
        {{10, 10, 5}, false},  // behind the camera
        {{10, 130, 5}, false}, // beyond the far plane
        {{80, 40, 5}, false},  // far to the right
        {{10, 40, 30}, false}, // above the top
    };
    for (const auto& c : cases) {
        bool inside = true;
        for (const Plane3F& plane : planes) {
            // A point exactly on a plane counts as inside.
            inside = inside && plane.distanceTo(c.point) >= 0.0f;
        }
        EXPECT_EQ(inside, c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

TEST(KVUtilFrustum, AMirrorFrustumCoversTheSeenWindingsInWholePixels) {
    Matrix44F cameraToWorld;
    // The order is left, right, bottom, top, measured at the near distance, here 1. A point's
    // window position is therefore x / y and z / y.
    const F64 window[4] = {-1, 1, -1, 1};
    const S32 viewport[4] = {0, 0, 200, 200};
    KVUtil::Winding square;
    square.numPoints = 4;
    // A square at distance 10 covering x and z in [0, 5]: the upper right of the view.
    square.points[0] = Point3F(0, 10, 0);
    square.points[1] = Point3F(5, 10, 0);
    square.points[2] = Point3F(5, 10, 5);
    square.points[3] = Point3F(0, 10, 5);
    F64 outWindow[4];
    S32 outViewport[4];
    ASSERT_TRUE(KVUtil::computeMirrorFrustum(window, 1, 100, viewport, &square, 1, cameraToWorld,
                                             false, outWindow, outViewport));
    // The square's 0 to 5 at distance 10 becomes 0 to 0.5 in the window. Two window units cover
    // 200 pixels, so it starts at pixel (0 + 1) x 100 = 100 and is 50 wide.
    EXPECT_NEAR(outWindow[0], 0.0, 1e-6);
    EXPECT_NEAR(outWindow[1], 0.5, 1e-6);
    EXPECT_NEAR(outWindow[2], 0.0, 1e-6);
    EXPECT_NEAR(outWindow[3], 0.5, 1e-6);
    EXPECT_EQ(outViewport[0], 100);
    EXPECT_EQ(outViewport[1], 100);
    EXPECT_EQ(outViewport[2], 50);
    EXPECT_EQ(outViewport[3], 50);

    KVUtil::Winding behind = square;
    for (U32 i = 0; i < 4; ++i) {
        behind.points[i].y = -10.0f;
    }
    // With all four corners behind the camera nothing is seen, which is reported by the return
    // value; the output arrays are not looked at after that.
    EXPECT_FALSE(KVUtil::computeMirrorFrustum(window, 1, 100, viewport, &behind, 1, cameraToWorld,
                                              false, outWindow, outViewport));
}

// A camera seen in a mirror has a mirrored frame: the square on the right of the world is
// on the left of its view, and it is still seen.
TEST(KVUtilFrustum, AMirroredCameraSeesTheWindingsInFrontOfIt) {
    Matrix44F cameraToWorld;
    // Reversing the x column alone changes the handedness of the frame, and the call below says so
    // with its true argument.
    cameraToWorld.setColumn(0, Point3F(-1, 0, 0));
    const F64 window[4] = {-1, 1, -1, 1};
    const S32 viewport[4] = {0, 0, 200, 200};
    KVUtil::Winding square;
    square.numPoints = 4;
    square.points[0] = Point3F(0, 10, 0);
    square.points[1] = Point3F(5, 10, 0);
    square.points[2] = Point3F(5, 10, 5);
    square.points[3] = Point3F(0, 10, 5);
    F64 outWindow[4];
    S32 outViewport[4];
    ASSERT_TRUE(KVUtil::computeMirrorFrustum(window, 1, 100, viewport, &square, 1, cameraToWorld,
                                             true, outWindow, outViewport));
    // World x from 0 to 5 is -5 to 0 in the mirrored view, hence -0.5 to 0 in the window and a
    // left pixel of (-0.5 + 1) x 100 = 50.
    EXPECT_NEAR(outWindow[0], -0.5, 1e-6);
    EXPECT_NEAR(outWindow[1], 0.0, 1e-6);
    EXPECT_NEAR(outWindow[2], 0.0, 1e-6);
    EXPECT_NEAR(outWindow[3], 0.5, 1e-6);
    EXPECT_EQ(outViewport[0], 50);
    EXPECT_EQ(outViewport[1], 100);
    EXPECT_EQ(outViewport[2], 50);
    EXPECT_EQ(outViewport[3], 50);
    // Accepting the mirrored frame must not swap front and back, so a square behind the camera is
    // still refused.
    KVUtil::Winding behind = square;
    for (U32 i = 0; i < 4; ++i) {
        behind.points[i].y = -10.0f;
    }
    EXPECT_FALSE(KVUtil::computeMirrorFrustum(window, 1, 100, viewport, &behind, 1, cameraToWorld,
                                              true, outWindow, outViewport));
}

TEST(KVUtilFrustum, PlanesOfAWindowOffTheAxisFaceIntoItsView) {
    Matrix44F cameraToWorld;
    Plane3F planes[5];
    // The window's right part only: straight ahead lies outside it.
    KVUtil::objectSpaceFrustumPlanes(0.5, 1, -0.75, 0.75, 1, 100, cameraToWorld, Point3F(0, 0, 0),
                                     planes);
    // At depth 50 the window from 0.5 to 1 covers x from 25 to 50. Its centre is 37.5, while 0 and
    // 60 fall on either side. Since the view axis is outside, the side planes cannot be turned by
    // testing a point on that axis.
    const struct {
        Point3F point;
        bool inside;
    } cases[] = {
        {{37.5f, 50, 0}, true}, // through the window's centre
        {{0, 50, 0}, false},    // straight ahead
        {{60, 50, 0}, false},   // right of the window
    };
    for (const auto& c : cases) {
        bool inside = true;
        for (const Plane3F& plane : planes) {
            inside = inside && plane.distanceTo(c.point) >= 0.0f;
        }
        EXPECT_EQ(inside, c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}
