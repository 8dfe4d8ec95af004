// fxLight: the flare, a camera-facing textured quad at the light sized by the camera's
// distance and faded in and out by a line-of-sight test, and the editor's icon for a
// light without one.
#include "game/fxLight.h"

#include "core/log.h"
#include "dgl/viewGL.h"
#include "game/clientControl.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

namespace {

// The controlled object must have at least one of these type bits, otherwise isFlareVisible
// reports the flare as hidden without casting a ray.
constexpr U32 ViewerMask = CameraObjectType | PlayerObjectType | VehicleObjectType;
// Players are blockers too, which is why isFlareVisible takes a first-person viewer out of
// collision: the ray starts at the camera, and the viewer's own body could stop it.
constexpr U32 BlockerMask = StaticObjectType | TerrainObjectType | InteriorObjectType |
                            ShapeBaseObjectType | PlayerObjectType | StaticTSObjectType;

} // namespace

// Sets only the blend function; the caller enables GL_BLEND. An unknown mode logs the caller's
// message and falls back to the BlendAdditive factors, so a valid state is set on each path.
void fxLight::applyFlareBlend(S32 blendMode, const char* invalidMessage) {
    switch (blendMode) {
    case fxLightData::BlendAlpha:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case fxLightData::BlendPureAdditive:
        glBlendFunc(GL_ONE, GL_ONE);
        break;
    case fxLightData::BlendAdditive:
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    default:
        Con::logInfo("%s", invalidMessage);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    }
}

// Queues at most one image per state key and returns false on every path. A light with its flare
// off is queued only while the editor is active, and renderObject relies on that: it draws the
// icon without asking about the editor again.
bool fxLight::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (!mLightData || (!mLightData->flareOn && !NetObject::isEditorActive())) {
        return false;
    }
    if (mLastRenderKey == stateKey) {
        return false;
    }
    // Stored before the visibility test, so a light found out of view is not tested again for the
    // same key.
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        auto* image = new SceneRenderImage;
        image->obj = this;
        image->isTranslucent = true;
        image->sortType = SceneRenderImage::EndSort;
        pass->queueImage(image);
    }
    return false;
}

void fxLight::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    renderObject(pass);
}

// Sizes between the two distances are interpolated linearly. With near 10, far 30, sizes 2 and 6,
// a distance of 20 gives 4 / 20 * 10 + 2 = 4. The two early returns also guard the division: it is
// reached only with nearDistance < distance < farDistance, so the divisor is above zero.
F32 fxLight::flareHalfSize(F32 distance) const {
    const fxLightData& data = *mLightData;
    if (data.constantSizeOn) {
        return data.constantSize;
    }
    if (distance <= data.nearDistance) {
        return data.nearSize;
    }
    if (distance >= data.farDistance) {
        return data.farSize;
    }
    return (data.farSize - data.nearSize) / (data.farDistance - data.nearDistance) *
               (distance - data.nearDistance) +
           data.nearSize;
}

// Leaves GL_MODELVIEW current with one matrix pushed on each stack. Call popFacingMatrices once
// afterwards, in that same matrix mode, because its first pop must hit the modelview stack.
void fxLight::pushFacingMatrices(SceneRenderPass* pass, const Matrix44F& transform,
                                 const Point3F& position) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    Matrix44F at = transform;
    // The translation is replaced by the light's position before multiplying, so column 3 of the
    // matrix read back holds that position in view space.
    at.setColumn(3, position);
    ViewGL::multiplyCurrentMatrix(at);
    // The rotation dropped: the quad faces the camera.
    Matrix44F facing;
    ViewGL::readModelview(facing);
    // The upper 3x3 becomes the identity and the bottom row's first three entries 0, which removes
    // any scale along with the rotation. Column 3 is left alone, since it keeps the quad at the
    // light.
    for (U32 row = 0; row < 3; ++row) {
        for (U32 column = 0; column < 3; ++column) {
            facing(row, column) = row == column ? 1.0f : 0.0f;
        }
        facing(3, row) = 0.0f;
    }
    ViewGL::replaceCurrentMatrix(facing);
}

void fxLight::popFacingMatrices() {
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// The quad lies in the plane y = 0 and the rotation is about the y axis, so it spins within its
// own plane and keeps facing the camera. The corners are at plus and minus half: a half of 2 draws
// a square 4 units wide.
void fxLight::drawFlareQuad(F32 half, F32 degrees) {
    if (degrees != 0.0f) {
        glRotatef(degrees, 0.0f, 1.0f, 0.0f);
    }
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-half, 0.0f, half);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(half, 0.0f, half);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(half, 0.0f, -half);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-half, 0.0f, -half);
    glEnd();
}

