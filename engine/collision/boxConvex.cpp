// BoxConvex and OrthoBoxConvex: corner and face tables, support points, features and
// polygons of a box.
#include "collision/boxConvex.h"

#include "collision/abstractPolyList.h"
#include "collision/convexFeatureSet.h"
#include "sim/sceneObject.h"

// Describes a box by its centre and half extents, with corners numbered by sign bits: 1 for +x, 2
// for +y, 4 for +z. A support query turns a direction into such a number; feature collection then
// checks which neighbouring corners lie about as far along the direction and adds a vertex, an
// edge or a face. The tables tie corners, neighbours and faces together, so their order matters: a
// corner's faces[0] holds neighbours 0 and 1, faces[1] holds 0 and 2, and faces[2] holds 1 and 2.
const BoxCorner BoxCornerTable[8] = {
    {{1, 2, 4}, {4, 0, 1}}, {{0, 3, 5}, {4, 0, 3}}, {{0, 3, 6}, {4, 1, 2}},
    {{1, 2, 7}, {4, 3, 2}}, {{0, 5, 6}, {0, 1, 5}}, {{1, 4, 7}, {0, 3, 5}},
    {{2, 4, 7}, {1, 2, 5}}, {{3, 5, 6}, {3, 2, 5}},
};

// Each row gives corners in winding order, the axis of the normal, and whether the normal points
// down that axis. The row number is also the surface key in emitPolygons and differs from the
// emitBox order: face 0 is y minimum here, z minimum there.
const BoxFace BoxFaceTable[6] = {
    {{0, 4, 5, 1}, 1, true},  // y minimum
    {{0, 2, 6, 4}, 0, true},  // x minimum
    {{3, 7, 6, 2}, 1, false}, // y maximum
    {{3, 1, 5, 7}, 0, false}, // x maximum
    {{0, 1, 3, 2}, 2, true},  // z minimum
    {{4, 6, 7, 5}, 2, false}, // z maximum
};

namespace {
// The corner whose bits are the signs of direction (0 counts as +).
U32 cornerFacing(const Point3F& direction) {
    // Direction (1, -2, 0) gives 1 + 0 + 4 = 5.
    return (direction.x >= 0.0f ? 1u : 0u) | (direction.y >= 0.0f ? 2u : 0u) |
           (direction.z >= 0.0f ? 4u : 0u);
}
} // namespace

BoxConvex::BoxConvex() {
    mType = BoxConvexType;
}

void BoxConvex::setFromBox(const Box3F& box) {
    centre = (box.min + box.max) * 0.5f;
    halfExtent = (box.max - box.min) * 0.5f;
}

Point3F BoxConvex::corner(U32 bits) const {
    return Point3F(centre.x + ((bits & 1) ? halfExtent.x : -halfExtent.x),
                   centre.y + ((bits & 2) ? halfExtent.y : -halfExtent.y),
                   centre.z + ((bits & 4) ? halfExtent.z : -halfExtent.z));
}

Point3F BoxConvex::supportVertex(const Point3F& direction) const {
    return corner(cornerFacing(direction));
}

// The direction is in the box's own space; transform is applied only to what is stored in the
// feature set.
void BoxConvex::collectFeatures(const Matrix44F& transform, const Point3F& direction,
                                ConvexFeatureSet* feature) {
    feature->material = 0;
    feature->object = mOwner;
    const U32 c = cornerFacing(direction);
    Point3F normal = direction;
    normal.normalize();
    const Point3F support = corner(c);
    const BoxCorner& row = BoxCornerTable[c];
    U32 near = 0;
    for (U32 i = 0; i < 3; ++i) {
        // With a unit normal this is a distance along the direction, so FeatureBand is a length.
        // For direction (0, 0, 1) the support is corner 7: neighbours 5 and 6 give 0, and
        // neighbour 3 lies a full box height below. If that exceeds the band, near is 6 and
        // faces[2], z maximum, is added.
        const F32 d = mDot(normal, corner(row.neighbours[i]) - support);
        if (d > -FeatureBand && d < FeatureBand) {
            near |= 1u << i;
        }
    }
    switch (near) {
    case 0: {
        Point3F vertex;
        transform.transformPointTo(support, vertex);
        feature->vertices.pushBack(vertex);
        break;
    }
    case 1:
    case 2:
    case 4:
        addEdgeFeature(c, row.neighbours[near == 1 ? 0 : near == 2 ? 1 : 2], transform, feature);
        break;
    case 3:
        addFaceFeature(row.faces[0], transform, feature);
        break;
    case 5:
        addFaceFeature(row.faces[1], transform, feature);
        break;
    case 6:
        addFaceFeature(row.faces[2], transform, feature);
        break;
    default:
        break;
    }
}

void BoxConvex::addEdgeFeature(U32 corner0, U32 corner1, const Matrix44F& transform,
                               ConvexFeatureSet* feature) const {
    // The set may already hold vertices, so the edge indices start from its current size.
    const U32 first = feature->vertices.size();
    Point3F vertex;
    transform.transformPointTo(corner(corner0), vertex);
    feature->vertices.pushBack(vertex);
    transform.transformPointTo(corner(corner1), vertex);
    feature->vertices.pushBack(vertex);
    feature->edges.pushBack({{first, first + 1}});
}

void BoxConvex::addFaceFeature(U32 face, const Matrix44F& transform,
                               ConvexFeatureSet* feature) const {
    const BoxFace& entry = BoxFaceTable[face];
    const U32 b = feature->vertices.size();
    for (U32 i = 0; i < 4; ++i) {
        Point3F vertex;
        transform.transformPointTo(corner(entry.corners[i]), vertex);
        feature->vertices.pushBack(vertex);
    }
    for (U32 i = 0; i < 4; ++i) {
        feature->edges.pushBack({{b + i, b + (i + 1) % 4}});
    }
    Point3F normal;
    // The box axis after the transform is that matrix column, so the normal has unit length only
    // if the column does.
    transform.getColumn(entry.axis, normal);
    if (entry.negate) {
        normal = -normal;
    }
    // The quad is split into two triangles along the diagonal from its first to its third corner,
    // both with the same normal.
    feature->faces.pushBack({normal, {b, b + 1, b + 2}});
    feature->faces.pushBack({normal, {b, b + 2, b + 3}});
}

void BoxConvex::emitPolygons(AbstractPolyList* list) {
    // The transform and scale must be in place before the points are appended, since corner gives
    // them in object space.
    list->applyObjectTransform(ownerTransform(), ownerScale());
    list->setCurrentObject(mOwner);
    U32 first = 0;
    for (U32 bits = 0; bits < 8; ++bits) {
        const U32 index = list->appendPoint(corner(bits));
        first = bits == 0 ? index : first;
    }
    for (U32 face = 0; face < 6; ++face) {
        const U32* corners = BoxFaceTable[face].corners;
        list->openPolygon(0, face);
        for (U32 i = 0; i < 4; ++i) {
            list->appendVertex(first + corners[i]);
        }
        list->usePlaneFromVertices(first + corners[0], first + corners[1], first + corners[2]);
        list->closePolygon();
    }
}

// Takes only the owner's translation, elements 3, 7 and 11, so the box ignores the owner's
// rotation. The result refers to a member that the next call rewrites, and mOwner must be set.
const Matrix44F& OrthoBoxConvex::ownerTransform() {
    const Matrix44F& owner = mOwner->getTransform();
    mTransform.m[3] = owner.m[3];
    mTransform.m[7] = owner.m[7];
    mTransform.m[11] = owner.m[11];
    return mTransform;
}
