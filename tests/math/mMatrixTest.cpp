// Tests of Matrix44F: products, inverses, Euler angles and the stream transfer.
#include "math/mMatrix.h"

#include "core/memStream.h"
#include "math/mathBackend.h"
#include "mathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Checks the matrix operations against hand-worked numbers, against each other and against the
// identity. Most inputs come from placement(), which builds a rotation plus translation from Euler
// angles, or from matrixFromRows(). Results are judged by matricesNear() or pointsNear(), with
// tolerance 0 where the arithmetic is exact or the data is merely copied. The stream test writes a
// matrix to a byte buffer, reads it back, then reads from a stream cut short.
constexpr F32 HalfPi = 1.57079633f;

const F32 IntegerRowsA[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// The determinant is 15, so the inverse test can use this matrix too. IntegerRowsA is singular,
// its rows being evenly spaced.
const F32 IntegerRowsB[16] = {2, 0, 1, 0, -1, 3, 0, 2, 0, 1, 4, -2, 1, 0, 0, 1};
// IntegerRowsA x IntegerRowsB, worked by hand.
const F32 IntegerProduct[16] = {4, 9, 13, 2, 12, 25, 33, 6, 20, 41, 53, 10, 28, 57, 73, 14};

Matrix44F placement(const Point3F& angles, const Point3F& position) {
    Matrix44F m;
    MathBackend::eulerPositionToMatrix(angles, position, m);
    return m;
}

} // namespace

// The order of the factors shows in the top left element: a x b gives 1*2 + 2*(-1) + 3*0 + 4*1 =
// 4, while b x a would give 2*1 + 1*9 = 11.
TEST(Matrix44F, MultiplyIsRowByColumnAndPostMultiplyMayTakeItself) {
    const Matrix44F a = matrixFromRows(IntegerRowsA);
    const Matrix44F b = matrixFromRows(IntegerRowsB);
    Matrix44F product(false);
    MathBackend::matrixMultiply(a, b, product);
    EXPECT_TRUE(matricesNear(product, matrixFromRows(IntegerProduct), 0.0f));

    Matrix44F identityFirst(false);
    MathBackend::matrixMultiply(Matrix44F(), a, identityFirst);
    EXPECT_TRUE(matricesNear(identityFirst, a, 0.0f));

    Matrix44F posted = a;
    posted.postMultiply(b);
    EXPECT_TRUE(matricesNear(posted, product, 0.0f));

    Matrix44F squared(false);
    MathBackend::matrixMultiply(b, b, squared);
    Matrix44F self = b;
    // Source and destination are the same object here, so elements stored before the others are
    // computed would spoil the result. The expected square was written to a separate matrix.
    self.postMultiply(self);
    EXPECT_TRUE(matricesNear(self, squared, 0.0f));
}

TEST(Matrix44F, InversesUndoTheirMatrix) {
    const Matrix44F cases[] = {
        placement({0.3f, -0.7f, 1.1f}, {5.0f, -2.0f, 7.5f}),
        placement({0.0f, 0.0f, HalfPi}, {0.0f, 0.0f, 0.0f}),
        placement({-1.2f, 0.4f, 2.9f}, {100.0f, 200.0f, -300.0f}),
    };
    for (const Matrix44F& m : cases) {
        SCOPED_TRACE(describe(m));
        // The factors multiply to 3, which keeps the determinant well away from zero. The affine
        // inverse gets the unscaled m instead, whose 3x3 part is a pure rotation.
        Matrix44F scaled = m;
        MathBackend::matrixScale(scaled, Point3F(2.0f, 0.5f, 3.0f));
        struct Inverse {
            const char* name;
            // Refers to a matrix of the current loop pass, so the table must not outlive that
            // pass.
            const Matrix44F& of;
            void (*invert)(Matrix44F&);
        };
        // An ASSERT inside a lambda returns from that lambda alone; the product check below still
        // runs after a refused inverse.
        const Inverse inverses[] = {
            {"full", scaled, [](Matrix44F& x) { ASSERT_TRUE(x.fullInverse()); }},
            {"3x3 with translation", scaled, [](Matrix44F& x) { MathBackend::matrixInverse(x); }},
            {"affine", m, [](Matrix44F& x) { MathBackend::matrixAffineInverse(x); }},
        };
        for (const Inverse& inverse : inverses) {
            SCOPED_TRACE(inverse.name);
            Matrix44F inverted = inverse.of;
            inverse.invert(inverted);
            Matrix44F product(false);
            MathBackend::matrixMultiply(inverse.of, inverted, product);
            // With translations up to 300, neighbouring floats are about 0.00003 apart, hence the
            // wider tolerance.
            EXPECT_TRUE(matricesNear(product, Matrix44F(), 1e-4f));
        }
    }
}

// An inverse exists mathematically, but the determinant is under the limit. A refusal must return
// false and leave the matrix exactly as it was, translation included.
TEST(Matrix44F, FullInverseRefusesANearlySingularMatrix) {
    Matrix44F m;
    m(0, 0) = 0.01f;
    m(1, 1) = 0.01f;
    m(2, 2) = 0.01f; // determinant 0.000001
    m(0, 3) = 4.0f;
    const Matrix44F before = m;
    EXPECT_FALSE(m.fullInverse());
    EXPECT_TRUE(matricesNear(m, before, 0.0f));

    // The bottom row is (1, 0, 0, 1), so this inverse can't rely on the usual (0, 0, 0, 1).
    Matrix44F general = matrixFromRows(IntegerRowsB);
    ASSERT_TRUE(general.fullInverse());
    Matrix44F product(false);
    MathBackend::matrixMultiply(matrixFromRows(IntegerRowsB), general, product);
    EXPECT_TRUE(matricesNear(product, Matrix44F(), 1e-5f));
}

