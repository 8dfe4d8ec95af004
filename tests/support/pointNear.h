// Points compared component by component within a tolerance, and the translation a
// transform carries, for the tests of placed objects.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"

#include <gtest/gtest.h>

inline void expectNear(const Point3F& actual, const Point3F& expected, F32 tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline Point3F translationOf(const Matrix44F& transform) {
    Point3F point;
    transform.getColumn(3, point);
    return point;
}
