// PlaneExtractorPolyList: one output plane per polygon, duplicates removed at closing.
#include "collision/planeExtractorPolyList.h"

#include <cmath>

namespace {
// Planes this close in distance and direction (about 20 degrees) count as one.
const F32 DuplicateDistance = 100.0f;
const F32 DuplicateCosine = 0.9397f;
} // namespace

bool PlaneExtractorPolyList::holdsNoPolygons() const {
    return true;
}

U32 PlaneExtractorPolyList::appendPoint(const Point3F& point) {
    // Points are stored in list space, so a plane later built from three of them needs no further
    // mapping.
    mVertices.pushBack(toListSpace(point));
    return mVertices.size() - 1;
}

U32 PlaneExtractorPolyList::appendPlane(const Plane3F& plane) {
    // Mapping happens once here; usePlaneIndex then copies the stored plane as it is.
    mPlanes.pushBack(mapPlane(plane));
    return mPlanes.size() - 1;
}

void PlaneExtractorPolyList::openPolygon(U32 material, U32 surfaceKey) {
    // The placeholder keeps the last entry free for this polygon, and the plane operations
    // overwrite that entry. A plane list must have been set before this.
    mPlaneList->pushBack(Plane3F());
}

void PlaneExtractorPolyList::usePlaneIndex(U32 index) {
    mPlaneList->last() = mPlanes[index];
}

void PlaneExtractorPolyList::usePlane(const Plane3F& plane) {
    mPlaneList->last() = mapPlane(plane);
}

void PlaneExtractorPolyList::usePlaneFromVertices(U32 a, U32 b, U32 c) {
    mPlaneList->last().setFromThreePoints(mVertices[a], mVertices[b], mVertices[c]);
}

void PlaneExtractorPolyList::appendVertex(U32 pointIndex) {}

void PlaneExtractorPolyList::closePolygon() {
    Vector<Plane3F>& planes = *mPlaneList;
    const Plane3F& latest = planes.last();
    // The bound leaves out the new plane itself. Planes already in the caller's vector are
    // compared too: with equal normals, d values of 40 and -30 differ by 70, so the later plane is
    // dropped.
    for (U32 i = 0; i + 1 < planes.size(); ++i) {
        const Plane3F& earlier = planes[i];
        if (std::fabs(earlier.d - latest.d) < DuplicateDistance &&
            mDot(earlier.normal(), latest.normal()) > DuplicateCosine) {
            planes.popBack();
            return;
        }
    }
}

Plane3F PlaneExtractorPolyList::planeAt(U32 index) const {
    return mPlanes[index];
}