TEST(Matrix44F, EulerAnglesTurnClockwiseAndRoundTrip) {
    Matrix44F turn;
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, HalfPi), turn);
    Point3F p(1.0f, 0.0f, 0.0f);
    turn.transformPointInPlace(p);
    EXPECT_TRUE(pointsNear(p, Point3F(0.0f, -1.0f, 0.0f)));
    Point3F q;
    turn.rotateVectorTo(Point3F(0.0f, 1.0f, 0.0f), q);
    EXPECT_TRUE(pointsNear(q, Point3F(1.0f, 0.0f, 0.0f)));

    // x stays within a quarter turn and y and z within a half turn. Outside those ranges another
    // triple can describe the same rotation, and the angles need not come back as given.
    const Point3F angles[] = {
        {0.0f, 0.0f, HalfPi}, {0.5f, -1.0f, 2.0f}, {-1.5f, 3.0f, -3.0f},
        {0.0f, 0.0f, 0.0f},   {1.2f, 0.0f, 0.0f},
    };
    for (const Point3F& a : angles) {
        SCOPED_TRACE(describe(a));
        Matrix44F m;
        MathBackend::eulerToMatrix(a, m);
        Point3F back;
        m.toEulerAngles(back);
        EXPECT_TRUE(pointsNear(back, a, 1e-4f));
    }
}

// Points turn and then move: (1, 0, 0) becomes (0, -1, 0), then (10, 19, 30). Vectors only turn.
TEST(Matrix44F, TransformsUseTheFourthColumnAsTranslation) {
    const Matrix44F m = placement({0.0f, 0.0f, HalfPi}, {10.0f, 20.0f, 30.0f});
    Point3F moved;
    m.transformPointTo(Point3F(1.0f, 0.0f, 0.0f), moved);
    EXPECT_TRUE(pointsNear(moved, Point3F(10.0f, 19.0f, 30.0f)));
    Point3F turned(1.0f, 0.0f, 0.0f);
    m.rotateVector(turned);
    EXPECT_TRUE(pointsNear(turned, Point3F(0.0f, -1.0f, 0.0f)));
    Matrix44F transposed;
    m.transposeTo(transposed);
    EXPECT_EQ(transposed(3, 0), 10.0f);
    EXPECT_EQ(transposed(0, 3), 0.0f);
}

// Column 1 loses its part along column 0, so (1, 1, 0) becomes (0, 1, 0); scaling it to unit
// length alone would leave it slanted. The translation must stay untouched.
TEST(Matrix44F, NormalizeKeepsColumnZeroAndStraightensColumnOne) {
    const F32 rows[16] = {2, 1, 0, 5, 0, 1, 0, 6, 0, 0, 9, 7, 0, 0, 0, 1};
    Matrix44F m = matrixFromRows(rows); // column 0 (2, 0, 0), column 1 (1, 1, 0)
    MathBackend::matrixNormalize(m);
    Point3F x;
    Point3F y;
    Point3F z;
    Point3F t;
    m.getColumn(0, x);
    m.getColumn(1, y);
    m.getColumn(2, z);
    m.getColumn(3, t);
    EXPECT_TRUE(pointsNear(x, Point3F(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(pointsNear(y, Point3F(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(pointsNear(z, Point3F(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(t, Point3F(5.0f, 6.0f, 7.0f));
}

namespace {

// A stream that serves a fixed number of bytes and counts every read attempt.
class ShortStream : public MemStream {
public:
    ShortStream(U32 size, void* buffer) : MemStream(size, buffer, true, true) {}
    bool readBytes(U32 count, void* destination) override {
        // Counted before the read, so failed attempts are included.
        ++attempts;
        return MemStream::readBytes(count, destination);
    }
    U32 attempts = 0;
};

} // namespace

TEST(Matrix44F, StreamTransferAttemptsAllSixteenFloats) {
    const Matrix44F original = placement({0.1f, 0.2f, 0.3f}, {1.0f, 2.0f, 3.0f});
    std::vector<U8> bytes(64);
    MemStream out(64, bytes.data(), false, true);
    ASSERT_TRUE(writeMatrix(out, original));
    MemStream in(64, bytes.data(), true, false);
    Matrix44F read(false);
    ASSERT_TRUE(readMatrix(in, read));
    EXPECT_TRUE(matricesNear(read, original, 0.0f));

    // The buffer still holds 64 bytes; the stream size of 40 is what ends the data after elements
    // 0 to 9. The later reads fail but are still attempted, and element 10 comes out as 0.
    ShortStream tenFloats(40, bytes.data());
    Matrix44F partial(false);
    EXPECT_FALSE(readMatrix(tenFloats, partial));
    EXPECT_EQ(tenFloats.attempts, 16u);
    EXPECT_EQ(partial.m[9], original.m[9]);
    EXPECT_EQ(partial.m[10], 0.0f);
}
