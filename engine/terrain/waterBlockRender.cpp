// WaterBlock: queuing the surface as a translucent image and drawing it in terrain-relative
// coordinates; the camera-in-liquid flag the game view reads afterwards.
#include "terrain/waterBlock.h"

#include "console/consoleFunctions.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/kvUtil.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"

bool WaterBlock::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    findTerrain();
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!pass->isObjectVisible(this)) {
        return false;
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::BeginSort;
    const F32 height = getSurfaceHeight();
    image->plane = Plane3F(0.0f, 0.0f, 1.0f, -height);
    const Box3F& box = getObjBox();
    const Point3F corners[4] = {Point3F(box.min.x, box.min.y, 1.0f),
                                Point3F(box.min.x, box.max.y, 1.0f),
                                Point3F(box.max.x, box.max.y, 1.0f),
                                Point3F(box.max.x, box.min.y, 1.0f)};
    const Point3F& scale = getScale();
    for (U32 i = 0; i < 4; ++i) {
        const Point3F scaled(corners[i].x * scale.x, corners[i].y * scale.y,
                             corners[i].z * scale.z);
        getRenderTransform().transformPointTo(scaled, image->poly[i]);
    }
    pass->queueImage(image);
    return false;
}

void WaterBlock::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    renderObject(pass);
}

void WaterBlock::renderObject(SceneRenderPass* pass) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(-1024.0f, -1024.0f, 0.0f);

    const Point3F eye = pass->camera() + Point3F(1024.0f, 1024.0f, 0.0f);
    mSurface.setEyePosition(eye);
    Matrix44F cameraToSurface;
    ViewGL::readModelview(cameraToSurface);
    cameraToSurface.fullInverse();
    F64 left, right, bottom, top, nearDistance, farDistance;
    ViewGL::getFrustum(&left, &right, &bottom, &top, &nearDistance, &farDistance);
    if (pass->mirrorFlip) {
        std::swap(left, right);
    }
    Plane3F planes[6];
    KVUtil::objectSpaceFrustumPlanes(left, right, bottom, top, nearDistance, farDistance,
                                     cameraToSurface, eye, planes);
    Point3F forward;
    cameraToSurface.getColumn(1, forward);
    forward.normalizeIfLong();
    planes[5].setFromPointNormal(eye + forward * F32(nearDistance), forward);
    mSurface.setFrustumPlanes(planes);
    mSurface.setFog(pass->fogColor(), pass->visibleDistance());
    mFogPass = pass;

    // Shader effects are not available here: the fixed-function passes draw the surface.
    bool eyeUnder = false;
    mSurface.renderFixed(eyeUnder, pass);
    mFogPass = nullptr;

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    if (eyeUnder) {
        smCameraInLiquid = true;
        smCameraLiquidType = mLiquidType;
    }
}

ConsoleMethod(WaterBlock, toggleWireFrame, void, 2, 2, "") {
    object->toggleWireFrame();
}
