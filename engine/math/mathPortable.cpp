// The portable versions of the back-end entries.
#include "math/mathPortable.h"

#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

#include <cmath>

namespace {

// Computes the scalar, vector, plane and matrix operations of the math back end in plain C++.
// Matrices are sixteen row-major floats applied to column vectors, with the translation in column
// 3. Calls written with MathBackend:: go through its replaceable entries, which must therefore be
// filled before those functions run, while unqualified calls stay with the versions here. Several
// functions that overwrite their argument take a copy first, because later steps still read the
// old values.
const Point3F& strided(const Point3F* first, U32 index, U32 strideBytes) {
    const U8* base = reinterpret_cast<const U8*>(first);
    return *reinterpret_cast<const Point3F*>(base + static_cast<std::size_t>(index) * strideBytes);
}

} // namespace

namespace MathPortable {

// The product is formed in 64 bits, so only the quotient has to fit in 32: 100000 * 100000 / 50000
// gives 200000 although the product is 10000000000. c must not be 0, and the quotient truncates
// toward zero.
S32 mulDivS32(S32 a, S32 b, S32 c) {
    return static_cast<S32>(static_cast<S64>(a) * b / c);
}

U32 mulDivU32(U32 a, U32 b, U32 c) {
    return static_cast<U32>(static_cast<U64>(a) * b / c);
}

// The curve runs from p1 at t = 0 to p2 at t = 1; p0 and p3 only shape the slopes at the ends. For
// 0, 1, 2, 3 and t = 0.5 the square and cubic terms cancel and the result is 1.5.
F32 catmullRom(F32 t, F32 p0, F32 p1, F32 p2, F32 p3) {
    const F32 t2 = t * t;
    const F32 t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - 3.0f * p2 + p3 - p0) * t3);
}

void point2FNormalize(Point2F& p) {
    const F32 factor = mInvSqrt(p.x * p.x + p.y * p.y);
    p.set(p.x * factor, p.y * factor);
}

// One factor both normalises and scales: (3, 4) with length 10 has the factor 10 / 5 = 2 and
// becomes (6, 8).
void point2FNormalizeTo(Point2F& p, F32 length) {
    const F32 factor = length * mInvSqrt(p.x * p.x + p.y * p.y);
    p.set(p.x * factor, p.y * factor);
}

void point2DNormalize(Point2D& p) {
    const F64 factor = mInvSqrt(p.x * p.x + p.y * p.y);
    p = Point2D(p.x * factor, p.y * factor);
}

void point2DNormalizeTo(Point2D& p, F64 length) {
    const F64 factor = length * mInvSqrt(p.x * p.x + p.y * p.y);
    p = Point2D(p.x * factor, p.y * factor);
}

void point3DNormalizeTo(Point3D& p, F64 length) {
    const F64 factor = length * mInvSqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    p = Point3D(p.x * factor, p.y * factor, p.z * factor);
}

void point3FNormalize(Point3F& p) {
    const F32 lengthSquared = p.lengthSquared();
    // A zero vector has no direction, so it becomes the z axis and callers still receive a unit
    // vector.
    if (lengthSquared == 0.0f) {
        p.set(0.0f, 0.0f, 1.0f);
        return;
    }
    p = p * mInvSqrt(lengthSquared);
}

void point3FNormalizeTo(Point3F& p, F32 length) {
    p = p * (length * mInvSqrt(p.lengthSquared()));
}

// t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate along the same
// line.
void point3FInterpolate(const Point3F& a, const Point3F& b, F32 t, Point3F& out) {
    out = a * (1.0f - t) + b * t;
}

void point3DNormalize(Point3D& p) {
    point3DNormalizeTo(p, 1.0);
}

void point3DInterpolate(const Point3D& a, const Point3D& b, F64 t, Point3D& out) {
    const F64 s = 1.0 - t;
    out = Point3D(a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t);
}

// The stride is in bytes, so points can sit inside larger records: with a stride of 32, point 2
// starts at byte 64. The results are packed one after another in out.
void dotProducts(const Point3F& v, const Point3F* first, U32 count, U32 strideBytes, F32* out) {
    for (U32 i = 0; i < count; ++i) {
        out[i] = mDot(v, strided(first, i, strideBytes));
    }
}

