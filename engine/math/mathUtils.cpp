// The math utilities: directions, orientations, cones, box overlap, 2-D intersections and
// angles.
#include "math/mathUtils.h"

#include "core/log.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "math/mScalar.h"
#include "math/mathBackend.h"

#include <cmath>

namespace {

// Below this the 2-D intersection terms count as zero.
constexpr F32 IntersectionEpsilon = 0.0001f;
constexpr U32 CallStackTextSize = 2048;

// Logs one of the intersection warnings (the format takes the script call stack).
void warnWithCallStack(const char* format) {
    // format is used as the format string itself, so it must hold exactly one %s; the stack text
    // goes in as its argument, where percent signs in it do no harm.
    char stack[CallStackTextSize];
    Con::callStackText(stack, sizeof(stack));
    Con::logWarning(format, stack);
}

// The warnings of one intersection for lines that never cross; each format takes the
// script call stack.
struct NoCrossingMessages {
    const char* same;
    const char* parallel;
};

// The initialisers follow the field order of NoCrossingMessages: same first, then parallel.
const NoCrossingMessages LineMessages = {
    "mIntersectLineLine() - lines are the same, returning the first point of the first line. "
    "%s",
    "mIntersectLineLine() - lines are parallel, returning the first point of the first line. "
    "%s",
};
const NoCrossingMessages SegmentMessages = {
    "mIntersectLineSegmentLineSegment() - line segments are the same, returning the first "
    "point of the first line. %s",
    "mIntersectLineSegmentLineSegment() - line segments are parallel, returning the first "
    "point of the first line. %s",
};

// The fractions along a and b at which the lines cross; false, with out = a1 and a warning,
// when they are parallel or the same.
bool crossingFractions(const Point2F& a1, const Point2F& a2, const Point2F& b1, const Point2F& b2,
                       const NoCrossingMessages& messages, F32& ua, F32& ub, Point2F& out) {
    F32 numA = 0.0f;
    F32 numB = 0.0f;
    F32 den = 0.0f;
    lineIntersectionTerms(a1, a2, b1, b2, numA, numB, den);
    // den is the cross product of the two direction vectors, so it grows with both lengths as well
    // as with the angle between them. The threshold is absolute, not a pure test of the angle.
    if (std::fabs(den) >= IntersectionEpsilon) {
        ua = numA / den;
        ub = numB / den;
        return true;
    }
    // With den near zero the lines never cross at one point; numerators that vanish too mean that
    // a1 also lies on line b, which makes the lines the same.
    const bool same =
        std::fabs(numA) < IntersectionEpsilon && std::fabs(numB) < IntersectionEpsilon;
    warnWithCallStack(same ? messages.same : messages.parallel);
    out = a1;
    return false;
}

// Turns v in place. It goes through rotateVector, so the rotation part of the matrix is what acts
// on v.
void rotateAbout(Point3F& v, const Point3F& axis, F32 angleRadians) {
    Matrix44F rotation;
    AngleAxis4F(axis, angleRadians).toMatrix(rotation);
    rotation.rotateVector(v);
}

} // namespace

void mYawPitchFromDirection(const Point3F& direction, F32& yaw, F32& pitch) {
    // x comes before y because yaw starts at +y: (1, 0, 0) gives pi/2. For (-1, 0, 0) atan2 gives
    // -pi/2, which the wrap below turns into 3 pi/2.
    yaw = std::atan2(direction.x, direction.y);
    if (yaw < 0.0f) {
        yaw += Math::TwoPi;
    }
    // Using the larger component means mDirectionFromYawPitch restores the direction exactly only
    // when x or y is zero. (1, 1, 1) gives a pitch of pi/4, not about 0.615, and comes back as
    // (0.5, 0.5, 0.707).
    const F32 horizontal = std::fmax(std::fabs(direction.x), std::fabs(direction.y));
    pitch = std::atan2(std::fabs(direction.z), horizontal);
    if (direction.z < 0.0f) {
        pitch = -pitch;
    }
}

