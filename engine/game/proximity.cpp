// The directed proximity of two positions and facings.
#include "game/proximity.h"

#include <algorithm>

namespace {

// Pi as the proximity measures have always taken it.
constexpr F32 ProximityPi = 1.0f / 0.31830987f;

} // namespace

F32 proximityDirected(const Point3F& a, const Point3F& facing, const Point3F& b, F32 radius,
                      F32 angleRange) {
    if (radius == 0.0f || angleRange == 0.0f) {
        return 0.0f;
    }
    const Point3F d = b - a;
    const F32 length = d.length();
    if (length == 0.0f) {
        return 1.0f;
    }
    const Point3F u = d * (1.0f / length);
    const F32 angular = 1.0f - ((1.0f - mDot(u, facing)) / 2.0f) / (angleRange / ProximityPi);
    return std::max(1.0f - length / radius, 0.0f) * std::max(angular, 0.0f);
}

F32 proximityMutualDirected(const Matrix44F& a, const Matrix44F& b, F32 radiusA, F32 radiusB,
                            F32 angleRangeA, F32 angleRangeB) {
    Point3F positionA, positionB, facingA, facingB;
    a.getColumn(3, positionA);
    b.getColumn(3, positionB);
    a.getColumn(1, facingA);
    b.getColumn(1, facingB);
    return (proximityDirected(positionA, facingA, positionB, radiusA, angleRangeA) +
            proximityDirected(positionB, facingB, positionA, radiusB, angleRangeB)) /
           2.0f;
}
