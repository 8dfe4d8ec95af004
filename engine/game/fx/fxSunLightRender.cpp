// fxSunLight: queuing the remote and the local flare, following the scene's sun light,
// drawing each flare at a constant size on screen and the local flare's line of sight.
#include "game/fx/fxSunLight.h"

#include "dgl/viewGL.h"
#include "game/fxLight.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "math/mScalar.h"
#include "math/mathUtils.h"
#include "platform/glEntryTable.h"
#include "platform/platformTime.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

namespace {

// Kinds of control object through which the local flare can be seen. With a control object of
// another kind isFlareVisible returns false and the flare fades out.
constexpr U32 ViewerMask = CameraObjectType | PlayerObjectType | VehicleObjectType;
// Kinds of object that hide the local flare when they lie between the camera and the flare's
// position.
constexpr U32 BlockerMask = StaticObjectType | TerrainObjectType | InteriorObjectType |
                            ShapeBaseObjectType | PlayerObjectType | ItemObjectType |
                            StaticTSObjectType;

// The sort type does double duty: it places the image at the beginning or the end of the
// translucent images, and renderImage later reads it to tell the local flare from the remote one.
void queueFlare(SceneRenderPass* pass, fxSunLight* sun, SceneRenderImage::SortType sort) {
    auto* image = new SceneRenderImage;
    image->obj = sun;
    image->isTranslucent = true;
    image->sortType = sort;
    pass->queueImage(image);
}

} // namespace

bool fxSunLight::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // A second call with the same state key queues nothing, so the flares are not queued twice for
    // one key. While disabled, the key is left as it was and the real sun is not followed either.
    if (!enable || mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        queueFlare(pass, this, SceneRenderImage::BeginSort); // the remote flare
        queueFlare(pass, this, SceneRenderImage::EndSort);   // the local flare
    }
    // Done outside the visibility test, so the angles keep following the scene's sun while the
    // flares are out of view.
    if (lockToRealSun) {
        followRealSun();
    }
    return false;
}

// Without a client scene graph, light manager or sun light the angles keep their last values.
void fxSunLight::followRealSun() {
    LightManager* lights = gClientSceneGraph ? gClientSceneGraph->getLightManager() : nullptr;
    const LightDescription* sun = lights ? lights->sunLight() : nullptr;
    if (!sun) {
        return;
    }
    F32 yaw = 0.0f;
    F32 pitch = 0.0f;
    // The direction is negated, so yaw and pitch describe the way opposite to the light's
    // direction. They come back in radians, while the two fields hold degrees.
    mYawPitchFromDirection(-sun->direction, yaw, pitch);
    sunElevation = pitch * Math::RadiansToDegrees;
    sunAzimuth = yaw * Math::RadiansToDegrees;
    markStateChanged();
}

void fxSunLight::renderImage(SceneRenderPass* pass, SceneRenderImage* image) {
    renderFlare(pass, image->sortType == SceneRenderImage::EndSort);
}

