// TSStatic's collision: ray casts against its line-of-sight details, polygon lists of its
// collision details and one TSStaticConvex per collision detail near a querier.
//
// Hull data of a detail (TSShape::detailConvexData): the distinct vertices, one normal per
// face and, per vertex, its neighbourhood as bytes: n, n vertex numbers; e, e pairs of
// positions in that list of n; f, then per face its number and three positions.
#include "game/tsStaticConvex.h"

#include "collision/abstractPolyList.h"
#include "collision/convexFeatureSet.h"
#include "game/placedShapeDraw.h"
#include "game/tsStatic.h"
#include "math/mPlane.h"
#include "math/mathBackend.h"
#include "sim/rayHitInfo.h"
#include "ts/tsShapeInstance.h"

namespace {

// Whether the querier's working set already holds this detail's convex of the object.
bool workingSetHasHull(Convex* querier, const TSStatic* owner, U32 hull) {
    WorkingSetNode& head = querier->workingList();
    for (WorkingSetNode* node = head.workingNext; node != &head; node = node->workingNext) {
        Convex* convex = node->convex;
        if (convex->type() == StaticShapeConvexType && convex->owner() == owner &&
            static_cast<TSStaticConvex*>(convex)->hull() == hull) {
            return true;
        }
    }
    return false;
}

// The node of the first mesh of the detail, or -1.
S32 firstMeshNode(TSShapeInstance& instance, S32 detail) {
    const TSShape* shape = instance.getShape();
    const TSShape::Detail& record = shape->details[U32(detail)];
    if (record.subShapeNum < 0) {
        return -1;
    }
    const S32 first = shape->subShapeFirstObject[U32(record.subShapeNum)];
    const S32 end = first + shape->subShapeNumObjects[U32(record.subShapeNum)];
    for (S32 o = first; o < end && U32(o) < instance.meshObjects.size(); ++o) {
        if (instance.meshObjects[U32(o)].meshAt(record.objectDetailNum)) {
            return instance.meshObjects[U32(o)].node;
        }
    }
    return -1;
}

Point3F divided(const Point3F& p, const Point3F& scale) {
    return Point3F(p.x / scale.x, p.y / scale.y, p.z / scale.z);
}

} // namespace

// ---- TSStaticConvex ----------------------------------------------------------------------

TSStaticConvex::TSStaticConvex(TSStatic* owner, U32 hull, const Box3F& box)
    : mStatic(owner), mHull(hull), mBox(box) {
    mType = StaticShapeConvexType;
    setOwner(owner);
    TSShapeInstance* instance = owner->shapeInstance();
    const S32 detail = owner->collisionDetail(hull);
    instance->applyDetailState(detail);
    const S32 node = firstMeshNode(*instance, detail);
    if (node >= 0 && U32(node) < instance->nodeTransforms.size()) {
        mHasNodeTransform = true;
        mNodeTransform = instance->nodeTransforms[U32(node)];
    }
}

const Matrix44F& TSStaticConvex::ownerTransform() {
    if (!mHasNodeTransform) {
        return mStatic->getTransform();
    }
    MathBackend::matrixMultiply(mStatic->getTransform(), mNodeTransform, mTransform);
    return mTransform;
}

Box3F TSStaticConvex::boundsUnder(const Matrix44F& transform, const Point3F& scale) const {
    Box3F box(Point3F(mBox.min.x * scale.x, mBox.min.y * scale.y, mBox.min.z * scale.z),
              Point3F(mBox.max.x * scale.x, mBox.max.y * scale.y, mBox.max.z * scale.z));
    MathBackend::transformBox(transform, box.min, box.max);
    return box;
}

Box3F TSStaticConvex::objectBounds() const {
    return boundsUnder(mStatic->getTransform(), mStatic->getScale());
}

