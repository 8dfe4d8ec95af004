// spkModel: its opaque and translucent render images and the drawing of its shape with the
// effect's fade, fog, environment map, lighting and small-texture choice.
#include "spk/spkModel.h"

#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "game/sceneDetail.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/renderQualityManager.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>

namespace {

// Decides whether an effect's model is worth drawing in a pass and then draws it.
// queueRenderImages rejects hidden, fogged-out and too-small models and queues an opaque image, a
// translucent one or both; renderImage later draws one such image, wrapping drawShape in saved
// matrices, viewport and lights. Queueing and drawing both split the parts by drawAlpha, so the
// two tests against 1 must stay alike. The part filters, object alpha and small-texture switch are
// static state shared with other shapes, and are put back after each draw.
F32 largestComponent(const Point3F& p) {
    return std::max(p.x, std::max(p.y, p.z));
}

// The distance from the point to the box, 0 inside it.
F32 distanceToBox(const Box3F& box, const Point3F& point) {
    return (point - box.clampPoint(point)).length();
}

} // namespace

// Multiplies the datablock's factor by the effect's current fade: 0.5 and 0.8 give 0.4, a faded
// model. A product of 1 or more counts as whole.
F32 spkModel::drawAlpha() const {
    return mModelData->alphaMult * fadeValue;
}

// The result is false on every path; the queued images are the real outcome.
bool spkModel::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (!visible || (mLastRenderPass == pass && mLastRenderKey == stateKey)) {
        return false;
    }
    // Stored before the culling tests, so a second call with the same pass and key returns early
    // even when the first one queued nothing. Otherwise a model could be queued twice and blended
    // twice.
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!mShapeInstance || !pass->isObjectVisible(this)) {
        return false;
    }
    const Point3F position = getPosition();
    // The lower bound keeps the distance used for fog and detail from shrinking to nothing when
    // the camera sits on the model.
    const F32 distance = std::max((position - pass->camera()).length(), NearestDistance);
    const F32 fog = pass->fogAmount(distance, position.z - pass->camera().z);
    if (fog * mModelData->fogMult > FoggedOut) {
        return false;
    }
    // The largest axis counts, so a shape scaled by (1, 1, 4) gives 0.25 and gets its detail by
    // its greatest enlargement.
    const F32 inverseScale = 1.0f / largestComponent(getScale());
    if (selectDetailForScene(mShapeDetail.get(), distance, inverseScale) < 0) {
        return false;
    }
    // A whole model puts opaque and translucent parts in separate images, each only if the shape
    // has such parts. A faded one skips this block and gets a single translucent image, because
    // even its opaque parts must then blend.
    if (drawAlpha() >= 1.0f) {
        if (mShapeInstance->anyOpaqueInFirstDetail()) {
            queueImage(pass, false);
        }
        if (!mShapeInstance->anyTranslucentInFirstDetail()) {
            return false;
        }
    }
    queueImage(pass, true);
    return false;
}

void spkModel::queueImage(SceneRenderPass* pass, bool translucent) {
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    image->textureKey = U32(mModelData->getId());
    image->isTranslucent = translucent;
    if (translucent) {
        image->sortType = SceneRenderImage::Point;
        // Any nonzero priority, negative ones included, asks to be drawn first on a tie.
        image->drawFirstOnTie = sortPriority != 0;
        pass->setImageSortPoint(this, image);
    }
    pass->queueImage(image);
}

// Whether the model covers so little of the screen that its textures may be small ones.
bool spkModel::drawsSmall(SceneRenderPass* pass) const {
    if (!mModelData->textureFiltering) {
        return false;
    }
    const F32 distance = distanceToBox(getRenderWorldBox(), pass->camera());
    // With the camera inside the box the model may fill the view, so it keeps its normal textures.
    if (distance == 0.0f) {
        return false;
    }
    const Box3F& box = getObjBox();
    const Point3F extents = box.max - box.min;
    const F32 meanExtent = (extents.x + extents.y + extents.z) / 3.0f;
    return ViewGL::projectedSize(distance, meanExtent) / ScreenSizeDivisor < SmallTextureShare;
}

void spkModel::renderImage(SceneRenderPass* pass, SceneRenderImage* image) {
    RenderQualityManager* manager = RenderQualityManager::instance();
    // Leaves before any lights, matrices or texture state change, so there is nothing to undo on
    // this path.
    if (!mShapeInstance || !manager || !manager->applyDetail(mShapeDetail.get())) {
        return;
    }
    setupLights();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool small = drawsSmall(pass);
    if (small) {
        TextureManager::smDrawingSmall = true;
    }
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    drawShape(pass, image);
    // The mode is selected again before each pop, because drawing may have changed it and every
    // pop must hit the stack its push used.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    if (small) {
        TextureManager::smDrawingSmall = false;
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    resetLights();
}

void spkModel::drawShape(SceneRenderPass* pass, SceneRenderImage* image) {
    // The transform is multiplied in before the scale, so vertices are scaled in object space
    // first and then rotated and placed.
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Point3F& scale = getScale();
    glScalef(scale.x, scale.y, scale.z);
    mShapeInstance->environmentMap = pass->getEnvironmentMap();
    mShapeInstance->environmentOn = true;
    mShapeInstance->environmentAmount = 1.0f;
    const Point3F position = getPosition();
    const F32 distance = (position - pass->camera()).length();
    const F32 fog = pass->fogAmount(distance, position.z - pass->camera().z) * mModelData->fogMult;

    // Faded, the one translucent image draws every part; whole, each image its own parts.
    const F32 alpha = drawAlpha();
    TSShapeInstance::renderOpaqueOnly = alpha >= 1.0f && !image->isTranslucent;
    TSShapeInstance::renderTranslucentOnly = alpha >= 1.0f && image->isTranslucent;
    // Just one of the two carries the fade and the other stays at 1, where the resets after the
    // draw leave it. Setting both could apply a fade of 0.5 twice.
    const bool instanceAlpha = mSequenceVisibility || mModelData->useVertexAlpha;
    if (instanceAlpha) {
        mShapeInstance->setFadeAlpha(alpha);
    } else {
        TSRenderState::objectAlpha = alpha;
    }
    TSShapeInstance::prepareFogTexture(fog, pass->fogColor());
    mShapeInstance->renderCurrent(&scale);
    mShapeInstance->setFadeAlpha(1.0f);
    TSRenderState::objectAlpha = 1.0f;
    TSShapeInstance::renderOpaqueOnly = false;
    TSShapeInstance::renderTranslucentOnly = false;
}
