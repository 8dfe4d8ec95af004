// Tests of Box3F: containment and overlap bounds, normalised coordinates and the segment
// test.
#include "math/mBox.h"

#include "mathTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Most of these tests check Box3F against this one unit box, whose bounds of 0 and 1 let the
// expected results be read straight from the coordinates. The bounds count differently by query: a
// point on a maximum face is outside, while boxes that merely touch overlap. The segment test
// reports where along the segment the box is entered and through which face. A box with no depth
// in z covers the conversions that divide by an extent.
const Box3F UnitBox(Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f));

} // namespace

// With the maximum excluded, a point on the face shared by two adjacent boxes belongs to just one
// of them.
TEST(Box3F, ContainsPointIncludesMinAndExcludesMax) {
    struct Case {
        Point3F p;
        bool inside;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, true},  {{0.5f, 0.5f, 0.5f}, true},   {{1.0f, 0.5f, 0.5f}, false},
        {{0.5f, 0.5f, 1.0f}, false}, {{-0.1f, 0.5f, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.p));
        EXPECT_EQ(UnitBox.containsPoint(c.p), c.inside);
    }
}

TEST(Box3F, ContainsBoxAndOverlapsBoxIncludeTouchingBounds) {
    struct Case {
        Box3F other;
        bool contained;
        bool overlaps;
    };
    const Case cases[] = {
        {UnitBox, true, true},
        {{{0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 1.0f}}, true, true},
        {{{1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f}}, false, true}, // shares the x = 1 face
        {{{0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}}, false, true},
        {{{1.01f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f}}, false, false},
        {{{0.0f, 0.0f, -2.0f}, {1.0f, 1.0f, -0.5f}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.other.min) + "-" + describe(c.other.max));
        EXPECT_EQ(UnitBox.containsBox(c.other), c.contained);
        EXPECT_EQ(UnitBox.overlapsBox(c.other), c.overlaps);
        // Overlap must not depend on which box is asked.
        EXPECT_EQ(c.other.overlapsBox(UnitBox), c.overlaps);
    }
}

TEST(Box3F, NormalizedCoordinatesRoundTripAndAFlatAxisGivesZero) {
    const Box3F box(Point3F(-2.0f, 10.0f, 5.0f), Point3F(2.0f, 20.0f, 5.0f)); // flat in z
    const Point3F p(1.0f, 12.5f, 99.0f);
    // x is 3/4 of the way from -2 to 2 and y 1/4 of the way from 10 to 20. The z extent is 0, so
    // that axis gives 0 instead of a division by zero.
    const Point3F f = box.normalizePoint(p);
    EXPECT_TRUE(pointsNear(f, Point3F(0.75f, 0.25f, 0.0f)));
    // The 99 in z is lost on the way: a flat axis always comes back as its minimum, 5.
    EXPECT_TRUE(pointsNear(box.unnormalizePoint(f), Point3F(1.0f, 12.5f, 5.0f)));
    EXPECT_TRUE(
        pointsNear(box.clampPoint(Point3F(-3.0f, 15.0f, 6.0f)), Point3F(-2.0f, 15.0f, 5.0f)));
    EXPECT_TRUE(pointsNear(box.center(), Point3F(0.0f, 15.0f, 5.0f)));

    Box3F grown = box;
    grown.growToIncludePoint(Point3F(3.0f, 0.0f, 5.0f));
    // The point has already moved the y minimum to 0 and the x maximum to 3, so the unit box only
    // lowers the z minimum from 5 to 0.
    grown.growToIncludeBox(UnitBox);
    EXPECT_EQ(grown, Box3F(Point3F(-2.0f, 0.0f, 0.0f), Point3F(3.0f, 20.0f, 5.0f)));
}

TEST(Box3F, CollideLineReportsTheEntryFractionAndFace) {
    struct Case {
        const char* name;
        Point3F start;
        Point3F end;
        bool hit;
        F32 t;
        Point3F normal;
    };
    const Case cases[] = {
        {"through the min-x face", {-1.0f, 0.5f, 0.5f}, {1.0f, 0.5f, 0.5f}, true, 0.5f, {-1, 0, 0}},
        {"down through the top", {0.5f, 0.5f, 3.0f}, {0.5f, 0.5f, -1.0f}, true, 0.5f, {0, 0, 1}},
        {"from inside", {0.5f, 0.5f, 0.5f}, {5.0f, 0.5f, 0.5f}, true, 0.0f, {0, 0, 0}},
        {"diagonal, the later face wins",
         {-1.0f, -0.5f, 0.5f},
         {1.0f, 1.5f, 0.5f},
         true,
         0.5f,
         {-1, 0, 0}},
        {"through an edge, the earlier axis's face",
         {-1.0f, -1.0f, 0.5f},
         {1.0f, 1.0f, 0.5f},
         true,
         0.5f,
         {-1, 0, 0}},
        {"grazing an edge", {-1.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, true, 1.0f, {-1, 0, 0}},
        {"stops short", {-2.0f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, false, 0, {}},
        {"passes beside", {-1.0f, 2.0f, 0.5f}, {2.0f, 2.0f, 0.5f}, false, 0, {}},
        {"misses the corner", {-1.0f, 0.5f, 0.5f}, {0.5f, 2.5f, 0.5f}, false, 0, {}},
    };
    // The entry is the latest of the axes' entry fractions and must not exceed the earliest exit.
    // In the diagonal case y enters at 0.25 and x at 0.5, so x gives the face; on a tie the
    // earlier axis keeps it. In "misses the corner" x enters at about 0.67, after y has left at
    // 0.25.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        F32 t = -1.0f;
        // A start inside the box must write a zero normal, which this value tells apart from one
        // left untouched.
        Point3F normal(9.0f, 9.0f, 9.0f);
        EXPECT_EQ(UnitBox.collideLine(c.start, c.end, t, normal), c.hit);
        EXPECT_EQ(UnitBox.collideLine(c.start, c.end), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-6f);
            EXPECT_TRUE(pointsNear(normal, c.normal));
        }
    }
}
