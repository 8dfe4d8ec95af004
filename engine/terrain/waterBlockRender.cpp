// WaterBlock: queuing the surface as a translucent image and drawing it in terrain-relative
// coordinates; the camera-in-liquid flag the game view reads afterwards.
#include "terrain/waterBlock.h"

#include "console/consoleFunctions.h"
#include "dgl/shaderManager.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/kvUtil.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"

#include <utility>

bool WaterBlock::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // Runs ahead of the early returns, so a block without a terrain keeps looking even when it is
    // not visible.
    findTerrain();
    // Being asked twice with the same pass and key must not queue the surface twice. The pair is
    // stored before the visibility test, so a hidden block isn't tested again either.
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
    // The plane is z - height = 0 in world space: with a height of 60, a point at z 75 lies 15 in
    // front of it.
    image->plane = Plane3F(0.0f, 0.0f, 1.0f, -height);
    const Box3F& box = getObjBox();
    // The corners run around the top face in order, so the polygon's edges don't cross.
    const Point3F corners[4] = {Point3F(box.min.x, box.min.y, 1.0f),
                                Point3F(box.min.x, box.max.y, 1.0f),
                                Point3F(box.max.x, box.max.y, 1.0f),
                                Point3F(box.max.x, box.min.y, 1.0f)};
    const Point3F& scale = getScale();
    for (U32 i = 0; i < 4; ++i) {
        // Scale comes first, then the render transform: with a scale of (256, 128, 10), corner (1,
        // 1, 1) becomes (256, 128, 10) before it is moved into the world.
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
    // Surface coordinates are world coordinates plus 1024 in x and y. The eye below gets the same
    // offset: a camera at (100, -24, 50) becomes (1124, 1000, 50), and this translation brings it
    // back.
    glTranslatef(-1024.0f, -1024.0f, 0.0f);

    const Point3F eye = pass->camera() + Point3F(1024.0f, 1024.0f, 0.0f);
    mSurface.setEyePosition(eye);
    // Read after the translation, so the inverse leads from camera space to surface coordinates,
    // the space eye is in.
    Matrix44F cameraToSurface;
    ViewGL::readModelview(cameraToSurface);
    cameraToSurface.fullInverse();
    F64 left, right, bottom, top, nearDistance, farDistance;
    ViewGL::getFrustum(&left, &right, &bottom, &top, &nearDistance, &farDistance);
    // A mirrored pass exchanges the sides, and the side planes have to match the flipped view.
    if (pass->mirrorFlip) {
        std::swap(left, right);
    }
    Plane3F planes[6];
    KVUtil::objectSpaceFrustumPlanes(left, right, bottom, top, nearDistance, farDistance,
                                     cameraToSurface, eye, planes);
    // Column 1 is the camera's forward axis. Plane 5 is replaced by one facing along it,
    // nearDistance ahead of the eye.
    Point3F forward;
    cameraToSurface.getColumn(1, forward);
    forward.normalizeIfLong();
    planes[5].setFromPointNormal(eye + forward * F32(nearDistance), forward);
    mSurface.setFrustumPlanes(planes);
    mSurface.setFog(pass->fogColor(), pass->visibleDistance());
    // fogAtDistance reads this pass while the surface draws. It is cleared afterwards, so no
    // pointer to a finished pass stays behind and the fog is 0 outside drawing.
    mFogPass = pass;

    bool eyeUnder = false;
    // The choice has no second try: with dynamic reflections on but no dynamic effect, the fixed
    // path draws even if a static effect is loaded.
    ShaderManager::ShaderEffect* effect = smDynamicReflections ? dynamicEffect() : staticEffect();
    if (effect && ShaderManager::shadersEnabled()) {
        renderWithEffect(effect, pass, eyeUnder);
    } else {
        mSurface.renderFixed(eyeUnder, pass);
    }
    mFogPass = nullptr;

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    // Only ever set here, so a later block with the eye above its surface doesn't undo it. If
    // several contain the eye, the last one drawn gives the type.
    if (eyeUnder) {
        smCameraInLiquid = true;
        smCameraLiquidType = mLiquidType;
    }
}

// All parameters are set before renderShader, which draws with them.
void WaterBlock::renderWithEffect(ShaderManager::ShaderEffect* effect, SceneRenderPass* pass,
                                  bool& eyeUnder) {
    for (const auto& color : {std::make_pair("deepColor", &mDeepColor),
                              std::make_pair("shallowColor", &mShallowColor),
                              std::make_pair("reflectionColor", &mReflectionColor)}) {
        const ColorF& c = *color.second;
        effect->setFloat4(color.first, c.red, c.green, c.blue, c.alpha);
    }
    effect->setFloat("reflectionAmount", &mReflectionAmount);
    effect->setFloat("waterAmount", &mWaterAmount);
    effect->setFloat("fresnelBias", &mFresnelBias);
    effect->setFloat("fresnelPower", &mFresnelPower);
    // setFloat takes an address, so the returned distances need locals.
    const F32 fogNear = pass->fogDistance();
    const F32 fogFar = pass->visibleDistance();
    effect->setFloat("fogNear", &fogNear);
    effect->setFloat("fogFar", &fogFar);
    const ColorF& fog = pass->fogColor();
    effect->setFloat4("fogColor", fog.red, fog.green, fog.blue, fog.alpha);
    mSurface.renderShader(eyeUnder, effect, pass);
}

ConsoleMethod(WaterBlock, toggleWireFrame, void, 2, 2, "") {
    object->toggleWireFrame();
}
