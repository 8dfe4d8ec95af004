// TSStatic's collision: ray casts against its line-of-sight details, polygon lists of its
// collision details and one convex per collision detail near a querier.
#include "game/tsStatic.h"

#include "collision/abstractPolyList.h"
#include "game/placedShapeDraw.h"
#include "game/shapeBaseConvex.h"
#include "math/mathBackend.h"
#include "sim/rayHitInfo.h"
#include "ts/tsShapeInstance.h"

namespace {

// Answers three kinds of collision query for a placed static shape. A querier with a box gets one
// convex per usable collision detail, a polygon list receives the triangles of the collision
// details, and a ray is tested against the line-of-sight details or, for some picks, the box. The
// first two need a shape instance and walk the mCollisionDetails slots, where a negative entry
// means an empty slot. This accessor is handed to each new convex, so that it can reach the shape
// instance through its owner.
TSShapeInstance* instanceOf(SceneObject* owner) {
    return static_cast<TSStatic*>(owner)->shapeInstance();
}

// Whether the querier's working set already holds this detail's convex of the object.
bool workingSetHasHull(Convex* querier, const TSStatic* owner, U32 hull) {
    // The list is a ring with the head as sentinel, so the walk ends when it comes back round to
    // the head.
    WorkingSetNode& head = querier->workingList();
    for (WorkingSetNode* node = head.workingNext; node != &head; node = node->workingNext) {
        Convex* convex = node->convex;
        if (convex->type() == StaticShapeConvexType && convex->owner() == owner &&
            static_cast<ShapeBaseConvex*>(convex)->hullId() == hull) {
            return true;
        }
    }
    return false;
}

Point3F divided(const Point3F& p, const Point3F& scale) {
    return Point3F(p.x / scale.x, p.y / scale.y, p.z / scale.z);
}

} // namespace

void TSStatic::collectConvexes(const Box3F& query, Convex* querier) {
    if (!mShapeInstance) {
        return;
    }
    mConvexList.purgeOrphans();
    Box3F local = query;
    MathBackend::transformBox(getWorldTransform(), local.min, local.max);
    // The object box is kept unscaled, so the query must lose the scale too: with an x scale of 2,
    // a local range of 2 to 6 becomes 1 to 3.
    local.min = divided(local.min, getScale());
    local.max = divided(local.max, getScale());
    if (!local.overlapsBox(getObjBox())) {
        return;
    }
    for (U32 i = 0; i < CollisionDetailCount; ++i) {
        const S32 detail = mCollisionDetails[i];
        // The hull id is the slot number i, not the detail number. The lookup and the constructor
        // below must agree on it, or each call would add duplicates.
        if (detail < 0 || !shape()->detailConvexData(detail) ||
            workingSetHasHull(querier, this, i)) {
            continue;
        }
        auto* convex = new ShapeBaseConvex(this, instanceOf, StaticShapeConvexType, i,
                                           getObjBox());
        mShapeInstance->applyDetailState(detail);
        convex->setNodeTransform(ShapeBaseConvex::firstMeshNode(*mShapeInstance, detail));
        // The object's own list takes the convex for later purging, while the pairing ties it to
        // the querier.
        mConvexList.enlist(convex);
        querier->pairWith(convex);
    }
}

bool TSStatic::emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) {
    if (!mShapeInstance) {
        return false;
    }
    list->setCurrentObject(this);
    list->applyObjectTransform(getTransform(), getScale());
    bool emitted = false;
    for (U32 i = 0; i < CollisionDetailCount; ++i) {
        if (mCollisionDetails[i] < 0) {
            continue;
        }
        mShapeInstance->applyDetailState(mCollisionDetails[i]);
        // The call stands left of the || so that it runs for each detail. The other way round, the
        // first detail that emitted would silence the rest.
        emitted = mShapeInstance->collectDetailPolys(list, mCollisionDetails[i]) || emitted;
    }
    return emitted;
}

bool TSStatic::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    if (info->pickRequest && usesSimpleCollision()) {
        return testRayBox(start, end, info);
    }
    return PlacedShapeDraw::rayTestDetails(this, mShapeInstance.get(), mLOSDetails,
                                           CollisionDetailCount, start, end, info);
}
