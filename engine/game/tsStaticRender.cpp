// TSStatic's drawing: a pending swatch first, then the placed shape's images, at most once
// per pass and key, while the scene finds the object visible.
#include "game/tsStatic.h"

#include "game/placedShapeDraw.h"
#include "game/sceneDetail.h"
#include "sceneGraph/sceneRenderPass.h"

bool TSStatic::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    applyPendingSku();
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (mShapeDetail && pass->isObjectVisible(this)) {
        PlacedShapeDraw::queueImages(this, *mShapeDetail, pass, mSortKey);
    }
    return false;
}

void TSStatic::renderImage(SceneRenderPass* pass, SceneRenderImage* image) {
    if (mShapeDetail) {
        PlacedShapeDraw::drawImage(this, *mShapeDetail, pass, image);
    }
}
