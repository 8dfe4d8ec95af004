// GuiCheckBoxCtrl and GuiRadioCtrl: the box image chosen by state, and the caption beside it.
#include "gui/guiCheckBoxCtrl.h"

#include "dgl/draw2D.h"

// Draws a box image chosen by the button's state, with the caption to its right. onWake splits the
// profile's bitmap into the rectangles that render later picks from through imageIndex. Without a
// usable image the caption is drawn alone at the indent.
IMPLEMENT_CONOBJECT(GuiCheckBoxCtrl);
IMPLEMENT_CONOBJECT(GuiRadioCtrl);

GuiCheckBoxCtrl::GuiCheckBoxCtrl() {
    mBounds.extent.set(140, 30);
    mButtonType = ToggleButton;
}

GuiRadioCtrl::GuiRadioCtrl() {
    mButtonType = RadioButton;
}

bool GuiCheckBoxCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    if (GuiControlProfile* profile = getProfile()) {
        profile->splitBitmapArray();
    }
    return true;
}

// Odd indexes are the "on" images. Four images hold normal and pressed pairs; otherwise the pairs
// are normal, hover, pressed and inactive, with inactive winning over pressed and pressed over
// hover. On and pressed gives 3 of four images, or 5 of eight.
S32 GuiCheckBoxCtrl::imageIndex(U32 imageCount) const {
    const S32 on = mStateOn ? 1 : 0;
    if (imageCount == 4) {
        return on + (mDepressed ? 2 : 0);
    }
    if (!mActive) {
        return on + 6;
    }
    if (mDepressed) {
        return on + 4;
    }
    return on + (mMouseOver ? 2 : 0);
}

void GuiCheckBoxCtrl::render(const Point2I& offset, const RectI& updateRect) {
    GuiControlProfile* profile = getProfile();
    if (!profile) {
        renderChildren(offset, updateRect);
        return;
    }
    const ColorI& textColor = !mActive ? profile->fontColors[GuiControlProfile::ColorNA]
                              : mMouseOver ? profile->fontColors[GuiControlProfile::ColorHL]
                                           : profile->fontColors[GuiControlProfile::BaseColor];
    // Clears any tint left by earlier drawing, so the box keeps its own colours.
    Draw2D::clearTint();
    S32 captionStart = mIndent;
    const U32 images = profile->bitmapArrayRects.size();
    if (images >= 4) {
        const S32 index = imageIndex(images);
        // A short array may lack the image: with six, an inactive box asks for 6 and none is
        // drawn.
        if (index < S32(images)) {
            const RectI& image = profile->bitmapArrayRects[U32(index)];
            // Centred vertically: an image 14 high in a control 30 high starts 8 down.
            const Point2I at(offset.x + mIndent,
                             offset.y + (mBounds.extent.y - image.extent.y) / 2);
            Draw2D::bitmapRegion(profile->textureHandle, at, image);
            captionStart = mIndent + image.extent.x + 2;
        }
    }
    if (mButtonText && *mButtonText) {
        Draw2D::setTint(textColor.toColorF());
        renderJustifiedText(Point2I(offset.x + captionStart, offset.y),
                            Point2I(mBounds.extent.x - mBounds.extent.y, mBounds.extent.y),
                            mButtonText);
    }
    renderChildren(offset, updateRect);
}
