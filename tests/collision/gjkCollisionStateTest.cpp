// GjkCollisionState: box pairs at known distances, the dont-care bound, turning a state
// around, and random turned box pairs against a brute-force distance.
#include "collision/boxConvex.h"
#include "collision/gjkCollisionState.h"
#include "math/mathBackend.h"
#include "math/mathUtils.h"
#include "polyListTestSupport.h"

#include <algorithm>
#include <cmath>
#include <random>

using namespace PolyListTest;

namespace {
// Each side is 2 long, so two unturned boxes with centres d apart on x leave a gap of d - 2.
// boxCorners spells these corners out again as plus and minus 1, so the two have to change
// together.
const Box3F GjkUnitBox({-1, -1, -1}, {1, 1, 1});

Matrix44F placed(const Point3F& position, const Point3F& angles = Point3F(0, 0, 0)) {
    Matrix44F transform;
    MathBackend::eulerToMatrix(angles, transform);
    // The position goes in after the angles, so it stands whatever eulerToMatrix leaves in column
    // 3.
    transform.setColumn(3, position);
    return transform;
}

// Two box convexes and a state over them.
struct Pair {
    Pair(const Box3F& boxA, const Box3F& boxB) {
        a.setFromBox(boxA);
        b.setFromBox(boxB);
    }
    F32 distance(const Matrix44F& transformA, const Matrix44F& transformB,
                 F32 dontCare = 1e30f) {
        state.setPair(&a, &b, transformA, transformB);
        return state.distance(transformA, transformB, dontCare, nullptr, nullptr);
    }

    BoxConvex a;
    BoxConvex b;
    // Holds the addresses of a and b once distance() has run, so a Pair must not be copied or
    // moved after that.
    GjkCollisionState state;
};
} // namespace