void mDirectionFromYawPitch(Point3F& out, F32 yaw, F32 pitch) {
    // The horizontal part shrinks by cos(pitch), which keeps the result at unit length; yaw 0 and
    // pitch 0 give (0, 1, 0).
    const F32 level = std::cos(pitch);
    out.set(level * std::sin(yaw), level * std::cos(yaw), std::sin(pitch));
}

void mOrientationFromDirection(Matrix44F& out, const Point3F& direction) {
    Point3F right(direction.y, -direction.x, 0.0f); // direction x (0, 0, 1)
    // A vertical direction has no horizontal part, so its cross product with z vanishes and cannot
    // be normalised. The fixed axis stands in: (0, 0, 1) then gets right (0, -1, 0) and up (-1, 0,
    // 0).
    if (right.isNearlyZero()) {
        right.set(0.0f, -1.0f, 0.0f);
    }
    right.normalizeIfLong();
    Point3F up;
    // right is a unit vector perpendicular to direction, so up gets the length of direction. The
    // result is a pure rotation when the caller passes a unit direction.
    mCrossProduct(right, direction, up);
    // This must come before the columns are set, since it overwrites the whole matrix; what the
    // three columns leave alone stays as in the identity.
    out.initIdentityOrZero(true);
    out.setColumn(0, right);
    out.setColumn(1, direction);
    out.setColumn(2, up);
}

void mRandomDirectionInCone(Point3F& out, const Point3F& axis, F32 minTilt, F32 maxTilt,
                            F32 minSpin, F32 maxSpin) {
    Matrix44F orientation;
    mOrientationFromDirection(orientation, axis);
    Point3F right;
    orientation.getColumn(0, right);
    // The draw interpolates the range: 10 to 30 degrees with a draw of 0.5 tilts by 20. Swapping
    // this line with the next would change the results for a given random sequence.
    const F32 tilt = minTilt + ConeRandom.nextUnitFloat() * (maxTilt - minTilt);
    const F32 spin = minSpin + ConeRandom.nextUnitFloat() * (maxSpin - minSpin);
    out = axis;
    // The tilt has to come first: turning the untilted axis around itself would leave it unchanged
    // and the spin would be lost. For the same reason out must not be the same object as axis, or
    // the tilt would move the spin axis too.
    rotateAbout(out, right, F32(degreesToRadians(tilt)));
    rotateAbout(out, axis, F32(degreesToRadians(spin)));
}

bool mBoxOverlapsTransformedBox(const Box3F& box, const Point3F& halfExtents,
                                const Matrix44F& transform) {
    const Point3F centre = box.center();
    const Point3F eA = (box.max - box.min) * 0.5f;
    const Point3F& h = halfExtents;
    Point3F translation;
    transform.getColumn(3, translation);
    const Point3F d = translation - centre;
    F32 r[3][3];
    F32 absR[3][3];
    for (U32 i = 0; i < 3; ++i) {
        for (U32 j = 0; j < 3; ++j) {
            r[i][j] = transform(i, j);
            absR[i][j] = std::fabs(r[i][j]);
        }
    }
    // The world axes.
    for (U32 i = 0; i < 3; ++i) {
        // reach is the half-width of the rotated box along world axis i. With half extents of 1
        // and a 45 degree turn about z it is 1.414 on x; against a box of half-width 1, centres
        // 2.5 apart give 1 + 1.414 - 2.5 < 0, so the boxes are apart.
        const F32 reach = absR[i][0] * h.x + absR[i][1] * h.y + absR[i][2] * h.z;
        if (eA[i] + reach - std::fabs(d[i]) < 0.0f) {
            return false;
        }
    }
    // The other box's axes.
    for (U32 j = 0; j < 3; ++j) {
        // Column j of r is the other box's axis j in world coordinates, hence the swapped indices;
        // distance is the centre offset projected onto that axis.
        const F32 reach = absR[0][j] * eA.x + absR[1][j] * eA.y + absR[2][j] * eA.z;
        const F32 distance = r[0][j] * d.x + r[1][j] * d.y + r[2][j] * d.z;
        if (h[j] + reach - std::fabs(distance) < 0.0f) {
            return false;
        }
    }
    // The cross products of a world axis with one of the other box's axes.
    for (U32 i = 0; i < 3; ++i) {
        const U32 i1 = (i + 1) % 3;
        const U32 i2 = (i + 2) % 3;
        for (U32 j = 0; j < 3; ++j) {
            const U32 j1 = (j + 1) % 3;
            const U32 j2 = (j + 2) % 3;
            // The axis is world axis i crossed with box axis j, and i1, i2, j1, j2 are the
            // remaining axes in cyclic order (i = 1 gives 2 and 0). It needs no normalising,
            // because reach and distance scale alike. For exactly parallel axes both are 0, which
            // separates nothing.
            const F32 reach = eA[i1] * absR[i2][j] + eA[i2] * absR[i1][j] + h[j1] * absR[i][j2] +
                              h[j2] * absR[i][j1];
            const F32 distance = d[i2] * r[i1][j] - d[i1] * r[i2][j];
            if (reach - std::fabs(distance) < 0.0f) {
                return false;
            }
        }
    }
    return true;
}

