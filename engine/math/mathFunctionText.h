// The text forms the script math functions read and write: vectors "x y z", 2-D points
// "x y", and transforms "x y z ax ay az angle" (a position, a rotation axis and an angle in
// radians). Numbers a text does not hold are 0.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

namespace MathText {

// The return-text sizes of the script math functions.
constexpr U32 ShortResultSize = 32;
constexpr U32 MediumResultSize = 64;
constexpr U32 ResultSize = 256;

F32 readFloat(const char* text);
Point2F readPoint2F(const char* text);
Point3F readPoint3F(const char* text);
// The transform's matrix: the rotation of its axis and angle, its position as translation.
Matrix44F readTransform(const char* text);

// "%g %g %g" in a fresh return text.
const char* pointText(const Point3F& p);
// The seven numbers of m: its translation, then the rotation of its 3x3 part as a unit axis
// and an angle.
const char* transformText(const Matrix44F& m);

} // namespace MathText
