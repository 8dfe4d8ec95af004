// The drawing and ray test shared by the shapes scene objects place directly.
#include "game/placedShapeDraw.h"

#include "dgl/viewGL.h"
#include "game/gameBase.h"
#include "game/sceneDetail.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/renderQualityManager.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/rayHitInfo.h"
#include "sim/sceneObject.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>

namespace {

// Floor for the distance to the camera, so an object at the camera's own position does not yield
// zero.
constexpr F32 MinDistance = 0.01f;
constexpr F32 FoggedOut = 0.99f;

F32 cameraDistance(SceneRenderPass* pass, SceneObject* object) {
    return std::max((object->renderPosition() - pass->camera()).length(), MinDistance);
}

F32 fogOf(SceneRenderPass* pass, SceneObject* object) {
    return pass->fogAmount(cameraDistance(pass, object),
                           object->renderPosition().z - pass->camera().z);
}

void queue(SceneObject* object, SceneRenderPass* pass, U32 sortKey, bool translucent) {
    auto* image = new SceneRenderImage;
    image->obj = object;
    image->textureKey = sortKey;
    image->isTranslucent = translucent;
    if (translucent) {
        image->sortType = SceneRenderImage::Point;
        pass->setImageSortPoint(object, image);
    }
    pass->queueImage(image);
}

} // namespace

namespace PlacedShapeDraw {

// Fog is tested first, as the cheaper way out, before a detail is chosen. A shape with both kinds
// of mesh queues two images, and drawImage runs once for each.
void queueImages(SceneObject* object, ShapeInstanceDetail& detail, SceneRenderPass* pass,
                 U32 sortKey) {
    if (fogOf(pass, object) > FoggedOut) {
        return;
    }
    const Point3F& scale = object->getScale();
    const F32 largest = std::max(scale.x, std::max(scale.y, scale.z));
    // The largest axis decides: scale (1, 2, 1) gives 0.5. Without a positive axis the factor
    // stays 1, which avoids dividing by zero.
    const F32 inverseScale = largest > 0.0f ? 1.0f / largest : 1.0f;
    if (selectDetailForScene(&detail, cameraDistance(pass, object), inverseScale) < 0) {
        return;
    }
    TSShapeInstance* instance = detail.instance();
    if (instance->anyOpaqueInFirstDetail()) {
        queue(object, pass, sortKey, false);
    }
    if (instance->anyTranslucentInFirstDetail()) {
        queue(object, pass, sortKey, true);
    }
}

void drawImage(SceneObject* object, ShapeInstanceDetail& detail, SceneRenderPass* pass,
               SceneRenderImage* image) {
    RenderQualityManager* quality = RenderQualityManager::instance();
    if (!quality || !quality->applyDetail(&detail)) {
        return;
    }
    TSShapeInstance* instance = detail.instance();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Both stacks are pushed, and both are popped below with modelview left current, so later
    // drawing finds the matrices it had.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    object->setupLights();
    ViewGL::multiplyCurrentMatrix(object->getRenderTransform());
    const Point3F& scale = object->getScale();
    glScalef(scale.x, scale.y, scale.z);

    instance->environmentMap = pass->getEnvironmentMap();
    instance->setFadeAlpha(1.0f);
    TSShapeInstance::prepareFogTexture(fogOf(pass, object), pass->fogColor());
    // These flags are static and so shared by all shape instances. They are cleared right after
    // the draw, or the next shape drawn elsewhere would lose its opaque or translucent meshes.
    TSShapeInstance::renderTranslucentOnly = image->isTranslucent;
    TSShapeInstance::renderOpaqueOnly = !image->isTranslucent;
    instance->reapplyCurrentDetail();
    instance->renderCurrent(&scale);
    TSShapeInstance::renderTranslucentOnly = false;
    TSShapeInstance::renderOpaqueOnly = false;

    object->resetLights();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Drawn after the pops, so the object's transform and scale no longer apply.
    if (GameBase::smShowBoundingBox) {
        object->renderBoundingBoxes(pass, image);
    }
}

// Tests the listed details in turn and keeps the smallest t. info is written when something was
// hit and is left as it came on a miss.
bool rayTestDetails(SceneObject* object, TSShapeInstance* instance, const S32* details,
                    U32 count, const Point3F& start, const Point3F& end, RayHitInfo* info) {
    if (!instance) {
        return false;
    }
    bool hit = false;
    RayHitInfo best;
    best.t = 1e8f;
    for (U32 i = 0; i < count; ++i) {
        if (details[i] < 0) {
            continue;
        }
        instance->applyDetailState(details[i]);
        // Each detail works on its own copy, so a miss or a farther hit cannot spoil the best
        // result so far.
        RayHitInfo local = *info;
        if (instance->rayTestDetail(start, end, &local, details[i]) && local.t < best.t) {
            best = local;
            hit = true;
        }
    }
    if (hit) {
        *info = best;
        info->object = object;
        // The normal comes back in the shape's space; the object's transform turns it into the
        // world.
        object->getTransform().rotateVector(info->normal);
        info->normal.normalize();
    }
    return hit;
}

} // namespace PlacedShapeDraw
