// Projectile: its translucent render image and the drawing of its shape, along its flight or
// turned to the camera, fading out at the end of its life.
#include "game/projectile.h"

#include "dgl/viewGL.h"
#include "math/mathUtils.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "ts/tsShapeInstance.h"

namespace {

constexpr F32 InvisibleFade = 1.0f / 255.0f;

} // namespace

bool Projectile::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (mHidden || mFadeValue <= InvisibleFade || !mShapeInstance || !pass->isObjectVisible(this)) {
        return false;
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::Point;
    image->textureKey = U32(mProjectileData->getId());
    pass->setImageSortPoint(this, image);
    pass->queueImage(image);
    return false;
}

void Projectile::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    Matrix44F placed = getRenderTransform();
    if (mProjectileData->turnToCamera) {
        const Point3F position = renderPosition();
        Point3F toCamera = pass->camera() - position;
        toCamera.normalize();
        mOrientationFromDirection(placed, toCamera);
        placed.setColumn(3, position);
    }
    ViewGL::multiplyCurrentMatrix(placed);
    const Point3F& scale = mProjectileData->scale;
    glScalef(scale.x, scale.y, scale.z);
    const Point3F position = renderPosition();
    const F32 distance = (position - pass->camera()).length();
    mShapeInstance->selectDetail(mShapeInstance->chooseDetailForDistance(distance), 0.0f);
    const F32 fog = pass->fogAmount(distance, position.z - pass->camera().z);
    if (mFadeValue < 1.0f) {
        TSShapeInstance::prepareFogTexture(0.0f, pass->fogColor());
        mShapeInstance->setFadeAlpha((1.0f - fog) * mFadeValue);
    } else {
        TSShapeInstance::prepareFogTexture(fog, pass->fogColor());
        mShapeInstance->setFadeAlpha(1.0f);
    }
    mShapeInstance->renderCurrent(&scale);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
