// ShapeBase: what a client shape object queues with a render pass (its shape, its mounted
// images, its selection ring) and how it draws them: cloak, fade, environment map, toon
// shading and fog on the shape instance, a guard against shapes with too many meshes, and
// hiding, which takes the object out of the world.
#include "game/shapeBase.h"

#include "console/consoleVariables.h"
#include "core/log.h"
#include "dgl/draw2D.h"
#include "dgl/viewGL.h"
#include "game/gameConnection.h"
#include "game/sceneDetail.h"
#include "math/mathUtils.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "sceneGraph/renderQualityManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/taggedStringTable.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Lower limit for the camera distance, so a camera right at the shape's position does not give a
// distance of zero.
constexpr F32 NearestDistance = 0.01f;
// Above this fog amount a shape is not queued, unless it carries the local control object.
constexpr F32 ShapeBaseRenderFoggedOut = 0.99f;
constexpr F32 SmallObjectPixels = 350.0f;
constexpr F32 SmallObjectFraction = 0.0625f;
// The share of alpha that cloaking can take away. A cloak level of 0.5 gives 0.5 * 0.875 + 0.125 =
// 0.5625, and a full cloak still leaves 0.125.
constexpr F32 CloakedShapeAlphaRange = 0.875f;
// The same for mounted images: level 0.5 gives 0.575, and a full cloak leaves 0.15.
constexpr F32 CloakedImageAlphaRange = 0.85f;
constexpr F32 ImageMarkExtent = 0.05f;

// The texture scroll of cloaked drawing, shared by every shape.
U32 gCloakScrollA = 0; // 0..126
// The two counters wrap after 127 and 128 steps. These lengths share no factor, so the pair
// repeats only after 16256 steps. They advance once for each cloaked shape drawn, not once a
// frame.
U32 gCloakScrollB = 0; // 0..127

// Whether the render-quality manager chose a detail for the instance in this frame, made
// current again.
bool detailAllowed(ShapeInstanceDetail* detail) {
    RenderQualityManager* quality = RenderQualityManager::instance();
    return detail && quality && quality->applyDetail(detail);
}

F32 largestComponent(const Point3F& p) {
    return std::max(p.x, std::max(p.y, p.z));
}

// Drawing code may run without a pass, and that counts as no fog.
F32 fogAt(SceneRenderPass* pass, F32 distance, F32 heightDifference) {
    return pass ? pass->fogAmount(distance, heightDifference) : 0.0f;
}

void shapeBaseRenderPrepareFog(SceneRenderPass* pass, F32 fog) {
    TSShapeInstance::prepareFogTexture(fog, pass ? pass->fogColor() : ColorF());
}

} // namespace

void ShapeBase::setHidden(bool hidden) {
    if (hidden == mHidden) {
        return;
    }
    if (!isGhost()) {
        markDirty(CloakMask);
    }
    mHidden = hidden;
    // For an object not yet added only the flag changes, and the world is left alone.
    if (!isProperlyAdded()) {
        return;
    }
    if (hidden) {
        removeFromWorld();
    } else {
        addToWorld();
    }
}

// Queues the object's images at most once for a given pass and state key. The result is false on
// every path, including the one that queues.
bool ShapeBase::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    // The pair is stored before the tests below, so a shape turned down by one of them is not
    // tested again for the same pass and key.
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (mDamageState == Destroyed && !mShapeData->renderWhenDestroyed) {
        return false;
    }
    const Point3F position = renderPosition();
    const F32 distance = std::max((position - pass->camera()).length(), NearestDistance);
    // The largest axis decides: a scale of 1, 2, 4 gives 0.25.
    const F32 inverseScale = 1.0f / largestComponent(getScale());
    if (mShapeInstance) {
        // The detail is chosen before the visibility test, and queueOwnImages relies on it when it
        // reads the current detail index.
        selectDetailForScene(detailTargetFor(mShapeDetail, mShapeInstance), distance, inverseScale);
    }
    if (!pass->isObjectVisible(this)) {
        return false;
    }
    const bool carriesControl = carriesLocalControl();
    // Lives until the function returns, so it spans queueOwnImages and the detail choice for the
    // mounted images made there. It does not span the shape's own choice above.
    const FinestDetailScope finest(carriesControl);
    queueOwnImages(pass, distance, inverseScale, carriesControl);
    return false;
}

