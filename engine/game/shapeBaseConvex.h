// ShapeBaseConvex: one collision detail of a shape object (a shape-based object, or a static
// mission shape) as a convex of the collision system: its support points and features come
// from the detail's convex data, placed by the node that carries the detail's first mesh;
// its polygons are the detail's meshes.
#pragma once

#include "collision/convex.h"
#include "math/mBox.h"
#include "math/mMatrix.h"

class SceneObject;
class ShapeBase;
class TSShapeInstance;

class ShapeBaseConvex : public Convex {
public:
    // The owner's shape instance, or null.
    typedef TSShapeInstance* (*ShapeInstanceOf)(SceneObject* owner);

    // Detail slot hullId (0..7) of the owner's shape; box is the detail's unscaled bounds.
    ShapeBaseConvex(ShapeBase* owner, U32 hullId, const Box3F& box);
    // The same for another owner of a shape instance, with its convex type.
    ShapeBaseConvex(SceneObject* owner, ShapeInstanceOf instanceOf, U32 type, U32 hullId,
                    const Box3F& box);

    // The transform of the node of the detail's first mesh, or null.
    static const Matrix44F* firstMeshNode(TSShapeInstance& instance, S32 detail);

    // The override, else the owner's transform, times the node transform when there is one.
    const Matrix44F& ownerTransform() override;
    Box3F boundsUnder(const Matrix44F& transform, const Point3F& scale) const override;
    Box3F objectBounds() const override;
    Point3F supportVertex(const Point3F& direction) const override;
    void collectFeatures(const Matrix44F& transform, const Point3F& direction,
                         ConvexFeatureSet* feature) override;
    void emitPolygons(AbstractPolyList* list) override;

    U32 hullId() const { return mHullId; }
    // The transform of the node of the detail's first mesh (null: none); kept by the
    // owner's shape instance, which outlives the convex.
    void setNodeTransform(const Matrix44F* transform) { mNodeTransform = transform; }
    void setTransformOverride(const Matrix44F* transform) { mTransformOverride = transform; }

private:
    // The index in the detail's convex data of the support vertex along direction; -1 when
    // the detail has none.
    S32 supportIndex(const Point3F& direction) const;

    ShapeInstanceOf mInstanceOf;
    U32 mHullId;
    Box3F mBox;
    const Matrix44F* mNodeTransform = nullptr;
    const Matrix44F* mTransformOverride = nullptr;
    Matrix44F mPlaced;
};
