// GuiProgressCtrl: the clamped fraction, following the bound variable, and the bar.
#include "gui/guiProgressCtrl.h"

#include "console/consoleTypeText.h"
#include "dgl/draw2D.h"
#include "platform/platformString.h"

#include <cmath>

// Holds a fraction and paints it as a partly filled rectangle with an optional double frame. The
// fraction arrives through setValue or, in prepareFrame, from the text of the bound variable; both
// paths use the same clamp, so render can rely on 0 to 1.
IMPLEMENT_CONOBJECT(GuiProgressCtrl);

namespace {

// A number of the text clamped to 0..1; anything not above 0, a non-number too, is 0.
F32 fractionOf(const char* text) {
    const F32 value = stringToFloat(text ? text : "");
    // NaN fails every comparison, so the negated test sends it to 0, where a plain "value <= 0"
    // would let it through.
    if (!(value > 0.0f)) {
        return 0.0f;
    }
    return value > 1.0f ? 1.0f : value;
}

U8 scaled(U8 channel) {
    // Three quarters, rounded to nearest: 255 gives 191.25 and so 191.
    return U8(std::lround(F32(channel) * 0.75f));
}

} // namespace

const char* GuiProgressCtrl::getValue() {
    return Con::formatReturnText(32, "%f", F64(mProgress));
}

void GuiProgressCtrl::setValue(const char* value) {
    mProgress = fractionOf(value);
    markDirty();
}

void GuiProgressCtrl::prepareFrame() {
    // Detects that this control was deleted during the parent's call; members must not be touched
    // after that.
    SimObjectPtr<GuiProgressCtrl> self(this);
    Parent::prepareFrame();
    if (!self) {
        return;
    }
    const char* bound = getVariable();
    if (!bound) {
        return;
    }
    const F32 value = fractionOf(bound);
    // An unchanged value causes no redraw.
    if (value != mProgress) {
        mProgress = value;
        markDirty();
    }
}

void GuiProgressCtrl::render(const Point2I& offset, const RectI& updateRect) {
    GuiControlProfile* profile = getProfile();
    // Truncated, so 200 pixels at 0.999 fill 199 and the bar is full only at 1.
    const S32 filled = S32(F32(mBounds.extent.x) * mProgress);
    if (profile && filled > 0) {
        Draw2D::solidRect(RectI(offset.x, offset.y, filled, mBounds.extent.y),
                          profile->fillColor);
    }
    if (profile && profile->border) {
        const RectI bounds(offset, mBounds.extent);
        Draw2D::frameRect(bounds, profile->borderColor);
        const ColorI& c = profile->borderColor;
        Draw2D::frameRect(RectI(bounds.point.x + 1, bounds.point.y + 1, bounds.extent.x - 2,
                                bounds.extent.y - 2),
                          ColorI(scaled(c.red), scaled(c.green), scaled(c.blue), 255));
    }
    renderChildren(offset, updateRect);
}
