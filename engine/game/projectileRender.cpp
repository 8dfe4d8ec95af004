// Projectile: its translucent render image and the drawing of its shape, along its flight or
// turned to the camera, fading out at the end of its life.
#include "game/projectile.h"

#include "math/mathUtils.h"
#include "sceneGraph/sceneRenderPass.h"

namespace {

constexpr F32 InvisibleFade = 1.0f / 255.0f;

} // namespace

bool Projectile::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (!mLook.isNewRender(pass, stateKey)) {
        return false;
    }
    if (mHidden || mFadeValue <= InvisibleFade || !mLook.shapeInstance() ||
        !pass->isObjectVisible(this)) {
        return false;
    }
    ProjectileLook::queueImage(this, pass, U32(mProjectileData->getId()));
    return false;
}

void Projectile::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    Matrix44F placed = getRenderTransform();
    if (mProjectileData->turnToCamera) {
        const Point3F position = renderPosition();
        Point3F toCamera = pass->camera() - position;
        toCamera.normalize();
        mOrientationFromDirection(placed, toCamera);
        placed.setColumn(3, position);
    }
    mLook.drawShape(pass, placed, renderPosition(), mProjectileData->scale, mFadeValue);
}
