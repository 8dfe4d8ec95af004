// ClippedPolyList: a collector that clips every emitted polygon against the caller's
// planes (at most 32) and keeps what lies inside them, as one vertex, index and polygon
// table; polygons facing along the cull normal are dropped.
#pragma once

#include "collision/abstractPolyList.h"
#include "collision/polygonClipTables.h"

class ClippedPolyList : public AbstractPolyList {
public:
    ClippedPolyList() = default;

    bool holdsNoPolygons() const override;
    U32 appendPoint(const Point3F& point) override;
    U32 appendPlane(const Plane3F& plane) override;
    void openPolygon(U32 material, U32 surfaceKey) override;
    void usePlaneIndex(U32 index) override;
    void usePlane(const Plane3F& plane) override;
    void usePlaneFromVertices(U32 a, U32 b, U32 c) override;
    void appendVertex(U32 pointIndex) override;
    void closePolygon() override;
    Plane3F planeAt(U32 index) const override;

    // Clip planes are in list space; a 33rd is refused with an error line.
    bool addClipPlane(const Plane3F& plane) {
        return mTables.addClipPlane(plane, "ClippedPolyList");
    }
    void clearClipPlanes() { mTables.clearClipPlanes(); }
    const Vector<Plane3F>& clipPlanes() const { return mTables.clipPlanes(); }
    void setCullNormal(const Point3F& normal) { mTables.cullNormal = normal; }
    const Point3F& cullNormal() const { return mTables.cullNormal; }

    // Empties the tables for the next query; the clip planes and the cull normal stay.
    void reset() { mTables.reset(); }

    const Vector<PolyListPolygon>& polygons() const { return mTables.polygons; }
    const Vector<ClipVertex>& vertices() const { return mTables.vertices; }
    const Vector<U32>& indices() const { return mTables.indices; }

    // Draws the kept polygons: filled in translucent red, then outlined in grey.
    void debugDraw() const;

protected:
    PolygonClipTables mTables;
};
