// Building and classifying against Plane3F.
#include "math/mPlane.h"

#include "math/mathBackend.h"

#include <cmath>

// Builds planes and classifies points, boxes and segments by signed distance; both builders store
// a unit normal first and then take d from a point on the plane.
void Plane3F::setFromPointNormal(const Point3F& p, const Point3F& n) {
    Point3F unit = n;
    MathBackend::point3FNormalize(unit);
    setNormal(unit);
    d = -mDot(p, unit);
}

void Plane3F::setFromThreePoints(const Point3F& a, const Point3F& b, const Point3F& c) {
    Point3F n;
    mCrossProduct(a - b, c - b, n);
    const F32 lengthSquared = n.lengthSquared();
    // Collinear or repeated points would divide by zero below; -b.z is -(n . b) for this normal.
    if (lengthSquared == 0.0f) {
        set(0.0f, 0.0f, 1.0f, -b.z);
        return;
    }
    const F32 length = std::sqrt(lengthSquared);
    setNormal(Point3F(n.x / length, n.y / length, n.z / length));
    d = -mDot(normal(), b);
}

S32 Plane3F::classifyPoint(const Point3F& p) const {
    const F32 distance = distanceTo(p);
    if (distance >= 0.005f) {
        return 1;
    }
    return distance <= -0.005f ? -1 : 0;
}

S32 Plane3F::classifyBox(const Point3F& centre, const Point3F& a1, const Point3F& a2,
                         const Point3F& a3) const {
    const Point3F n = normal();
    // Half the box's extent along n: half-axes of 1, 2 and 3 along x, y and z with n = (0, 0, 1)
    // reach 3.
    const F32 reach = std::fabs(mDot(n, a1)) + std::fabs(mDot(n, a2)) + std::fabs(mDot(n, a3));
    const F32 distance = distanceTo(centre);
    if (distance >= reach) {
        return 1;
    }
    return distance <= -reach ? -1 : 0;
}

F32 Plane3F::segmentFraction(const Point3F& p1, const Point3F& p2) const {
    const F32 denominator = mDot(normal(), p2 - p1);
    if (denominator == 0.0f) {
        return 1e20f;
    }
    // Distances of 3 at p1 and -1 at p2 give -3 / -4 = 0.75.
    return -distanceTo(p1) / denominator;
}