const TSShape::ConvexHullAccelerator* TSStaticConvex::hullData() const {
    TSShapeInstance* instance = mStatic->shapeInstance();
    return instance ? instance->getShape()->detailConvexData(mStatic->collisionDetail(mHull))
                    : nullptr;
}

U32 TSStaticConvex::supportIndex(const Point3F& direction) const {
    const TSShape::ConvexHullAccelerator* data = hullData();
    U32 best = 0;
    F32 bestDot = -3.4e38f;
    for (U32 i = 0; data && i < data->vertexList.size(); ++i) {
        const F32 dot = mDot(direction, data->vertexList[i]);
        if (dot > bestDot) {
            best = i;
            bestDot = dot;
        }
    }
    return best;
}

Point3F TSStaticConvex::supportVertex(const Point3F& direction) const {
    const TSShape::ConvexHullAccelerator* data = hullData();
    if (!data || data->vertexList.empty()) {
        return Point3F(0.0f, 0.0f, 0.0f);
    }
    return data->vertexList[supportIndex(direction)];
}

void TSStaticConvex::collectFeatures(const Matrix44F& transform, const Point3F& direction,
                                     ConvexFeatureSet* feature) {
    feature->material = 0;
    feature->object = mStatic;
    const TSShape::ConvexHullAccelerator* data = hullData();
    if (!data || data->vertexList.empty()) {
        return;
    }
    const Vector<U8>& text = data->emitStrings[supportIndex(direction)];
    const U8* s = text.data();
    U32 vertexOf[256];
    const U32 vertexCount = *s++;
    for (U32 k = 0; k < vertexCount; ++k) {
        Point3F vertex;
        transform.transformPointTo(data->vertexList[*s++], vertex);
        vertexOf[k] = feature->vertices.size();
        feature->vertices.pushBack(vertex);
    }
    const U32 edgeCount = *s++;
    for (U32 k = 0; k < edgeCount; ++k, s += 2) {
        feature->edges.pushBack({{vertexOf[s[0]], vertexOf[s[1]]}});
    }
    const U32 faceCount = *s++;
    for (U32 k = 0; k < faceCount; ++k, s += 4) {
        ConvexFeatureSet::Face face;
        face.vertex[0] = vertexOf[s[1]];
        face.vertex[1] = vertexOf[s[2]];
        face.vertex[2] = vertexOf[s[3]];
        // From the placed corners, so that the scale and the rotation carry the normal too.
        Plane3F plane;
        plane.setFromThreePoints(feature->vertices[face.vertex[0]],
                                 feature->vertices[face.vertex[1]],
                                 feature->vertices[face.vertex[2]]);
        face.normal = plane.normal();
        feature->faces.pushBack(face);
    }
}

void TSStaticConvex::emitPolygons(AbstractPolyList* list) {
    TSShapeInstance* instance = mStatic->shapeInstance();
    if (!instance) {
        return;
    }
    const S32 detail = mStatic->collisionDetail(mHull);
    instance->applyDetailState(detail);
    list->setCurrentObject(mStatic);
    list->applyObjectTransform(mStatic->getTransform(), mStatic->getScale());
    instance->collectDetailPolys(list, detail);
}

// ---- TSStatic ------------------------------------------------------------------------------

void TSStatic::collectConvexes(const Box3F& query, Convex* querier) {
    if (!mShapeInstance) {
        return;
    }
    mConvexList.purgeOrphans();
    Box3F local = query;
    MathBackend::transformBox(getWorldTransform(), local.min, local.max);
    local.min = divided(local.min, getScale());
    local.max = divided(local.max, getScale());
    if (!local.overlapsBox(getObjBox())) {
        return;
    }
    for (U32 i = 0; i < CollisionDetailCount; ++i) {
        if (mCollisionDetails[i] < 0 || !shape()->detailConvexData(mCollisionDetails[i]) ||
            workingSetHasHull(querier, this, i)) {
            continue;
        }
        auto* convex = new TSStaticConvex(this, i, getObjBox());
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
