// ShapeBase: how a shape object answers the scene's ray and polygon queries and hands its
// collision details to the collision system as convexes. Rays test the line-of-sight
// details, polygons and convexes come from the collision details.
#include "game/shapeBase.h"

#include "collision/abstractPolyList.h"
#include "game/shapeBaseConvex.h"
#include "math/mathBackend.h"
#include "sim/rayHitInfo.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"

namespace {

// Start value for the nearest t in testRay, so a first hit with a t below it is taken like a
// later, closer one.
constexpr F32 NoHitYet = 1e8f;

Box3F scaledBox(const Box3F& box, const Point3F& scale) {
    return Box3F(Point3F(box.min.x * scale.x, box.min.y * scale.y, box.min.z * scale.z),
                 Point3F(box.max.x * scale.x, box.max.y * scale.y, box.max.z * scale.z));
}

} // namespace

// Asks the data block's shape, so the answer does not depend on an instance. A negative entry is a
// slot without a detail, and one filled slot is enough.
bool ShapeBase::hasCollisionGeometry() {
    const TSShape* shape = mShapeData ? mShapeData->shape() : nullptr;
    if (!shape) {
        return false;
    }
    for (S32 detail : shape->collisionDetails) {
        if (detail >= 0) {
            return true;
        }
    }
    return false;
}

// Tries the filled line-of-sight slots and keeps the smallest t: hits at 0.6, 0.3 and 0.3 give the
// second, as a tie keeps the earlier one. A miss leaves *info as the caller set it.
bool ShapeBase::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    if (!mShapeInstance || !info) {
        return false;
    }
    const TSShape& shape = *mShapeInstance->getShape();
    RayHitInfo nearest;
    nearest.t = NoHitYet;
    bool hit = false;
    for (S32 detail : shape.losDetails) {
        if (detail < 0) {
            continue;
        }
        mShapeInstance->applyDetailState(detail);
        // A fresh copy for each detail, so what a test writes for a miss or a farther hit does not
        // reach the result.
        RayHitInfo candidate = *info;
        if (mShapeInstance->rayTestDetail(start, end, &candidate, detail) &&
            candidate.t < nearest.t) {
            nearest = candidate;
            hit = true;
        }
    }
    if (hit) {
        *info = nearest;
        // Set after the copy above, which would overwrite it.
        info->object = this;
    }
    return hit;
}

// True means that a collision detail exists, not that it added polygons. The query box is not
// looked at, so details are handed over whole.
bool ShapeBase::emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) {
    if (!mShapeInstance) {
        return false;
    }
    list->setCurrentObject(this);
    list->applyObjectTransform(getTransform(), getScale());
    bool any = false;
    for (S32 detail : mShapeInstance->getShape()->collisionDetails) {
        if (detail < 0) {
            continue;
        }
        any = true;
        mShapeInstance->applyDetailState(detail);
        mShapeInstance->collectDetailPolys(list, detail);
    }
    return any;
}

void ShapeBase::collectConvexes(const Box3F& query, Convex* convexList) {
    if (!mShapeInstance) {
        return;
    }
    mConvexRing.purgeOrphans();
    // One test of the whole object in its own space spares the per-detail work below when the
    // query misses it.
    if (!worldBoxInObjectSpace(query).overlapsBox(getObjBox())) {
        return;
    }
    TSShape& shape = *mShapeInstance->getShape();
    for (U32 i = 0; i < TSShape::CollisionDetailCount; ++i) {
        const S32 detail = shape.collisionDetails[i];
        if (detail < 0) {
            continue;
        }
        Box3F bounds = scaledBox(shape.collisionBounds[i], getScale());
        MathBackend::transformBox(getTransform(), bounds.min, bounds.max);
        if (!bounds.overlapsBox(query) || hasConvexFor(convexList, i)) {
            continue;
        }
        // The convex gets the unscaled bounds because it applies the owner's scale itself; passing
        // the scaled box would scale twice.
        ShapeBaseConvex* convex = new ShapeBaseConvex(this, i, shape.collisionBounds[i]);
        mConvexRing.enlist(convex);
        convexList->pairWith(convex);
        convex->setNodeTransform(ShapeBaseConvex::firstMeshNode(*mShapeInstance, detail));
    }
}

// The working list is a ring closed by its head, so the walk ends on returning there, at once for
// an empty list. The type is compared before the cast because one owner may have convexes of
// another class.
bool ShapeBase::hasConvexFor(Convex* convexList, U32 hullId) const {
    WorkingSetNode& head = convexList->workingList();
    for (WorkingSetNode* node = head.workingNext; node != &head; node = node->workingNext) {
        Convex* convex = node->convex;
        if (convex->owner() == this && convex->type() == ShapeConvexType &&
            static_cast<ShapeBaseConvex*>(convex)->hullId() == hullId) {
            return true;
        }
    }
    return false;
}
