// PlaneExtractorPolyList: collects the distinct planes of the emitted polygons into a
// vector the caller owns; a plane within 100 units and about 20 degrees of an earlier one
// counts as that one.
#pragma once

#include "collision/abstractPolyList.h"
#include "core/vector.h"

class PlaneExtractorPolyList : public AbstractPolyList {
public:
    PlaneExtractorPolyList() = default;

    // Set before emitting; the planes are appended to it.
    void setPlaneList(Vector<Plane3F>* planes) { mPlaneList = planes; }

    // Always true: the list keeps no polygons.
    bool holdsNoPolygons() const override;
    U32 appendPoint(const Point3F& point) override;
    U32 appendPlane(const Plane3F& plane) override;
    // Appends the plane that the next plane operation sets.
    void openPolygon(U32 material, U32 surfaceKey) override;
    void usePlaneIndex(U32 index) override;
    void usePlane(const Plane3F& plane) override;
    void usePlaneFromVertices(U32 a, U32 b, U32 c) override;
    void appendVertex(U32 pointIndex) override;
    // Drops the new plane when it duplicates an earlier one.
    void closePolygon() override;
    Plane3F planeAt(U32 index) const override;

private:
    Vector<Point3F> mVertices;
    Vector<Plane3F> mPlanes;
    Vector<Plane3F>* mPlaneList = nullptr;
};
