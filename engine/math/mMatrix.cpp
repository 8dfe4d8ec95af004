// Matrix44F operations that are not back-end entries, and its stream transfer.
#include "math/mMatrix.h"

#include "core/stream.h"
#include "math/mathBackend.h"

#include <cmath>

// Builds, applies, transposes, inverts and streams the sixteen-float transform, mostly by plain
// element arithmetic, with only the matrix product handed to MathBackend. transformPointTo,
// rotateVectorTo and transposeTo copy their input before writing, and the in-place point and
// vector forms depend on that by passing one object as both arguments. fullInverse likewise
// finishes its result in a local array before it touches m.
void Matrix44F::initIdentityOrZero(bool identity) {
    for (U32 i = 0; i < 16; ++i) {
        m[i] = 0.0f;
    }
    if (identity) {
        m[0] = m[5] = m[10] = m[15] = 1.0f;
    }
}

void Matrix44F::getColumn(U32 column, Point3F& out) const {
    out.set(m[column], m[4 + column], m[8 + column]);
}

// Row 3 is left alone, so setting the translation does not disturb m[15].
void Matrix44F::setColumn(U32 column, const Point3F& value) {
    m[column] = value.x;
    m[4 + column] = value.y;
    m[8 + column] = value.z;
}

void Matrix44F::transformPointInPlace(Point3F& p) const {
    transformPointTo(p, p);
}

void Matrix44F::transformPointTo(const Point3F& p, Point3F& out) const {
    const Point3F in = p; // out may be p
    // Row 3 is not read and nothing is divided by w, so the result is right only for affine
    // matrices.
    out.x = m[0] * in.x + m[1] * in.y + m[2] * in.z + m[3];
    out.y = m[4] * in.x + m[5] * in.y + m[6] * in.z + m[7];
    out.z = m[8] * in.x + m[9] * in.y + m[10] * in.z + m[11];
}

void Matrix44F::rotateVector(Point3F& v) const {
    rotateVectorTo(v, v);
}

void Matrix44F::rotateVectorTo(const Point3F& v, Point3F& out) const {
    const Point3F in = v; // out may be v
    // Elements 3, 7 and 11 are left out; a scale held in the 3x3 still changes the length.
    out.x = m[0] * in.x + m[1] * in.y + m[2] * in.z;
    out.y = m[4] * in.x + m[5] * in.y + m[6] * in.z;
    out.z = m[8] * in.x + m[9] * in.y + m[10] * in.z;
}

void Matrix44F::postMultiply(const Matrix44F& other) {
    // The product must not be written over an input.
    const Matrix44F left = *this;
    // When other is this, its elements are about to be overwritten, so the copy serves as both
    // factors.
    const Matrix44F& right = &other == this ? left : other;
    MathBackend::matrixMultiply(left, right, *this);
}

void Matrix44F::transposeTo(Matrix44F& out) const {
    const Matrix44F in = *this; // out may be this
    for (U32 r = 0; r < 4; ++r) {
        for (U32 c = 0; c < 4; ++c) {
            out(c, r) = in(r, c);
        }
    }
}

void Matrix44F::scaleElements(F32 factor) {
    // m[15] is scaled too, so a placement stops being one unless factor is 1.
    for (U32 i = 0; i < 16; ++i) {
        m[i] *= factor;
    }
}

bool Matrix44F::fullInverse() {
    // 2x2 determinants of the top two rows (s) and the bottom two rows (c).
    const F32 s0 = m[0] * m[5] - m[4] * m[1];
    const F32 s1 = m[0] * m[6] - m[4] * m[2];
    const F32 s2 = m[0] * m[7] - m[4] * m[3];
    const F32 s3 = m[1] * m[6] - m[5] * m[2];
    const F32 s4 = m[1] * m[7] - m[5] * m[3];
    const F32 s5 = m[2] * m[7] - m[6] * m[3];
    const F32 c0 = m[8] * m[13] - m[12] * m[9];
    const F32 c1 = m[8] * m[14] - m[12] * m[10];
    const F32 c2 = m[8] * m[15] - m[12] * m[11];
    const F32 c3 = m[9] * m[14] - m[13] * m[10];
    const F32 c4 = m[9] * m[15] - m[13] * m[11];
    const F32 c5 = m[10] * m[15] - m[14] * m[11];
    const F32 determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // The limit is absolute, so a small scale counts as singular: a uniform 0.02 gives 0.000008
    // and is refused, 0.03 gives 0.000027 and passes.
    if (std::fabs(determinant) < 0.00001f) {
        return false;
    }
    // Every entry needs original elements, so all sixteen are finished before m is overwritten.
    const F32 adjugate[16] = {
        m[5] * c5 - m[6] * c4 + m[7] * c3,     -m[1] * c5 + m[2] * c4 - m[3] * c3,
        m[13] * s5 - m[14] * s4 + m[15] * s3,  -m[9] * s5 + m[10] * s4 - m[11] * s3,
        -m[4] * c5 + m[6] * c2 - m[7] * c1,    m[0] * c5 - m[2] * c2 + m[3] * c1,
        -m[12] * s5 + m[14] * s2 - m[15] * s1, m[8] * s5 - m[10] * s2 + m[11] * s1,
        m[4] * c4 - m[5] * c2 + m[7] * c0,     -m[0] * c4 + m[1] * c2 - m[3] * c0,
        m[12] * s4 - m[13] * s2 + m[15] * s0,  -m[8] * s4 + m[9] * s2 - m[11] * s0,
        -m[4] * c3 + m[5] * c1 - m[6] * c0,    m[0] * c3 - m[1] * c1 + m[2] * c0,
        -m[12] * s3 + m[13] * s1 - m[14] * s0, m[8] * s3 - m[9] * s1 + m[10] * s0,
    };
    const F32 scale = 1.0f / determinant;
    for (U32 i = 0; i < 16; ++i) {
        m[i] = adjugate[i] * scale;
    }
    return true;
}

void Matrix44F::toEulerAngles(Point3F& out) const {
    // Rounding may carry m[6] just past 1, where asin has no value.
    const F32 sinX = m[6] > 1.0f ? 1.0f : m[6] < -1.0f ? -1.0f : m[6];
    out.x = std::asin(sinX);
    if (std::cos(out.x) == 0.0f) {
        out.y = 0.0f;
        out.z = std::atan2(m[1], m[0]);
        return;
    }
    out.y = std::atan2(-m[2], m[10]);
    // atan2 uses only signs and ratio: m[4] = -1 with m[5] = 0 gives z = pi/2.
    out.z = std::atan2(-m[4], m[5]);
}

bool readMatrix(Stream& stream, Matrix44F& matrix) {
    bool complete = true;
    for (U32 i = 0; i < 16; ++i) {
        // The read stands left of && so that an earlier failure cannot short-circuit it.
        complete = stream.read(&matrix.m[i]) && complete;
    }
    return complete;
}

bool writeMatrix(Stream& stream, const Matrix44F& matrix) {
    bool complete = true;
    for (U32 i = 0; i < 16; ++i) {
        // Same order as in readMatrix, for the same reason.
        complete = stream.write(matrix.m[i]) && complete;
    }
    return complete;
}
