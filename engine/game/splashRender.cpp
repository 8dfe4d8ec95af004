// Splash: queuing as a translucent image and drawing the bands between successive rings,
// additive, their alpha rising to the middle of each ring's life and falling after it.
#include "game/splash.h"

#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"

// Drawing happens in two stages: the splash queues one translucent image per state key, and the
// pass later calls back to draw the rings as strips. Remembering the last key keeps a splash that
// is reached twice in one traversal from being queued twice. The image is handed to the pass and
// not kept here. Rings exist only once a datablock is set, which is why the strip code reads the
// datablock without a test.
bool Splash::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderKey = stateKey;
    if (!pass->isObjectVisible(this)) {
        return false;
    }
    auto* image = new SceneRenderImage;
    image->obj = this;
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::Point;
    image->textureKey = mSplashData ? mSplashData->getId() : 0;
    pass->setImageSortPoint(this, image);
    pass->queueImage(image);
    return false;
}

void Splash::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    renderObject(pass);
}

void Splash::renderObject(SceneRenderPass* pass) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->objectZoneExtent(this);
    renderRings();
    // The pop acts on the current matrix stack, so projection is selected again to match the push
    // above.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void Splash::renderRings() {
    glDisable(GL_CULL_FACE);
    // Depth writes are off so that overlapping bands do not hide one another; they are turned on
    // again below for what is drawn next.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    Ring* previous = nullptr;
    for (Ring& ring : mRings) {
        // The first ring has no predecessor, so n rings give n - 1 bands.
        if (previous) {
            renderSegment(*previous, ring);
        }
        previous = &ring;
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

void Splash::renderSegment(Ring& a, Ring& b) {
    const TextureHandle& texture = mSplashData->textures[0];
    texture.noteInView();
    // The texture has to be bound before glBegin, as binding is not allowed inside the pair.
    glBindTexture(GL_TEXTURE_2D, texture.glName());
    for (Ring* ring : {&a, &b}) {
        const F32 t = ring->elapsed / ring->lifetime;
        // This replaces the alpha that updateColor blended, so only red, green and blue of the key
        // colours reach the screen.
        ring->color.alpha = t < 0.5f ? 2.0f * t : 1.0f - t;
    }
    // Both rings of a splash have the same number of points.
    const size_t count = a.points.size() < b.points.size() ? a.points.size() : b.points.size();
    const F32 wrap = mSplashData->texWrap;
    glBegin(GL_QUAD_STRIP);
    for (size_t i = 0; i < count; ++i) {
        const F32 u = wrap * F32(i) / F32(count);
        glColor4f(a.color.red, a.color.green, a.color.blue, a.color.alpha);
        glTexCoord2f(u, a.v);
        glVertex3f(a.points[i].position.x, a.points[i].position.y, a.points[i].position.z);
        glColor4f(b.color.red, b.color.green, b.color.blue, b.color.alpha);
        glTexCoord2f(u, b.v);
        glVertex3f(b.points[i].position.x, b.points[i].position.y, b.points[i].position.z);
    }
    // The strip is closed by repeating point 0 with u = wrap instead of 0. With 11 points and wrap
    // 1, the last gap runs from 10/11 to 1, not backwards across the whole texture.
    if (count > 0) {
        glColor4f(a.color.red, a.color.green, a.color.blue, a.color.alpha);
        glTexCoord2f(wrap, a.v);
        glVertex3f(a.points[0].position.x, a.points[0].position.y, a.points[0].position.z);
        glColor4f(b.color.red, b.color.green, b.color.blue, b.color.alpha);
        glTexCoord2f(wrap, b.v);
        glVertex3f(b.points[0].position.x, b.points[0].position.y, b.points[0].position.z);
    }
    glEnd();
}
