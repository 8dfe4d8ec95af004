// ConcretePolyList: a collector that keeps every emitted polygon unclipped.
#pragma once

#include "collision/abstractPolyList.h"
#include "collision/polyListPolygon.h"
#include "core/vector.h"

// Gathers emitted polygons whole, for reading back through polygons(), vertices() and indices(). A
// reader takes vertexCount entries of indices() from a polygon's vertexStart and looks each one up
// in vertices().
class ConcretePolyList : public AbstractPolyList {
public:
    ConcretePolyList() = default;

    // Always false: the list never reports itself empty.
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

    // Empties the four arrays together, since polygons refer to indices and indices to vertices;
    // numbers returned by appendPoint and appendPlane before it no longer hold.
    void reset();

    const Vector<PolyListPolygon>& polygons() const { return mPolygons; }
    const Vector<Point3F>& vertices() const { return mVertices; }
    const Vector<U32>& indices() const { return mIndices; }

private:
    Vector<PolyListPolygon> mPolygons;
    Vector<Point3F> mVertices;
    Vector<U32> mIndices;
    Vector<Plane3F> mPlanes;
};
