// TSMesh geometry queries over one frame: the bounds under a transform and the convex
// feature (vertices, faces, edges) the collision code reads.
#include "ts/tsMesh.h"

#include "collision/convexFeatureSet.h"
#include "math/mPlane.h"

#include <cmath>

namespace {

// Context passed through forEachTriangle to addFeatureTriangle. base is the size of the feature's
// vertex list before this mesh was added, and turns a frame-relative index into a feature index:
// with base 8, triangle (0, 1, 2) becomes (8, 9, 10).
struct FeatureBuild {
    ConvexFeatureSet* features;
    U32 base;
    U32 vertexCount;
};

void addEdgeOnce(ConvexFeatureSet& features, U32 a, U32 b) {
    // The lower index goes first, so an edge met as (5, 2) in one triangle and (2, 5) in its
    // neighbour compares equal. The search is linear, so the cost grows with the square of the
    // edge count.
    const ConvexFeatureSet::Edge edge = {{a < b ? a : b, a < b ? b : a}};
    for (const ConvexFeatureSet::Edge& existing : features.edges) {
        if (existing.vertex[0] == edge.vertex[0] && existing.vertex[1] == edge.vertex[1]) {
            return;
        }
    }
    features.edges.pushBack(edge);
}

void addFeatureTriangle(U32 a, U32 b, U32 c, void* user) {
    FeatureBuild& build = *static_cast<FeatureBuild*>(user);
    // Tested before base is added; otherwise a bad index could select a vertex missing from the
    // list.
    if (a >= build.vertexCount || b >= build.vertexCount || c >= build.vertexCount) {
        return;
    }
    ConvexFeatureSet& features = *build.features;
    ConvexFeatureSet::Face face;
    face.vertex[0] = build.base + a;
    face.vertex[1] = build.base + b;
    face.vertex[2] = build.base + c;
    // The plane comes from the transformed vertices, so the normal is in the target space and its
    // direction follows the triangle's vertex order.
    Plane3F plane;
    plane.setFromThreePoints(features.vertices[face.vertex[0]], features.vertices[face.vertex[1]],
                             features.vertices[face.vertex[2]]);
    face.normal = Point3F(plane.x, plane.y, plane.z);
    features.faces.pushBack(face);
    addEdgeOnce(features, face.vertex[0], face.vertex[1]);
    addEdgeOnce(features, face.vertex[1], face.vertex[2]);
    addEdgeOnce(features, face.vertex[2], face.vertex[0]);
}

} // namespace

// Appends one frame to the feature set without clearing it, so several meshes can be gathered in
// one set. A frame outside the vertex array adds nothing.
void TSMesh::collectFeatureVerts(S32 frame, const Matrix44F& transform, const Point3F& scale,
                                 ConvexFeatureSet* features) {
    const U32 first = U32(frame) * U32(vertsPerFrame);
    if (frame < 0 || vertsPerFrame <= 0 || first + U32(vertsPerFrame) > verts.size()) {
        return;
    }
    FeatureBuild build = {features, features->vertices.size(), U32(vertsPerFrame)};
    // All vertices must be in place before the triangle walk, since addFeatureTriangle reads them
    // back to build planes.
    for (U32 i = 0; i < U32(vertsPerFrame); ++i) {
        Point3F point;
        transform.transformPointTo(verts[first + i], point);
        features->vertices.pushBack(point);
    }
    forEachTriangle(primitives.address, primitives.count, indices.address, indices.count,
                    addFeatureTriangle, &build);
}

// A negative frame covers the vertices of all frames. A frame that does not fit in the array
// leaves a zero box, centre and radius.
void TSMesh::computeBounds(const Matrix44F& transform, Box3F& outBox, S32 frame, Point3F* outCenter,
                           F32* outRadius) {
    U32 first = 0;
    U32 count = verts.size();
    if (frame >= 0) {
        first = U32(frame) * U32(vertsPerFrame > 0 ? vertsPerFrame : 0);
        count = vertsPerFrame > 0 && first + U32(vertsPerFrame) <= verts.size() ? vertsPerFrame : 0;
    }
    outBox = Box3F(Point3F(0, 0, 0), Point3F(0, 0, 0));
    Point3F center(0, 0, 0);
    F32 radius = 0.0f;
    for (U32 i = 0; i < count; ++i) {
        Point3F point;
        transform.transformPointTo(verts[first + i], point);
        // Starting from the first point keeps the origin out of a box that does not contain it.
        if (i == 0) {
            outBox = Box3F(point, point);
        }
        outBox.min.keepMinimum(point);
        outBox.max.keepMaximum(point);
    }
    if (count > 0) {
        center = (outBox.min + outBox.max) * 0.5f;
        // The radius needs the finished box's centre, hence a second pass. Points (0, 0, 0), (4,
        // 0, 0) and (0, 2, 0) give centre (2, 1, 0) and radius about 2.24.
        for (U32 i = 0; i < count; ++i) {
            Point3F point;
            transform.transformPointTo(verts[first + i], point);
            const F32 distance = (point - center).length();
            radius = distance > radius ? distance : radius;
        }
    }
    if (outCenter) {
        *outCenter = center;
    }
    if (outRadius) {
        *outRadius = radius;
    }
}
