// TSStaticConvex: the collision primitive of one collision detail of a static mission shape,
// answering from the detail's convex hull data.
#pragma once

#include "collision/convex.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "platform/types.h"
#include "ts/tsShape.h"

class TSStatic;

class TSStaticConvex : public Convex {
public:
    TSStaticConvex(TSStatic* owner, U32 hull, const Box3F& box);

    // The owner's transform, times the node transform of the detail's first mesh.
    const Matrix44F& ownerTransform() override;
    Box3F boundsUnder(const Matrix44F& transform, const Point3F& scale) const override;
    Box3F objectBounds() const override;
    // The first hull point with the largest dot product with direction.
    Point3F supportVertex(const Point3F& direction) const override;
    // The support vertex's neighbourhood in the hull data: its vertices, edges and faces.
    void collectFeatures(const Matrix44F& transform, const Point3F& direction,
                         ConvexFeatureSet* feature) override;
    // The detail's meshes under the owner's transform and scale.
    void emitPolygons(AbstractPolyList* list) override;

    U32 hull() const { return mHull; }

private:
    // The position of the support vertex in the hull's vertex list.
    U32 supportIndex(const Point3F& direction) const;
    const TSShape::ConvexHullAccelerator* hullData() const;

    TSStatic* mStatic;
    U32 mHull;           // collision detail number, 0..7
    Box3F mBox;          // object space
    bool mHasNodeTransform = false;
    Matrix44F mNodeTransform;
    Matrix44F mTransform;
};
