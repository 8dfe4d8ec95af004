// GuiColorPickerCtrl: fields, selector placement, the patterns and selector lines, the
// read-back under the selector, mouse handling and the script methods.
#include "gui/guiColorPickerCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/consoleTypes.h"
#include "dgl/draw2D.h"
#include "gui/guiCanvas.h"
#include "gui/guiControlProfile.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstdio>

// Draws a colour pattern and takes the picked colour from the rendered pixels instead of computing
// it. The mouse handlers and script move the selector through setSelectorPos, which clamps it and
// sets mPickPending; the next render draws pattern and selector and then lets readBack fill
// mPickColor. The picked colour therefore lags behind the selector until that frame is drawn.
// Commands run along the way can delete the control, so code that goes on using it afterwards
// checks a SimObjectPtr first.
IMPLEMENT_CONOBJECT(GuiColorPickerCtrl);

namespace {

const EnumTable::Value DisplayModeValues[] = {
    {GuiColorPickerCtrl::Pallet, "Pallet"},
    {GuiColorPickerCtrl::HorizColor, "HorizColor"},
    {GuiColorPickerCtrl::VertColor, "VertColor"},
    {GuiColorPickerCtrl::HorizBrightnessColor, "HorizBrightnessColor"},
    {GuiColorPickerCtrl::VertBrightnessColor, "VertBrightnessColor"},
    {GuiColorPickerCtrl::BlendColor, "BlendColor"},
    {GuiColorPickerCtrl::HorizAlpha, "HorizAlpha"},
    {GuiColorPickerCtrl::VertAlpha, "VertAlpha"},
    {GuiColorPickerCtrl::Dropper, "Dropper"},
};
// The 9 is the number of entries above and has to grow with them; a mode left out of the list has
// no name for the DisplayMode field.
const EnumTable DisplayModeTable = {9, DisplayModeValues};

const ColorI HueStops[7] = {
    ColorI(255, 0, 255, 255), ColorI(0, 0, 255, 255), ColorI(0, 255, 255, 255),
    ColorI(0, 255, 0, 255),   ColorI(255, 255, 0, 255), ColorI(255, 0, 0, 255),
    ColorI(0, 0, 0, 255),
};
// The two white stops at the start make the first band plain white before the hues begin, and the
// closing black makes the last band run from red to black.
const ColorI BrightHueStops[9] = {
    ColorI(255, 255, 255, 255), ColorI(255, 255, 255, 255), ColorI(255, 0, 255, 255),
    ColorI(0, 0, 255, 255),     ColorI(0, 255, 255, 255),   ColorI(0, 255, 0, 255),
    ColorI(255, 255, 0, 255),   ColorI(255, 0, 0, 255),     ColorI(0, 0, 0, 255),
};

const ColorF GuiColorPickerCtrlWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ColorF GuiColorPickerCtrlBlack(0.0f, 0.0f, 0.0f, 1.0f);
// Black with zero alpha: blended over a strip it changes nothing, so a gradient from it to opaque
// black darkens gradually.
const ColorF Clear(0.0f, 0.0f, 0.0f, 0.0f);
const ColorF SelectorColor(1.0f, 1.0f, 1.0f, 0.75f);

void colour(const ColorI& c) {
    glColor4ub(c.red, c.green, c.blue, c.alpha);
}

void vertex(S32 x, S32 y) {
    glVertex2f(F32(x), F32(y));
}

// A quad from (x0, y0) to (x1, y1) with a colour at each corner, clockwise from top-left.
void quad(S32 x0, S32 y0, S32 x1, S32 y1, const ColorI& tl, const ColorI& tr, const ColorI& br,
          const ColorI& bl) {
    colour(tl);
    vertex(x0, y0);
    colour(tr);
    vertex(x1, y0);
    colour(br);
    vertex(x1, y1);
    colour(bl);
    vertex(x0, y1);
}

// Bands between successive stops, across (each stop on a band's left edge) or down.
void strip(const RectI& area, const ColorI* stops, S32 count, bool across) {
    const S32 length = across ? area.extent.x : area.extent.y;
    // The division rounds down and the last band takes up the remainder. The default width of 140
    // gives an area of 139: seven stops make six bands of 138 / 6 = 23 pixels, the last running
    // from 115 to 139. A count of 1 would divide by zero.
    const S32 band = (length - 1) / (count - 1);
    const S32 start = across ? area.point.x : area.point.y;
    const S32 right = area.point.x + area.extent.x;
    const S32 bottom = area.point.y + area.extent.y;
    glBegin(GL_QUADS);
    for (S32 k = 0; k < count - 1; ++k) {
        const S32 from = start + k * band;
        const S32 to = k == count - 2 ? start + length : from + band;
        const ColorI& a = stops[k];
        const ColorI& b = stops[k + 1];
        if (across) {
            quad(from, area.point.y, to, bottom, a, b, b, a);
        } else {
            quad(area.point.x, from, right, to, a, a, b, b);
        }
    }
    glEnd();
}

// Corner colours over the area: the top pair fills the first row, the bottom pair the last,
// and the rows between run from one pair to the other.
void gradient(const RectI& area, const ColorF& tl, const ColorF& tr, const ColorF& br,
              const ColorF& bl) {
    const S32 x0 = area.point.x;
    const S32 x1 = area.point.x + area.extent.x;
    const S32 y0 = area.point.y;
    const S32 y1 = area.point.y + area.extent.y;
    const ColorI a = tl.toColorI(), b = tr.toColorI(), c = br.toColorI(), d = bl.toColorI();
    glBegin(GL_QUADS);
    quad(x0, y0, x1, y0 + 1, a, b, b, a);
    quad(x0, y0 + 1, x1, y1 - 1, a, b, c, d);
    quad(x0, y1 - 1, x1, y1, d, c, c, d);
    glEnd();
}

} // namespace

