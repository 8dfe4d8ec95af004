// ClippedPolyList: the emission operations over the clipping tables.
#include "collision/clippedPolyList.h"

// Passes each emission call on to the clipping tables, mapping incoming points and planes to list
// space first. A polygon is opened, given its plane and vertices, then closed; the plane setters
// write to the last polygon, so one must be open.
bool ClippedPolyList::holdsNoPolygons() const {
    return mTables.polygons.empty();
}

U32 ClippedPolyList::appendPoint(const Point3F& point) {
    return mTables.addVertex(toListSpace(point));
}

U32 ClippedPolyList::appendPlane(const Plane3F& plane) {
    mTables.planes.pushBack(mapPlane(plane));
    return mTables.planes.size() - 1;
}

void ClippedPolyList::openPolygon(U32 material, U32 surfaceKey) {
    mTables.openPolygon(mCurrentObject, material, surfaceKey);
}

// The stored plane was mapped by appendPlane, so it is copied without mapping it again.
void ClippedPolyList::usePlaneIndex(U32 index) {
    mTables.polygons.last().plane = mTables.planes[index];
}

void ClippedPolyList::usePlane(const Plane3F& plane) {
    mTables.polygons.last().plane = mapPlane(plane);
}

void ClippedPolyList::usePlaneFromVertices(U32 a, U32 b, U32 c) {
    mTables.setPlaneFromVertices(a, b, c);
}

void ClippedPolyList::appendVertex(U32 pointIndex) {
    mTables.indices.pushBack(pointIndex);
}

void ClippedPolyList::closePolygon() {
    mTables.closeLastPolygon();
}

// The result is in list space, not in the space the plane was given in.
Plane3F ClippedPolyList::planeAt(U32 index) const {
    return mTables.planes[index];
}
