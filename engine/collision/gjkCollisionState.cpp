// GjkCollisionState: the GJK loop and Johnson's sub-algorithm on cofactor tables kept
// across the loop's steps.
#include "collision/gjkCollisionState.h"

#include "collision/convex.h"
#include "math/mathBackend.h"

#include <cmath>

// Finds the distance between two convexes by walking a simplex of support point differences
// towards the origin. Each pass of distance takes one new point w, tightens a lower bound with it
// and lets closest choose the part of the simplex to keep, which gives the next, shorter v.
// updateDeterminants must run before isValid and computeVector, because both read the cofactors it
// leaves in mDet. mBits holds the slots kept so far, and mAllBits adds the slot being tried. The
// iteration counter is shared by all instances and restarts with each distance call.
U32 GjkCollisionState::sIterations = 0;

GjkCollisionState::GjkCollisionState() {
    for (U32 i = 0; i < 4; ++i) {
        mSupportA[i].set(0.0f, 0.0f, 0.0f);
        mSupportB[i].set(0.0f, 0.0f, 0.0f);
        mY[i].set(0.0f, 0.0f, 0.0f);
        for (U32 j = 0; j < 4; ++j) {
            mDp[i][j] = 0.0f;
        }
    }
    for (U32 s = 0; s < 16; ++s) {
        for (U32 i = 0; i < 4; ++i) {
            mDet[s][i] = 0.0f;
        }
    }
}

void GjkCollisionState::swapSides() {
    Convex* convex = convexA;
    convexA = convexB;
    convexB = convex;
    CollisionStateNode* node = nodeA;
    nodeA = nodeB;
    nodeB = node;
    v = -v;
}

void GjkCollisionState::setPair(Convex* a, Convex* b, const Matrix44F& transformA,
                                const Matrix44F& transformB) {
    convexA = a;
    convexB = b;
    mBits = 0;
    mAllBits = 0;
    // The convexes must be stored first, since the starting separation is read from their support
    // points.
    computeStartingSeparation(transformA, transformB);
    nodeA = CollisionNodePool::allocateStateNode();
    nodeA->state = this;
    nodeB = CollisionNodePool::allocateStateNode();
    nodeB->state = this;
}

void GjkCollisionState::computeStartingSeparation(const Matrix44F& transformA,
                                                  const Matrix44F& transformB) {
    const Point3F zero(0.0f, 0.0f, 0.0f);
    Point3F a;
    Point3F b;
    transformA.transformPointTo(convexA->supportVertex(zero), a);
    transformB.transformPointTo(convexB->supportVertex(zero), b);
    // Any point of A minus any point of B is a valid start: its length can only be at or above the
    // true distance.
    v = a - b;
    lastDistance = v.length();
}

F32 GjkCollisionState::distance(const Matrix44F& transformA, const Matrix44F& transformB,
                                F32 dontCareDistance, const Matrix44F* inverseA,
                                const Matrix44F* inverseB) {
    Matrix44F computedA;
    Matrix44F computedB;
    if (!inverseA || !inverseB) {
        computedA = transformA;
        MathBackend::matrixInverse(computedA);
        computedB = transformB;
        MathBackend::matrixInverse(computedB);
        inverseA = &computedA;
        inverseB = &computedB;
    }

    sIterations = 0;
    computeStartingSeparation(transformA, transformB);
    F32 lowerBound = 0.0f;
    mBits = 0;
    mAllBits = 0;
    for (;;) {
        mLast = 0;
        // The loop continues only while mBits is below 15, so a free slot is found among the four.
        while (mBits & (1u << mLast)) {
            ++mLast;
        }
        mLastBit = 1u << mLast;

        Point3F direction;
        // A is searched against v and B along it, which together minimise v . (a - b). The inverse
        // transforms turn the direction into each convex's own space.
        inverseA->rotateVectorTo(-v, direction);
        mSupportA[mLast] = convexA->supportVertex(direction);
        inverseB->rotateVectorTo(v, direction);
        mSupportB[mLast] = convexB->supportVertex(direction);
        Point3F a;
        Point3F b;
        transformA.transformPointTo(mSupportA[mLast], a);
        transformB.transformPointTo(mSupportB[mLast], b);
        const Point3F w = a - b;

        // The projection of w on v bounds the distance from below. With v = (0, 0, 5) and w = (1,
        // 0, 4) it is 20 / 5 = 4, so the answer lies between 4 and 5. A later pass can give a
        // smaller bound, hence the maximum is kept.
        const F32 bound = mDot(v, w) / lastDistance;
        if (bound > lowerBound) {
            lowerBound = bound;
        }
        if (dontCareDistance < lowerBound) {
            return lowerBound;
        }
        if (std::fabs(lastDistance - lowerBound) <= RelativeError * lastDistance) {
            return lastDistance;
        }
        ++sIterations;
        // A repeated point cannot shorten v, so going on would cycle. mAllBits still includes
        // points dropped by the previous pass, and those count as repeats too.
        if (repeatsPoint(w) || sIterations > MaxIterations) {
            return lastDistance;
        }
        mY[mLast] = w;
        mAllBits = mBits | mLastBit;
        if (!closest()) {
            return lastDistance;
        }
        lastDistance = v.length();
        if (mBits < 15 && lastDistance > AbsoluteError) {
            continue;
        }
        // Four kept points enclose the origin. With no positive lower bound ever found, the
        // convexes overlap and the distance is 0.
        if (mBits == 15 && lowerBound <= 0.0f) {
            lastDistance = 0.0f;
        }
        return lastDistance;
    }
}