GuiColorPickerCtrl::GuiColorPickerCtrl()
    : mBaseColor(1.0f, 0.0f, 1.0f, 1.0f), mPickColor(0.0f, 0.0f, 0.0f, 1.0f), mSelectorPos(0, 0) {
    mBounds.extent.set(140, 30);
    mActive = true;
}

void GuiColorPickerCtrl::registerFields() {
    typedef GuiColorPickerCtrl C;
    Parent::registerFields();
    beginFieldGroup("ColorPicker");
    declareScalarField("BaseColor", TypeColorF, Offset(mBaseColor, C));
    declareScalarField("PickColor", TypeColorF, Offset(mPickColor, C));
    declareScalarField("SelectorGap", TypeS32, Offset(mSelectorGap, C));
    declareField("DisplayMode", TypeEnum, Offset(mDisplayMode, C), 1, &DisplayModeTable);
    declareScalarField("ActionOnMove", TypeBool, Offset(mActionOnMove, C));
    endFieldGroup("ColorPicker");
}

// ---- Value and selector --------------------------------------------------------------------

const char* GuiColorPickerCtrl::getValue() {
    // Nothing is picked in Pallet mode, so its value is the base colour. The other modes return
    // the last colour read back, which setValue does not touch.
    const ColorF& c = mDisplayMode == Pallet ? mBaseColor : mPickColor;
    return Con::formatReturnText(128, "%f %f %f %f", F64(c.red), F64(c.green), F64(c.blue),
                                 F64(c.alpha));
}

void GuiColorPickerCtrl::setValue(const char* value) {
    // These defaults stand in for numbers the text lacks: "0.5" gives 0.5 0 0 1, and a null or
    // empty text gives opaque black.
    F32 r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    std::sscanf(value ? value : "", "%f %f %f %f", &r, &g, &b, &a);
    mBaseColor = ColorF(r, g, b, a);
    markDirty();
}

void GuiColorPickerCtrl::setSelectorPos(const Point2I& local) {
    const Point2I& extent = mBounds.extent;
    const bool dropper = mDisplayMode == Dropper;
    // At the default 140 by 30 a dropper may stand at 0 to 139 and 0 to 29, while a pattern allows
    // 1 to 137 and 1 to 28, which keeps the pixel that is read inside the drawn area.
    const S32 minimum = dropper ? 0 : 1;
    const S32 maxX = dropper ? extent.x - 1 : extent.x - 3;
    const S32 maxY = dropper ? extent.y - 1 : extent.y - 2;
    // A control too small for any range keeps the lower bound.
    mSelectorPos.x = std::max(minimum, std::min(local.x, maxX));
    mSelectorPos.y = std::max(minimum, std::min(local.y, maxY));
    mPickPending = true;
    markDirty();
}

// ---- Drawing -------------------------------------------------------------------------------

bool GuiColorPickerCtrl::hasVerticalLine() const {
    // A vertical line marks a position across, so it belongs to the modes whose colour changes
    // with x. Both brightness modes and BlendColor change in two directions and are listed here
    // and in hasHorizontalLine.
    switch (mDisplayMode) {
    case HorizColor:
    case HorizBrightnessColor:
    case VertBrightnessColor:
    case BlendColor:
    case HorizAlpha:
        return true;
    default:
        return false;
    }
}

