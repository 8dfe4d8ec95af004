// ConcretePolyList: stores points, planes and polygons as emitted.
#include "collision/concretePolyList.h"

// Collects polygons into flat arrays: a polygon is a run of mIndices, and each index points into
// mVertices. Points and planes are mapped into list space as they enter, so a plane fetched by
// index or built from stored vertices is not mapped again. openPolygon must come first, because
// the plane, vertex and closing calls work on the last polygon.
bool ConcretePolyList::holdsNoPolygons() const {
    return false;
}

U32 ConcretePolyList::appendPoint(const Point3F& point) {
    mVertices.pushBack(toListSpace(point));
    return mVertices.size() - 1;
}

U32 ConcretePolyList::appendPlane(const Plane3F& plane) {
    mPlanes.pushBack(mapPlane(plane));
    return mPlanes.size() - 1;
}

void ConcretePolyList::openPolygon(U32 material, U32 surfaceKey) {
    mPolygons.pushBack(PolyListPolygon(mCurrentObject, material, surfaceKey, mIndices.size()));
}

void ConcretePolyList::usePlaneIndex(U32 index) {
    mPolygons.last().plane = mPlanes[index];
}

void ConcretePolyList::usePlane(const Plane3F& plane) {
    mPolygons.last().plane = mapPlane(plane);
}

void ConcretePolyList::usePlaneFromVertices(U32 a, U32 b, U32 c) {
    mPolygons.last().plane.setFromThreePoints(mVertices[a], mVertices[b], mVertices[c]);
}

void ConcretePolyList::appendVertex(U32 pointIndex) {
    mIndices.pushBack(pointIndex);
}

void ConcretePolyList::closePolygon() {
    PolyListPolygon& polygon = mPolygons.last();
    // Valid because vertices of one polygon are appended without a break: a start of 4 with 7
    // indices stored gives 3.
    polygon.vertexCount = mIndices.size() - polygon.vertexStart;
}

Plane3F ConcretePolyList::planeAt(U32 index) const {
    return mPlanes[index];
}

void ConcretePolyList::reset() {
    mPolygons.setSize(0);
    mVertices.setSize(0);
    mIndices.setSize(0);
    mPlanes.setSize(0);
}
