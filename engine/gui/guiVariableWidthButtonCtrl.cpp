// GuiVariableWidthButtonCtrl: taking the skin on wake and drawing the three slices.
#include "gui/guiVariableWidthButtonCtrl.h"

#include "console/consoleTypes.h"
#include "dgl/draw2D.h"

#include <algorithm>

// Takes the profile's texture and slices on wake, fixes the control's height from them, and draws
// the button as two caps with a stretched middle. The state picks a group of three slices at each
// drawing. Without a skin, rendering falls back to the parent class; onSleep drops the skin again.
IMPLEMENT_CONOBJECT(GuiVariableWidthButtonCtrl);

namespace {

U8 modulate(U8 a, U8 b) {
    // Adding 255 before the division makes 255 neutral: 128 * 255 + 255 = 32895, and 32895 / 256
    // is 128 again. Zero stays 0.
    return U8((U32(a) * U32(b) + 255) / 256);
}

} // namespace

GuiVariableWidthButtonCtrl::GuiVariableWidthButtonCtrl() : mModulationColor(255, 255, 255, 255) {}

void GuiVariableWidthButtonCtrl::registerFields() {
    typedef GuiVariableWidthButtonCtrl C;
    Parent::registerFields();
    declareScalarField("modulationColor", TypeColorI, Offset(mModulationColor, C));
}

bool GuiVariableWidthButtonCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    GuiControlProfile* profile = getProfile();
    if (!profile->bitmapName || !*profile->bitmapName) {
        return true; // no skin named: drawn as a plain button
    }
    mSkin = profile->textureHandle;
    if (profile->splitBitmapArray() < SliceCount) {
        mSkin = TextureHandle();
        return false;
    }
    mSlices = profile->bitmapArrayRects;
    // The height comes from the normal state's three slices; the width is kept.
    const S32 height =
        std::max({mSlices[0].extent.y, mSlices[1].extent.y, mSlices[2].extent.y});
    resize(mBounds.point, Point2I(mBounds.extent.x, height));
    return true;
}

void GuiVariableWidthButtonCtrl::onSleep() {
    mSkin = TextureHandle();
    mSlices.clear();
    Parent::onSleep();
}

U32 GuiVariableWidthButtonCtrl::stateGroup() const {
    // The order sets the priority: inactive hides a press, a press hides hover, and hover hides
    // the on state.
    if (!mActive) {
        return 3;
    }
    if (mDepressed) {
        return 2;
    }
    if (mMouseOver) {
        return 1;
    }
    return mStateOn ? 2 : 0;
}

void GuiVariableWidthButtonCtrl::render(const Point2I& offset, const RectI& updateRect) {
    if (mSkin.isNull() || mSlices.size() < SliceCount) {
        Parent::render(offset, updateRect);
        return;
    }
    // Group 2 starts at slice 6; the highest group, 3, ends at slice 11, the last of the twelve.
    const U32 first = stateGroup() * 3;
    const RectI& left = mSlices[first];
    const RectI& middle = mSlices[first + 1];
    const RectI& right = mSlices[first + 2];
    Draw2D::setTint(mModulationColor.toColorF());
    Draw2D::bitmapRegion(mSkin, offset, left);
    const S32 middleWidth = mBounds.extent.x - left.extent.x - right.extent.x;
    // The source leaves out the middle slice's first and last pixel columns, so its borders are
    // not stretched. A 100-pixel button with 10-pixel caps stretches the rest over 80.
    Draw2D::bitmapRegionStretched(
        mSkin, RectI(offset.x + left.extent.x, offset.y, middleWidth, middle.extent.y),
        RectI(middle.point.x + 1, middle.point.y, middle.extent.x - 2, middle.extent.y));
    Draw2D::bitmapRegion(mSkin, Point2I(offset.x + mBounds.extent.x - right.extent.x, offset.y),
                         right);
    const ColorI text = textColor();
    Draw2D::setTint(ColorI(modulate(text.red, mModulationColor.red),
                           modulate(text.green, mModulationColor.green),
                           modulate(text.blue, mModulationColor.blue),
                           modulate(text.alpha, mModulationColor.alpha))
                        .toColorF());
    renderJustifiedText(offset, mBounds.extent, mButtonText);
    renderChildren(offset, updateRect);
}
