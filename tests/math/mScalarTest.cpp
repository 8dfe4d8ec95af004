// The shared scalar words: the angle constants in the float rounding of their exact values,
// and the two clamps to 0..1, which differ only in what they make of NaN.
#include "math/mScalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(MathScalar, TheAngleConstantsAreTheFloatRoundingsOfTheirValues) {
    const double pi = std::acos(-1.0);
    EXPECT_EQ(Math::Pi, float(pi));
    EXPECT_EQ(Math::TwoPi, float(2.0 * pi));
    EXPECT_EQ(Math::HalfPi, float(pi / 2.0));
    EXPECT_EQ(Math::DegreesToRadians, float(pi / 180.0));
    EXPECT_EQ(Math::RadiansToDegrees, float(180.0 / pi));
    // The roundings the files had before sharing them.
    EXPECT_EQ(Math::DegreesToRadians, 3.14159265f / 180.0f);
    EXPECT_EQ(Math::TwoPi, 2.0f * Math::Pi);
}

TEST(MathScalar, TheClampsHoldValuesToTheUnitAndDifferOnlyOnNaN) {
    const F32 nan = std::numeric_limits<F32>::quiet_NaN();
    const F32 inf = std::numeric_limits<F32>::infinity();
    struct Case {
        F32 value;
        F32 held;
    };
    const Case cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f},
                          {1.5f, 1.0f},  {-inf, 0.0f}, {inf, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Math::clampUnit(c.value), c.held);
        EXPECT_EQ(Math::clampUnitOrZero(c.value), c.held);
    }
    EXPECT_TRUE(std::isnan(Math::clampUnit(nan)));
    EXPECT_EQ(Math::clampUnitOrZero(nan), 0.0f);
}
