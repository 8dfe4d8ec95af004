// BoxConvex: a box in its owner's object space (centre and half extent) as a convex:
// corners, support points, the vertex, edge or face feature facing a direction, and its
// six faces as polygons. OrthoBoxConvex is the same box kept axis-aligned in the world:
// it takes only its owner's position.
#pragma once

#include "collision/convex.h"

// Corners are numbered by bits: bit 0 +x, bit 1 +y, bit 2 +z.
struct BoxCorner {
    U32 neighbours[3];
    U32 faces[3];
};
extern const BoxCorner BoxCornerTable[8];

// Each face's four corners, clockwise seen from outside, and its normal: the transform's
// column for axis, negated when negate is set.
struct BoxFace {
    U32 corners[4];
    U32 axis;
    bool negate;
};
extern const BoxFace BoxFaceTable[6];

class BoxConvex : public Convex {
public:
    // A feature plane within this distance of a neighbouring corner takes the neighbour
    // in: an edge or a face instead of a lone corner.
    static constexpr F32 FeatureBand = 0.1f;

    BoxConvex();

    Point3F supportVertex(const Point3F& direction) const override;
    void collectFeatures(const Matrix44F& transform, const Point3F& direction,
                         ConvexFeatureSet* feature) override;
    // The owner's transform and scale, then the eight corners and the six faces.
    void emitPolygons(AbstractPolyList* list) override;

    Point3F corner(U32 bits) const;
    // Centre and half extent of the owner's object box.
    void setFromBox(const Box3F& box);

    Point3F centre;
    Point3F halfExtent;

protected:
    // Used only by the axis-aligned kind.
    Matrix44F mTransform;

private:
    void addEdgeFeature(U32 corner0, U32 corner1, const Matrix44F& transform,
                        ConvexFeatureSet* feature) const;
    void addFaceFeature(U32 face, const Matrix44F& transform, ConvexFeatureSet* feature) const;
};

class OrthoBoxConvex : public BoxConvex {
public:
    // The owner's translation with no rotation.
    const Matrix44F& ownerTransform() override;
};
