// The scalar math functions: the fast floor and ceiling against the library's, the float
// remainder, snapping to a step and the clamped arc cosine.
#include "math/mMathFn.h"

#include <gtest/gtest.h>

#include <cmath>

// Each test compares scalar functions with the standard library or with results worked out by
// hand, and several run in both F32 and F64. The inputs favour places where rounding goes wrong:
// exact halves, whole numbers, negatives and arguments just out of range.
TEST(MathFn, FastFloorAndCeilingMatchTheLibrary) {
    const F32 values[] = {0.0f,  0.25f, 0.5f,  0.75f,  1.0f,    2.5f,     2.999f,   -0.25f,
                          -0.5f, -1.0f, -1.5f, -2.75f, 1000.5f, -1000.5f, 123456.0f};
    for (F32 x : values) {
        SCOPED_TRACE(x);
        EXPECT_EQ(mFloorFast(x), std::floor(x));
        EXPECT_EQ(mCeilFast(x), std::ceil(x));
        EXPECT_EQ(mFloorFast(F64(x)), std::floor(F64(x)));
        EXPECT_EQ(mCeilFast(F64(x)), std::ceil(F64(x)));
    }
    EXPECT_EQ(ceilFloat(1.25f), 2.0f);
}

TEST(MathFn, RemainderTakesTheSignOfTheDividend) {
    struct Case {
        F32 x;
        F32 y;
        F32 expected;
    };
    const Case cases[] = {
        {7.0f, 3.0f, 1.0f}, {-7.0f, 3.0f, -1.0f}, {7.0f, -3.0f, 1.0f},
        {5.5f, 2.0f, 1.5f}, {-0.0f, 2.0f, 0.0f},  {6.0f, 3.0f, 0.0f},
    };
    // The quotient is cut toward zero, so -7 by 3 is -2 with -1 left over, and the divisor's sign
    // has no effect. The float comparison treats -0 and 0 as equal.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " mod " << c.y);
        EXPECT_FLOAT_EQ(mFmod(c.x, c.y), c.expected);
        EXPECT_DOUBLE_EQ(mFmod(F64(c.x), F64(c.y)), F64(c.expected));
    }
}

TEST(MathFn, SnapToStepRoundsHalfStepsTowardZero) {
    struct Case {
        F32 value;
        F32 step;
        F32 expected;
    };
    const Case cases[] = {
        {7.0f, 5.0f, 5.0f},    {8.0f, 5.0f, 10.0f},  {7.5f, 5.0f, 5.0f}, {-7.5f, 5.0f, -5.0f},
        {-8.0f, 5.0f, -10.0f}, {-7.0f, 5.0f, -5.0f}, {3.0f, 0.0f, 3.0f}, {0.3f, 0.25f, 0.25f},
        {10.0f, 5.0f, 10.0f},  {0.0f, 1.0f, 0.0f},
    };
    // 7.5 lies halfway between 5 and 10 and goes to 5, as -7.5 goes to -5; 8 is past halfway and
    // goes to 10. A step of 0 returns the value unchanged, avoiding a division by zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " by " << c.step);
        EXPECT_FLOAT_EQ(snapToStep(c.value, c.step), c.expected);
    }
}

TEST(MathFn, ScalarHelpers) {
    // The product, 10^10, does not fit in 32 bits, so the intermediate must be wider. The unsigned
    // case likewise passes through 2^33.
    EXPECT_EQ(mMulDivS32(100000, 100000, 1000), 10000000);
    EXPECT_EQ(mMulDivU32(0x80000000u, 4u, 8u), 0x40000000u);
    F32 sine = 0.0f;
    F32 cosine = 0.0f;
    mSinCos(0.0f, sine, cosine);
    EXPECT_EQ(sine, 0.0f);
    EXPECT_EQ(cosine, 1.0f);
    EXPECT_FLOAT_EQ(mInvSqrt(4.0f), 0.5f);
    // Rounding can push a cosine just past 1, where the plain arc cosine gives NaN.
    EXPECT_EQ(mAcosClamped(std::nextafter(1.0f, 2.0f)), 0.0f);
    EXPECT_FLOAT_EQ(mAcosClamped(-1.5f), 3.14159265f);
    EXPECT_NEAR(degreesToRadians(180.0), 3.141592653589793, 1e-15);
    EXPECT_NEAR(radiansToDegrees(3.141592653589793 / 2.0), 90.0, 1e-12);
}
