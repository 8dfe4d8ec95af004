// The detail choice of drawn shapes through the render-quality manager.
#include "game/sceneDetail.h"

#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsShapePart.h"

// The distance arrives already adjusted by the caller; the instance only turns it into a level.
S32 ShapeInstanceDetail::selectDetailFor(F32 adjustedDistance) {
    return mInstance->chooseDetailForDistance(adjustedDistance);
}

F32 ShapeInstanceDetail::currentIntraDetail() const {
    return mInstance->currentDetailFraction();
}

void ShapeInstanceDetail::setCurrentDetail(S32 detail, F32 intraDetail) {
    mInstance->selectDetail(detail, intraDetail);
}

// The write goes to the shape and not to this instance, so other instances of the same shape see
// the zero too. An instance without a shape is left alone.
void ShapeInstanceDetail::clearSmallestVisibleSize() {
    if (TSShape* shape = mInstance->getShape()) {
        shape->smallestVisibleSize = 0.0f;
    }
}

S32 ShapePartDetail::selectDetailFor(F32 adjustedDistance) {
    return mPart->selectDetail(adjustedDistance);
}

F32 ShapePartDetail::currentIntraDetail() const {
    return mPart->intraDetail;
}

void ShapePartDetail::setCurrentDetail(S32 detail, F32 intraDetail) {
    mPart->setCurrentDetail(detail, intraDetail);
}

namespace {
constexpr F32 FinestScreenError = 0.001f;
} // namespace

// The old value is saved in the initializer list, before the body can overwrite it. Scopes may
// nest: each one puts back what it found.
FinestDetailScope::FinestDetailScope(bool finest)
    : mSavedScreenError(TSShapeInstance::smScreenError) {
    if (finest) {
        TSShapeInstance::smScreenError = FinestScreenError;
    }
}

// The saved value is written back even when finest was false, so a change made to smScreenError
// during the scope does not outlast it.
FinestDetailScope::~FinestDetailScope() {
    TSShapeInstance::smScreenError = mSavedScreenError;
}

S32 selectDetailForScene(RenderDetailTarget* shape, F32 distance, F32 inverseScale) {
    RenderQualityManager* manager = RenderQualityManager::instance();
    if (!manager || !shape) {
        return -1;
    }
    return manager->adjustForFrameRate(shape, distance, inverseScale,
                                       RenderQualityManager::currentSettings());
}

// This differs from selectDetailForScene only in the manager call, choosePartDetail. Without a
// manager or a part it returns -1.
S32 selectPartDetailForScene(RenderDetailTarget* part, F32 distance, F32 inverseScale) {
    RenderQualityManager* manager = RenderQualityManager::instance();
    if (!manager || !part) {
        return -1;
    }
    return manager->choosePartDetail(part, distance, inverseScale,
                                     RenderQualityManager::currentSettings());
}

// The holder owns the target. The returned pointer stays good until the holder is reset or this is
// called with another instance, which destroys the old target.
ShapeInstanceDetail* detailTargetFor(std::unique_ptr<ShapeInstanceDetail>& holder,
                                     TSShapeInstance* instance) {
    if (!holder || holder->instance() != instance) {
        holder = std::make_unique<ShapeInstanceDetail>(instance);
    }
    return holder.get();
}
