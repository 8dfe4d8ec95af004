// Matrix44F: the engine's transform. Sixteen floats, row-major: element (row r, column c)
// is m[4r + c]. Points are column vectors, so the translation is column 3 (elements 3, 7
// and 11) and columns 0, 1 and 2 are the object's right, forward and up axes in the parent
// space; row 3 is (0, 0, 0, 1) for every placement.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

class Stream;

struct Matrix44F {
    F32 m[16];

    // The identity.
    Matrix44F() { initIdentityOrZero(true); }
    explicit Matrix44F(bool identity) { initIdentityOrZero(identity); }

    F32& operator()(U32 row, U32 column) { return m[row * 4 + column]; }
    F32 operator()(U32 row, U32 column) const { return m[row * 4 + column]; }

    // The identity when identity is set, all sixteen elements 0 otherwise.
    void initIdentityOrZero(bool identity);

    // Rows 0..2 of a column: an axis, or the translation for column 3.
    void getColumn(U32 column, Point3F& out) const;
    void setColumn(U32 column, const Point3F& value);

    // The affine transform of a point.
    void transformPointInPlace(Point3F& p) const;
    void transformPointTo(const Point3F& p, Point3F& out) const;
    // The upper-left 3x3 only: no translation.
    void rotateVector(Point3F& v) const;
    void rotateVectorTo(const Point3F& v, Point3F& out) const;

    // this = this x other (other may be this).
    void postMultiply(const Matrix44F& other);
    // All sixteen elements.
    void transposeTo(Matrix44F& out) const;
    void scaleElements(F32 factor);
    // The general 4x4 inverse. False, leaving the matrix unchanged, when the determinant's
    // magnitude is below 0.00001.
    bool fullInverse();
    // The angles (radians) that eulerToMatrix turns into this rotation, for an x angle
    // within (-pi/2, pi/2).
    void toEulerAngles(Point3F& out) const;
};

// The sixteen floats in storage order. Every float is attempted; true only when all were
// transferred.
bool readMatrix(Stream& stream, Matrix44F& matrix);
bool writeMatrix(Stream& stream, const Matrix44F& matrix);
