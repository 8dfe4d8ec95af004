// TSStatic's drawing: an opaque and a translucent image per pass, each drawing only its own
// meshes of the detail chosen for the distance, lit by the lighting record and fogged.
#include "game/tsStatic.h"

#include "dgl/viewGL.h"
#include "game/gameBase.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "ts/tsShapeInstance.h"

namespace {

constexpr F32 MinDistance = 0.01f;
constexpr F32 FoggedOut = 0.99f;

F32 largestComponent(const Point3F& p) {
    F32 largest = p.x > p.y ? p.x : p.y;
    return largest > p.z ? largest : p.z;
}

F32 cameraDistance(SceneRenderPass* pass, SceneObject* object) {
    const F32 distance = (object->renderPosition() - pass->camera()).length();
    return distance < MinDistance ? MinDistance : distance;
}

} // namespace

bool TSStatic::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    applyPendingSku();
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!mShapeInstance || !pass->isObjectVisible(this)) {
        return false;
    }
    const F32 distance = cameraDistance(pass, this);
    if (pass->fogAmount(distance, renderPosition().z - pass->camera().z) > FoggedOut) {
        return false;
    }
    const F32 scale = largestComponent(getScale());
    const F32 invScale = scale > 0.0f ? 1.0f / scale : 1.0f;
    const S32 detail = mShapeInstance->chooseDetailForDistance(distance * invScale);
    if (detail < 0) {
        return false;
    }
    mShapeInstance->selectDetail(detail, 1.0f);
    if (mShapeInstance->anyOpaqueInFirstDetail()) {
        auto* image = new SceneRenderImage;
        image->obj = this;
        image->textureKey = mSortKey;
        pass->queueImage(image);
    }
    if (mShapeInstance->anyTranslucentInFirstDetail()) {
        auto* image = new SceneRenderImage;
        image->obj = this;
        image->isTranslucent = true;
        image->sortType = SceneRenderImage::Point;
        image->textureKey = mSortKey;
        pass->setImageSortPoint(this, image);
        pass->queueImage(image);
    }
    return false;
}

void TSStatic::renderImage(SceneRenderPass* pass, SceneRenderImage* image) {
    if (!mShapeInstance) {
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    setupLights();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    glScalef(mObjScale.x, mObjScale.y, mObjScale.z);

    const F32 distance = cameraDistance(pass, this);
    mShapeInstance->environmentMap = pass->getEnvironmentMap();
    mShapeInstance->setFadeAlpha(1.0f);
    TSShapeInstance::prepareFogTexture(
        pass->fogAmount(distance, renderPosition().z - pass->camera().z), pass->fogColor());
    TSShapeInstance::renderTranslucentOnly = image->isTranslucent;
    TSShapeInstance::renderOpaqueOnly = !image->isTranslucent;
    mShapeInstance->renderCurrent(&mObjScale);
    TSShapeInstance::renderTranslucentOnly = false;
    TSShapeInstance::renderOpaqueOnly = false;

    resetLights();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    if (GameBase::smShowBoundingBox) {
        renderBoundingBoxes(pass, image);
    }
}
