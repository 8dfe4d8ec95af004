// Tests of the point types: the near-zero tests, the guarded normalisers and the helpers
// boxes grow with.
#include "math/mPoint.h"

#include "mathTestSupport.h"

#include <gtest/gtest.h>

// Checks the point type's length guards and its component-wise helpers with small tables and
// worked values. The near-zero test looks at components, not at the length, and lengthOrZero()
// follows the same rule, so the first test checks both together. Operations that change a point in
// place are run on copies, which keeps the table's input for the next check.
TEST(Point3F, NearZeroIsJudgedPerComponent) {
    struct Case {
        Point3F p;
        bool nearlyZero;
    };
    // The limit of 0.01 itself still counts as nearly zero; 0.011 in a single component does not.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, true},    {{0.01f, 0.01f, 0.01f}, true}, // length 0.017, yet every
                                                                      // component is small
        {{-0.01f, 0.0f, 0.01f}, true}, {{0.011f, 0.0f, 0.0f}, false}, {{0.0f, 0.0f, -0.02f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.p));
        EXPECT_EQ(c.p.isNearlyZero(), c.nearlyZero);
        if (c.nearlyZero) {
            EXPECT_EQ(c.p.lengthOrZero(), 0.0f);
        } else {
            EXPECT_FLOAT_EQ(c.p.lengthOrZero(), c.p.length());
        }
    }
}

// The 0.001 case separates the two: normalize() stretches it to unit length, while
// normalizeIfLong() leaves it as it is.
TEST(Point3F, NormalisersGuardOnlyWhereTheyShould) {
    struct Case {
        Point3F in;
        Point3F normalized;
        Point3F normalizedIfLong;
    };
    const Case cases[] = {
        // An exact zero becomes up; normalizeIfLong leaves short points alone.
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.001f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.001f, 0.0f, 0.0f}},
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}, {0.6f, 0.0f, 0.8f}},
        {{0.0f, -0.5f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.in));
        Point3F normalized = c.in;
        normalized.normalize();
        EXPECT_TRUE(pointsNear(normalized, c.normalized));
        Point3F ifLong = c.in;
        ifLong.normalizeIfLong();
        EXPECT_TRUE(pointsNear(ifLong, c.normalizedIfLong));
    }
    Point3F scaled(0.0f, 3.0f, 4.0f);
    // The length is 5, so each component is doubled to reach 10.
    scaled.normalizeTo(10.0f);
    EXPECT_TRUE(pointsNear(scaled, Point3F(0.0f, 6.0f, 8.0f)));
}

TEST(Point3F, CrossProductIsRightHandedAndMayOverwriteAnInput) {
    const Point3F x(1.0f, 0.0f, 0.0f);
    Point3F y(0.0f, 1.0f, 0.0f);
    Point3F z;
    mCrossProduct(x, y, z);
    EXPECT_EQ(z, Point3F(0.0f, 0.0f, 1.0f));
    mCrossProduct(z, x, y); // z x x = y, written over an input's neighbour
    EXPECT_EQ(y, Point3F(0.0f, 1.0f, 0.0f));
    Point3F a(1.0f, 2.0f, 3.0f);
    // The output is also the first input. If x were stored as -3 before y was computed, y would be
    // 3*4 - (-3)*6 = 30 instead of 6.
    mCrossProduct(a, Point3F(4.0f, 5.0f, 6.0f), a);
    EXPECT_EQ(a, Point3F(-3.0f, 6.0f, -3.0f));
}

TEST(Point3F, KeepMinimumAndMaximumWorkPerComponent) {
    Point3F low(1.0f, -2.0f, 3.0f);
    // Copied before keepMinimum() changes low, so both start from the same point.
    Point3F high = low;
    const Point3F other(0.0f, 5.0f, 3.0f);
    low.keepMinimum(other);
    high.keepMaximum(other);
    // The result mixes the two points: x comes from other, y from the original.
    EXPECT_EQ(low, Point3F(0.0f, -2.0f, 3.0f));
    EXPECT_EQ(high, Point3F(1.0f, 5.0f, 3.0f));
    Point3F between;
    between.interpolate(Point3F(0.0f, 0.0f, 0.0f), Point3F(2.0f, 4.0f, -8.0f), 0.25f);
    EXPECT_TRUE(pointsNear(between, Point3F(0.5f, 1.0f, -2.0f)));
}
