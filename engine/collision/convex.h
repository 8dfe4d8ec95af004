// Convex: a convex collision primitive of a scene object (a box, a piece of terrain, a hull
// of an interior or a shape), with the lists through which a moving query convex keeps the
// convexes near it (its working set) and a collision state per nearby pair.
//
// An object keeps a ring head of its own and enlists every convex it makes in that ring.
// A query convex refreshes its working set from the container once per tick, then asks
// for the nearest state or gathers the contacts of every state within a tolerance.
#pragma once

#include "collision/collisionNodePool.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

class AbstractPolyList;
class CollisionState;
class ConvexFeatureSet;
class SceneObject;
struct ContactList;

enum ConvexType : U32 {
    NoConvexType = 0,
    BoxConvexType = 1,
    TerrainConvexType = 2,
    InteriorConvexType = 3,
    ShapeConvexType = 4,
    StaticShapeConvexType = 5,
};

class Convex {
public:
    Convex();
    Convex(const Convex&) = delete;
    Convex& operator=(const Convex&) = delete;
    // Leaves the ring, deletes every state it takes part in and releases its working and
    // reference nodes.
    virtual ~Convex();

    // ---- Virtual operations, in their fixed order ----
    // The owner's object-to-world transform.
    virtual const Matrix44F& ownerTransform();
    virtual Point3F ownerScale() const;
    // The owner's object box scaled by scale and carried by transform, axis-aligned.
    virtual Box3F boundsUnder(const Matrix44F& transform, const Point3F& scale) const;
    // The owner's world box.
    virtual Box3F objectBounds() const;
    // The point of the convex farthest along direction (object space).
    virtual Point3F supportVertex(const Point3F& direction) const;
    // The convex's feature facing along direction (object space), carried into world
    // space by transform (scale included).
    virtual void collectFeatures(const Matrix44F& transform, const Point3F& direction,
                                 ConvexFeatureSet* feature);
    virtual void emitPolygons(AbstractPolyList* list) {}

    // ---- The ring ----
    // Puts other into this convex's ring directly after this one.
    void enlist(Convex* other);
    // On a ring head: deletes every convex of the ring that no working set holds.
    void purgeOrphans();
    // On a ring head: deletes every convex of the ring; the head stays.
    void destroyChain();
    Convex* ringNext() const { return mRingNext; }

    // ---- The working set ----
    // Brings other into this convex's working set.
    void pairWith(Convex* other);
    // Drops the working-set convexes whose bounds leave box or whose owners have collision
    // off, then lets every object of typeMask in box (from the owner's container) add its
    // convexes.
    void refreshWorkingSet(const Box3F& box, U32 typeMask);
    // Keeps a state for every working-set convex within 1 unit of the bounds under
    // transform and scale (and of their copy moved by displacement, when given).
    void updateCollisionStates(const Matrix44F& transform, const Point3F& scale,
                               const Point3F* displacement);
    // The nearest state closer than tolerance, turned so that this convex is its A; null
    // when none is.
    CollisionState* nearestState(const Matrix44F& transform, const Point3F& scale,
                                 F32 tolerance);
    // Adds the contacts of every state within tolerance (from the distances last
    // computed); true when the list holds a contact afterwards.
    bool gatherContacts(const Matrix44F& transform, const Point3F& scale, ContactList* list,
                        F32 tolerance);
    // The convex of the given kind and owner in this convex's working set, or null.
    Convex* findInWorkingSet(const SceneObject* owner, U32 type) const;
    // Whether some querier's working set holds this convex.
    bool isReferenced() const { return mReferenceList.referenceNext != &mReferenceList; }

    // Incremented at the start of every working-set refresh and state update.
    static U32 globalTag;

    WorkingSetNode& workingList() { return mWorkingList; }
    CollisionStateNode& stateList() { return mStateList; }
    SceneObject* owner() const { return mOwner; }
    void setOwner(SceneObject* owner) { mOwner = owner; }
    U32 type() const { return mType; }
    U32 tag() const { return mTag; }

protected:
    Convex* mRingNext;
    Convex* mRingPrev;
    U32 mTag = 0;
    CollisionStateNode mStateList;
    WorkingSetNode mWorkingList;
    WorkingSetNode mReferenceList;
    SceneObject* mOwner = nullptr;
    U32 mType = NoConvexType;
};
