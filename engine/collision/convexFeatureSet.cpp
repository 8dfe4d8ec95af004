// ConvexFeatureSet: vertex-face and edge-edge contacts between two features.
#include "collision/convexFeatureSet.h"

#include "collision/contactList.h"

#include <cmath>

namespace {
// Makes contacts from two facing features in three passes started by addContacts: vertices of A on
// faces of b, vertices of b on faces of A, then edges against edges. Normals follow one convention
// across the passes: the face normal of b, the reversed face normal of A, or the closest point on
// A minus that on b. Records name the object and material of b, and each pass stops adding once
// the list is full.
const F32 ParallelLimit = 0.00001f;
// Larger than a squared tolerance in use must be, so the range test in addEdgeEdgeContacts rejects
// it.
const F32 NoApproach = 1e10f;
} // namespace

bool isInsideEdge(const Point3F& p, const Point3F& a, const Point3F& b, const Point3F& n) {
    Point3F inward;
    // With clockwise winding this vector points out of the face, hence the negative test. For a =
    // (0,0,0), b = (0,1,0) and n = +z it is (-1,0,0); the point (0.2,0.2,0) gives -0.2 and is
    // inside, while a point on the edge gives 0 and is not.
    mCrossProduct(n, b - a, inward);
    return mDot(inward, p - a) < 0.0f;
}

F32 closestPointsOnSegments(const Point3F& p0, const Point3F& p1, const Point3F& q0,
                            const Point3F& q1, Point3F& onP, Point3F& onQ) {
    const Point3F d1 = p1 - p0;
    const Point3F d2 = q1 - q0;
    const Point3F r = p0 - q0;
    const F32 a = mDot(d1, d1);
    const F32 e = mDot(d2, d2);
    const F32 b = mDot(d1, d2);
    const F32 c = mDot(d1, r);
    const F32 f = mDot(d2, r);
    // Near zero for parallel segments and also for a segment of no length, so the divisions below
    // are skipped for both.
    const F32 denominator = std::fabs(a * e - b * b);
    if (denominator < ParallelLimit) {
        return NoApproach;
    }
    const F32 s = (b * f - c * e) / denominator;
    const F32 t = (a * f - b * c) / denominator;
    // Parameters are not clamped to the ends, and onP and onQ stay unwritten on this return. Unit
    // segments crossing at their middles, one unit apart, give s = t = 0.5 and a squared distance
    // of 1.
    if (s < 0.0f || s > 1.0f || t < 0.0f || t > 1.0f) {
        return NoApproach;
    }
    onP = p0 + d1 * s;
    onQ = q0 + d2 * t;
    return (r + d1 * s - d2 * t).lengthSquared();
}

void ConvexFeatureSet::clear() {
    vertices.setSize(0);
    edges.setSize(0);
    faces.setSize(0);
    material = 0;
    object = nullptr;
}

bool ConvexFeatureSet::containsPoint(const Point3F& p) const {
    for (const Face& face : faces) {
        // Only the sign matters, so normals of any length work, and one vertex is enough to place
        // the plane.
        if (mDot(face.normal, p - vertices[face.vertex[0]]) > 0.0f) {
            return false;
        }
    }
    return true;
}

void ConvexFeatureSet::addContacts(const ConvexFeatureSet& b, ContactList* list,
                                   F32 tolerance) const {
    for (const Point3F& vertex : vertices) {
        b.addVertexFaceContacts(vertex, list, false, tolerance);
    }
    for (const Point3F& vertex : b.vertices) {
        // The call below runs on A and stamps the records with A's object and material, so those
        // added from this index on are rewritten to name b.
        const S32 first = list->count;
        addVertexFaceContacts(vertex, list, true, tolerance);
        for (S32 i = first; i < list->count; ++i) {
            list->records[i].material = b.material;
            list->records[i].object = b.object;
        }
    }
    for (const Edge& edge : edges) {
        // Called on b, so its object and material go into the records without rewriting.
        b.addEdgeEdgeContacts(*this, vertices[edge.vertex[0]], vertices[edge.vertex[1]], list,
                              tolerance);
    }
}

void ConvexFeatureSet::addVertexFaceContacts(const Point3F& point, ContactList* list, bool flip,
                                             F32 tolerance) const {
    for (const Face& face : faces) {
        // Checked for each face because append returns null on a full list and the result is
        // dereferenced below.
        if (list->isFull()) {
            return;
        }
        const Point3F& a = vertices[face.vertex[0]];
        const Point3F& b = vertices[face.vertex[1]];
        const Point3F& c = vertices[face.vertex[2]];
        const F32 height = mDot(face.normal, point - a);
        // The band has two sides: a tolerance of 0.1 accepts heights from -0.1 to 0.1, so slightly
        // sunken points count too.
        if (height < -tolerance || height > tolerance) {
            continue;
        }
        if (!isInsideEdge(point, a, b, face.normal) || !isInsideEdge(point, b, c, face.normal) ||
            !isInsideEdge(point, c, a, face.normal)) {
            continue;
        }
        Collision& contact = *list->append();
        contact.point = point;
        contact.normal = flip ? -face.normal : face.normal;
        contact.material = material;
        contact.object = object;
        contact.distance = height;
    }
}

void ConvexFeatureSet::addEdgeEdgeContacts(const ConvexFeatureSet& a, const Point3F& s0,
                                           const Point3F& s1, ContactList* list,
                                           F32 tolerance) const {
    for (const Edge& edge : edges) {
        if (list->isFull()) {
            return;
        }
        Point3F onSegment;
        Point3F onEdge;
        const F32 squared = closestPointsOnSegments(s0, s1, vertices[edge.vertex[0]],
                                                    vertices[edge.vertex[1]], onSegment, onEdge);
        // Crossing edges (distance 0) give no normal to push along.
        if (squared > tolerance * tolerance || squared <= 0.0f) {
            continue;
        }
        const F32 length = std::sqrt(squared);
        const Point3F normal = (onSegment - onEdge) * (1.0f / length);
        // The sign tells depth from gap: a squared distance of 0.04 gives 0.2, or -0.2 when either
        // closest point lies inside the other feature.
        const F32 distance = containsPoint(onSegment) || a.containsPoint(onEdge) ? -length : length;
        Collision& contact = *list->append();
        contact.point = onSegment;
        contact.normal = normal;
        contact.material = material;
        contact.object = object;
        contact.distance = distance;
    }
}
