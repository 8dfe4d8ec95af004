// Tests of Quat4F and AngleAxis4F: conversions to and from matrices (both branches of the
// trace method), products, blends and the degenerate quaternions.
#include "math/mQuat.h"

#include "core/memStream.h"
#include "math/mathBackend.h"
#include "mathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks quaternions by comparing them with the matrices they stand for. quatOf() turns an axis
// and angle into a quaternion and matrixOf() turns that into a matrix; the tests then compare
// round trips, products and rotated points along both routes. Since a quaternion and its negative
// are the same rotation, sameRotation() ignores the sign, and tests that care about the sign check
// the dot product as well.
constexpr F32 Pi = 3.14159265f;

// The axis has unit length and the angle is in radians.
struct Rotation {
    Point3F axis;
    F32 angle;
};

// Small, ordinary and half turns about each axis (the half turns and those beyond take the
// largest-diagonal branch, each with its own largest element), and turns past half (w < 0
// on the way back).
const Rotation Rotations[] = {
    {{0, 0, 1}, 0.001f},
    {{0, 0, 1}, Pi / 2},
    {{1, 0, 0}, 0.7f},
    {{0, 1, 0}, -2.0f},
    {{1, 0, 0}, Pi},
    {{0, 1, 0}, Pi},
    {{0, 0, 1}, Pi},
    {{1, 0, 0}, 200 * Pi / 180},
    {{0.6f, 0, 0.8f}, 3.0f},
    {{0.48f, 0.6f, 0.64f}, 2.5f},
    {{0.48f, -0.6f, 0.64f}, -3.1f},
    {{0, 1, 0}, 1.9f * Pi},
};

std::string describe(const Rotation& r) {
    return describe(r.axis) + " by " + std::to_string(r.angle);
}

Quat4F quatOf(const Rotation& r) {
    Quat4F q;
    q.setFromAngleAxis(AngleAxis4F(r.axis, r.angle));
    return q;
}

Matrix44F matrixOf(const Quat4F& q) {
    Matrix44F m(false);
    q.toMatrix(m);
    return m;
}

// q and -q are the same rotation.
testing::AssertionResult sameRotation(const Quat4F& a, const Quat4F& b, F32 tolerance = 1e-5f) {
    // For unit quaternions this is the cosine of half the angle between the rotations. Near 1 the
    // cosine is flat, so a tolerance of 1e-5 still accepts about 0.009 radians of difference.
    const F32 d = std::fabs(a.dot(b));
    if (std::fabs(d - 1.0f) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "|a . b| = " << d;
}

} // namespace

TEST(Quat4F, MatrixRoundTripsOnEveryBranch) {
    for (const Rotation& r : Rotations) {
        SCOPED_TRACE(describe(r));
        const Quat4F q = quatOf(r);
        const Matrix44F m = matrixOf(q);
        Quat4F back;
        back.setFromMatrix(m);
        // The sign may differ: a turn of 200 degrees has w = cos(100 degrees), which is negative,
        // and its matrix can't tell q from -q.
        EXPECT_TRUE(sameRotation(back, q));
        EXPECT_TRUE(matricesNear(matrixOf(back), m));
        // The quaternion's matrix is the rotation the angle-axis form describes.
        Matrix44F viaAngleAxis(false);
        AngleAxis4F(r.axis, r.angle).toMatrix(viaAngleAxis);
        // Tolerance 0 means both routes must arrive at exactly the same floats, not just at close
        // ones.
        EXPECT_TRUE(matricesNear(viaAngleAxis, m, 0.0f));
    }
}

