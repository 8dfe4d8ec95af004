// The math back end: the table through which every heavy vector and matrix operation is
// called, and the start-up that fills it with the fastest versions the processor allows.
#pragma once

#include "platform/types.h"

struct Point2F;
struct Point2D;
struct Point3F;
struct Point3D;
struct Point4F;
struct Matrix44F;
struct Plane3F;

// Every entry holds its portable version from static initialisation on, so code running
// before the math start-up already works. Callers call through the entries every time and
// never keep a copy, so an installation takes effect everywhere at once. Matrices are
// row-major (element 4r + c); points are column vectors.
namespace MathBackend {

// (a * b) / c with a 64-bit product; the quotient truncates toward zero. c must not be 0.
extern S32 (*mulDivS32)(S32 a, S32 b, S32 c);
extern U32 (*mulDivU32)(U32 a, U32 b, U32 c);
// The Catmull-Rom spline through p0..p3 at t: p1 at t = 0, p2 at t = 1.
extern F32 (*catmullRom)(F32 t, F32 p0, F32 p1, F32 p2, F32 p3);
// The 2-D normalisers have no zero guard.
extern void (*point2FNormalize)(Point2F& p);
extern void (*point2FNormalizeTo)(Point2F& p, F32 length);
extern void (*point2DNormalize)(Point2D& p);
extern void (*point2DNormalizeTo)(Point2D& p, F64 length);
extern void (*point3DNormalizeTo)(Point3D& p, F64 length);
// A point whose squared length is exactly 0 becomes (0, 0, 1).
extern void (*point3FNormalize)(Point3F& p);
// No zero guard.
extern void (*point3FNormalizeTo)(Point3F& p, F32 length);
// out = (1 - t) a + t b.
extern void (*point3FInterpolate)(const Point3F& a, const Point3F& b, F32 t, Point3F& out);
extern void (*point3DNormalize)(Point3D& p);
extern void (*point3DInterpolate)(const Point3D& a, const Point3D& b, F64 t, Point3D& out);
// out[i] = v . (the point strideBytes * i bytes after first), for i < count.
extern void (*dotProducts)(const Point3F& v, const Point3F* first, U32 count, U32 strideBytes,
                           F32* out);
// out[k] = v . (the point strideBytes * indices[k] bytes after first), for k < count.
extern void (*dotProductsIndexed)(const Point3F& v, const Point3F* first, U32 count,
                                  U32 strideBytes, const U32* indices, F32* out);
// The rotation of the quaternion (x, y, z, w); translation 0, row 3 (0, 0, 0, 1).
extern void (*quatToMatrix)(F32 x, F32 y, F32 z, F32 w, Matrix44F& out);
// Ry(y) Rx(x) Rz(z) of the angles in radians; translation 0.
extern void (*eulerToMatrix)(const Point3F& angles, Matrix44F& out);
extern void (*eulerPositionToMatrix)(const Point3F& angles, const Point3F& position,
                                     Matrix44F& out);
extern void (*matrixIdentity)(Matrix44F& m);
// The 3x3 part becomes its inverse (no test for a zero determinant) and the translation
// -(new 3x3 x old translation); row 3 is untouched.
extern void (*matrixInverse)(Matrix44F& m);
// As matrixInverse for rotation-plus-translation matrices: the 3x3 part is transposed.
extern void (*matrixAffineInverse)(Matrix44F& m);
extern void (*matrixTranspose)(Matrix44F& m);
// m = m x diag(s.x, s.y, s.z, 1): columns 0, 1 and 2 scaled.
extern void (*matrixScale)(Matrix44F& m, const Point3F& s);
// Makes columns 0..2 orthonormal, keeping column 0's direction and column 1 in the plane
// of the first two.
extern void (*matrixNormalize)(Matrix44F& m);
// The determinant of the 3x3 part.
extern F32 (*matrixDeterminant)(const Matrix44F& m);
// out = a x b; out must be neither a nor b.
extern void (*matrixMultiply)(const Matrix44F& a, const Matrix44F& b, Matrix44F& out);
extern void (*matrixMulPoint4F)(const Matrix44F& m, const Point4F& p, Point4F& out);
// The plane carried into the space of m after scaling by scale.
extern void (*mapPlane)(const Matrix44F& m, const Point3F& scale, const Plane3F& plane,
                        Plane3F& out);
// The axis-aligned box (min, max) replaced by the box of its eight corners under m.
extern void (*transformBox)(const Matrix44F& m, Point3F& min, Point3F& max);

} // namespace MathBackend

// Writes the portable versions into every entry.
void installPortableMath();
// Installs the SSE matrix product, when this build can carry it.
void installSSEMath();

namespace Math {

// Chooses and installs the back-end versions and logs what it installed. flags are
// ProcessorDescription extension bits plus PlainC; 0 means every extension the processor
// offers; other flags are first reduced to those the processor offers.
void init(U32 flags);

} // namespace Math
