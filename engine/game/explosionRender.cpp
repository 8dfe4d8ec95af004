// Explosion: its one translucent render image, the size keys and the drawing of its shape,
// facing the viewer or standing on the surface normal.
#include "game/explosion.h"

#include "dgl/viewGL.h"
#include "math/mathBackend.h"
#include "math/mathUtils.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

// Queues an explosion as a translucent image and later draws it. queueRenderImages works out the
// fog amount and gives the pass an image that points back to the explosion; renderImage uses that
// amount, places the shape with drawingTransform and sizes it from the datablock's keys. Queueing
// therefore has to come before drawing.
bool Explosion::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    // Noted before the visibility test, so a hidden explosion is not tested again for the same
    // pass and key.
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!pass->isObjectVisible(this)) {
        return false;
    }
    mFogAmount = 0.0f;
    if (mShapeInstance) {
        const Point3F position = getPosition();
        const Point3F& camera = pass->camera();
        mFogAmount = pass->fogAmount((position - camera).length(), position.z - camera.z);
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::Point;
    pass->setImageSortPoint(this, image);
    pass->queueImage(image);
    return false;
}

Point3F Explosion::keyedScale() const {
    const ExplosionData& data = *mExplosionData;
    // An ending time of 0 counts as finished, which also avoids dividing by zero.
    const F32 t = mEndingTimeMs ? F32(mCurrentTimeMs) / F32(mEndingTimeMs) : 1.0f;
    // Finds the first key at or after t and blends from the key before it. With times 0, 0.5 and
    // 1, t = 0.75 passes over the second key and gives f = 0.25 / 0.5 = 0.5. Two keys at the same
    // time take the later size, and if no key reaches t the current scale stays.
    for (U32 i = 1; i < ExplosionData::KeyCount; ++i) {
        if (data.times[i] < t) {
            continue;
        }
        const F32 span = data.times[i] - data.times[i - 1];
        const F32 f = span > 0.0f ? (t - data.times[i - 1]) / span : 1.0f;
        Point3F scale;
        scale.interpolate(data.sizes[i - 1], data.sizes[i], f);
        return scale;
    }
    return getScale();
}

void Explosion::updateSizeKeys() {
    const Point3F scale = keyedScale();
    if (scale != getScale()) {
        setScale(scale);
    }
}

Matrix44F Explosion::drawingTransform(const Point3F& cameraPosition) const {
    const Point3F position = getPosition();
    Matrix44F transform;
    if (mExplosionData->faceViewer) {
        Point3F toExplosion = position - cameraPosition;
        toExplosion.normalize();
        mOrientationFromDirection(transform, toExplosion);
        Matrix44F turn;
        MathBackend::eulerToMatrix(Point3F(0.0f, mRandomAngle, 0.0f), turn);
        // Multiplied on the right, so the random turn is about the shape's own y axis, before it
        // is oriented.
        transform.postMultiply(turn);
    } else {
        mOrientationFromDirection(transform, mNormal);
    }
    transform.setColumn(3, position);
    return transform;
}

void Explosion::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->objectZoneExtent(this);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(drawingTransform(pass->camera()));
    updateSizeKeys();
    const Point3F& scale = getScale();
    glScalef(scale.x, scale.y, scale.z);
    if (mShapeInstance) {
        mShapeInstance->reapplyCurrentDetail();
        // Below full strength the fog goes into the alpha instead of the fog texture: fog 0.2 and
        // strength 0.5 give 0.8 * 0.5 = 0.4.
        if (mStrength == 1.0f) {
            TSShapeInstance::prepareFogTexture(mFogAmount, pass->fogColor());
        } else {
            TSShapeInstance::prepareFogTexture(0.0f, pass->fogColor());
            mShapeInstance->setFadeAlpha((1.0f - mFogAmount) * mStrength);
        }
        mShapeInstance->renderCurrent(&scale);
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
