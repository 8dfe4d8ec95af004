// Convex: the ring, the working set and its collision states, and the queries over them.
#include "collision/convex.h"

#include "collision/contactList.h"
#include "collision/convexFeatureSet.h"
#include "collision/gjkCollisionState.h"
#include "core/vector.h"
#include "math/mathBackend.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

// Links convexes through circular lists whose heads live in the convex itself: the ring, the
// working set, the reference list and the state list. refreshWorkingSet decides which convexes are
// near, updateCollisionStates turns that set into pair states, nearestState measures them, and
// gatherContacts builds contacts from the measured values. Each refresh or update raises
// globalTag, so a convex whose mTag equals it was met in the current pass and old marks need no
// clearing.
U32 Convex::globalTag = 0;

namespace {
// States whose pair lies farther apart than this (beyond the displacement) are dropped.
const F32 StateReach = 1.0f;

// Box minimum above the bounds' maximum or maximum below their minimum on any axis;
// touching boxes are not disjoint.
bool disjoint(const Box3F& bounds, const Box3F& box) {
    return !bounds.overlapsBox(box);
}

// A convex leaves a working set or a state ends when its bounds leave the box or its owner
// has collision off.
bool leaves(const Convex* convex, const Box3F& box) {
    const SceneObject* owner = convex->owner();
    return disjoint(convex->objectBounds(), box) || (owner && owner->collisionOffCount() != 0);
}

// transform with scale applied, and its inverse diag(1/scale) x the rigid inverse.
void scaledTransforms(const Matrix44F& transform, const Point3F& scale, Matrix44F& scaled,
                      Matrix44F& inverse) {
    scaled = transform;
    MathBackend::matrixScale(scaled, scale);
    inverse = transform;
    MathBackend::matrixAffineInverse(inverse);
    // The inverse of rotation times scale is the inverse scale times the rigid inverse, so whole
    // rows are scaled, the translation column included. A scale.x of 2 halves all four entries of
    // row 0. No component of scale may be zero.
    const F32 factors[3] = {1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z};
    for (U32 row = 0; row < 3; ++row) {
        for (U32 column = 0; column < 4; ++column) {
            inverse(row, column) *= factors[row];
        }
    }
}

// The state turned so that convex is its A.
CollisionState* facing(CollisionState* state, const Convex* convex) {
    // A state hangs in the lists of both its convexes, so the one walking its list may be either
    // side.
    if (state->convexA != convex) {
        state->swapSides();
    }
    return state;
}

void convexCollectObject(SceneObject* object, void* user) {
    static_cast<Vector<SceneObject*>*>(user)->pushBack(object);
}
} // namespace

Convex::Convex() : mRingNext(this), mRingPrev(this) {}

Convex::~Convex() {
    // Joins the neighbours first; for a convex alone in its ring this only rewrites its own links.
    mRingPrev->mRingNext = mRingNext;
    mRingNext->mRingPrev = mRingPrev;
    while (!mStateList.isEmptyHead()) {
        // Deleting a state unlinks its nodes, which is what moves the list head on and ends the
        // loop. The release loops below depend on unlinking in the same way.
        delete mStateList.next->state;
    }
    while (mWorkingList.workingNext != &mWorkingList) {
        CollisionNodePool::release(mWorkingList.workingNext);
    }
    while (mReferenceList.referenceNext != &mReferenceList) {
        CollisionNodePool::release(mReferenceList.referenceNext);
    }
}

const Matrix44F& Convex::ownerTransform() {
    return mOwner->getTransform();
}

Point3F Convex::ownerScale() const {
    return mOwner->getScale();
}