void fxLight::renderObject(SceneRenderPass* pass) {
    if (!mEnable || !mLightData) {
        return;
    }
    const fxLightData& data = *mLightData;
    // Only the texture about to be drawn has to exist: the flare's when the flare is on, the
    // icon's otherwise. Leaving here is before any GL state or matrix is touched.
    if ((data.flareOn && !mFlareTexture.glName()) || (!data.flareOn && !mIconTexture.glName())) {
        return;
    }
    const U32 now = clockNow();
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps. The
    // stamp moves only when drawing gets this far, so the first frame after a pause counts the
    // whole pause.
    const F32 frameSeconds = F32(now - mRenderStampMs) * 0.001f;
    mRenderStampMs = now;

    pushFacingMatrices(pass, getRenderTransform(), mLightPosition);

    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    // Without the depth test the scene's geometry cannot cut into the quad; hiding behind objects
    // is left to isFlareVisible.
    glDisable(GL_DEPTH_TEST);
    applyFlareBlend(data.blendMode, "fxLight: Invalid Blend Mode Selected!");
    F32 half = 0.0f;
    if (data.flareOn) {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        Point3F window;
        // When the projection fails half stays 0 and nothing is drawn, but the fade below still
        // advances.
        if (ViewGL::project(mLightPosition, window)) {
            half = flareHalfSize((mLightPosition - pass->camera()).length());
        }
        // The share of a full fade made in this frame: 0.02 s with a fadeTime of 0.5 gives 0.04. A
        // fadeTime of 0 or less gives 1, a full switch in one frame.
        const F32 step = data.fadeTime > 0.0f ? frameSeconds / data.fadeTime : 1.0f;
        if (isFlareVisible(mLightPosition, mAttached ? mAttachedObject.getObject() : nullptr)) {
            mFlareVisibility = mFlareVisibility < 1.0f ? mFlareVisibility + step : 1.0f;
            mFlareVisibility = mFlareVisibility > 1.0f ? 1.0f : mFlareVisibility;
        } else if (mFlareVisibility > 0.0f) {
            mFlareVisibility -= step;
            mFlareVisibility = mFlareVisibility < 0.0f ? 0.0f : mFlareVisibility;
        }
        mFlareVisibility *= fadeAmount;
        // The fade works on the quad's size, not on its alpha: a flare fading out shrinks towards
        // nothing.
        half *= mFlareVisibility;
        if (data.linkFlareSize) {
            // The three weights add up to 1, so white at full strength keeps the size, while pure
            // green at 1 leaves about 0.715 of it.
            half *= 0.212671f * mCurrentColour.red + 0.71516f * mCurrentColour.green +
                    0.072169f * mCurrentColour.blue;
        }
        mFlareTexture.noteInView();
        glBindTexture(GL_TEXTURE_2D, mFlareTexture.glName());
        const ColorF& colour = data.linkFlare ? mCurrentColour : data.flareColour;
        glColor3f(colour.red, colour.green, colour.blue);
    } else {
        // The icon replaces the datablock's blend mode set above, and GL_REPLACE makes it ignore
        // the current colour, so it looks the same whatever the light's colour.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        half = mIconSize * 0.5f;
        mIconTexture.noteInView();
        glBindTexture(GL_TEXTURE_2D, mIconTexture.glName());
    }
    // A hidden or fully faded flare skips only the quad; the state and matrices below still have
    // to be restored.
    if (half > 0.0f) {
        drawFlareQuad(half, mCurrentRotation);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    popFacingMatrices();
}

// Decides by a ray from the camera to the point. Failing any precondition counts as hidden, so
// renderObject fades the flare out instead of dropping it at once. In third person the datablock's
// flareTP must be set, and the viewer stays in collision, so a player's body can block its own
// view of the flare.
bool fxLight::isFlareVisible(const Point3F& point, SceneObject* ignore) {
    ClientControl& control = clientControl();
    SceneObject* viewer = control.controlObject();
    if (!viewer || !(viewer->getTypeMask() & ViewerMask)) {
        return false;
    }
    const bool firstPerson = control.isFirstPersonView();
    if (!firstPerson && !mLightData->flareTP) {
        return false;
    }
    Matrix44F camera;
    if (!control.cameraTransform(&camera)) {
        return false;
    }
    Point3F start;
    camera.getColumn(3, start);
    // From here to the matching resume calls there must be no early return, or the viewer or the
    // ignored object would be left out of collision.
    if (firstPerson) {
        viewer->suspendCollision();
    }
    if (ignore) {
        ignore->suspendCollision();
    }
    const Box3F saved = getObjBox();
    // The light's own box is a unit cube during the cast only. The world box is recomputed after
    // both changes, so that it follows the box in force.
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    recomputeWorldBox();
    RayHitInfo hit;
    hit.clearForCast();
    const bool blocked = Container::clientContainer().rayCast(start, point, BlockerMask, &hit);
    setObjBox(saved);
    recomputeWorldBox();
    if (ignore) {
        ignore->resumeCollision();
    }
    if (firstPerson) {
        viewer->resumeCollision();
    }
    return !blocked;
}