// The identity has trace 3 and the half turns have trace -1, so both branches run. For a half turn
// w is 0 and either sign would be right; the table fixes the positive one.
TEST(Quat4F, SetFromMatrixGivesTheExpectedQuaternions) {
    struct Case {
        const char* name;
        F32 diagonal[3];
        Quat4F expected;
    };
    const Case cases[] = {
        {"identity", {1, 1, 1}, {0, 0, 0, 1}},
        {"half turn about x", {1, -1, -1}, {1, 0, 0, 0}},
        {"half turn about y", {-1, 1, -1}, {0, 1, 0, 0}},
        {"half turn about z", {-1, -1, 1}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the identity, so setting the diagonal is enough.
        Matrix44F m;
        for (U32 i = 0; i < 3; ++i) {
            m(i, i) = c.diagonal[i];
        }
        Quat4F q;
        q.setFromMatrix(m);
        EXPECT_EQ(q, c.expected);
    }
}

// The transpose of a rotation is its inverse. For the quarter turn about z, the Euler matrix takes
// x to -y, so the quaternion built from the same angles takes x to +y.
TEST(Quat4F, EulerQuaternionIsTheInverseOfTheEulerMatrix) {
    const Point3F angles[] = {{0, 0, Pi / 2}, {0.4f, -0.3f, 1.2f}, {-1.0f, 2.0f, 0.5f}};
    for (const Point3F& a : angles) {
        SCOPED_TRACE(describe(a));
        Matrix44F euler;
        MathBackend::eulerToMatrix(a, euler);
        Matrix44F transposed;
        euler.transposeTo(transposed);
        Quat4F q;
        q.setFromEuler(a);
        EXPECT_TRUE(matricesNear(matrixOf(q), transposed));
    }
}

TEST(Quat4F, RotatePointAndProductAgreeWithTheMatrices) {
    const Point3F points[] = {{1, 0, 0}, {0.5f, -2, 3}, {0, 0, -1}};
    for (const Rotation& r : Rotations) {
        SCOPED_TRACE(describe(r));
        const Quat4F q = quatOf(r);
        for (const Point3F& p : points) {
            Point3F byQuat;
            q.rotatePoint(p, byQuat);
            Point3F byMatrix;
            matrixOf(q).rotateVectorTo(p, byMatrix);
            EXPECT_TRUE(pointsNear(byQuat, byMatrix, 1e-5f)) << describe(p);
        }
        // Rotating by a (x) b is rotating by a, then by b.
        const Quat4F other = quatOf({{0.0f, 0.6f, 0.8f}, 1.3f});
        Quat4F product;
        product.multiply(q, other);
        Matrix44F expected(false);
        // The factors stand in reverse order because a matrix applies to a column vector from the
        // right: the rotation done first is the right-hand one.
        MathBackend::matrixMultiply(matrixOf(other), matrixOf(q), expected);
        EXPECT_TRUE(matricesNear(matrixOf(product), expected));
    }
    Quat4F turn = quatOf({{0, 0, 1}, Pi / 2});
    Point3F turned;
    turn.rotatePoint(Point3F(1, 0, 0), turned);
    EXPECT_TRUE(pointsNear(turned, Point3F(0, -1, 0)));
}

TEST(Quat4F, DegenerateQuaternionsStayDefined) {
    // A zero quaternion has no direction and becomes the identity matrix, with no division by its
    // zero norm.
    EXPECT_TRUE(matricesNear(matrixOf(Quat4F(0, 0, 0, 0)), Matrix44F(), 0.0f));
    // A tiny vector part is the identity whatever w says.
    EXPECT_TRUE(matricesNear(matrixOf(Quat4F(1e-10f, 0, 2e-10f, 0.5f)), Matrix44F(), 0.0f));
    // Just above the limit the vector part counts again. It adds off-diagonal elements of about
    // 2e-9, which only a tolerance of 0 can notice.
    EXPECT_FALSE(matricesNear(matrixOf(Quat4F(1e-9f, 0, 0, 1)), Matrix44F(), 0.0f));

    struct Case {
        const char* name;
        Quat4F in;
        Quat4F normalized;
        Quat4F inverse;
    };
    // The inverse is the conjugate divided by the sum of squares: for (2, 0, 0, 0) that is -2 / 4
    // = -0.5. Zero normalizes to the identity, but its inverse stays zero.
    const Case cases[] = {
        {"zero", {0, 0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}},
        {"unit", {0, 0.6f, 0, 0.8f}, {0, 0.6f, 0, 0.8f}, {0, -0.6f, 0, 0.8f}},
        {"norm 4", {2, 0, 0, 0}, {1, 0, 0, 0}, {-0.5f, 0, 0, 0}},
        {"norm 4, mixed", {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {-0.25f, -0.25f, -0.25f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quat4F normalized = c.in;
        normalized.normalizeInPlace();
        EXPECT_TRUE(sameRotation(normalized, c.normalized));
        // sameRotation() would accept a flipped sign; this does not.
        EXPECT_GT(normalized.dot(c.normalized), 0.0f);
        Quat4F inverse = c.in;
        inverse.inverse();
        // Compared by component, because the inverse of a quaternion that isn't unit isn't unit
        // either and sameRotation() expects unit ones.
        EXPECT_NEAR(inverse.x, c.inverse.x, 1e-6f);
        EXPECT_NEAR(inverse.y, c.inverse.y, 1e-6f);
        EXPECT_NEAR(inverse.z, c.inverse.z, 1e-6f);
        EXPECT_NEAR(inverse.w, c.inverse.w, 1e-6f);
    }
}

TEST(Quat4F, BlendsFollowTheShorterArcAndProjectForwardUndoesThem) {
    const Quat4F a = quatOf({{0, 0, 1}, 0.0f});
    const Quat4F b = quatOf({{0, 0, 1}, Pi / 2});
    Quat4F half;
    half.sphericalBlend(a, b, 0.5f);
    EXPECT_TRUE(sameRotation(half, quatOf({{0, 0, 1}, Pi / 4})));
    Quat4F start;
    start.sphericalBlend(a, b, 0.0f);
    EXPECT_TRUE(sameRotation(start, a));

    const Quat4F q = quatOf({{0.48f, 0.6f, 0.64f}, 1.0f});
    // The dot product with q is -1, so blending without a sign change would leave the shorter arc
    // and pass through other rotations. The result must keep q's sign even at t = 1, where the
    // target itself is the negative.
    const Quat4F negated(-q.x, -q.y, -q.z, -q.w);
    for (F32 t : {0.0f, 0.3f, 1.0f}) {
        Quat4F same;
        same.sphericalBlend(q, negated, t);
        EXPECT_TRUE(sameRotation(same, q)) << t;
        EXPECT_NEAR(same.dot(q), 1.0f, 1e-5f) << t;
    }

    const Quat4F c = quatOf({{0.6f, 0, 0.8f}, 2.0f});
    for (F32 t : {0.25f, 0.5f, 0.9f}) {
        // sphericalBlendTowards() works in place, so the copy of a is the start of the blend.
        Quat4F atT = a;
        atT.sphericalBlendTowards(c, t);
        Quat4F projected;
        // Given the start and the rotation reached at t, this finds the rotation at 1. At t = 0.25
        // the arc is stretched four times and the rounding error with it, hence the wider
        // tolerance.
        projected.projectForward(a, atT, t);
        EXPECT_TRUE(sameRotation(projected, c, 1e-4f)) << t;
    }
    Quat4F still;
    // Start and current rotation are equal, so there is no arc to extend; the result must stay
    // put.
    still.projectForward(q, q, 0.5f);
    EXPECT_TRUE(sameRotation(still, q));
}

TEST(AngleAxis4F, FromQuatAndMatrix) {
    // A rotation by nothing has no axis of its own; x is reported, so the axis is still a unit
    // vector.
    AngleAxis4F none;
    none.setFromQuat(Quat4F(0, 0, 0, 1));
    EXPECT_EQ(none.angle, 0.0f);
    EXPECT_EQ(none.axis, Point3F(1, 0, 0));

    AngleAxis4F back;
    // The angle is below a half turn, so it comes back as given rather than as the opposite axis
    // with the remaining angle.
    back.setFromMatrix(matrixOf(quatOf({{0.48f, 0.6f, 0.64f}, 2.5f})));
    EXPECT_NEAR(back.angle, 2.5f, 1e-4f);
    EXPECT_TRUE(pointsNear(back.axis, Point3F(0.48f, 0.6f, 0.64f), 1e-4f));
}

// A w rounded a step past 1 (as a product of turns may leave it) is no turn at all.
TEST(AngleAxis4F, WJustPastOneGivesNoNotANumber) {
    // The next float above 1, about 1.00000012. An arc cosine of it is not a number unless w is
    // limited first.
    const F32 justPastOne = std::nextafter(1.0f, 2.0f);
    for (const F32 w : {justPastOne, -justPastOne}) {
        SCOPED_TRACE(w);
        AngleAxis4F rotation;
        rotation.setFromQuat(Quat4F(0, 0, 0, w));
        EXPECT_FALSE(std::isnan(rotation.angle));
        EXPECT_EQ(rotation.axis, Point3F(1, 0, 0));
    }
}

TEST(Quat4F, StreamTransferIsFourFloats) {
    std::vector<U8> bytes(16);
    MemStream out(16, bytes.data(), false, true);
    ASSERT_TRUE(writeQuaternion(out, Quat4F(1.0f, -2.0f, 0.5f, 4.0f)));
    EXPECT_EQ(bytes[3], 0x3F); // 1.0f little-endian
    MemStream in(16, bytes.data(), true, false);
    Quat4F q(0, 0, 0, 0);
    ASSERT_TRUE(readQuaternion(in, q));
    EXPECT_EQ(q, Quat4F(1.0f, -2.0f, 0.5f, 4.0f));
    // Twelve bytes hold three floats, so the read of w fails and the whole transfer reports
    // failure.
    MemStream shortIn(12, bytes.data(), true, false);
    EXPECT_FALSE(readQuaternion(shortIn, q));
}
