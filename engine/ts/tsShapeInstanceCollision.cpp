// TSShapeInstance: ray tests and polygon lists over the meshes of one detail, each mesh in
// the space of its node.
#include "ts/tsShapeInstance.h"

#include "collision/abstractPolyList.h"
#include "math/mathBackend.h"
#include "sim/rayHitInfo.h"

namespace {

// The objects of the detail's subshape, or an empty range.
bool detailObjects(const TSShape* shape, S32 detail, S32& start, S32& end, S32& objectDetail) {
    // The negative test comes before the cast to U32, and a false return leaves start, end and
    // objectDetail as the caller set them.
    if (!shape || detail < 0 || U32(detail) >= shape->details.size()) {
        return false;
    }
    const TSShape::Detail& record = shape->details[U32(detail)];
    const S32 subShape = record.subShapeNum;
    if (subShape < 0 || U32(subShape) >= shape->subShapeFirstObject.size()) {
        return false;
    }
    start = shape->subShapeFirstObject[U32(subShape)];
    // The end is one past the last object: a first object of 4 with 3 objects gives end 7, so the
    // callers visit 4, 5 and 6.
    end = start + shape->subShapeNumObjects[U32(subShape)];
    objectDetail = record.objectDetailNum;
    return true;
}

} // namespace

// Keeps the nearest hit over the detail's objects. info is written only when a hit is accepted, so
// a miss leaves it untouched; it must not be null.
bool TSShapeInstance::rayTestDetail(S32 detail, const Point3F& start, const Point3F& end,
                                    RayHitInfo* info) {
    S32 first = 0, last = 0, objectDetail = 0;
    if (!detailObjects(shape, detail, first, last, objectDetail)) {
        return false;
    }
    bool hit = false;
    // Hits must be strictly below this, so one at exactly t = 1 is dropped, and of two equal hits
    // the earlier object wins. Hits at 0.6, 0.3 and 0.4 leave 0.3.
    F32 best = 1.0f;
    for (S32 o = first; o < last && U32(o) < meshObjects.size(); ++o) {
        MeshObjectInstance& object = meshObjects[U32(o)];
        const bool placed = object.node >= 0 && U32(object.node) < nodeTransforms.size();
        Point3F localStart = start, localEnd = end;
        Matrix44F toMesh;
        if (placed) {
            toMesh = nodeTransforms[U32(object.node)];
            // The inverse is taken on a copy, so the node's own transform stays intact for turning
            // the normal back below. Mapping both end points, not a direction, keeps t the same
            // fraction of the ray in each mesh's space, which lets hits of different objects be
            // compared.
            MathBackend::matrixInverse(toMesh);
            toMesh.transformPointTo(start, localStart);
            toMesh.transformPointTo(end, localEnd);
        }
        RayHitInfo local;
        if (!object.rayTest(objectDetail, localStart, localEnd, &local) || local.t >= best) {
            continue;
        }
        hit = true;
        best = local.t;
        *info = local;
        if (placed) {
            nodeTransforms[U32(object.node)].rotateVector(info->normal);
        }
    }
    if (hit) {
        info->t = best;
        // The copied point was in the space of the mesh, so it is rebuilt from the caller's own
        // ray: from x = 0 to x = 10 with best 0.3 it lies at x = 3.
        info->point = start + (end - start) * best;
    }
    return hit;
}

bool TSShapeInstance::collectDetailPolys(S32 detail, AbstractPolyList* list,
                                         const Matrix44F& transform, const Point3F& scale) {
    S32 first = 0, last = 0, objectDetail = 0;
    if (!detailObjects(shape, detail, first, last, objectDetail)) {
        return false;
    }
    bool emitted = false;
    U32 surfaceKey = 0;
    for (S32 o = first; o < last && U32(o) < meshObjects.size(); ++o) {
        MeshObjectInstance& object = meshObjects[U32(o)];
        if (object.node >= 0 && U32(object.node) < nodeTransforms.size()) {
            Matrix44F placed;
            MathBackend::matrixMultiply(transform, nodeTransforms[U32(object.node)], placed);
            list->applyObjectTransform(placed, scale);
        } else {
            // Set even without a node, or the object would be emitted under the placement of the
            // one before it.
            list->applyObjectTransform(transform, scale);
        }
        // The call stands left of the || so that it runs for every object; the other way round,
        // emission would stop after the first object that gave polygons.
        emitted = object.emitPolys(objectDetail, list, surfaceKey) || emitted;
    }
    return emitted;
}