bool GuiColorPickerCtrl::hasHorizontalLine() const {
    switch (mDisplayMode) {
    case VertColor:
    case HorizBrightnessColor:
    case VertBrightnessColor:
    case BlendColor:
    case VertAlpha:
        return true;
    default:
        return false;
    }
}

void GuiColorPickerCtrl::renderPattern(const RectI& area) {
    // The darkening gradients rely on blending: without it their clear side would cover the strip
    // beneath.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    switch (mDisplayMode) {
    case HorizColor:
        strip(area, HueStops, 7, true);
        break;
    case VertColor:
        strip(area, HueStops, 7, false);
        break;
    case HorizBrightnessColor: {
        strip(area, BrightHueStops, 9, true);
        // The overlay leaves out the top row, so selector y 1, which reads that row, gets the
        // undimmed hue.
        const RectI darkened(area.point.x, area.point.y + 1, area.extent.x, area.extent.y - 2);
        gradient(darkened, Clear, Clear, GuiColorPickerCtrlBlack, GuiColorPickerCtrlBlack);
        // Blackens the area's last two rows. At a control height of 30 the area has rows 0 to 28
        // and this covers 27 and 28; the lowest selector position, 28, reads row 27, so full black
        // can be picked.
        Draw2D::frameRect(
            RectI(area.point.x, darkened.point.y + darkened.extent.y - 1, area.extent.x, 2),
            GuiColorPickerCtrlBlack.toColorI());
        break;
    }
    case VertBrightnessColor:
        strip(area, BrightHueStops, 9, false);
        // The same darkening turned sideways: the hues run down and fade to black towards the
        // right.
        gradient(area, Clear, GuiColorPickerCtrlBlack, GuiColorPickerCtrlBlack, Clear);
        break;
    case BlendColor:
        gradient(area, GuiColorPickerCtrlWhite, mBaseColor, GuiColorPickerCtrlBlack,
                 GuiColorPickerCtrlBlack);
        break;
    case HorizAlpha:
        // An opaque grey ramp from black at the left to white at the right, so the position comes
        // back as a grey level in the colour channels.
        gradient(area, GuiColorPickerCtrlBlack, GuiColorPickerCtrlWhite, GuiColorPickerCtrlWhite,
                 GuiColorPickerCtrlBlack);
        break;
    case VertAlpha:
        gradient(area, GuiColorPickerCtrlBlack, GuiColorPickerCtrlBlack, GuiColorPickerCtrlWhite,
                 GuiColorPickerCtrlWhite);
        break;
    // Drawing nothing keeps the pixels already in the frame visible, and those are what readBack
    // samples.
    case Dropper:
        break;
    default:
        Draw2D::solidRect(area, mBaseColor.toColorI());
        break;
    }
}

void GuiColorPickerCtrl::renderSelector(const RectI& area, const Point2I& s) {
    const ColorI color = SelectorColor.toColorI();
    // The lines are drawn before readBack, so they have to stay clear of the pixel it samples,
    // (s.x, s.y - 1). With the default gap of 1 the vertical line stops at s.y - 3 and resumes at
    // s.y + 2, the horizontal one at s.x - 2 and s.x + 2. A gap of 0 brings them right up to that
    // pixel.
    const S32 gap = 2 * mSelectorGap;
    if (hasVerticalLine()) {
        if (mSelectorPos.y != 1) {
            Draw2D::line(s.x, area.point.y, s.x, s.y - gap - 1, color);
        }
        if (mSelectorPos.y != mBounds.extent.y - 1) {
            Draw2D::line(s.x, s.y + gap, s.x, area.point.y + area.extent.y, color);
        }
    }
    if (hasHorizontalLine()) {
        if (mSelectorPos.x != 0) {
            Draw2D::line(area.point.x, s.y - 1, s.x - gap, s.y - 1, color);
        }
        if (mSelectorPos.x != mBounds.extent.x - 1) {
            Draw2D::line(s.x + gap, s.y - 1, area.point.x + area.extent.x, s.y - 1, color);
        }
    }
}

