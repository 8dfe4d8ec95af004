// EarlyOutPolyList: the clipping tables with a done flag that stops all further work.
#include "collision/earlyOutPolyList.h"

bool EarlyOutPolyList::holdsNoPolygons() const {
    return !mDone;
}

// A zero mask means that no clip plane has the point on its outside. The 0 returned once done is
// never looked up, because the methods that take point indices check mDone first.
U32 EarlyOutPolyList::appendPoint(const Point3F& point) {
    if (mDone) {
        return 0;
    }
    const U32 index = mTables.addVertex(toListSpace(point));
    if (mTables.vertices[index].outsideMask == 0) {
        mDone = true;
    }
    return index;
}

// Stored even once done, so that planeAt still finds the returned index.
U32 EarlyOutPolyList::appendPlane(const Plane3F& plane) {
    mTables.planes.pushBack(mapPlane(plane));
    return mTables.planes.size() - 1;
}

void EarlyOutPolyList::openPolygon(U32 material, U32 surfaceKey) {
    if (!mDone) {
        mTables.openPolygon(mCurrentObject, material, surfaceKey);
    }
}

void EarlyOutPolyList::usePlaneIndex(U32 index) {
    if (!mDone) {
        mTables.polygons.last().plane = mTables.planes[index];
    }
}

void EarlyOutPolyList::usePlane(const Plane3F& plane) {
    if (!mDone) {
        mTables.polygons.last().plane = mapPlane(plane);
    }
}

void EarlyOutPolyList::usePlaneFromVertices(U32 a, U32 b, U32 c) {
    if (!mDone) {
        mTables.setPlaneFromVertices(a, b, c);
    }
}

void EarlyOutPolyList::appendVertex(U32 pointIndex) {
    if (!mDone) {
        mTables.indices.pushBack(pointIndex);
    }
}

void EarlyOutPolyList::closePolygon() {
    // Catches a polygon that crosses the clip volume although none of its own points lies inside.
    if (!mDone && mTables.closeLastPolygon()) {
        mDone = true;
    }
}

Plane3F EarlyOutPolyList::planeAt(U32 index) const {
    return mTables.planes[index];
}

// The flag must be cleared along with the tables, or the next collection would ignore its
// geometry.
void EarlyOutPolyList::reset() {
    mTables.reset();
    mDone = false;
}