// True when the local player's control object is this shape or rides on it. With no server
// connection or no control object it is false.
bool ShapeBase::carriesLocalControl() const {
    GameConnection* connection = GameConnection::getConnectionToServer();
    ShapeBase* control = connection ? connection->getControlObject() : nullptr;
    return control && carries(control);
}

void ShapeBase::queueOwnImages(SceneRenderPass* pass, F32 distance, F32 inverseScale,
                               bool carriesControl) {
    // Stamped before the fog and detail tests, so a shape those tests leave out still counts as
    // rendered for didRenderLastRender.
    mLastRenderFrame = currentRenderFrame();
    const F32 fog = pass->fogAmount(distance, renderPosition().z - pass->camera().z);
    if (mShapeInstance) {
        mShapeInstance->reapplyCurrentDetail();
    }
    if (fog > ShapeBaseRenderFoggedOut && !carriesControl) {
        return;
    }
    // With a shape, a negative detail index means there is nothing to draw at this distance.
    // Without one, work goes on only when bounding boxes are shown. Leaving here also skips the
    // mounted images, the selection marker and afterRenderImagesQueued.
    if (mShapeInstance ? mShapeInstance->currentDetailIndex() < 0 : !smShowBoundingBox) {
        return;
    }
    const bool unfaded = mCloakLevel == 0.0f && mFadeValue == 1.0f;
    // An unmounted shape with mForceTranslucent gets a translucent image even if all its meshes
    // are opaque, because drawShape draws the shadow only during that one.
    const bool passTranslucent = !mMount.object && mForceTranslucent;
    for (U32 slot = 0; slot < MaxMountedImages; ++slot) {
        MountedImage& image = mMountedImages[slot];
        if (!image.dataBlock || !image.shapeInstance) {
            continue;
        }
        selectDetailForScene(detailTargetFor(mImageDetails[slot], image.shapeInstance), distance,
                             inverseScale);
        // When unfaded, an image with both kinds of mesh is queued twice, once for each kind. When
        // cloaked or fading it is queued once, as translucent, and renderImage then draws all its
        // meshes together.
        if (unfaded && image.shapeInstance->anyOpaqueInFirstDetail()) {
            queueImageOfSlot(pass, slot, false);
        }
        if (!unfaded || image.shapeInstance->anyTranslucentInFirstDetail() || passTranslucent) {
            queueImageOfSlot(pass, slot, true);
        }
    }
    if (mShapeInstance) {
        const bool forced = forceTranslucentRender();
        // A forced translucent shape skips the opaque entry and is queued only as translucent.
        if (!forced && unfaded && mShapeInstance->anyOpaqueInFirstDetail()) {
            queueShapeImage(pass, false);
        }
        if (forced || !unfaded || mShapeInstance->anyTranslucentInFirstDetail() ||
            passTranslucent) {
            queueShapeImage(pass, true);
        }
    }
    // The marker needs both the preference, which is off by default, and a selection count above
    // zero.
    if (Con::getVariableBool("UserPref::Spaces::ShowSelected", false) && getSelected() > 0) {
        SceneRenderImage* image = new SceneRenderImage;
        image->obj = this;
        image->isTranslucent = true;
        image->isSelectionMarker = true;
        image->sortType = SceneRenderImage::EndSort;
        pass->queueImage(image);
    }
    afterRenderImagesQueued();
}

void ShapeBase::queueShapeImage(SceneRenderPass* pass, bool translucent) {
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    // Shapes with the same datablock and the same skins get equal keys.
    image->textureKey = mSkinHash ^ mShapeData->getId();
    image->isTranslucent = translucent;
    if (translucent) {
        image->sortType = SceneRenderImage::Point;
        // Translucent images get a sort point because blended surfaces have to be drawn in order
        // of depth. Opaque ones keep the default sort type.
        pass->setImageSortPoint(this, image);
    }
    pass->queueImage(image);
}

void ShapeBase::queueImageOfSlot(SceneRenderPass* pass, U32 slot, bool translucent) {
    ShapeImageRenderImage* image = new ShapeImageRenderImage;
    image->obj = this;
    image->shapeBase = this;
    image->index = slot;
    // Reads the datablock without a test, so the caller must have checked the slot, as
    // queueOwnImages does.
    image->textureKey = mMountedImages[slot].dataBlock->getId();
    image->isTranslucent = translucent;
    if (translucent) {
        image->sortType = SceneRenderImage::Point;
        pass->setImageSortPoint(this, image);
    }
    pass->queueImage(image);
}

