// GuiButtonCtrl and GuiBorderButtonCtrl drawing.
#include "gui/guiButtonCtrl.h"

#include "dgl/draw2D.h"
#include "gui/guiBorders.h"

// Both buttons draw purely from the flags the base class keeps and change none of them. The first
// picks box, caption colour and caption shift separately, so the three can show different states
// at once; the second adds frames as states apply. Children are drawn last, on top.
IMPLEMENT_CONOBJECT(GuiButtonCtrl);
IMPLEMENT_CONOBJECT(GuiBorderButtonCtrl);

namespace {

// Font colour slots past the named ones: hover, pressed or on, inactive.
constexpr U32 ButtonOverSlot = 6;
constexpr U32 ButtonDownSlot = 7;
constexpr U32 ButtonInactiveSlot = 8;

// The rectangle moved in by inset pixels on every side.
RectI insetRect(const RectI& bounds, S32 inset) {
    // Both margins come off the extent: 140 by 30 with an inset of 2 becomes 136 by 26.
    return RectI(bounds.point.x + inset, bounds.point.y + inset, bounds.extent.x - 2 * inset,
                 bounds.extent.y - 2 * inset);
}

} // namespace

GuiButtonCtrl::GuiButtonCtrl() {
    mBounds.extent.set(140, 30);
}

// The order of the tests is the priority: a button that is on shows the hover colour while the
// cursor is over it, and the pressed colour again once it leaves.
ColorI GuiButtonCtrl::textColor() const {
    const GuiControlProfile* profile = getProfile();
    if (!profile) {
        return ColorI(0, 0, 0, 255);
    }
    if (!mActive) {
        return profile->fontColors[ButtonInactiveSlot];
    }
    if (mDepressed) {
        return profile->fontColors[ButtonDownSlot];
    }
    if (mMouseOver) {
        return profile->fontColors[ButtonOverSlot];
    }
    if (mStateOn) {
        return profile->fontColors[ButtonDownSlot];
    }
    return profile->fontColors[GuiControlProfile::BaseColor];
}

void GuiButtonCtrl::render(const Point2I& offset, const RectI& updateRect) {
    if (GuiControlProfile* profile = getProfile()) {
        const RectI bounds(offset, mBounds.extent);
        if (mDepressed || mStateOn) {
            drawLoweredBox(bounds, *profile);
        } else {
            drawRaisedBox(bounds, *profile);
        }
    }
    Draw2D::setTint(textColor().toColorF());
    // Only a press shifts the caption; a button that is merely on has the lowered box with an
    // unmoved caption.
    const Point2I textAt = mDepressed ? offset + Point2I(1, 1) : offset;
    renderJustifiedTextRotated(textAt, mBounds.extent, mButtonText,
                               getProfile() ? getProfile()->textRotation : 0);
    renderChildren(offset, updateRect);
}

void GuiBorderButtonCtrl::render(const Point2I& offset, const RectI& updateRect) {
    GuiControlProfile* profile = getProfile();
    if (mActive && profile) {
        const RectI bounds(offset, mBounds.extent);
        const ColorI& color = profile->fontColors[GuiControlProfile::ColorHL];
        if (mMouseOver) {
            Draw2D::frameRect(insetRect(bounds, 2), color);
        }
        // These frames sit at insets 0 and 1 and the hover frame at 2, so a hovered button that is
        // on gets three nested outlines.
        if (mStateOn || mDepressed) {
            Draw2D::frameRect(bounds, color);
            Draw2D::frameRect(insetRect(bounds, 1), color);
        }
    }
    renderChildren(offset, updateRect);
}
