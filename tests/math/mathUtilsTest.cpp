// The math utilities: yaw and pitch, orientations, cone directions, the box-against-rotated-
// box test against a plain projection on all fifteen axes, plane mapping, 2-D intersections
// and angles.
#include "math/mathUtils.h"

#include "math/mQuat.h"
#include "math/mRandom.h"
#include "math/mathBackend.h"
#include "mathTestSupport.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Checks the math helpers against hand-worked values and, for the box overlap test, against a
// slower independent calculation over random boxes. There gapsOf builds the corners of both boxes
// and gapAlong projects them on one candidate axis at a time; the boxes are apart when some axis
// gives a negative gap. Cone directions draw from the shared ConeRandom, whose state carries over
// between calls, so their test seeds it first. Angles are in radians except those passed to the
// cone function, which are in degrees.
constexpr F32 UtilsPi = 3.14159265f;

// The separation of box and the turned box along one axis, by projecting all sixteen
// corners: negative when the axis separates them. Axes of no length separate nothing.
F64 gapAlong(const Point3D& axis, const std::vector<Point3D>& a, const std::vector<Point3D>& b) {
    const F64 length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Parallel edges have a cross product of almost no length, and dividing by it would give noise
    // or NaN. The value returned only has to be positive and well above the 1e-4 margin used by
    // the test.
    if (length < 1e-9) {
        return 1.0;
    }
    F64 aMin = 1e30, aMax = -1e30, bMin = 1e30, bMax = -1e30;
    for (const Point3D& p : a) {
        const F64 d = (p.x * axis.x + p.y * axis.y + p.z * axis.z) / length;
        aMin = std::min(aMin, d);
        aMax = std::max(aMax, d);
    }
    for (const Point3D& p : b) {
        const F64 d = (p.x * axis.x + p.y * axis.y + p.z * axis.z) / length;
        bMin = std::min(bMin, d);
        bMax = std::max(bMax, d);
    }
    // The smaller of the two possible overlaps: intervals [0, 2] and [3, 4] give min(2 - 3, 4 - 0)
    // = -1, a gap of 1, while [0, 2] and [1, 4] give min(1, 4) = 1.
    return std::min(aMax - bMin, bMax - aMin);
}

