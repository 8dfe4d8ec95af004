// The transform of a camera at a point looking along a direction, in the engine's camera
// axes (x right, y forward, z up), with z as upright as the direction allows; drawing tests
// invert it for the model-view matrix.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"

#include <cmath>

inline Matrix44F cameraLooking(const Point3F& eye, const Point3F& forward) {
    Point3F y = forward;
    y.normalize();
    const Point3F up = std::fabs(y.z) > 0.99f ? Point3F(0, 1, 0) : Point3F(0, 0, 1);
    Point3F x;
    mCrossProduct(y, up, x);
    x.normalize();
    Point3F z;
    mCrossProduct(x, y, z);
    Matrix44F cameraToWorld;
    cameraToWorld.setColumn(0, x);
    cameraToWorld.setColumn(1, y);
    cameraToWorld.setColumn(2, z);
    cameraToWorld.setColumn(3, eye);
    return cameraToWorld;
}