Box3F Convex::boundsUnder(const Matrix44F& transform, const Point3F& scale) const {
    const Box3F& box = mOwner->getObjBox();
    // Scaling happens in object space, before the transform; a box minimum of -1 under a scale of
    // 2 becomes -2 and is then carried into the world.
    Box3F bounds(Point3F(box.min.x * scale.x, box.min.y * scale.y, box.min.z * scale.z),
                 Point3F(box.max.x * scale.x, box.max.y * scale.y, box.max.z * scale.z));
    MathBackend::transformBox(transform, bounds.min, bounds.max);
    return bounds;
}

Box3F Convex::objectBounds() const {
    return mOwner->getWorldBox();
}

Point3F Convex::supportVertex(const Point3F& direction) const {
    // The base answer ignores direction; a convex with real geometry overrides this.
    return Point3F(0.0f, 0.0f, 0.0f);
}

void Convex::collectFeatures(const Matrix44F& transform, const Point3F& direction,
                             ConvexFeatureSet* feature) {
    // Adds no vertices, edges or faces, so a cleared feature stays empty and addContacts finds
    // nothing for it.
    feature->object = nullptr;
}

void Convex::enlist(Convex* other) {
    // Overwrites the links of other without unlinking it, so other must be alone in its ring.
    // mRingNext is changed last because the line before still needs the old neighbour.
    other->mRingPrev = this;
    other->mRingNext = mRingNext;
    mRingNext->mRingPrev = other;
    mRingNext = other;
}

void Convex::purgeOrphans() {
    for (Convex* convex = mRingNext; convex != this;) {
        // Read before the delete, which takes convex out of the ring.
        Convex* next = convex->mRingNext;
        if (!convex->isReferenced()) {
            delete convex;
        }
        convex = next;
    }
}

void Convex::destroyChain() {
    while (mRingNext != this) {
        // The destructor unlinks the convex, so mRingNext moves on to the following one.
        delete mRingNext;
    }
}

void Convex::pairWith(Convex* other) {
    WorkingSetNode* node = CollisionNodePool::allocateWorkingSetNode();
    node->convex = other;
    // One node sits in two lists: the working set here and the reference list of other, which
    // isReferenced reads and from which the destructor of other releases it.
    node->linkWorkingAfter(&mWorkingList);
    node->linkReferenceAfter(&other->mReferenceList);
}

Convex* Convex::findInWorkingSet(const SceneObject* owner, U32 type) const {
    for (WorkingSetNode* node = mWorkingList.workingNext; node != &mWorkingList;
         node = node->workingNext) {
        // Both must match, as one owner can have convexes of different types.
        if (node->convex->mOwner == owner && node->convex->mType == type) {
            return node->convex;
        }
    }
    return nullptr;
}

void Convex::refreshWorkingSet(const Box3F& box, U32 typeMask) {
    ++globalTag;
    for (WorkingSetNode* node = mWorkingList.workingNext; node != &mWorkingList;) {
        WorkingSetNode* next = node->workingNext;
        // Marked before the bounds test, so a convex dropped by this refresh carries the current
        // tag as well.
        node->convex->mTag = globalTag;
        if (leaves(node->convex, box)) {
            CollisionNodePool::release(node);
        }
        node = next;
    }
    Container* container = mOwner ? mOwner->getContainer() : nullptr;
    // Without a container the stale entries are still dropped, but nothing new is added.
    if (!container) {
        return;
    }
    Vector<SceneObject*> found;
    // Objects are gathered first and asked for convexes afterwards, so the container walk is over
    // before collectConvexes changes the working set.
    container->visitObjectsInBox(box, typeMask, convexCollectObject, &found);
    for (SceneObject* object : found) {
        object->collectConvexes(box, this);
    }
}

