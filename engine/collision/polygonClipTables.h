// PolygonClipTables: the vertex, index, polygon and plane tables of a collector that clips
// polygons against caller-given planes, with the one clipping routine that
// ClippedPolyList and EarlyOutPolyList share.
//
// Each vertex carries an outside mask: bit i is set when the vertex lies strictly outside
// clip plane i (n . p + d > 0). The masks are 32 bits wide, so at most 32 clip planes take
// part; a further plane is refused.
#pragma once

#include "collision/polyListPolygon.h"
#include "core/vector.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

struct ClipVertex {
    Point3F point;
    U32 outsideMask = 0;
};

// Clips the loop [loopStart, loopEnd) of indices against planes[k] (Sutherland-Hodgman,
// walking from the loop's last vertex): a vertex whose mask holds bit k is outside and
// dropped, and each edge whose end masks differ in bit k gets a new vertex on the plane,
// masked with the first plane j > k among laterPlanes that it lies outside (n . p + d > 0).
// The new loop is appended to indices; false when it has fewer than 3 vertices.
bool clipPolygonLoop(Vector<ClipVertex>& vertices, Vector<U32>& indices,
                     const Vector<Plane3F>& planes, U32 k, U32 laterPlanes, U32& loopStart,
                     U32& loopEnd);

class PolygonClipTables {
public:
    static constexpr U32 MaxClipPlanes = 32;

    // False, with an error line naming owner, when 32 planes are there already.
    bool addClipPlane(const Plane3F& plane, const char* owner);
    void clearClipPlanes() { mClipPlanes.clear(); }
    const Vector<Plane3F>& clipPlanes() const { return mClipPlanes; }

    // The bits of the clip planes the list-space point lies outside.
    U32 outsideMask(const Point3F& point) const;
    // Stores a list-space point with its mask; returns its index.
    U32 addVertex(const Point3F& point);
    // Appends a polygon record for the current object; its range starts at the index end.
    void openPolygon(SceneObject* object, U32 material, U32 surfaceKey);
    // The last polygon's plane through three stored vertices.
    void setPlaneFromVertices(U32 a, U32 b, U32 c);
    // Culls and clips the last polygon; true when it is kept (with at least 3 vertices,
    // or all of its vertices inside every clip plane).
    bool closeLastPolygon();
    // Empties the polygons, vertices, indices and planes; the clip planes and the cull
    // normal stay.
    void reset();

    Vector<PolyListPolygon> polygons;
    Vector<ClipVertex> vertices;
    Vector<U32> indices;
    Vector<Plane3F> planes;
    // A closed polygon whose normal has a positive dot with it is dropped; zero culls none.
    Point3F cullNormal;

private:
    void dropLastPolygon();

    Vector<Plane3F> mClipPlanes;
};
