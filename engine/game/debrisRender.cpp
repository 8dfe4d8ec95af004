// Debris: its one translucent render image, the fading shape and the optional billboard.
#include "game/debris.h"

#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsShapePart.h"

#include <algorithm>

namespace {

// Side of the square in world units; drawBillboard goes half of it each way, so the corners lie
// 0.05 from the centre along both axes.
constexpr F32 BillboardSize = 0.1f;

} // namespace

// The remaining lifetime doubles as alpha in the last second, so 0.25 s left draws at 0.25.
// advanceFrame clamps the lifetime at 0, which keeps the alpha from turning negative there.
F32 Debris::drawAlpha() const {
    return mDebrisData && mDebrisData->fade && mLifetime <= 1.0f ? mLifetime : 1.0f;
}

bool Debris::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // Queues at most one image per pass and key. The pair is stored before the tests below, so a
    // piece they refuse is not tested again for the same pair.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!pass->isObjectVisible(this) || (!mShapeInstance && !mPart)) {
        return false;
    }
    const F32 distance = (getPosition() - pass->camera()).length();
    const Point3F& scale = getScale();
    // The largest axis decides: a scale of (1, 2, 4) gives 0.25.
    const F32 inverseScale = 1.0f / std::max(scale.x, std::max(scale.y, scale.z));
    // A piece that carries only a part draws when the part has a detail for the distance.
    bool draws = false;
    if (mShapeInstance) {
        // A shape without a detail at this distance hides the whole piece, part and billboard
        // included.
        if (selectDetailForScene(mShapeDetail.get(), distance, inverseScale) < 0) {
            return false;
        }
        draws = true;
    }
    if (mPart && selectPartDetailForScene(mPartDetail.get(), distance, inverseScale) >= 0) {
        draws = true;
    }
    if (!draws) {
        return false;
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::Point;
    pass->setImageSortPoint(this, image);
    pass->queueImage(image);
    return false;
}

void Debris::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    const F32 alpha = drawAlpha();
    RenderQualityManager* manager = RenderQualityManager::instance();
    // The part draws only when the shape did not. The billboard is added to either, but without a
    // shape or a part no image is queued, so render2D alone shows nothing.
    if (mShapeInstance && manager && manager->applyDetail(mShapeDetail.get())) {
        drawShape(pass, alpha, false);
    } else if (mPart && manager && manager->applyPartDetail(mPartDetail.get())) {
        drawShape(pass, alpha, true);
    }
    if (mDebrisData->render2D) {
        drawBillboard(pass);
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void Debris::drawShape(SceneRenderPass* pass, F32 alpha, bool part) {
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Point3F& scale = getScale();
    // Applied after the transform, so the scale acts along the piece's own axes.
    glScalef(scale.x, scale.y, scale.z);
    setupLights();
    const Point3F position = renderPosition();
    const F32 distance = (position - pass->camera()).length();
    const F32 fog = pass->fogAmount(distance, position.z - pass->camera().z);
    TSShapeInstance::prepareFogTexture(fog, pass->fogColor());
    // This is shared state, so it goes back to 1 after the draw; otherwise the fade would carry
    // over to shapes drawn later.
    TSRenderState::objectAlpha = alpha;
    if (part) {
        mPart->renderCurrent(&scale);
    } else {
        mShapeInstance->renderCurrent(&scale);
    }
    TSRenderState::objectAlpha = 1.0f;
    resetLights();
    glPopMatrix();
}

// A camera-facing square at the position, in the datablock's texture.
void Debris::drawBillboard(SceneRenderPass* pass) {
    const TextureHandle& texture = mDebrisData->textureHandle;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture.isNull() ? 0 : texture.glName());
    // White under GL_MODULATE keeps the texture's own colour and alpha; the piece's fade does not
    // reach the square.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    Point3F right;
    Point3F up;
    // The camera's right and up axes in world space turn the square to the viewer. It is drawn
    // outside drawShape's matrix, so its corners are world positions.
    pass->cameraToWorld().getColumn(0, right);
    pass->cameraToWorld().getColumn(2, up);
    right = right * (BillboardSize * 0.5f);
    up = up * (BillboardSize * 0.5f);
    const Point3F center = renderPosition();
    const Point3F corners[4] = {center - right - up, center + right - up, center + right + up,
                                center - right + up};
    const F32 uv[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    glBegin(GL_QUADS);
    for (U32 i = 0; i < 4; ++i) {
        glTexCoord2f(uv[i][0], uv[i][1]);
        glVertex3f(corners[i].x, corners[i].y, corners[i].z);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}
