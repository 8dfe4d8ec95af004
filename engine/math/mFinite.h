// Finite checks of the value types: no component infinite or not-a-number, as every value
// read from a packet or file must be before it is used.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "math/mQuat.h"

#include <cmath>

inline bool isFinite(const Point3F& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline bool isFinite(const Quat4F& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline bool isFinite(const Matrix44F& m) {
    for (F32 value : m.m) {
        if (!std::isfinite(value)) {
            return false;
        }
    }
    return true;
}
