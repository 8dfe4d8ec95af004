// ConvexFeatureSet: the feature of a convex that faces a direction (a vertex, an edge or
// a face), in world space, and the contacts two such features make: vertex against face
// and edge against edge.
//
// Faces are triangles wound clockwise seen from the side their normal points to; the
// normals need not be unit length.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"
#include "platform/types.h"

class SceneObject;
struct ContactList;

class ConvexFeatureSet {
public:
    struct Edge {
        U32 vertex[2];
    };
    struct Face {
        Point3F normal;
        U32 vertex[3];
    };

    // Contacts of this feature (A) with b: A's vertices on b's faces, b's vertices on A's
    // faces (normals reversed, b's object and material) and A's edges against b's edges.
    void addContacts(const ConvexFeatureSet& b, ContactList* list, F32 tolerance) const;
    // A contact for each face the point lies within tolerance of and inside the edges of.
    void addVertexFaceContacts(const Point3F& point, ContactList* list, bool flip,
                               F32 tolerance) const;
    // A contact for each edge of this feature that the segment s0-s1 of a passes within
    // tolerance of; its distance is negative when the closest points lie inside.
    void addEdgeEdgeContacts(const ConvexFeatureSet& a, const Point3F& s0, const Point3F& s1,
                             ContactList* list, F32 tolerance) const;
    // Behind or on every face plane (a feature without faces contains every point).
    bool containsPoint(const Point3F& p) const;

    void clear();

    Vector<Point3F> vertices;
    Vector<Edge> edges;
    Vector<Face> faces;
    U32 material = 0;
    SceneObject* object = nullptr;
};

// The squared distance between the segments p0-p1 and q0-q1, with the closest points on
// each; 1e10 when the segments are parallel or the closest points of their lines lie
// beyond an end of either.
F32 closestPointsOnSegments(const Point3F& p0, const Point3F& p1, const Point3F& q0,
                            const Point3F& q1, Point3F& onP, Point3F& onQ);

// Whether p lies strictly on the inner side of the edge a-b of a face with normal n.
bool isInsideEdge(const Point3F& p, const Point3F& a, const Point3F& b, const Point3F& n);
