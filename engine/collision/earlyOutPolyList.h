// EarlyOutPolyList: answers whether any emitted geometry reaches inside the caller's clip
// planes (at most 32), and ignores everything once the answer is yes.
#pragma once

#include "collision/abstractPolyList.h"
#include "collision/polygonClipTables.h"

class EarlyOutPolyList : public AbstractPolyList {
public:
    EarlyOutPolyList() = default;

    // True until some geometry was found inside.
    bool holdsNoPolygons() const override;
    // Once done, returns 0 and stores nothing. A point inside every clip plane ends the
    // collection.
    U32 appendPoint(const Point3F& point) override;
    U32 appendPlane(const Plane3F& plane) override;
    void openPolygon(U32 material, U32 surfaceKey) override;
    void usePlaneIndex(U32 index) override;
    void usePlane(const Plane3F& plane) override;
    void usePlaneFromVertices(U32 a, U32 b, U32 c) override;
    void appendVertex(U32 pointIndex) override;
    // Clips as ClippedPolyList does; a polygon that survives ends the collection.
    void closePolygon() override;
    Plane3F planeAt(U32 index) const override;

    // Clip planes are in list space; a 33rd is refused with an error line.
    bool addClipPlane(const Plane3F& plane) {
        return mTables.addClipPlane(plane, "EarlyOutPolyList");
    }
    void clearClipPlanes() { mTables.clearClipPlanes(); }
    void setCullNormal(const Point3F& normal) { mTables.cullNormal = normal; }

    // Empties the tables and starts a new collection; clip planes and cull normal stay.
    void reset();

private:
    PolygonClipTables mTables;
    bool mDone = false;
};
