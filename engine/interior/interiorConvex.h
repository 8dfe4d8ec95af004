// InteriorConvex: the collision primitive of one convex hull of an interior, answering from
// the hull's pre-built feature strings (per vertex) and poly-list string (per hull).
#pragma once

#include "collision/convex.h"
#include "math/mBox.h"
#include "math/mPoint.h"
#include "platform/types.h"

class Interior;

class InteriorConvex : public Convex {
public:
    InteriorConvex();

    // The hull's box scaled per axis, then carried by transform, axis-aligned.
    Box3F boundsUnder(const Matrix44F& transform, const Point3F& scale) const override;
    // The hull's world box under the owner's transform and scale.
    Box3F objectBounds() const override;
    // The first hull vertex with the largest dot product with direction (object space).
    Point3F supportVertex(const Point3F& direction) const override;
    // The vertices, edges and fan triangles of the support vertex's feature string.
    void collectFeatures(const Matrix44F& transform, const Point3F& direction,
                         ConvexFeatureSet* feature) override;
    // The hull's planes, then the points and polygons of the plane groups the list accepts.
    void emitPolygons(AbstractPolyList* list) override;

    // k >= 0: hull k of the regular set; k < 0: hull -k - 1 of the vehicle set.
    S32 hullIndex = 0;
    Box3F bounds; // the hull's box, interior object space
    Interior* interior = nullptr; // not owned

private:
    struct Tables;
    Tables tables() const;
    // The position in the hull's vertex list of the support vertex, products one by one.
    U32 supportPosition(const Point3F& direction) const;
};
