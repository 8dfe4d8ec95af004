// Proximity measures between members: 1 when two are together or face each other, falling
// toward 0 (and below) with distance or angle. Used by scripts and by the name display.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"

namespace Proximity {

// 1 - |b - a| / radius; 0 for a radius of 0.
F32 radial(const Point3F& a, const Point3F& b, F32 radius);
// How much a, looking along facing, faces b: 1 straight at it, falling to 0 at angleRange
// radians; 0 for a range of 0, 1 when the points coincide.
F32 angular(const Point3F& a, const Point3F& facing, const Point3F& b, F32 angleRange);
// The radial value clamped at 0 times the angular value clamped at 0.
F32 directed(const Point3F& a, const Point3F& facing, const Point3F& b, F32 radius, F32 angleRange);
// The mean of both radial values over the one distance; a radius of 0 gives its side 0.
F32 mutualRadial(const Point3F& a, const Point3F& b, F32 radiusA, F32 radiusB);
// The mean of each side's directed value toward the other, positions from the matrices'
// translations and facings from their y axes.
F32 mutualDirected(const Matrix44F& a, const Matrix44F& b, F32 radiusA, F32 radiusB,
                   F32 angleRangeA, F32 angleRangeB);

} // namespace Proximity

// The name display's form of Proximity::mutualDirected.
F32 proximityMutualDirected(const Matrix44F& a, const Matrix44F& b, F32 radiusA, F32 radiusB,
                            F32 angleRangeA, F32 angleRangeB);
