// GuiRoundWindowCtrl's circle, stencil clipping, caption, halo and moving.
#include "gui/guiRoundWindowCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiCanvas.h"
#include "platform/glEntryTable.h"

#include <algorithm>

// Draws a disc, clips the children to a smaller disc, then puts the caption and halo on top
// unclipped. Clipping goes through the stencil buffer, so the order of GL calls in render matters,
// and the state it changes must be put back before later drawing. Moving works from a snapshot
// taken on the mouse press, which each drag event is measured against.
IMPLEMENT_CONOBJECT(GuiRoundWindowCtrl);

GuiRoundWindowCtrl::GuiRoundWindowCtrl() : mHaloBitmapName(internString("")) {}

void GuiRoundWindowCtrl::registerFields() {
    typedef GuiRoundWindowCtrl C;
    Parent::registerFields();
    declareScalarField("halobitmap", TypeFilename, Offset(mHaloBitmapName, C));
}

void GuiRoundWindowCtrl::setBitmap(const char* name) {
    mHaloBitmapName = internString(name ? name : "");
    if (*mHaloBitmapName) {
        mHaloTexture.set(mHaloBitmapName, KindBitmap, true);
    } else {
        mHaloTexture = TextureHandle();
    }
    markDirty();
}

bool GuiRoundWindowCtrl::onWake() {
    // Writing the script field stores only the name, so waking is where a texture gets loaded for
    // it.
    setBitmap(mHaloBitmapName);
    if (!Parent::onWake()) {
        return false;
    }
    setActive(mActive);
    return true;
}

void GuiRoundWindowCtrl::render(const Point2I& offset, const RectI& updateRect) {
    GuiControlProfile* profile = getProfile();
    if (!profile) {
        return;
    }
    const Point2I& extent = mBounds.extent;
    const Point2I centre(offset.x + extent.x / 2, offset.y + extent.y / 2);
    const F32 radius = F32(extent.x) / 2.0f;
    const ColorI& fill = profile->fillColorHL;
    // The circle call takes no colour and uses the current GL colour, which is set here.
    glColor4ub(fill.red, fill.green, fill.blue, fill.alpha);
    Draw2D::solidCircle(centre, radius);

    // The inner circle into the stencil, then the children only where it is set.
    const bool depthTest = glIsEnabled(GL_DEPTH_TEST) != 0;
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    // Always passing and replacing on each outcome writes 1 wherever the inner disc covers, while
    // the colour mask keeps the disc itself invisible.
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // With the depth test off the disc leaves the depth buffer untouched too. It is turned on
    // again only if it was on before.
    glDisable(GL_DEPTH_TEST);
    // A width of 200 clips at radius 90; a width of 16 would give -2, so the radius stops at 0.
    Draw2D::solidCircle(centre, std::max(radius - F32(ClipInset), 0.0f));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
    }
    // From here pixels pass only where the stencil holds 1, and drawing the children does not
    // alter the mask.
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    renderChildren(offset, updateRect);
    // Must come before the caption and halo, which would otherwise be cut to the inner disc.
    glDisable(GL_STENCIL_TEST);

    if (GFont* font = profile->getFont()) {
        const S32 textWidth = S32(font->widthOf(mText));
        // Centred across the width: an extent of 200 and a text of 60 start 70 pixels in, plus the
        // profile's offset. The line sits two font heights above the bottom edge.
        const Point2I at(offset.x + (extent.x - textWidth) / 2 + profile->textOffset.x,
                         offset.y + extent.y + profile->textOffset.y -
                             2 * S32(font->fontHeight));
        Draw2D::text(font, at, mText, profile->fontColors, GuiControlProfile::FontColorCount - 1,
                     profile->drawShadow);
    }
    if (!mHaloTexture.isNull()) {
        Draw2D::bitmapStretched(mHaloTexture, RectI(offset, extent));
    }
}

void GuiRoundWindowCtrl::onMouseDown(const GuiEvent& event) {
    markDirty();
    mDownMouse = event.mousePoint;
    // Dragging is measured from these press values, not from the previous event, so clamping at an
    // edge builds up no drift.
    mDownBounds = mBounds;
    captureMouse();
    mDragging = true;
}

void GuiRoundWindowCtrl::onMouseDragged(const GuiEvent& event) {
    GuiControl* parent = getParent();
    GuiCanvas* root = getRoot();
    if (!mDragging || !parent || !root) {
        return;
    }
    const Point2I d = event.mousePoint - mDownMouse;
    const Point2I& room = parent->getExtent();
    const Point2I& extent = mBounds.extent;
    // In a parent 400 wide, a control 100 wide stays within 0 to 300. The lower bound is applied
    // last, so a control larger than its parent lands at 0.
    const Point2I position(std::max(std::min(mDownBounds.point.x + d.x, room.x - extent.x), 0),
                           std::max(std::min(mDownBounds.point.y + d.y, room.y - extent.y), 0));
    if (position != mBounds.point) {
        // The area being left is marked before resize, while toCanvasPoint still gives the old
        // place.
        root->addUpdateRegion(toCanvasPoint(Point2I(0, 0)), extent);
        resize(position, extent);
    }
}

void GuiRoundWindowCtrl::onMouseUp(const GuiEvent&) {
    releaseMouse();
    if (getParent()) {
        mDragging = false;
    }
}

ConsoleMethod(GuiRoundWindowCtrl, setBitmap, void, 3, 3, "(file)") {
    object->setBitmap(argv[2]);
}
