// The detail choice of the shapes that world objects and effects draw: a shape instance seen
// by the render-quality manager, and the two calls that pick and apply a detail level for a
// scene render against the global detail settings; the same for a separately drawn part of
// a shape; and the finest detail kept for the member's own avatar.
#pragma once

#include "sceneGraph/renderQualityManager.h"

#include <memory>

class ShapePart;
class TSShapeInstance;

// Lets the render-quality manager choose and apply a shape instance's detail.
class ShapeInstanceDetail : public RenderDetailTarget {
public:
    explicit ShapeInstanceDetail(TSShapeInstance* instance) : mInstance(instance) {}

    S32 selectDetailFor(F32 adjustedDistance) override;
    F32 currentIntraDetail() const override;
    void setCurrentDetail(S32 detail, F32 intraDetail) override;
    void clearSmallestVisibleSize() override;

    TSShapeInstance* instance() const { return mInstance; }

private:
    TSShapeInstance* mInstance;
};

// Lets the render-quality manager choose and apply a shape part's detail.
class ShapePartDetail : public RenderDetailTarget {
public:
    explicit ShapePartDetail(ShapePart* part) : mPart(part) {}

    S32 selectDetailFor(F32 adjustedDistance) override;
    F32 currentIntraDetail() const override;
    void setCurrentDetail(S32 detail, F32 intraDetail) override;

    ShapePart* part() const { return mPart; }

private:
    ShapePart* mPart;
};

// The level chosen for the distance and inverse scale, applied to the instance; negative
// when nothing is drawn (also without a render-quality manager).
S32 selectDetailForScene(RenderDetailTarget* shape, F32 distance, F32 inverseScale);
S32 selectPartDetailForScene(RenderDetailTarget* part, F32 distance, F32 inverseScale);

// While it lives, the shape system's screen error is 0.001 when finest is set: the member's
// own avatar, and what it rides, keep their finest detail.
class FinestDetailScope {
public:
    explicit FinestDetailScope(bool finest);
    ~FinestDetailScope();
    FinestDetailScope(const FinestDetailScope&) = delete;
    FinestDetailScope& operator=(const FinestDetailScope&) = delete;

private:
    F32 mSavedScreenError;
};

// The instance's target kept in holder, made anew for a new instance.
ShapeInstanceDetail* detailTargetFor(std::unique_ptr<ShapeInstanceDetail>& holder,
                                     TSShapeInstance* instance);
