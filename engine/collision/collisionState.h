// CollisionState: what the working set keeps for one nearby pair of convexes: its two list
// nodes, the two convexes, their last distance and the separating vector v (the closest
// point of A minus the closest point of B).
#pragma once

#include "collision/collisionNodePool.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

class CollisionState {
public:
    CollisionState() = default;
    CollisionState(const CollisionState&) = delete;
    CollisionState& operator=(const CollisionState&) = delete;
    // Releases both nodes, which takes the state out of both convexes' state lists.
    virtual ~CollisionState();

    // Turns the state around so that convex B becomes A.
    virtual void swapSides() {}
    // Starts tracking the pair; the caller links the nodes into the convexes' state lists.
    virtual void setPair(Convex* a, Convex* b, const Matrix44F& transformA,
                         const Matrix44F& transformB) {}
    // The distance of the pair under the two object-to-world transforms; a result above
    // dontCareDistance need only be a lower bound. The inverses are computed when either
    // is missing.
    virtual F32 distance(const Matrix44F& transformA, const Matrix44F& transformB,
                         F32 dontCareDistance, const Matrix44F* inverseA,
                         const Matrix44F* inverseB) {
        return 0.0f;
    }

    // The convex of the pair that is not this one.
    Convex* otherConvex(const Convex* one) const { return one == convexA ? convexB : convexA; }

    CollisionStateNode* nodeA = nullptr;
    CollisionStateNode* nodeB = nullptr;
    Convex* convexA = nullptr;
    Convex* convexB = nullptr;
    F32 lastDistance = 0.0f;
    Point3F v;
};