void mMapPlaneByTransform(const Matrix44F& matrix, const Point3F& scale, const Plane3F& plane,
                          Plane3F& out) {
    MathBackend::mapPlane(matrix, scale, plane, out);
}

void lineIntersectionTerms(const Point2F& a1, const Point2F& a2, const Point2F& b1,
                           const Point2F& b2, F32& numA, F32& numB, F32& den) {
    // These solve a1 + ua (a2 - a1) = b1 + ub (b2 - b1) by 2-D cross products. For a from (0, 0)
    // to (2, 2) and b from (0, 2) to (2, 0), numA and numB are -4 and den is -8, so both fractions
    // are 0.5 and the crossing is (1, 1). The sign of den cancels in the division, but near-zero
    // values are left to the caller.
    numA = (b2.x - b1.x) * (a1.y - b1.y) - (b2.y - b1.y) * (a1.x - b1.x);
    numB = (a2.x - a1.x) * (a1.y - b1.y) - (a2.y - a1.y) * (a1.x - b1.x);
    den = (b2.y - b1.y) * (a2.x - a1.x) - (b2.x - b1.x) * (a2.y - a1.y);
}

bool mIntersectLineLine(const Point2F& a1, const Point2F& a2, const Point2F& b1, const Point2F& b2,
                        Point2F& out) {
    F32 ua = 0.0f;
    F32 ub = 0.0f;
    if (!crossingFractions(a1, a2, b1, b2, LineMessages, ua, ub, out)) {
        return false;
    }
    // ua may lie outside 0 to 1, because the lines extend beyond their given points.
    out = a1 + (a2 - a1) * ua;
    return true;
}

bool mIntersectLineSegmentLineSegment(const Point2F& a1, const Point2F& a2, const Point2F& b1,
                                      const Point2F& b2, Point2F& out) {
    F32 ua = 0.0f;
    F32 ub = 0.0f;
    if (!crossingFractions(a1, a2, b1, b2, SegmentMessages, ua, ub, out)) {
        return false;
    }
    // Both fractions must be in range. For a from (0, 0) to (1, 0) and b from (2, -1) to (2, 1),
    // ub is 0.5 but ua is 2, so the segments miss although their lines cross at (2, 0).
    if (ua >= 0.0f && ua <= 1.0f && ub >= 0.0f && ub <= 1.0f) {
        out = a1 + (a2 - a1) * ua;
        return true;
    }
    warnWithCallStack("mIntersectLineSegmentLineSegment() - line segments do not intersect, "
                      "returning the first point of the first line. %s");
    out = a1;
    return false;
}

F32 mAngleBetween(const Point3F& a, const Point3F& b) {
    const F32 g = a.lengthSquared() * b.lengthSquared();
    // The limit applies to the product of the squared lengths: two vectors of length 0.01 give
    // 1e-8 and return 0. It also keeps the division below away from zero.
    if (g <= 1e-7f) {
        return 0.0f;
    }
    // Rounding can push the quotient slightly past 1 for parallel vectors, where a plain arccosine
    // gives not-a-number.
    return mAcosClamped(mDot(a, b) / std::sqrt(g));
}