TEST(GjkCollisionState, BoxesAtKnownDistances) {
    struct Case {
        const char* name;
        Point3F centreB;
        F32 dontCare;
        F32 distance;
        U32 iterations;
    };
    // In the second case the gap of 1 already exceeds the bound of 0.5, so no iteration is
    // allowed. The diagonal pair is 1 apart on x and 1 on y, which gives sqrt(2).
    const Case cases[] = {
        {"3 apart: 1, on the second pass", {3, 0, 0}, 1e30f, 1.0f, 1},
        {"3 apart, caring up to 0.5: the lower bound at once", {3, 0, 0}, 0.5f, 1.0f, 0},
        {"1.5 apart, overlapping", {1.5f, 0, 0}, 1e30f, 0.0f, 2},
        {"touching", {2, 0, 0}, 1e30f, 0.0f, 2},
        {"apart on a diagonal", {3, 3, 0}, 1e30f, std::sqrt(2.0f), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair(GjkUnitBox, GjkUnitBox);
        const F32 d = pair.distance(placed({0, 0, 0}), placed(c.centreB), c.dontCare);
        EXPECT_NEAR(d, c.distance, 0.001f);
        // The count belongs to the class and not to one state, so it is read before another query
        // runs.
        EXPECT_LE(GjkCollisionState::iterations(), c.iterations);
        // Only the first and last cases pass this test. For the bounded and the overlapping ones
        // the iteration count is a ceiling, not an exact figure.
        if (c.distance > 0.5f && c.dontCare > 1.0f) {
            EXPECT_EQ(GjkCollisionState::iterations(), c.iterations);
            // v runs from B's closest point to A's.
            EXPECT_LT(mDot(pair.state.v, c.centreB), 0.0f);
            EXPECT_NEAR(pair.state.v.length(), c.distance, 0.001f);
        }
    }
}

TEST(GjkCollisionState, SwappingTwiceRestoresTheState) {
    Pair pair(GjkUnitBox, GjkUnitBox);
    // The boxes are 1 apart on x, so v is not zero; with a zero v the sign check after the first
    // swap would prove nothing.
    pair.distance(placed({0, 0, 0}), placed({3, 1, 0}));
    CollisionStateNode* const nodeA = pair.state.nodeA;
    CollisionStateNode* const nodeB = pair.state.nodeB;
    const Point3F v = pair.state.v;
    pair.state.swapSides();
    EXPECT_EQ(pair.state.convexA, &pair.b);
    EXPECT_EQ(pair.state.nodeA, nodeB);
    EXPECT_EQ(pair.state.v, -v);
    pair.state.swapSides();
    EXPECT_EQ(pair.state.convexA, &pair.a);
    EXPECT_EQ(pair.state.convexB, &pair.b);
    EXPECT_EQ(pair.state.nodeA, nodeA);
    EXPECT_EQ(pair.state.nodeB, nodeB);
    EXPECT_EQ(pair.state.v, v);
}

namespace {
// The corners must not lie on one line: the normal and the edge parameters below divide by lengths
// that would then be zero. Either winding works, since the normal turns with it.
Point3F closestOnTriangle(const Point3F& p, const Point3F& a, const Point3F& b,
                          const Point3F& c) {
    // The nearest of the plane projection (when inside) and the three edges.
    Point3F normal;
    mCrossProduct(b - a, c - a, normal);
    normal.normalize();
    const Point3F projected = p - normal * mDot(normal, p - a);
    const Point3F corners[3] = {a, b, c};
    bool inside = true;
    for (U32 i = 0; i < 3; ++i) {
        Point3F side;
        // The cross product points along the normal while the projection lies on the inner side of
        // this edge. A point exactly on the edge gives 0 and counts as inside.
        mCrossProduct(corners[(i + 1) % 3] - corners[i], projected - corners[i], side);
        inside = inside && mDot(side, normal) >= 0.0f;
    }
    if (inside) {
        return projected;
    }
    Point3F best = a;
    for (U32 i = 0; i < 3; ++i) {
        const Point3F s = corners[i];
        const Point3F e = corners[(i + 1) % 3] - s;
        // Clamping keeps the foot of the perpendicular between the edge's ends, so the corners are
        // covered too.
        const F32 t = std::clamp(mDot(p - s, e) / mDot(e, e), 0.0f, 1.0f);
        const Point3F q = s + e * t;
        if ((q - p).lengthSquared() < (best - p).lengthSquared()) {
            best = q;
        }
    }
    return best;
}

F32 segmentDistance(const Point3F& p0, const Point3F& p1, const Point3F& q0, const Point3F& q1) {
    // Dense sampling of one segment against the exact distance to the other.
    F32 best = 1e30f;
    const Point3F e = q1 - q0;
    // Both ends are sampled exactly. Between them an edge of length 2 is sampled every 0.005, so a
    // sample lies within 0.0025 of the closest point; at a true gap of 0.1 that adds about
    // 0.00003.
    for (U32 i = 0; i <= 400; ++i) {
        const Point3F p = p0 + (p1 - p0) * (F32(i) / 400.0f);
        const F32 t = std::clamp(mDot(p - q0, e) / mDot(e, e), 0.0f, 1.0f);
        best = std::min(best, (q0 + e * t - p).length());
    }
    return best;
}

void boxCorners(const Matrix44F& transform, Point3F out[8]) {
    for (U32 bits = 0; bits < 8; ++bits) {
        // Bit 0 picks the side on x, bit 1 on y and bit 2 on z, so corner 5 is (1, -1, 1). The
        // corner numbers in BoxFaceTable and the edge loops of bruteForceDistance rely on this
        // numbering.
        const Point3F local((bits & 1) ? 1.0f : -1.0f, (bits & 2) ? 1.0f : -1.0f,
                            (bits & 4) ? 1.0f : -1.0f);
        transform.transformPointTo(local, out[bits]);
    }
}

// Every vertex of each box against every face triangle of the other, and every edge pair.
F32 bruteForceDistance(const Matrix44F& a, const Matrix44F& b) {
    Matrix44F aInverse = a;
    MathBackend::matrixAffineInverse(aInverse);
    Matrix44F bInA;
    MathBackend::matrixMultiply(aInverse, b, bInA);
    // Overlap has to be settled first, because the searches below measure between surfaces and can
    // give a positive distance for boxes that lie inside each other.
    if (mBoxOverlapsTransformedBox(GjkUnitBox, {1, 1, 1}, bInA)) {
        return 0.0f;
    }
    Point3F corners[2][8];
    boxCorners(a, corners[0]);
    boxCorners(b, corners[1]);
    F32 best = 1e30f;
    for (U32 side = 0; side < 2; ++side) {
        const Point3F* mine = corners[side];
        const Point3F* other = corners[1 - side];
        for (U32 v = 0; v < 8; ++v) {
            for (const BoxFace& face : BoxFaceTable) {
                const U32* k = face.corners;
                for (U32 half = 0; half < 2; ++half) {
                    const Point3F& p0 = other[k[0]];
                    // Splits the four-cornered face into the triangles k0, k1, k2 and k0, k2, k3.
                    const Point3F& p1 = other[k[1 + half]];
                    const Point3F& p2 = other[k[2 + half]];
                    best = std::min(best, (closestOnTriangle(mine[v], p0, p1, p2) - mine[v]).length());
                }
            }
        }
    }
    for (U32 i = 0; i < 8; ++i) {
        for (U32 axisI = 0; axisI < 3; ++axisI) {
            // Neighbouring corners differ in one bit. Setting a bit that is already set gives the
            // same corner, which is skipped, so each of the 12 edges is taken once, from its lower
            // end.
            const U32 i2 = i | (1u << axisI);
            if (i2 == i) {
                continue;
            }
            for (U32 j = 0; j < 8; ++j) {
                for (U32 axisJ = 0; axisJ < 3; ++axisJ) {
                    const U32 j2 = j | (1u << axisJ);
                    if (j2 != j) {
                        best = std::min(best, segmentDistance(corners[0][i], corners[0][i2],
                                                              corners[1][j], corners[1][j2]));
                    }
                }
            }
        }
    }
    return best;
}
} // namespace

TEST(GjkCollisionState, RandomTurnedBoxesMatchBruteForce) {
    std::mt19937 random(49);
    std::uniform_real_distribution<F32> angle(-3.0f, 3.0f);
    std::uniform_real_distribution<F32> offset(-4.0f, 4.0f);
    U32 apart = 0;
    for (U32 trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        // The draws inside one braced list run from left to right, but the compiler chooses which
        // of the two arguments comes first, so a trial number names the same pair only within one
        // build.
        const Matrix44F a = placed({offset(random), offset(random), offset(random)} ,
                                   {angle(random), angle(random), angle(random)});
        const Matrix44F b = placed({offset(random), offset(random), offset(random)},
                                   {angle(random), angle(random), angle(random)});
        Pair pair(GjkUnitBox, GjkUnitBox);
        const F32 expected = bruteForceDistance(a, b);
        EXPECT_NEAR(pair.distance(a, b), expected, 0.001f);
        apart += expected > 0.0f ? 1 : 0;
    }
    // Both kinds of pair were tried.
    EXPECT_GT(apart, 50u);
    // Of 200 trials at least 11 must overlap.
    EXPECT_LT(apart, 190u);
}
