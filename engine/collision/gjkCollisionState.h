// GjkCollisionState: the distance between two convexes, each known only by its support
// function and transform, by the Gilbert-Johnson-Keerthi method with Johnson's distance
// sub-algorithm over a simplex of up to four points. The separating vector is kept
// between calls; each call starts a fresh simplex.
#pragma once

#include "collision/collisionState.h"

class GjkCollisionState : public CollisionState {
public:
    static constexpr F32 RelativeError = 0.00001f;
    static constexpr F32 AbsoluteError = 0.001f;
    static constexpr U32 MaxIterations = 15;

    GjkCollisionState();

    // Exchanges the convexes and the nodes and reverses v.
    void swapSides() override;
    // Stores the pair, takes the starting v from the zero-direction support points, and
    // takes both nodes from the pool.
    void setPair(Convex* a, Convex* b, const Matrix44F& transformA,
                 const Matrix44F& transformB) override;
    // Above dontCareDistance the lower bound reached so far is returned.
    F32 distance(const Matrix44F& transformA, const Matrix44F& transformB,
                 F32 dontCareDistance, const Matrix44F* inverseA,
                 const Matrix44F* inverseB) override;

    // Simplex updates made by the last distance call (process-wide).
    static U32 iterations() { return sIterations; }

private:
    void computeStartingSeparation(const Matrix44F& transformA, const Matrix44F& transformB);
    // Whether w repeats a point of the last simplex.
    bool repeatsPoint(const Point3F& w) const;
    void updateDeterminants();
    bool isValid(U32 subset) const;
    void computeVector(U32 subset);
    // Reduces the simplex with the new point to the smallest part whose affine hull holds
    // the closest point to the origin and sets v; false when none qualifies.
    bool closest();

    Point3F mSupportA[4];
    Point3F mSupportB[4];
    Point3F mY[4];
    U32 mBits = 0;
    U32 mAllBits = 0;
    F32 mDet[16][4];
    F32 mDp[4][4];
    U32 mLast = 0;
    U32 mLastBit = 0;

    static U32 sIterations;
};