U32 ShapeBase::visibleMeshCount() const {
    if (!mShapeInstance) {
        return 0;
    }
    U32 count = 0;
    for (const TSShapeInstance::MeshObjectInstance& object : mShapeInstance->meshObjects) {
        // A mesh counts only if its visibility is not zero and it is not forced hidden.
        count += object.visibility != 0.0f && !object.forceHidden ? 1 : 0;
    }
    return count;
}

// A count equal to the threshold is still drawn. Above it the call returns false and logs, but
// only for the first two refusals in a row, so the log is not flooded. A count back within the
// limit resets the counter and allows two new reports.
bool ShapeBase::passesMeshGuard() {
    const U32 count = visibleMeshCount();
    if (S32(count) <= smTooManyMeshesThreshold) {
        mTooManyMeshesReports = 0;
        return true;
    }
    ++mTooManyMeshesReports;
    if (mTooManyMeshesReports <= 2) {
        Con::logError("Too many meshes. Not rendering. %4d meshes in %s. %dth %sprint.", S32(count),
                      debugString(), S32(mTooManyMeshesReports),
                      mTooManyMeshesReports == 2 ? "and last " : "");
    }
    return false;
}

void ShapeBase::renderImage(SceneRenderPass* pass, SceneRenderImage* image) {
    // The marker is drawn before the mesh guard, so a shape with too many meshes still shows its
    // selection.
    if (image->isSelectionMarker) {
        renderSelectionMarker(pass, image);
        return;
    }
    if (!passesMeshGuard()) {
        return;
    }
    setupLights();
    glMatrixMode(GL_PROJECTION);
    // Saves the projection so that whatever objectZoneExtent does to it ends with this image. The
    // matching pop must run with GL_PROJECTION current, hence the mode switch before it.
    glPushMatrix();
    pass->objectZoneExtent(this);
    glMatrixMode(GL_MODELVIEW);

    const bool unfaded = mCloakLevel == 0.0f && mFadeValue == 1.0f;
    // Faded or cloaked shapes leave both flags false, so opaque and translucent meshes are drawn
    // in the same go. That fits the single translucent image queued for them.
    TSShapeInstance::renderOpaqueOnly = unfaded && !image->isTranslucent;
    TSShapeInstance::renderTranslucentOnly = unfaded && image->isTranslucent;
    TSRenderState::objectAlpha = mFadeValue;
    if (ShapeImageRenderImage* slotImage = dynamic_cast<ShapeImageRenderImage*>(image)) {
        prepareDetail(pass, slotImage);
    } else {
        drawShape(pass, image);
    }
    // These three are static and shared by all instances. Left set, they would change how the next
    // shape is drawn.
    TSRenderState::objectAlpha = 1.0f;
    TSShapeInstance::renderOpaqueOnly = false;
    TSShapeInstance::renderTranslucentOnly = false;
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    resetLights();

    if (!mShapeInstance || smShowBoundingBox) {
        renderDebugMarks(pass, image);
    }
}

// Draws the selection marker and, for each mounted image with a shape, three small wire boxes: at
// the image, at its mount point and at its muzzle.
void ShapeBase::renderDebugMarks(SceneRenderPass* pass, SceneRenderImage* image) {
    renderSelectionMarker(pass, image);
    const Point3F extents(ImageMarkExtent, ImageMarkExtent, ImageMarkExtent);
    glDisable(GL_TEXTURE_2D);
    for (U32 slot = 0; slot < MaxMountedImages; ++slot) {
        if (!mMountedImages[slot].dataBlock || !mMountedImages[slot].shapeInstance) {
            continue;
        }
        Matrix44F marks[3];
        getRenderImageTransform(slot, &marks[0]);
        getRenderMountTransform(slot, &marks[1]);
        getRenderMuzzleTransform(slot, &marks[2]);
        for (const Matrix44F& mark : marks) {
            // Each box gets its own push and pop, so the three transforms do not multiply into one
            // another.
            glPushMatrix();
            ViewGL::multiplyCurrentMatrix(mark);
            drawWireBox(extents, Point3F(0.0f, 0.0f, 0.0f));
            glPopMatrix();
        }
    }
}

// False without a shape instance, which is why drawShape can use mShapeInstance without a test of
// its own.
bool ShapeBase::shapeDetailAllowed() {
    return mShapeInstance && detailAllowed(detailTargetFor(mShapeDetail, mShapeInstance));
}

bool ShapeBase::imageDetailAllowed(U32 slot) {
    TSShapeInstance* instance = mMountedImages[slot].shapeInstance;
    return instance && detailAllowed(detailTargetFor(mImageDetails[slot], instance));
}

