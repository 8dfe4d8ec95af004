// Math utilities shared by several subsystems: directions as yaw and pitch and back,
// orientations from a direction, random directions in a cone, an axis-aligned box against
// a rotated one, planes through a transform, 2-D line intersections and the angle between
// two vectors. Angles are radians unless a function says otherwise; z is up and yaw is
// measured from +y toward +x.
#pragma once

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

// yaw in [0, 2 pi); pitch over the larger of |x| and |y|, not the horizontal length,
// negative below the horizon.
void mYawPitchFromDirection(const Point3F& direction, F32& yaw, F32& pitch);
void mDirectionFromYawPitch(Point3F& out, F32 yaw, F32 pitch);
// The identity with column 0 = the right axis (direction x up, normalised; (0, -1, 0) for a
// vertical direction), column 1 = direction as given and column 2 = right x direction.
void mOrientationFromDirection(Matrix44F& out, const Point3F& direction);
// axis tilted away from itself by minTilt..maxTilt and turned around itself by
// minSpin..maxSpin (degrees), with two draws of ConeRandom (the tilt's first).
void mRandomDirectionInCone(Point3F& out, const Point3F& axis, F32 minTilt, F32 maxTilt,
                            F32 minSpin, F32 maxSpin);

// box against the box of halfExtents along the columns of transform's rotation part (taken
// as orthonormal), centred at its translation: the fifteen separating axes. Boxes that touch
// overlap.
bool mBoxOverlapsTransformedBox(const Box3F& box, const Point3F& halfExtents,
                                const Matrix44F& transform);
// plane carried into the space of matrix after scaling by scale.
void mMapPlaneByTransform(const Matrix44F& matrix, const Point3F& scale, const Plane3F& plane,
                          Plane3F& out);

// The numerators and denominator of the intersection of line a1-a2 with line b1-b2: the
// point lies at numA / den along a and numB / den along b.
void lineIntersectionTerms(const Point2F& a1, const Point2F& a2, const Point2F& b1,
                           const Point2F& b2, F32& numA, F32& numB, F32& den);
// The lines' crossing point. Parallel or identical lines log a warning naming the script
// call stack, give a1 and answer false.
bool mIntersectLineLine(const Point2F& a1, const Point2F& a2, const Point2F& b1, const Point2F& b2,
                        Point2F& out);
// As mIntersectLineLine for segments, ends included; segments that do not meet also warn,
// give a1 and answer false.
bool mIntersectLineSegmentLineSegment(const Point2F& a1, const Point2F& a2, const Point2F& b1,
                                      const Point2F& b2, Point2F& out);

// 0 when either vector is (nearly) zero.
F32 mAngleBetween(const Point3F& a, const Point3F& b);