void dotProductsIndexed(const Point3F& v, const Point3F* first, U32 count, U32 strideBytes,
                        const U32* indices, F32* out) {
    for (U32 k = 0; k < count; ++k) {
        // The result goes to position k, not to the point's own index: indices 5, 2 fill out[0]
        // and out[1].
        out[k] = mDot(v, strided(first, indices[k], strideBytes));
    }
}

void quatToMatrix(F32 x, F32 y, F32 z, F32 w, Matrix44F& out) {
    const F32 rows[16] = {
        1.0f - 2.0f * (y * y + z * z),
        2.0f * (x * y + z * w),
        2.0f * (x * z - y * w),
        0.0f,
        2.0f * (x * y - z * w),
        1.0f - 2.0f * (x * x + z * z),
        2.0f * (y * z + x * w),
        0.0f,
        2.0f * (x * z + y * w),
        2.0f * (y * z - x * w),
        1.0f - 2.0f * (x * x + y * y),
        0.0f,
        0.0f,
        0.0f,
        0.0f,
        1.0f,
    };
    for (U32 i = 0; i < 16; ++i) {
        out.m[i] = rows[i];
    }
}

// The matrix is the product of the y, x and z rotations in that order, so a column vector is
// turned about z first, then x, then y. Angles are in radians, with the same turning sense as
// quatToMatrix.
void eulerToMatrix(const Point3F& angles, Matrix44F& out) {
    const F32 cx = std::cos(angles.x);
    const F32 sx = std::sin(angles.x);
    const F32 cy = std::cos(angles.y);
    const F32 sy = std::sin(angles.y);
    const F32 cz = std::cos(angles.z);
    const F32 sz = std::sin(angles.z);
    const F32 rows[16] = {
        cy * cz - sx * sy * sz,
        sx * sy * cz + cy * sz,
        -cx * sy,
        0.0f,
        -cx * sz,
        cx * cz,
        sx,
        0.0f,
        sy * cz + sx * cy * sz,
        sy * sz - sx * cy * cz,
        cx * cy,
        0.0f,
        0.0f,
        0.0f,
        0.0f,
        1.0f,
    };
    for (U32 i = 0; i < 16; ++i) {
        out.m[i] = rows[i];
    }
}

void eulerPositionToMatrix(const Point3F& angles, const Point3F& position, Matrix44F& out) {
    eulerToMatrix(angles, out);
    // This must follow eulerToMatrix, which writes all sixteen elements and would reset the
    // translation to zero.
    out.setColumn(3, position);
}

void matrixIdentity(Matrix44F& m) {
    m.initIdentityOrZero(true);
}

void matrixInverse(Matrix44F& m) {
    const Matrix44F a = m;
    const F32 determinant = MathBackend::matrixDeterminant(a);
    // These are the cofactors already transposed, so dividing by the determinant gives the inverse
    // directly. The determinant must not be zero.
    const F32 cofactors[9] = {
        a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1), a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2),
        a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1), a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2),
        a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0), a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2),
        a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0), a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1),
        a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0),
    };
    for (U32 r = 0; r < 3; ++r) {
        for (U32 c = 0; c < 3; ++c) {
            m(r, c) = cofactors[r * 3 + c] / determinant;
        }
    }
    Point3F translation;
    a.getColumn(3, translation);
    // The inverse translation is the old one passed through the new 3x3 part and negated, so that
    // part must be finished first. A scale of 2 with translation 4 along x inverts to a scale of
    // 0.5 with translation -2. Row 3 is left as it was.
    m.rotateVector(translation);
    m.setColumn(3, -translation);
}

void matrixAffineInverse(Matrix44F& m) {
    const Matrix44F a = m;
    for (U32 r = 0; r < 3; ++r) {
        for (U32 c = 0; c < 3; ++c) {
            // The transpose of a rotation is its inverse, which saves the determinant and
            // divisions of matrixInverse.
            m(r, c) = a(c, r);
        }
    }
    Point3F translation;
    a.getColumn(3, translation);
    m.rotateVector(translation);
    m.setColumn(3, -translation);
}