// The result is not normalised; gapAlong divides by the length itself.
Point3D cross(const Point3D& a, const Point3D& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The smallest gaps over the six face axes (the three world axes and the three axes of the
// turned box) and over their nine cross products.
struct Gaps {
    // Kept apart from the edge axes so that the test can count the pairs which no face axis
    // separates. Both start huge, so the first axis tried replaces them.
    F64 faces = 1e30;
    F64 edges = 1e30;
    F64 smallest() const { return std::min(faces, edges); }
};

// The turned box is centred on its own origin with half sizes h, and m then rotates and moves it
// into the space of the other box.
Gaps gapsOf(const Box3F& box, const Point3F& h, const Matrix44F& m) {
    std::vector<Point3D> a;
    std::vector<Point3D> b;
    for (U32 corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner number choose the x, y and z side, so 0 to 7 visits each
        // corner once. Corner 5 is +x, -y, +z.
        const F32 sx = corner & 1 ? 1.0f : -1.0f;
        const F32 sy = corner & 2 ? 1.0f : -1.0f;
        const F32 sz = corner & 4 ? 1.0f : -1.0f;
        a.push_back({corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                     corner & 4 ? box.max.z : box.min.z});
        Point3F p(sx * h.x, sy * h.y, sz * h.z);
        m.transformPointInPlace(p);
        b.push_back({p.x, p.y, p.z});
    }
    const Point3D world[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Point3D turned[3];
    for (U32 j = 0; j < 3; ++j) {
        // The columns of m are the turned box's own axes in world space.
        turned[j] = {m(0, j), m(1, j), m(2, j)};
    }
    Gaps gaps;
    for (U32 i = 0; i < 3; ++i) {
        gaps.faces = std::min(gaps.faces, gapAlong(world[i], a, b));
        gaps.faces = std::min(gaps.faces, gapAlong(turned[i], a, b));
        for (U32 j = 0; j < 3; ++j) {
            gaps.edges = std::min(gaps.edges, gapAlong(cross(world[i], turned[j]), a, b));
        }
    }
    return gaps;
}

} // namespace

// Yaw runs from +y towards +x and stays in [0, 2 pi), so -x is expected as 3 pi / 2 and not as -pi
// / 2. A vertical direction has no heading and gets yaw 0.
TEST(MathUtils, YawAndPitch) {
    struct Case {
        Point3F direction;
        F32 yaw;
        F32 pitch;
    };
    // For {1, 1, 1} the pitch is atan(1 / max(1, 1)) = pi / 4; dividing by the horizontal length,
    // the root of 2, would give about 0.615.
    const Case cases[] = {
        {{0, 1, 0}, 0, 0},
        {{1, 0, 0}, UtilsPi / 2, 0},
        {{-1, 0, 0}, 3 * UtilsPi / 2, 0},
        {{0, -1, 0}, UtilsPi, 0},
        {{1, 1, 1}, UtilsPi / 4, UtilsPi / 4}, // over max(|x|, |y|), not the horizontal length
        {{0, 2, -2}, 0, -UtilsPi / 4},
        {{0, 0, 1}, 0, UtilsPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.direction));
        // Neither start value is an expected result, so an output left unwritten fails the checks.
        F32 yaw = -1.0f;
        F32 pitch = -1.0f;
        mYawPitchFromDirection(c.direction, yaw, pitch);
        EXPECT_NEAR(yaw, c.yaw, 1e-5f);
        EXPECT_NEAR(pitch, c.pitch, 1e-5f);
        EXPECT_GE(yaw, 0.0f);
        EXPECT_LT(yaw, 2 * UtilsPi);
    }
    Point3F direction;
    mDirectionFromYawPitch(direction, UtilsPi / 2, 0);
    EXPECT_TRUE(pointsNear(direction, Point3F(1, 0, 0)));
    // Yaw pi faces -y, and the pitch of pi / 4 splits the unit length into -0.7071 on y and 0.7071
    // on z.
    mDirectionFromYawPitch(direction, UtilsPi, UtilsPi / 4);
    EXPECT_TRUE(pointsNear(direction, Point3F(0, -0.70710678f, 0.70710678f)));
}

TEST(MathUtils, OrientationFromDirection) {
    Matrix44F m;
    // A vertical direction has no horizontal part to take a right axis from, so one fixed frame is
    // expected: right is -y, forward +z and up -x.
    mOrientationFromDirection(m, Point3F(0, 0, 1));
    const F32 vertical[16] = {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_TRUE(matricesNear(m, matrixFromRows(vertical)));
    // Column 1 is the direction as given, not normalised, and so is the up axis's length.
    mOrientationFromDirection(m, Point3F(0, 2, 0));
    // Up is right cross forward, here (1, 0, 0) x (0, 2, 0) = (0, 0, 2), which is how the length 2
    // reaches column 2.
    const F32 forward[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    EXPECT_TRUE(matricesNear(m, matrixFromRows(forward)));
}

TEST(MathUtils, RandomDirectionInCone) {
    // A known seed lets a second generator with the same seed follow the shared one and shows how
    // many draws were used.
    ConeRandom.setSeed(S32(0xDEADBEEF));
    Point3F out;
    mRandomDirectionInCone(out, Point3F(0, 0, 1), 0, 0, 0, 0);
    EXPECT_TRUE(pointsNear(out, Point3F(0, 0, 1)));
    // Two draws per direction, the tilt's first.
    MRandomLCG expected(S32(0xDEADBEEF));
    // The call above had empty ranges for both angles and still used two draws, so the sequence
    // does not depend on the ranges.
    expected.nextRaw();
    expected.nextRaw();
    EXPECT_EQ(ConeRandom.getState(), expected.getState());

    // Already of unit length, 0.36 + 0.64 = 1, as the results are expected to be.
    const Point3F axis(0.6f, 0, 0.8f);
    for (int i = 0; i < 200; ++i) {
        mRandomDirectionInCone(out, axis, 10, 30, 0, 360);
        SCOPED_TRACE(describe(out));
        EXPECT_NEAR(out.length(), 1.0f, 1e-5f);
        const F32 tiltDegrees = mAngleBetween(out, axis) * 180.0f / UtilsPi;
        EXPECT_GE(tiltDegrees, 10.0f - 1e-3f);
        EXPECT_LE(tiltDegrees, 30.0f + 1e-3f);
    }
    // The tilt turns about the right axis (+x for +y), taking +y to -z.
    mRandomDirectionInCone(out, Point3F(0, 1, 0), 90, 90, 0, 0);
    EXPECT_TRUE(pointsNear(out, Point3F(0, 0, -1)));
}

TEST(MathUtils, BoxOverlapsTransformedBoxTouchingCounts) {
    const Box3F box(Point3F(-1, -1, -1), Point3F(1, 1, 1));
    const Point3F half(0.5f, 0.5f, 0.5f);
    struct Case {
        F32 x;
        bool overlaps;
    };
    // The box ends at x = 1 and the half size is 0.5, so the faces touch at 1.5 and are apart at
    // 1.6. These numbers are exact in binary, so 1.5 tests true contact and not rounding.
    const Case cases[] = {{1.5f, true}, {1.6f, false}, {-1.5f, true}, {0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Matrix44F m;
        m.setColumn(3, Point3F(c.x, 0, 0));
        EXPECT_EQ(mBoxOverlapsTransformedBox(box, half, m), c.overlaps);
    }
}

TEST(MathUtils, BoxOverlapsTransformedBoxAgreesWithAPlainProjection) {
    // The fixed seed makes a failing case number from the trace reproducible.
    std::mt19937 random(20);
    std::uniform_real_distribution<F32> unit(-1.0f, 1.0f);
    U32 overlapping = 0;
    U32 apart = 0;
    U32 apartOnlyOnEdgeAxes = 0;
    for (int i = 0; i < 4000; ++i) {
        const Point3F c(unit(random) * 3, unit(random) * 3, unit(random) * 3);
        // The added 0.2 and 0.1 keep both boxes from being flat.
        const Point3F e(0.2f + std::fabs(unit(random)), 0.2f + std::fabs(unit(random)),
                        0.2f + std::fabs(unit(random)));
        const Box3F box(c - e, c + e);
        const Point3F half(0.1f + std::fabs(unit(random)), 0.1f + std::fabs(unit(random)),
                           0.1f + std::fabs(unit(random)));
        Matrix44F m;
        MathBackend::eulerPositionToMatrix(
            Point3F(unit(random) * UtilsPi, unit(random) * UtilsPi, unit(random) * UtilsPi),
            Point3F(unit(random) * 3, unit(random) * 3, unit(random) * 3), m);
        const Gaps gaps = gapsOf(box, half, m);
        if (std::fabs(gaps.smallest()) < 1e-4) {
            continue; // touching within rounding: either answer is right
        }
        SCOPED_TRACE(i);
        const bool overlap = gaps.smallest() > 0;
        // ASSERT ends the test at the first disagreement instead of reporting possibly thousands.
        ASSERT_EQ(mBoxOverlapsTransformedBox(box, half, m), overlap);
        overlapping += overlap;
        apart += !overlap;
        // Counts pairs that overlap on all six face axes yet are apart, which a test without the
        // nine cross products would get wrong.
        apartOnlyOnEdgeAxes += !overlap && gaps.faces > 1e-4;
    }
    // Every kind of answer was exercised, the edge axes' own included.
    EXPECT_GT(overlapping, 100u);
    EXPECT_GT(apart, 100u);
    EXPECT_GT(apartOnlyOnEdgeAxes, 10u);
}

// Both calls must agree to the last bit, so the comparison is exact. The test shows only that the
// two routes match, not that the mapped plane is right.
TEST(MathUtils, MapPlaneByTransformIsTheBackEndEntry) {
    Plane3F plane(0, 0.6f, 0.8f, -2);
    Matrix44F m;
    MathBackend::eulerPositionToMatrix(Point3F(0.2f, 0.4f, -0.7f), Point3F(1, 2, 3), m);
    Plane3F viaUtility;
    Plane3F viaTable;
    mMapPlaneByTransform(m, Point3F(2, 1, 0.5f), plane, viaUtility);
    MathBackend::mapPlane(m, Point3F(2, 1, 0.5f), plane, viaTable);
    EXPECT_EQ(viaUtility.normal(), viaTable.normal());
    EXPECT_EQ(viaUtility.d, viaTable.d);
}

TEST(MathUtils, LineIntersections) {
    Point2F out;
    EXPECT_TRUE(mIntersectLineLine({0, 0}, {1, 1}, {0, 1}, {1, 0}, out));
    EXPECT_EQ(out, Point2F(0.5f, 0.5f));
    // Lines meet beyond the ends of their segments.
    EXPECT_TRUE(mIntersectLineLine({0, 0}, {1, 0}, {3, -1}, {3, 1}, out));
    EXPECT_EQ(out, Point2F(3, 0));
    EXPECT_TRUE(mIntersectLineSegmentLineSegment({0, 0}, {1, 0}, {1, -1}, {1, 1}, out));
    EXPECT_EQ(out, Point2F(1, 0)); // end points count
    // Capturing starts here so that only the call below can supply the expected message.
    CapturedLog log;
    // The second segment lies at x = 2, past the end of the first at x = 1. The refusal must also
    // clear out, which still holds (1, 0) from the call before.
    EXPECT_FALSE(mIntersectLineSegmentLineSegment({0, 0}, {1, 0}, {2, -1}, {2, 1}, out));
    EXPECT_EQ(out, Point2F(0, 0));
    EXPECT_EQ(log.containing("line segments do not intersect").size(), 1u);
    F32 numA = 0, numB = 0, den = 0;
    // The quotients are positions along each segment as fractions: the crossing at (1, 0) is
    // half-way along both, so each gives 0.5.
    lineIntersectionTerms({0, 0}, {2, 0}, {1, -1}, {1, 1}, numA, numB, den);
    EXPECT_EQ(numA / den, 0.5f);
    EXPECT_EQ(numB / den, 0.5f);
}

TEST(MathUtils, AngleBetween) {
    EXPECT_FLOAT_EQ(mAngleBetween(Point3F(1, 0, 0), Point3F(0, 3, 0)), UtilsPi / 2);
    EXPECT_FLOAT_EQ(mAngleBetween(Point3F(1, 0, 0), Point3F(-2, 0, 0)), UtilsPi);
    // A zero vector has no direction, and the answer is 0 instead of NaN.
    EXPECT_EQ(mAngleBetween(Point3F(0, 0, 0), Point3F(1, 0, 0)), 0.0f);
    EXPECT_EQ(mAngleBetween(Point3F(1e-4f, 0, 0), Point3F(1, 0, 0)), 0.0f); // g below 1e-7
    // Parallel vectors whose cosine rounds past 1.
    for (F32 s : {0.1f, 0.3f, 0.7f, 1.1f, 3.3f}) {
        SCOPED_TRACE(s);
        const F32 angle = mAngleBetween(Point3F(s, s, s), Point3F(2 * s, 2 * s, 2 * s));
        EXPECT_FALSE(std::isnan(angle));
        // The tolerance is wide because acos is steep near 1: a cosine one float step below 1
        // already gives an angle of about 3.5e-4.
        EXPECT_NEAR(angle, 0.0f, 1e-3f);
    }
}
