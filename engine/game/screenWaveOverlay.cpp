/*
 * Draws two rippling, half-transparent texture layers over the whole viewport. Each render first
 * recomputes the grid size, wave phase and drift from the viewport and the simulation time, then
 * draws the grid strip by strip with texture coordinates bent by a sine. The second layer reuses
 * the same set-up with its phase moved on. The one static overlay object carries nothing from one
 * draw to the next, since update sets all its fields again.
 */
#include "game/screenWaveOverlay.h"

#include "console/simEvent.h"
#include "dgl/textureHandle.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "terrain/waterBlock.h"

#include <cmath>

namespace {

constexpr F64 ScreenWaveOverlayTwoPi = 6.283185307179586;
constexpr U32 GridRows = 50;
constexpr F32 ColumnsPerAspect = 50.0f;
// In radians: 0.002 per millisecond is 2 per second, so a ripple repeats about every 3.14 seconds.
constexpr F32 PhasePerMs = 0.002f;
// In texture widths: 0.025 per second, so the layer slides by one whole texture in 40 seconds.
constexpr F32 DriftPerMs = 0.000025f;
constexpr F32 SecondLayerPhase = 10.0f;

} // namespace

void ScreenWaveOverlay::update() {
    const RectI& viewport = ViewGL::getViewportRect();
    // Integer division on purpose: every landscape view narrower than 2:1 gives 1, a
    // portrait view 0 (and so no columns).
    const S32 height = viewport.extent.y;
    mAspect = height > 0 ? F32(viewport.extent.x / height) : 0.0f;
    mVScale = 1.0f;
    // A 2560 by 1080 view has aspect 2 and gets 100 columns; 1920 by 1080 has aspect 1 and gets
    // 50.
    mColumns = U32(mAspect * ColumnsPerAspect);
    mRows = GridRows;
    mFrequency = 2.0f;
    mAmplitude = 0.02f;
    const F32 now = F32(Sim::currentTime());
    mPhase = now * PhasePerMs;
    mDrift = now * DriftPerMs;
}

void ScreenWaveOverlay::drawStrip(U32 row, U32 rowDivisor, U32 columnDivisor) const {
    // Over t from 0 to 1 the sine runs through mFrequency, that is 2, full waves and shifts the
    // coordinate by at most 0.02 to either side, on top of the drift.
    const auto wave = [this](F32 t) {
        return mDrift +
               mAmplitude * F32(std::sin(mPhase + ScreenWaveOverlayTwoPi * mFrequency * t));
    };
    const F32 t0 = mVScale * F32(row) / F32(rowDivisor);
    const F32 t1 = mVScale * F32(row + 1) / F32(rowDivisor);
    // v depends on the row alone and u on the column alone, so the upper edge of one strip has the
    // same coordinates as the lower edge of the next and no seam shows.
    const F32 v0 = t0 + wave(t0);
    const F32 v1 = t1 + wave(t1);
    const F32 y0 = 2.0f * F32(row) / F32(rowDivisor) - 1.0f;
    const F32 y1 = 2.0f * F32(row + 1) / F32(rowDivisor) - 1.0f;
    glBegin(GL_TRIANGLE_STRIP);
    // The end is inclusive: a divisor of 49 gives 50 vertex pairs, from x = -1 to x = 1. The
    // divisor must not be 0.
    for (U32 column = 0; column <= columnDivisor; ++column) {
        const F32 s = mAspect * F32(column) / F32(columnDivisor);
        const F32 u = s + wave(s);
        const F32 x = 2.0f * F32(column) / F32(columnDivisor) - 1.0f;
        glTexCoord2f(u, v0);
        glVertex2f(x, y0);
        glTexCoord2f(u, v1);
        glVertex2f(x, y1);
    }
    glEnd();
}

// Needs mColumns above 1, which render checks: 1 would make the divisor 0, and 0 would wrap round
// to the largest unsigned number.
void ScreenWaveOverlay::drawLayer() const {
    for (U32 row = 0; row < mRows; ++row) {
        drawStrip(row, mRows - 1, mColumns - 1);
    }
}

void ScreenWaveOverlay::render() {
    static ScreenWaveOverlay overlay;
    const TextureHandle& first = WaterBlock::smSubmergeTextures[0];
    const TextureHandle& second = WaterBlock::smSubmergeTextures[1];
    overlay.update();
    // Nothing to draw without columns (a portrait view).
    const bool drawn = overlay.mColumns > 1;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, first.glName());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    if (!first.isNull() && drawn) {
        // Modulate multiplies the texture by the current colour, which is what brings in the alpha
        // of 0.5.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        overlay.drawLayer();
    }
    // 10 radians is one full turn plus about 3.72, so the second layer ripples out of step with
    // the first. The drift is the same for both.
    overlay.mPhase += SecondLayerPhase;
    if (!second.isNull() && drawn) {
        glBindTexture(GL_TEXTURE_2D, second.glName());
        overlay.drawLayer();
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_BLEND);
    // Projection is still the current matrix mode here, so its stack is popped first; the function
    // ends in modelview mode.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