void ShapeBase::drawShape(SceneRenderPass* pass, SceneRenderImage* image) {
    if (!shapeDetailAllowed()) {
        return;
    }
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Point3F& scale = getScale();
    // Comes after the transform, so the scaling acts along the shape's own axes and does not move
    // its position.
    glScalef(scale.x, scale.y, scale.z);

    const bool cloaked = mCloakLevel != 0.0f;
    if (cloaked) {
        gCloakScrollA = (gCloakScrollA + 1) % 127;
        gCloakScrollB = (gCloakScrollB + 1) % 128;
        glMatrixMode(GL_TEXTURE);
        // The texture matrix is saved for cloaked drawing only, and the second cloaked test below
        // restores it. The two tests must stay paired.
        glPushMatrix();
        glTranslatef(F32(gCloakScrollB) / 127.0f, F32(gCloakScrollA) / 126.0f, 0.0f);
        glMatrixMode(GL_MODELVIEW);
        mShapeInstance->setFadeAlpha((1.0f - mCloakLevel) * CloakedShapeAlphaRange +
                                     (1.0f - CloakedShapeAlphaRange));
        // Modes 0 and 1 pick their own texture, and any higher mode falls back to the first.
        mShapeInstance->setOverrideTexture(mCloakTextures[mCloakMode < 2 ? mCloakMode : 0]);
    } else {
        mShapeInstance->setFadeAlpha(1.0f);
    }
    // Cloaked drawing replaces the textures, so neither the environment map nor toon shading is
    // applied to it.
    if (!cloaked && (mEmap || mShapeData->emap)) {
        applyEnvironmentMap(pass, mShapeInstance);
    }
    const Point3F toCamera = pass ? getWorldBox().center() - pass->camera() : Point3F();
    if (!cloaked && mShapeData->toonShaded && gGLCapabilities.cubeMapSupported) {
        applyToonShading(pass, toCamera.length());
    }
    const F32 distance = pass ? (renderPosition() - pass->camera()).length() : 0.0f;
    const F32 fog = fogAt(pass, distance, pass ? renderPosition().z - pass->camera().z : 0.0f);
    shapeBaseRenderPrepareFog(pass, fog);
    // Other drawing may have changed the current detail since the choice was made, so it is
    // applied again right before rendering.
    mShapeInstance->reapplyCurrentDetail();
    mShapeInstance->renderCurrent(nullptr);
    resetInstanceEffects(mShapeInstance);

    if (cloaked) {
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    glPopMatrix();
    // The shadow is drawn after the shape's matrix is popped, so it starts from the caller's
    // matrix. It belongs to the translucent image alone, which keeps a shape queued twice from
    // drawing it twice.
    if (!cloaked && !mMount.object && mForceTranslucent && image && image->isTranslucent) {
        drawShadow(distance, fog);
    }
}

// Despite its name this draws the mounted image of one slot, as drawShape does for the body. The
// static cast holds because renderImage comes here only after its dynamic_cast succeeded.
void ShapeBase::prepareDetail(SceneRenderPass* pass, SceneRenderImage* image) {
    const ShapeImageRenderImage* slotImage = static_cast<ShapeImageRenderImage*>(image);
    MountedImage& mounted = mMountedImages[slotImage->index];
    // The slot is looked at again because it may have been emptied between queueing and drawing.
    if (!mounted.dataBlock || !imageDetailAllowed(slotImage->index)) {
        return;
    }
    Matrix44F transform;
    getRenderImageTransform(slotImage->index, &transform);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(transform);
    const bool cloaked = mCloakLevel != 0.0f;
    // Only an image whose datablock allows cloaking fades with the shape. Others stay at full
    // alpha.
    mounted.shapeInstance->setFadeAlpha(mounted.dataBlock->cloakable && cloaked
                                            ? (1.0f - mCloakLevel) * CloakedImageAlphaRange +
                                                  (1.0f - CloakedImageAlphaRange)
                                            : 1.0f);
    if (!cloaked && (mEmap || mounted.dataBlock->emap)) {
        applyEnvironmentMap(pass, mounted.shapeInstance);
    }
    Point3F position;
    // Column 3 holds the translation, so fog is measured from the image itself and not from the
    // shape that carries it.
    transform.getColumn(3, position);
    const F32 distance = pass ? (position - pass->camera()).length() : 0.0f;
    shapeBaseRenderPrepareFog(pass,
                              fogAt(pass, distance, pass ? position.z - pass->camera().z : 0.0f));
    mounted.shapeInstance->reapplyCurrentDetail();
    mounted.shapeInstance->renderCurrent(nullptr);
    resetInstanceEffects(mounted.shapeInstance);
    glPopMatrix();
}

// Sets the environment map on the instance for the next draw, and resetInstanceEffects clears it
// afterwards. If maps are switched off or the pass has none, the instance is left untouched.
void ShapeBase::applyEnvironmentMap(SceneRenderPass* pass, TSShapeInstance* instance) {
    if (!smEnvironmentMaps || !pass || pass->getEnvironmentMap().isNull()) {
        return;
    }
    instance->environmentOn = true;
    instance->environmentMap = pass->getEnvironmentMap();
    if (gGLCapabilities.cubeMapSupported) {
        instance->setEnvironmentCubeMap(mCubeMap, pass->cameraToWorld());
    }
}

void ShapeBase::applyToonShading(SceneRenderPass* pass, F32 cameraDistance) {
    const ShapeBaseData& data = *mShapeData;
    Point3F direction(0.0f, 0.0f, -1.0f);
    SceneGraph* graph = getSceneGraph();
    if (graph && graph->getLightManager()) {
        direction = graph->getLightManager()->shapeShadowDirection(*this, mShadowState);
    }
    // A zero vector cannot be normalized, so straight down is used instead, as it is without a
    // light manager.
    if (direction.lengthSquared() > 0.0f) {
        direction.normalize();
    } else {
        direction = Point3F(0.0f, 0.0f, -1.0f);
    }
    Matrix44F orientation;
    mOrientationFromDirection(orientation, direction);
    Matrix44F ramp = pass ? pass->cameraToWorld() : Matrix44F();
    ramp.postMultiply(orientation);

    ColorF fill(1.0f, 1.0f, 1.0f, 1.0f);
    ColorF sampled;
    // A highlight takes precedence over scene light. Otherwise the colour offset is added to each
    // sampled channel, so 0.3 with an offset of 0.2 gives 0.5. Without a usable sample the fill
    // stays white.
    if (getHighlighted() != 0) {
        fill = data.toonColors[ShapeBaseData::ToonFillH];
    } else if (data.toonUseAmbient && sampleSceneLighting(sampled)) {
        const ColorF& offset = data.toonColors[ShapeBaseData::ToonFill];
        fill = ColorF(sampled.red + offset.red, sampled.green + offset.green,
                      sampled.blue + offset.blue, sampled.alpha + offset.alpha);
    }
    mShapeInstance->setToonFillColor(fill.red, fill.green, fill.blue, fill.alpha);
    const ColorF& edge = data.toonColors[ShapeBaseData::ToonOutl0];
    mShapeInstance->setToonEdgeColor(edge.red, edge.green, edge.blue, edge.alpha);
    mShapeInstance->setToonTexture(mToonLightMap, ramp);
    // The distance is capped: with a limit of 20, a camera 35 away counts as 20.
    mShapeInstance->setToonShading(true, data.toonStyle, data.todiDadoWidth,
                                   std::min(cameraDistance, data.toonMaxThicknessDist));
}

// Run after each draw of a shape or image, because these settings stay on the instance and would
// carry over to its next draw.
void ShapeBase::resetInstanceEffects(TSShapeInstance* instance) {
    instance->environmentOn = false;
    instance->environmentMap = TextureHandle();
    instance->toonEnabled = false;
    instance->clearOverrideTexture();
    instance->setFadeAlpha(1.0f);
}

// Without a quality manager the frame is 0 for both the stamp and the comparison, so
// didRenderLastRender then finds them equal for a ghost stamped that way.
U32 ShapeBase::currentRenderFrame() {
    const RenderQualityManager* quality = RenderQualityManager::instance();
    return quality ? quality->frameNumber() : 0;
}

bool ShapeBase::didRenderLastRender() const {
    // Only ghosts are drawn, so a server object logs an error with its id and name and answers
    // false.
    if (!isGhost()) {
        const TaggedStringTable* table = TaggedStringTable::get();
        const char* name = table && mShapeNameTag ? table->textOf(mShapeNameTag) : nullptr;
        Con::logError("ShapeBase::didRenderLastRender() - this is meaningless on server-side "
                      "objects. %d %s",
                      S32(getId()), name ? name : "");
        return false;
    }
    return mLastRenderFrame == currentRenderFrame();
}
