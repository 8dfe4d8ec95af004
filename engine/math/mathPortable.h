// The portable versions of the back-end entries: what every entry holds from the start,
// and what the processor-specific versions are checked against.
#pragma once

#include "math/mathBackend.h"

namespace MathPortable {

// Declares plain C++ versions of the math operations, with signatures matching what a back-end
// entry can hold. Angles are in radians, and results are returned, written to an output argument
// or made in place. A direct call here always runs the portable code for that operation, whereas a
// call through MathBackend runs whichever version is installed.
S32 mulDivS32(S32 a, S32 b, S32 c);
U32 mulDivU32(U32 a, U32 b, U32 c);
F32 catmullRom(F32 t, F32 p0, F32 p1, F32 p2, F32 p3);
void point2FNormalize(Point2F& p);
void point2FNormalizeTo(Point2F& p, F32 length);
void point2DNormalize(Point2D& p);
void point2DNormalizeTo(Point2D& p, F64 length);
void point3DNormalizeTo(Point3D& p, F64 length);
void point3FNormalize(Point3F& p);
void point3FNormalizeTo(Point3F& p, F32 length);
void point3FInterpolate(const Point3F& a, const Point3F& b, F32 t, Point3F& out);
void point3DNormalize(Point3D& p);
void point3DInterpolate(const Point3D& a, const Point3D& b, F64 t, Point3D& out);
// first points to the first Point3F, and out needs room for count floats.
void dotProducts(const Point3F& v, const Point3F* first, U32 count, U32 strideBytes, F32* out);
void dotProductsIndexed(const Point3F& v, const Point3F* first, U32 count, U32 strideBytes,
                        const U32* indices, F32* out);
void quatToMatrix(F32 x, F32 y, F32 z, F32 w, Matrix44F& out);
void eulerToMatrix(const Point3F& angles, Matrix44F& out);
void eulerPositionToMatrix(const Point3F& angles, const Point3F& position, Matrix44F& out);
void matrixIdentity(Matrix44F& m);
void matrixInverse(Matrix44F& m);
// Valid only for a rotation with a translation; a matrix that scales needs matrixInverse.
void matrixAffineInverse(Matrix44F& m);
void matrixTranspose(Matrix44F& m);
void matrixScale(Matrix44F& m, const Point3F& s);
void matrixNormalize(Matrix44F& m);
F32 matrixDeterminant(const Matrix44F& m);
// out must be a different matrix from a and b.
void matrixMultiply(const Matrix44F& a, const Matrix44F& b, Matrix44F& out);
void matrixMulPoint4F(const Matrix44F& m, const Point4F& p, Point4F& out);
void mapPlane(const Matrix44F& m, const Point3F& scale, const Plane3F& plane, Plane3F& out);
// min and max are both input and output.
void transformBox(const Matrix44F& m, Point3F& min, Point3F& max);

} // namespace MathPortable
