// How close two members are: 1 when together and facing each other, falling toward 0 with
// distance and with the angle away from each other's facing.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"

// The directed value of b seen from a facing along facing: the radial part (1 at a, 0 at
// radius and beyond) times the angular part (1 straight ahead, 0 at angleRange radians off).
F32 proximityDirected(const Point3F& a, const Point3F& facing, const Point3F& b, F32 radius,
                      F32 angleRange);

// The mean of the directed values both ways; positions are the transforms' translations and
// facings their y axes.
F32 proximityMutualDirected(const Matrix44F& a, const Matrix44F& b, F32 radiusA, F32 radiusB,
                            F32 angleRangeA, F32 angleRangeB);
