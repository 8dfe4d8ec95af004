// spkMagicMissile: its render image and the drawing of its shape along its flight.
#include "spk/spkMagicMissile.h"

#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "ts/tsShapeInstance.h"

bool spkMagicMissile::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!mLaunched || mDone || !mShapeInstance || !pass->isObjectVisible(this)) {
        return false;
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::Point;
    image->textureKey = U32(mMissileData->getId());
    pass->setImageSortPoint(this, image);
    pass->queueImage(image);
    return false;
}

void spkMagicMissile::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Point3F& scale = mMissileData->missileShapeScale;
    glScalef(scale.x, scale.y, scale.z);
    const Point3F position = renderPosition();
    const F32 distance = (position - pass->camera()).length();
    mShapeInstance->selectDetail(mShapeInstance->chooseDetailForDistance(distance), 0.0f);
    const F32 fog = pass->fogAmount(distance, position.z - pass->camera().z);
    TSShapeInstance::prepareFogTexture(fog, pass->fogColor());
    mShapeInstance->setFadeAlpha(1.0f);
    mShapeInstance->renderCurrent(&scale);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