bool GjkCollisionState::repeatsPoint(const Point3F& w) const {
    for (U32 i = 0; i < 4; ++i) {
        if ((mAllBits & (1u << i)) && mY[i] == w) {
            return true;
        }
    }
    return false;
}

void GjkCollisionState::updateDeterminants() {
    const U32 last = mLast;
    for (U32 j = 0; j < 4; ++j) {
        if (mBits & (1u << j)) {
            mDp[j][last] = mDp[last][j] = mDot(mY[j], mY[last]);
        }
    }
    mDp[last][last] = mDot(mY[last], mY[last]);
    mDet[mLastBit][last] = 1.0f;

    // Builds the cofactors of every subset holding the new point, pairs before triples. Since k <
    // j, the pair of k and the new point was filled in an earlier turn. The pair of k and j comes
    // from the step that added the later of them, and stays valid because a kept slot is not
    // overwritten.
    for (U32 j = 0; j < 4; ++j) {
        const U32 bitJ = 1u << j;
        if (!(mBits & bitJ)) {
            continue;
        }
        const U32 s = bitJ | mLastBit;
        mDet[s][j] = mDp[last][last] - mDp[last][j];
        mDet[s][last] = mDp[j][j] - mDp[j][last];
        for (U32 k = 0; k < j; ++k) {
            const U32 bitK = 1u << k;
            if (!(mBits & bitK)) {
                continue;
            }
            const U32 t = s | bitK;
            const U32 kLast = bitK | mLastBit;
            const U32 kj = bitK | bitJ;
            mDet[t][k] = mDet[s][j] * (mDp[j][j] - mDp[j][k]) +
                         mDet[s][last] * (mDp[last][j] - mDp[last][k]);
            mDet[t][j] = mDet[kLast][k] * (mDp[k][k] - mDp[k][j]) +
                         mDet[kLast][last] * (mDp[last][k] - mDp[last][j]);
            mDet[t][last] = mDet[kj][k] * (mDp[k][k] - mDp[k][last]) +
                            mDet[kj][j] * (mDp[j][k] - mDp[j][last]);
        }
    }

    if (mAllBits == 15) {
        for (U32 i = 0; i < 4; ++i) {
            const U32 rest = 15u - (1u << i);
            // The reference point r may be any member of the other three; slot 0 serves unless it
            // is i itself.
            const U32 r = i == 0 ? 1 : 0;
            F32 sum = 0.0f;
            for (U32 m = 0; m < 4; ++m) {
                if (m != i) {
                    sum += mDet[rest][m] * (mDp[m][r] - mDp[m][i]);
                }
            }
            mDet[15][i] = sum;
        }
    }
}

// A subset holds the closest point when each member has a positive cofactor and adding any other
// current point would give that point a cofactor of 0 or less.
bool GjkCollisionState::isValid(U32 subset) const {
    for (U32 i = 0; i < 4; ++i) {
        const U32 bit = 1u << i;
        if (!(mAllBits & bit)) {
            continue;
        }
        if (subset & bit) {
            if (mDet[subset][i] <= 0.0f) {
                return false;
            }
        } else if (mDet[subset | bit][i] > 0.0f) {
            return false;
        }
    }
    return true;
}

void GjkCollisionState::computeVector(U32 subset) {
    F32 sum = 0.0f;
    Point3F weighted(0.0f, 0.0f, 0.0f);
    for (U32 i = 0; i < 4; ++i) {
        if (subset & (1u << i)) {
            sum += mDet[subset][i];
            weighted = weighted + mY[i] * mDet[subset][i];
        }
    }
    // The cofactors divided by their sum are the weights of the points. For (1, 1, 0) and (-1, 1,
    // 0) both are 2, so v = (0, 4, 0) / 4 = (0, 1, 0).
    v = weighted * (1.0f / sum);
}

bool GjkCollisionState::closest() {
    updateDeterminants();
    // Counting down visits the subsets of the kept slots, each joined with the new point: mBits 5
    // tries 5, 4 and 1 and skips 3 and 2. The new point alone is tried last.
    for (U32 s = mBits; s != 0; --s) {
        if ((s & mBits) != s) {
            continue;
        }
        const U32 subset = s | mLastBit;
        if (isValid(subset)) {
            mBits = subset;
            // With all four points the origin is enclosed, so v keeps its previous value.
            if (subset != 15) {
                computeVector(subset);
            }
            return true;
        }
    }
    if (isValid(mLastBit)) {
        mBits = mLastBit;
        v = mY[mLast];
        return true;
    }
    return false;
}
