// ShapeBaseConvex: support points, features and polygons of one collision detail.
#include "game/shapeBaseConvex.h"

#include "collision/abstractPolyList.h"
#include "collision/convexFeatureSet.h"
#include "game/shapeBase.h"
#include "math/mathBackend.h"
#include "sim/sceneObject.h"
#include "ts/tsShapeInstance.h"

// The lambda's cast holds because this constructor accepts only a ShapeBase as owner.
ShapeBaseConvex::ShapeBaseConvex(ShapeBase* owner, U32 hullId, const Box3F& box)
    : ShapeBaseConvex(
          owner,
          [](SceneObject* shape) { return static_cast<ShapeBase*>(shape)->getShapeInstance(); },
          ShapeConvexType, hullId, box) {}

// instanceOf must fit the owner's real class. It is kept and called anew for each query instead of
// storing the instance, so the convex follows an owner whose instance changes.
ShapeBaseConvex::ShapeBaseConvex(SceneObject* owner, ShapeInstanceOf instanceOf, U32 type,
                                 U32 hullId, const Box3F& box)
    : mInstanceOf(instanceOf), mHullId(hullId), mBox(box) {
    mOwner = owner;
    mType = type;
}

// The first object of the detail's subshape that has a mesh at this detail decides, even when it
// has no valid node and the result is null. The pointer leads into the instance's nodeTransforms
// and lasts only as long as that storage stays in place. The detail index must be valid, as it is
// not checked here.
const Matrix44F* ShapeBaseConvex::firstMeshNode(TSShapeInstance& instance, S32 detail) {
    const TSShape& shape = *instance.getShape();
    const TSShape::Detail& record = shape.details[U32(detail)];
    if (record.subShapeNum < 0 || U32(record.subShapeNum) >= shape.subShapeFirstObject.size()) {
        return nullptr;
    }
    const S32 first = shape.subShapeFirstObject[U32(record.subShapeNum)];
    const S32 end = first + shape.subShapeNumObjects[U32(record.subShapeNum)];
    for (S32 o = first; o < end; ++o) {
        const TSShapeInstance::MeshObjectInstance& object = instance.meshObjects[U32(o)];
        if (!object.meshAt(record.objectDetailNum)) {
            continue;
        }
        return object.node >= 0 && U32(object.node) < instance.nodeTransforms.size()
                   ? &instance.nodeTransforms[U32(object.node)]
                   : nullptr;
    }
    return nullptr;
}

// The override, when set, replaces the owner's transform, and the node's transform is applied
// inside it. With a node the result refers to mPlaced, which the next call overwrites, so a caller
// that needs both values has to copy the first.
const Matrix44F& ShapeBaseConvex::ownerTransform() {
    const Matrix44F& base = mTransformOverride ? *mTransformOverride : mOwner->getTransform();
    if (!mNodeTransform) {
        return base;
    }
    MathBackend::matrixMultiply(base, *mNodeTransform, mPlaced);
    return mPlaced;
}

// Scale comes before the transform because it acts along the object's own axes; after a rotation
// it would stretch along the wrong ones.
Box3F ShapeBaseConvex::boundsUnder(const Matrix44F& transform, const Point3F& scale) const {
    Box3F bounds(Point3F(mBox.min.x * scale.x, mBox.min.y * scale.y, mBox.min.z * scale.z),
                 Point3F(mBox.max.x * scale.x, mBox.max.y * scale.y, mBox.max.z * scale.z));
    MathBackend::transformBox(transform, bounds.min, bounds.max);
    return bounds;
}

// Leaves out the override and the node transform, which matches the box that collectConvexes tests
// before it creates a convex.
Box3F ShapeBaseConvex::objectBounds() const {
    return boundsUnder(mOwner->getTransform(), mOwner->getScale());
}

// A linear scan for the vertex farthest along the direction, which must be in the hull's own space
// but need not be unit length. The result is -1 without hull data or vertices.
S32 ShapeBaseConvex::supportIndex(const Point3F& direction) const {
    TSShapeInstance* instance = mInstanceOf(mOwner);
    TSShape* shape = instance ? instance->getShape() : nullptr;
    const TSShape::ConvexHullAccelerator* data =
        shape ? shape->detailConvexData(shape->collisionDetails[mHullId]) : nullptr;
    if (!data) {
        return -1;
    }
    S32 best = -1;
    F32 bestDot = 0.0f;
    for (U32 i = 0; i < data->vertexList.size(); ++i) {
        const F32 dot = mDot(data->vertexList[i], direction);
        // The best < 0 test admits the first vertex even when its dot is negative: dots of -3, -1
        // and -1 give index 1, the earlier of the tie.
        if (best < 0 || dot > bestDot) {
            best = S32(i);
            bestDot = dot;
        }
    }
    return best;
}