void fxSunLight::renderFlare(SceneRenderPass* pass, bool local) {
    // The clock and the animation advance in the remote pass alone, and the local pass reuses
    // mFrameSeconds. The remote image must therefore be drawn first, or the local fade would step
    // by an old frame time. For example, stamps of 1000 and 1016 ms give 0.016 s.
    if (!local) {
        const U32 now = getAccumulatedTimeMs();
        mFrameSeconds = F32(now - mTimeStampMs) * 0.001f;
        mTimeStampMs = now;
        animateSun(mFrameSeconds);
    }
    const TextureHandle& texture = local ? mLocalFlareTexture : mRemoteFlareTexture;
    // Comes after the animation, so a missing remote texture does not stop the sun, and before the
    // matrices are pushed, so this return leaves nothing to pop.
    if (!texture.glName()) {
        return;
    }
    fxLight::pushFacingMatrices(pass, getTransform(), mFlarePosition);

    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glDepthMask(GL_FALSE);
    // The local flare ignores depth, since the ray in isFlareVisible decides whether it shows. The
    // remote flare is hidden by nearer geometry through the depth test.
    if (local) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
    }
    fxLight::applyFlareBlend(blendMode, "fxSunLight: Invalid Blend Mode Selected!");
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // Stays 0 without a control object or when the position does not project. Nothing is drawn
    // then, but the code still runs on to restore the GL state.
    F32 half = 0.0f;
    GameConnection* connection = GameConnection::getConnectionToServer();
    ShapeBase* viewer = connection ? connection->getControlObject() : nullptr;
    Point3F window;
    if (viewer && ViewGL::project(mFlarePosition, window) && ViewGL::getScreenScale() > 0.0f) {
        Matrix44F eye;
        viewer->getEyeTransform(&eye);
        Point3F eyePosition;
        eye.getColumn(3, eyePosition);
        // Proportional to the distance: a constant size on screen.
        const F32 distance = (mFlarePosition - eyePosition).length();
        // With a distance of 100, a screen scale of 500 and a size of 50, half is 100 / 500 * 0.5
        // * 50 = 5. At distance 200 it is 10, which covers the same part of the screen.
        half = distance / ViewGL::getScreenScale() * 0.5f * mCurrentSize;
    }
    if (local) {
        // Share of the fade done this frame: 0.016 s with a fadeTime of 0.5 gives 0.032, so a full
        // fade takes about 32 frames. A fadeTime of 0 or less switches at once and avoids the
        // division.
        const F32 step = fadeTime > 0.0f ? mFrameSeconds / fadeTime : 1.0f;
        if (isFlareVisible(mFlarePosition)) {
            mFlareVisibility = mFlareVisibility + step > 1.0f ? 1.0f : mFlareVisibility + step;
        } else {
            mFlareVisibility = mFlareVisibility - step < 0.0f ? 0.0f : mFlareVisibility - step;
        }
        half *= mFlareVisibility;
    }
    if (linkFlareSize) {
        // Scales the flare by the brightness of its colour. The weights add up to 1, so white
        // keeps the full size, pure red shrinks it to about 0.21 and black draws nothing.
        half *= 0.212671f * mCurrentColour.red + 0.71516f * mCurrentColour.green +
                0.072169f * mCurrentColour.blue;
    }
    if (half > 0.0f) {
        texture.noteInView();
        glBindTexture(GL_TEXTURE_2D, texture.glName());
        glColor3f(mCurrentColour.red, mCurrentColour.green, mCurrentColour.blue);
        fxLight::drawFlareQuad(half, mCurrentRotation);
    }
    glDepthMask(GL_TRUE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    fxLight::popFacingMatrices();
}

bool fxSunLight::isFlareVisible(const Point3F& point) {
    GameConnection* connection = GameConnection::getConnectionToServer();
    ShapeBase* viewer = connection ? connection->getControlObject() : nullptr;
    // This and the next two early returns all come before suspendCollision, so none of them can
    // leave the viewer's collision switched off.
    if (!viewer || !(viewer->getTypeMask() & ViewerMask)) {
        return false;
    }
    const bool firstPerson = viewer->isFirstPersonView();
    if (!firstPerson && !flareTP) {
        return false;
    }
    Matrix44F camera;
    if (!connection->getControlCameraTransform(0.0f, &camera)) {
        return false;
    }
    Point3F start;
    camera.getColumn(3, start);
    // In first person the ray starts at the viewer's own eyes, so its body must not count as a
    // hit. In third person the body stays in and can hide the flare.
    if (firstPerson) {
        viewer->suspendCollision();
    }
    // The object's box is a unit cube just for the cast. The world box and the render transform
    // are refreshed after each change, so the saved box must be put back before returning.
    const Box3F saved = getObjBox();
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    recomputeWorldBox();
    applyRenderTransform(getTransform());
    RayHitInfo hit;
    hit.clearForCast();
    const bool blocked = Container::clientContainer().rayCast(start, point, BlockerMask, &hit);
    setObjBox(saved);
    recomputeWorldBox();
    applyRenderTransform(getTransform());
    if (firstPerson) {
        viewer->resumeCollision();
    }
    return !blocked;
}
