// fxSpectrumAnalyzer drawing: the bands from the radio backend's spectrum, the picture
// composed from the background and the mask, the "onRender" callback, the upload and the
// square shown in the object's x-z plane.
#include "game/fx/fxSpectrumAnalyzer.h"

#include "audio/radioBackend.h"
#include "console/consoleCall.h"
#include "dgl/gBitmap.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns the sound spectrum into a textured square. queueRenderImages offers the object to the
// pass, renderImage is called back for it, and renderObject then works in a fixed order: band
// values, composed picture, script callback, texture upload, quad. These steps share mBandValues
// and the bitmap behind mDisplayTexture, so composing must follow the band update and the upload
// must follow all drawing. mLastRenderKey keeps the object from being queued twice in a row under
// one state key.
bool fxSpectrumAnalyzer::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    if (mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderKey = stateKey;
    if (pass->isObjectVisible(this)) {
        auto* image = new SceneRenderImage;
        image->obj = this;
        image->sortType = SceneRenderImage::Normal;
        pass->queueImage(image);
    }
    return false;
}

void fxSpectrumAnalyzer::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    renderObject(pass);
}

void fxSpectrumAnalyzer::updateBands() {
    if (mBandValues.empty()) {
        return;
    }
    // Cleared before the spectrum is asked for, so that without one the bands read 0 and not the
    // last frame's values; the sums below also need to start from 0.
    std::fill(mBandValues.begin(), mBandValues.end(), 0.0f);
    const F32* spectrum = RadioBackend::get()->getSpectrum();
    if (!spectrum) {
        return;
    }
    // The bin index runs on from band to band and stops at SpectrumBins. With 20 bands of 26 bins,
    // 19 bands take 494 and the last gets the remaining 18, still divided by 26.
    U32 bin = 0;
    for (F32& value : mBandValues) {
        for (U32 k = 0; k < mBinsPerBand && bin < SpectrumBins; ++k, ++bin) {
            value += 0.5f * spectrum[bin];
        }
        value = value / F32(mBinsPerBand) * multiplier;
    }
}

void fxSpectrumAnalyzer::composePicture() {
    GBitmap* display = displayPicture();
    GBitmap* background = pictureOf(mBackgroundTexture);
    if (!display || !background) {
        return;
    }
    // Only pictures of the display's size are used, so nothing is read or written past
    // either picture.
    const size_t pixels = size_t(display->width) * display->height;
    // The fresh copy wipes the last frame's bars and script drawing. Two handles sharing one
    // bitmap are left out, because memcpy must not be given overlapping memory.
    if (background != display && background->width == display->width &&
        background->height == display->height &&
        background->bytesPerPixel == display->bytesPerPixel) {
        std::memcpy(display->pixels, background->pixels, pixels * display->bytesPerPixel);
    }
    GBitmap* maskPicture = pictureOf(mMaskTexture);
    if (!maskPicture || maskPicture->width != display->width ||
        maskPicture->height != display->height || maskPicture->bytesPerPixel != 3 ||
        display->bytesPerPixel < 3) {
        return;
    }
    for (size_t i = 0; i < pixels; ++i) {
        const U8* m = maskPicture->pixels + i * 3;
        if (m[2] == 255) {
            continue;
        }
        // A band index past the table counts as value 0.
        const F32 value = m[0] < mBandValues.size() ? mBandValues[m[0]] : 0.0f;
        // The value is brought to the mask's byte scale: 0.5 gives 127, so pixels with a green of
        // 127 or more take the fill colour.
        if (std::trunc(value * 255.0f) <= F32(m[1])) {
            U8* d = display->pixels + i * display->bytesPerPixel;
            d[0] = fillColor.red;
            d[1] = fillColor.green;
            d[2] = fillColor.blue;
        }
    }
}

void fxSpectrumAnalyzer::renderObject(SceneRenderPass* pass) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    const RectI viewport = ViewGL::getViewportRect();
    pass->applyProjection();
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getTransform());
    updateBands();
    if (displayPicture()) {
        composePicture();
        // Called between composing and upload, so that script drawing lands over the bars and
        // shows in the same frame.
        Con::executeObjectMethod(this, 2, "onRender");
        mDisplayTexture.reuploadBitmap();
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        mDisplayTexture.noteInView();
        glBindTexture(GL_TEXTURE_2D, mDisplayTexture.glName());
        glColor4f(1, 1, 1, 1);
        const F32 h = mQuadSize * 0.5f;
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3f(-h, 0, h);
        glTexCoord2f(1, 0);
        glVertex3f(h, 0, h);
        glTexCoord2f(1, 1);
        glVertex3f(h, 0, -h);
        glTexCoord2f(0, 1);
        glVertex3f(-h, 0, -h);
        glEnd();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    ViewGL::setViewportRect(viewport);
}