// The origin stands for "no vertex" and looks the same as a real vertex there. An index of 0 or
// more proves that the instance and its hull data exist, so the second lookup does not test them.
Point3F ShapeBaseConvex::supportVertex(const Point3F& direction) const {
    const S32 index = supportIndex(direction);
    if (index < 0) {
        return Point3F(0.0f, 0.0f, 0.0f);
    }
    TSShape* shape = mInstanceOf(mOwner)->getShape();
    return shape->detailConvexData(shape->collisionDetails[mHullId])->vertexList[U32(index)];
}

// Appends to the set without clearing it; material and object are set even when no vertex is
// found. Direction is in hull space, while the points and normals added have gone through the
// transform.
void ShapeBaseConvex::collectFeatures(const Matrix44F& transform, const Point3F& direction,
                                      ConvexFeatureSet* feature) {
    feature->material = 0;
    feature->object = mOwner;
    const S32 index = supportIndex(direction);
    if (index < 0) {
        return;
    }
    TSShape* shape = mInstanceOf(mOwner)->getShape();
    const TSShape::ConvexHullAccelerator& data =
        *shape->detailConvexData(shape->collisionDetails[mHullId]);
    // The support vertex's neighbourhood: n vertices, e edges and f faces, as local positions.
    const Vector<U8>& text = data.emitStrings[U32(index)];
    // Layout by example: 3, 7 2 9, 1, 0 1, 1, 4 0 1 2 means hull vertices 7, 2 and 9, one edge
    // between the first two, and one face with normal 4 over all three. If the set already holds
    // 10 vertices, that face is stored as 10, 11, 12.
    U32 at = 0;
    // Fails at the end of the text, so a text cut short keeps the features read up to there.
    const auto next = [&text, &at](U32& out) {
        if (at >= text.size()) {
            return false;
        }
        out = text[at++];
        return true;
    };
    const U32 base = feature->vertices.size();
    U32 count = 0;
    if (!next(count)) {
        return;
    }
    // The count is tested before next(), or the loop would swallow the edge count that follows. An
    // unknown vertex still adds a point, because skipping it would shift the local positions that
    // edges and faces use.
    for (U32 i = 0, vertex = 0; i < count && next(vertex); ++i) {
        Point3F point(0.0f, 0.0f, 0.0f);
        if (vertex < data.vertexList.size()) {
            transform.transformPointTo(data.vertexList[vertex], point);
        }
        feature->vertices.pushBack(point);
    }
    const U32 vertices = feature->vertices.size() - base;
    if (!next(count)) {
        return;
    }
    for (U32 i = 0; i < count; ++i) {
        U32 a = 0, b = 0;
        if (!next(a) || !next(b)) {
            return;
        }
        // Both ends have been read by now, so dropping a bad edge keeps the cursor on the next
        // pair; faces work the same way.
        if (a < vertices && b < vertices) {
            feature->edges.pushBack({{base + a, base + b}});
        }
    }
    if (!next(count)) {
        return;
    }
    for (U32 i = 0; i < count; ++i) {
        U32 face = 0, a = 0, b = 0, c = 0;
        if (!next(face) || !next(a) || !next(b) || !next(c)) {
            return;
        }
        if (face >= data.normalList.size() || a >= vertices || b >= vertices || c >= vertices) {
            continue;
        }
        ConvexFeatureSet::Face out;
        // The normal is a direction, so it is rotated without the translation that the points get.
        transform.rotateVectorTo(data.normalList[face], out.normal);
        out.vertex[0] = base + a;
        out.vertex[1] = base + b;
        out.vertex[2] = base + c;
        feature->faces.pushBack(out);
    }
}

// Hands over the whole detail under the owner's own transform and scale. These are set on the list
// before the polygons are collected.
void ShapeBaseConvex::emitPolygons(AbstractPolyList* list) {
    TSShapeInstance* instance = mInstanceOf(mOwner);
    TSShape* shape = instance ? instance->getShape() : nullptr;
    if (!shape) {
        return;
    }
    list->setCurrentObject(mOwner);
    list->applyObjectTransform(mOwner->getTransform(), mOwner->getScale());
    instance->collectDetailPolys(list, shape->collisionDetails[mHullId]);
}