void matrixTranspose(Matrix44F& m) {
    m.transposeTo(m);
}

// Scales the columns, which equals multiplying by a scale matrix on the right: points are scaled
// before the rest of m acts, and the translation column stays unchanged.
void matrixScale(Matrix44F& m, const Point3F& s) {
    for (U32 r = 0; r < 4; ++r) {
        m(r, 0) *= s.x;
        m(r, 1) *= s.y;
        m(r, 2) *= s.z;
    }
}

void matrixNormalize(Matrix44F& m) {
    Point3F x;
    Point3F y;
    Point3F z;
    m.getColumn(0, x);
    m.getColumn(1, y);
    // Column 2 is rebuilt from the first two and its old value dropped; y is then recomputed at
    // right angles to x and z. Only x keeps its direction, and columns 0 and 1 must not be
    // parallel.
    mCrossProduct(x, y, z);
    mCrossProduct(z, x, y);
    MathBackend::point3FNormalize(x);
    MathBackend::point3FNormalize(y);
    MathBackend::point3FNormalize(z);
    m.setColumn(0, x);
    m.setColumn(1, y);
    m.setColumn(2, z);
}

// Only the upper 3x3 part counts; the translation and row 3 have no influence.
F32 matrixDeterminant(const Matrix44F& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

void matrixMultiply(const Matrix44F& a, const Matrix44F& b, Matrix44F& out) {
    for (U32 r = 0; r < 4; ++r) {
        for (U32 c = 0; c < 4; ++c) {
            // Elements are stored while their row of a is still needed: if out were a, writing
            // out(0, 0) would spoil the sum for out(0, 1).
            out(r, c) =
                a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
        }
    }
}

void matrixMulPoint4F(const Matrix44F& m, const Point4F& p, Point4F& out) {
    const Point4F in = p; // out may be p
    out.x = m(0, 0) * in.x + m(0, 1) * in.y + m(0, 2) * in.z + m(0, 3) * in.w;
    out.y = m(1, 0) * in.x + m(1, 1) * in.y + m(1, 2) * in.z + m(1, 3) * in.w;
    out.z = m(2, 0) * in.x + m(2, 1) * in.y + m(2, 2) * in.z + m(2, 3) * in.w;
    out.w = m(3, 0) * in.x + m(3, 1) * in.y + m(3, 2) * in.z + m(3, 3) * in.w;
}

void mapPlane(const Matrix44F& m, const Point3F& scale, const Plane3F& plane, Plane3F& out) {
    const Point3F n = plane.normal();
    // Normals divide by the scale where points multiply, which keeps them perpendicular to the
    // stretched surface. No component of scale may be 0.
    Point3F mappedNormal(n.x / scale.x, n.y / scale.y, n.z / scale.z);
    m.rotateVector(mappedNormal);
    MathBackend::point3FNormalize(mappedNormal);
    // The plane's point nearest the origin, carried along.
    const Point3F nearest = n * -plane.d;
    Point3F mappedPoint(nearest.x * scale.x, nearest.y * scale.y, nearest.z * scale.z);
    m.transformPointInPlace(mappedPoint);
    out.setNormal(mappedNormal);
    // The distance is recomputed from the moved point. The plane x = 3 has normal (1, 0, 0) and d
    // = -3; with scale 2 and an identity matrix its point moves to x = 6, so d becomes -6.
    out.d = -mDot(mappedNormal, mappedPoint);
}

void transformBox(const Matrix44F& m, Point3F& min, Point3F& max) {
    const Point3F inMin = min;
    const Point3F inMax = max;
    m.getColumn(3, min);
    max = min;
    for (U32 i = 0; i < 3; ++i) {
        for (U32 j = 0; j < 3; ++j) {
            const F32 a = m(i, j) * inMin[j];
            const F32 b = m(i, j) * inMax[j];
            // Each output bound starts at the translation and adds the smaller or larger product
            // per element, which avoids transforming eight corners. For an element of -1, input
            // range 1..3 and translation 10, the products are -1 and -3, giving 7..9.
            min[i] += a < b ? a : b;
            max[i] += a < b ? b : a;
        }
    }
}

} // namespace MathPortable