void GuiColorPickerCtrl::readBack(const RectI& bounds) {
    GuiCanvas* canvas = getRoot();
    if (!canvas) {
        return;
    }
    const S32 column = bounds.point.x + mSelectorPos.x + 1;
    // OpenGL counts rows from the bottom. In a canvas 480 high, a control at y 100 with its
    // selector at y 10 reads row 480 - 110 - 1 = 369.
    const S32 row = canvas->getExtent().y - (bounds.point.y + mSelectorPos.y) - 1;
    F32 pixel[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The frame is still being built in the back buffer, so the read has to follow the pattern's
    // drawing within the same render.
    glReadBuffer(GL_BACK);
    glReadPixels(column, row, 1, 1, GL_RGBA, GL_FLOAT, pixel);
    mPickColor = ColorF(pixel[0], pixel[1], pixel[2], pixel[3]);
    if (mActionOnMove) {
        onAction();
    }
}

void GuiColorPickerCtrl::render(const Point2I& offset, const RectI& updateRect) {
    SimObjectPtr<GuiColorPickerCtrl> self(this);
    const RectI bounds(offset, mBounds.extent);
    GuiControlProfile* profile = getProfile();
    if (profile && profile->border) {
        Draw2D::frameRect(bounds, profile->borderColor);
    }
    const RectI area(bounds.point.x + 1, bounds.point.y + 1, bounds.extent.x - 1,
                     bounds.extent.y - 1);
    const Point2I selector(bounds.point.x + 1 + mSelectorPos.x,
                           bounds.point.y + 1 + mSelectorPos.y);
    renderPattern(area);
    renderSelector(area, selector);
    if (mPickPending) {
        // Cleared before readBack because its action may move the selector again; clearing
        // afterwards would lose that new request or write to a deleted control.
        mPickPending = false;
        if (mDisplayMode != Pallet) {
            readBack(bounds);
            // The action may have deleted the control.
            if (!self) {
                return;
            }
        }
    }
    renderChildren(offset, updateRect);
}

// ---- Mouse ---------------------------------------------------------------------------------

void GuiColorPickerCtrl::onMouseDown(const GuiEvent& event) {
    // A dropper follows the mouse without a press, through onMouseMove, so a press means nothing
    // to it.
    if (!mActive || mDisplayMode == Dropper) {
        return;
    }
    captureMouse();
    GuiControlProfile* profile = getProfile();
    if (profile && profile->canKeyFocus) {
        becomeFirstResponder(false);
    }
    if (mDisplayMode != Pallet) {
        setSelectorPos(toLocalPoint(event.mousePoint));
    }
    mMouseDown = true;
}

void GuiColorPickerCtrl::onMouseMove(const GuiEvent& event) {
    if (mActive && mDisplayMode == Dropper) {
        setSelectorPos(toLocalPoint(event.mousePoint));
    }
}

void GuiColorPickerCtrl::onMouseDragged(const GuiEvent& event) {
    if (mActive && mDisplayMode != Pallet && (mMouseDown || mDisplayMode == Dropper)) {
        setSelectorPos(toLocalPoint(event.mousePoint));
    }
    // With mActionOnMove set, readBack runs the action instead. This command runs before the next
    // render, so in the picking modes getValue still gives the colour of the previous read.
    if (!mActionOnMove && mAltConsoleCommand && *mAltConsoleCommand) {
        evaluateWithThisControl(mAltConsoleCommand);
    }
}

void GuiColorPickerCtrl::onMouseUp(const GuiEvent&) {
    if (mActive && mMouseDown && mDisplayMode != Dropper) {
        // The action may delete the control, so mMouseDown and the mouse capture are touched
        // afterwards only if it still exists.
        SimObjectPtr<GuiColorPickerCtrl> self(this);
        onAction();
        if (!self) {
            return;
        }
        mMouseDown = false;
    } else if (mActive && mDisplayMode == Dropper && mAltConsoleCommand && *mAltConsoleCommand) {
        SimObjectPtr<GuiColorPickerCtrl> self(this);
        evaluateWithThisControl(mAltConsoleCommand);
        if (!self) {
            return;
        }
    }
    releaseMouse();
}

// ---- Script methods ------------------------------------------------------------------------

ConsoleMethod(GuiColorPickerCtrl, getSelectorPos, const char*, 2, 2, "()") {
    const Point2I& p = object->getSelectorPos();
    return Con::formatReturnText(32, "%d %d", p.x, p.y);
}

ConsoleMethod(GuiColorPickerCtrl, setSelectorPos, void, 3, 3, "(\"x y\")") {
    S32 x = 0, y = 0;
    // A number missing from the text stays 0, which the clamp raises to 1 outside Dropper mode.
    std::sscanf(argv[2], "%d %d", &x, &y);
    object->setSelectorPos(Point2I(x, y));
}

// Useful after a change of the base colour, which does not request a new read by itself.
ConsoleMethod(GuiColorPickerCtrl, updateColor, void, 2, 2, "()") {
    object->updateColor();
}
