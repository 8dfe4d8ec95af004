// TSShapeInstance: the polygons of one detail's objects, each placed by its node transform,
// into a poly list, and a segment tested against the same meshes.
#include "ts/tsShapeInstance.h"

#include "collision/abstractPolyList.h"
#include "math/mathBackend.h"
#include "sim/rayHitInfo.h"
#include "ts/tsMesh.h"

namespace {

// Walks the objects of one detail's subshape and hands each mesh either to a poly list or to a
// segment test, returning true when something was emitted or hit. Both walks check the detail and
// the subshape first, then bracket their work with beginRender and endRender, which set up and
// clear the shared render state. The node transform is looked up per object, with identity
// standing in for a node outside the instance's array, and the matrix work is repeated only when
// the transform differs from the previous object's.
const Matrix44F& nodeTransformOf(const TSShapeInstance& instance, S32 node) {
    static const Matrix44F identity;
    return node >= 0 && U32(node) < instance.nodeTransforms.size()
               ? instance.nodeTransforms[U32(node)]
               : identity;
}

// Exact comparison without a tolerance: a needless mismatch only repeats a matrix step, while a
// loose match would place a mesh by another node's transform.
bool sameMatrix(const Matrix44F& a, const Matrix44F& b) {
    for (U32 i = 0; i < 16; ++i) {
        if (a.m[i] != b.m[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool TSShapeInstance::collectDetailPolys(AbstractPolyList* polyList, S32 detail) {
    if (detail < 0 || !shape || detail >= detailCount()) {
        return false;
    }
    const TSShape::Detail& record = shape->details[U32(detail)];
    const S32 subShape = record.subShapeNum;
    const S32 objectDetail = record.objectDetailNum;
    if (subShape < 0 || U32(subShape) >= shape->subShapeFirstObject.size()) {
        return false;
    }
    beginRender(detail, 0.0f, nullptr);
    const S32 first = shape->subShapeFirstObject[U32(subShape)];
    const S32 end = first + shape->subShapeNumObjects[U32(subShape)];
    bool emitted = false;
    if (first < end) {
        const Matrix44F listTransform = polyList->objectTransform();
        const Point3F listScale = polyList->objectScale();
        // The list's transform and scale are combined once, so place() can apply the node
        // transform innermost and pass a unit scale.
        Matrix44F scaled = listTransform;
        MathBackend::matrixScale(scaled, listScale);
        const Point3F unit(1.0f, 1.0f, 1.0f);
        Matrix44F node = nodeTransformOf(*this, meshObjects[U32(first)].node);
        const auto place = [&] {
            Matrix44F placed;
            MathBackend::matrixMultiply(scaled, node, placed);
            polyList->applyObjectTransform(placed, unit);
        };
        place();
        U32 surfaceKey = 0;
        for (S32 o = first; o < end; ++o) {
            MeshObjectInstance& object = meshObjects[U32(o)];
            if (object.record->numMeshes <= objectDetail) {
                continue;
            }
            const Matrix44F& own = nodeTransformOf(*this, object.node);
            if (!sameMatrix(own, node)) {
                node = own;
                place();
            }
            // The call stands left of the || so that emitPolys still runs after an earlier object
            // has emitted.
            emitted = object.emitPolys(objectDetail, polyList, surfaceKey) || emitted;
        }
        // Gives the list back the transform and scale read before the loop; otherwise later polys
        // would land in the last node's space.
        polyList->applyObjectTransform(listTransform, listScale);
    }
    endRender();
    return emitted;
}

bool TSShapeInstance::rayTestDetail(const Point3F& start, const Point3F& end, RayHitInfo* hitInfo,
                                    S32 detail) {
    if (detail < 0 || !shape || detail >= detailCount()) {
        return false;
    }
    const TSShape::Detail& record = shape->details[U32(detail)];
    const S32 subShape = record.subShapeNum;
    const S32 objectDetail = record.objectDetailNum;
    if (subShape < 0 || U32(subShape) >= shape->subShapeFirstObject.size()) {
        return false;
    }
    beginRender(detail, 0.0f, nullptr);
    const S32 first = shape->subShapeFirstObject[U32(subShape)];
    const S32 last = first + shape->subShapeNumObjects[U32(subShape)];
    bool hit = false;
    RayHitInfo nearest;
    Matrix44F nearestNode;
    const Matrix44F* node = nullptr;
    Point3F localStart = start;
    Point3F localEnd = end;
    for (S32 o = first; o < last; ++o) {
        MeshObjectInstance& object = meshObjects[U32(o)];
        if (object.record->numMeshes <= objectDetail) {
            continue;
        }
        const Matrix44F& own = nodeTransformOf(*this, object.node);
        if (!node || !sameMatrix(own, *node)) {
            node = &own;
            Matrix44F toNode = own;
            MathBackend::matrixInverse(toNode);
            // The segment is moved into node space instead of moving the mesh. An affine map keeps
            // fractions along a segment, so t values found under different nodes can be compared
            // directly.
            toNode.transformPointTo(start, localStart);
            toNode.transformPointTo(end, localEnd);
        }
        // Without a hitInfo the nearest hit does not matter, so the walk ends at the first one.
        if (!hitInfo) {
            if (object.rayTest(objectDetail, localStart, localEnd, nullptr)) {
                endRender();
                return true;
            }
            continue;
        }
        RayHitInfo candidate = *hitInfo;
        if (object.rayTest(objectDetail, localStart, localEnd, &candidate) &&
            (!hit || candidate.t < nearest.t)) {
            nearest = candidate;
            nearestNode = *node;
            hit = true;
        }
    }
    if (hit) {
        *hitInfo = nearest;
        // The normal is turned out of the winning node's space, while the point is rebuilt on the
        // original segment: from 0 to 8, a t of 0.25 gives 2.
        nearestNode.rotateVectorTo(nearest.normal, hitInfo->normal);
        hitInfo->point = start + (end - start) * hitInfo->t;
    }
    endRender();
    return hit;
}