void Convex::updateCollisionStates(const Matrix44F& transform, const Point3F& scale,
                                   const Point3F* displacement) {
    Box3F box = boundsUnder(transform, scale);
    box.min = box.min - Point3F(StateReach, StateReach, StateReach);
    box.max = box.max + Point3F(StateReach, StateReach, StateReach);
    // The box must cover the whole move. On one axis, bounds 0..2 widen to -1..3; a displacement
    // of 2 adds the points 1 and 5, giving -1..5.
    if (displacement) {
        box.growToIncludePoint(box.min + *displacement);
        box.growToIncludePoint(box.max + *displacement);
    }

    ++globalTag;
    for (CollisionStateNode* node = mStateList.next; node != &mStateList;) {
        CollisionStateNode* next = node->next;
        CollisionState* state = node->state;
        Convex* other = state->otherConvex(this);
        other->mTag = globalTag;
        if (leaves(other, box)) {
            // Deleting the state unlinks both of its nodes; next is never the other node,
            // which lives in the other convex's list.
            delete state;
        }
        node = next;
    }
    for (WorkingSetNode* node = mWorkingList.workingNext; node != &mWorkingList;
         node = node->workingNext) {
        Convex* other = node->convex;
        // A tagged convex already had a state at the start of this pass, so a pair does not get a
        // second one.
        if (other->mTag == globalTag || leaves(other, box)) {
            continue;
        }
        CollisionState* state = new GjkCollisionState;
        state->setPair(this, other, transform, other->ownerTransform());
        // Each side gets a node, so the destructor of either convex finds the state and deletes
        // it.
        state->nodeA->linkAfter(&mStateList);
        state->nodeB->linkAfter(&other->mStateList);
    }
}

CollisionState* Convex::nearestState(const Matrix44F& transform, const Point3F& scale,
                                     F32 tolerance) {
    // Brings the states up to date first, so the loop below measures only pairs still in reach.
    updateCollisionStates(transform, scale, nullptr);
    Matrix44F a;
    // Side A is the same for every state, so its matrices are built once, outside the loop.
    Matrix44F inverseA;
    scaledTransforms(transform, scale, a, inverseA);
    CollisionState* best = nullptr;
    F32 bestDistance = 1e30f;
    for (CollisionStateNode* node = mStateList.next; node != &mStateList; node = node->next) {
        CollisionState* state = facing(node->state, this);
        Convex* other = state->convexB;
        Matrix44F b;
        Matrix44F inverseB;
        scaledTransforms(other->ownerTransform(), other->ownerScale(), b, inverseB);
        const F32 d = state->distance(a, b, tolerance, &inverseA, &inverseB);
        if (d < bestDistance) {
            bestDistance = d;
            best = state;
        }
    }
    // The comparison is strict: a distance equal to the tolerance returns null.
    return best && tolerance > bestDistance ? best : nullptr;
}

bool Convex::gatherContacts(const Matrix44F& transform, const Point3F& scale, ContactList* list,
                            F32 tolerance) {
    ConvexFeatureSet featureA;
    ConvexFeatureSet featureB;
    for (CollisionStateNode* node = mStateList.next; node != &mStateList; node = node->next) {
        CollisionState* state = facing(node->state, this);
        // Uses the distance left by an earlier measurement, such as that of nearestState; nothing
        // is measured here, so the states must have been measured for the current positions.
        if (state->lastDistance > tolerance) {
            continue;
        }
        Matrix44F a = transform;
        MathBackend::matrixScale(a, scale);
        Matrix44F inverse = a;
        MathBackend::matrixInverse(inverse);
        Point3F direction;
        // A is asked for its feature along -v and B along v, so the two features face each other.
        // The inverse brings the world direction into the object space collectFeatures expects.
        inverse.rotateVectorTo(-state->v, direction);
        featureA.clear();
        collectFeatures(a, direction, &featureA);

        Convex* other = state->convexB;
        Matrix44F b = other->ownerTransform();
        MathBackend::matrixScale(b, other->ownerScale());
        inverse = b;
        MathBackend::matrixInverse(inverse);
        inverse.rotateVectorTo(state->v, direction);
        featureB.clear();
        other->collectFeatures(b, direction, &featureB);

        featureA.addContacts(featureB, list, tolerance);
    }
    return list->count > 0;
}
