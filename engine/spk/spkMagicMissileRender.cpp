// spkMagicMissile: its render image and the drawing of its shape along its flight.
#include "spk/spkMagicMissile.h"

#include "sceneGraph/sceneRenderPass.h"

bool spkMagicMissile::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (!mLook.isNewRender(pass, stateKey)) {
        return false;
    }
    if (!mLaunched || mDone || !mLook.shapeInstance() || !pass->isObjectVisible(this)) {
        return false;
    }
    ProjectileLook::queueImage(this, pass, U32(mMissileData->getId()));
    return false;
}

void spkMagicMissile::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    mLook.drawShape(pass, getRenderTransform(), renderPosition(), mMissileData->missileShapeScale,
                    1.0f);
}
