// kvGuiExposureControl: fields, the mask's life with the control and the two multiply passes.
#include "gui/kvGuiExposureControl.h"

#include "console/consoleTypes.h"
#include "dgl/draw2D.h"
#include "gui/guiCanvas.h"
#include "platform/glEntryTable.h"

#include <algorithm>

// Recolours what is already drawn beneath the control by blending one or two quads over it. Waking
// loads the mask and sleeping drops it, so a new maskTextureName takes effect at the next wake.
// The filter runs after or before the children, depending on filterChildren, and leaves blending
// and texturing switched off when it is done.
IMPLEMENT_CONOBJECT(kvGuiExposureControl);

kvGuiExposureControl::kvGuiExposureControl() {
    maskTextureName = internString("");
}

void kvGuiExposureControl::registerFields() {
    using C = kvGuiExposureControl;
    Parent::registerFields();
    declareScalarField("filterChildren", TypeBool, Offset(filterChildren, C));
    declareScalarField("exposure", TypeColorF, Offset(exposure, C));
    declareScalarField("maskTextureName", TypeFilename, Offset(maskTextureName, C));
}

bool kvGuiExposureControl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    if (maskTextureName && maskTextureName[0] != '\0') {
        mMask.set(maskTextureName, KindBitmap, true);
    }
    return true;
}

void kvGuiExposureControl::onSleep() {
    mMask = TextureHandle();
    Parent::onSleep();
}

void kvGuiExposureControl::drawQuad(const RectI& rect, const ColorF& colour) const {
    const bool masked = !mMask.isNull();
    if (masked) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, mMask.glName());
        // The mask's texels multiply the colour, so with an exposure of 1 a texel of 0.5 leaves
        // the screen unchanged and a black one turns it black.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    const F32 left = F32(rect.point.x);
    const F32 top = F32(rect.point.y);
    const F32 right = F32(rect.point.x + rect.extent.x);
    const F32 bottom = F32(rect.point.y + rect.extent.y);
    glColor4f(colour.red, colour.green, colour.blue, 1.0f);
    glBegin(GL_QUADS);
    // The mask spans the whole rectangle passed in, which render has already clipped to the
    // canvas.
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(left, top);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(right, top);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(right, bottom);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(left, bottom);
    glEnd();
}

void kvGuiExposureControl::render(const Point2I& offset, const RectI& updateRect) {
    if (filterChildren) {
        renderChildren(offset, updateRect);
    }
    // The control's rectangle, held to the canvas.
    RectI area(offset, getExtent());
    GuiCanvas* canvas = getRoot();
    if (canvas && area.clipTo(RectI(Point2I(0, 0), canvas->getExtent()))) {
        filterArea(area);
    }
    if (!filterChildren) {
        renderChildren(offset, updateRect);
    }
}

void kvGuiExposureControl::filterArea(const RectI& area) const {
    Draw2D::setViewArea(area);
    glEnable(GL_BLEND);
    // Adds source times screen to screen times source, which is where the factor of 2 comes from.
    glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    drawQuad(area, exposure);
    // OpenGL clamps the colour to 1, so the first pass can at most double the screen and the
    // excess is left for a second. Without a mask, an exposure of 1.5 doubles first, then an
    // excess of 0.5 gives the colour 0.75 and another 1.5 times, 3 times in all.
    const ColorF over(std::clamp(exposure.red - 1.0f, 0.0f, 1.0f),
                      std::clamp(exposure.green - 1.0f, 0.0f, 1.0f),
                      std::clamp(exposure.blue - 1.0f, 0.0f, 1.0f), 1.0f);
    if (over.red + over.green + over.blue > 0.0f) {
        // Starting from 0.5 keeps a channel with no excess neutral while the others brighten.
        drawQuad(area, ColorF(0.5f + 0.5f * over.red, 0.5f + 0.5f * over.green,
                              0.5f + 0.5f * over.blue, 1.0f));
    }
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisable(GL_TEXTURE_2D);
}
