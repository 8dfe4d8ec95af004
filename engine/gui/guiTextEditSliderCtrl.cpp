// GuiTextEditSliderCtrl's value, arrows, outside drags, repeat and drawing.
#include "gui/guiTextEditSliderCtrl.h"

#include "console/consoleTypes.h"
#include "console/simEvent.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "gui/guiCanvas.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Keeps a number beside the edit's text and changes it by typing, arrow clicks, held arrows and
// drags outside the field. Mouse events only choose mArrowState and mRate; render calls
// stepRepeat, which adds the rate to an accumulator and steps the value when a whole unit has
// built up, so the repeat speed follows the frame rate. Changed values go through showValue, which
// clamps them to the range, formats them and hands the text to the parent.
IMPLEMENT_CONOBJECT(GuiTextEditSliderCtrl);

namespace {

constexpr F32 ArrowRate = 0.15f;
constexpr char DefaultFormat[] = "%3.2f";

// A format is used only when it holds exactly one floating conversion (flags, width and
// precision allowed) and otherwise only "%%": it comes from script and is given one F64.
bool isOneFloatFormat(const char* format) {
    U32 conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') {
            continue;
        }
        // Skips both characters of "%%", so that the second one is not taken for the start of a
        // conversion.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        // strchr also finds the terminating zero, so the end of the format must be tested first,
        // here and at the conversion letter.
        while (*p && std::strchr("-+ #0", *p)) {
            ++p;
        }
        while (isDigitChar(U8(*p))) {
            ++p;
        }
        if (*p == '.') {
            ++p;
            while (isDigitChar(U8(*p))) {
                ++p;
            }
        }
        // A '*' width or a length letter as in "%lf" ends up here and is refused, as is a '%' at
        // the very end. "%3.2f" passes: width 3, precision 2, letter f.
        if (!*p || !std::strchr("fFeEgGaA", *p)) {
            return false;
        }
        ++conversions;
    }
    return conversions == 1;
}

} // namespace

GuiTextEditSliderCtrl::GuiTextEditSliderCtrl()
    : mFormat(internString(DefaultFormat, true)), mRange(0.0f, 1.0f) {}

void GuiTextEditSliderCtrl::registerFields() {
    typedef GuiTextEditSliderCtrl C;
    Parent::registerFields();
    declareScalarField("format", TypeCaseString, Offset(mFormat, C));
    declareScalarField("range", TypePoint2F, Offset(mRange, C));
    declareScalarField("increment", TypeF32, Offset(mIncrement, C));
}

void GuiTextEditSliderCtrl::clampValue() {
    if (mValue < mRange.x) {
        mValue = mRange.x;
    } else if (mValue > mRange.y) {
        mValue = mRange.y;
    }
}

void GuiTextEditSliderCtrl::showValue() {
    clampValue();
    // A null or refused format falls back to the default and is left in mFormat.
    const char* format = mFormat && isOneFloatFormat(mFormat) ? mFormat : DefaultFormat;
    char buffer[20];
    formatBuffer(buffer, sizeof(buffer), format, F64(mValue));
    Parent::setText(buffer);
}

void GuiTextEditSliderCtrl::setText(const char* text) {
    // Null text counts as 0, which showValue then moves into the range: with a range of 5 to 10 it
    // shows 5.
    mValue = text ? stringToFloat(text) : 0.0f;
    showValue();
}

void GuiTextEditSliderCtrl::onMouseDown(const GuiEvent& event) {
    // Takes the number back from the text, so typed changes count. It also picks up rounding:
    // 0.126 shown as 0.13 steps on from 0.13.
    mValue = stringToFloat(mText);
    mMouseDownTimeMs = Sim::currentTime();
    if (!getParent()) {
        return;
    }
    const Point2I corner = toCanvasPoint(Point2I(0, 0));
    // With the left edge at 0 and a width of 100, x up to 86 belongs to the text and the rest to
    // the arrows.
    if (event.mousePoint.x <= corner.x + mBounds.extent.x - ArrowStripWidth) {
        Parent::onMouseDown(event);
        return;
    }
    if (event.mousePoint.y > corner.y + mBounds.extent.y / 2) {
        mArrowState = DownArrowHeld;
        mValue -= mIncrement;
        mRate = -ArrowRate;
    } else {
        mArrowState = UpArrowHeld;
        mValue += mIncrement;
        mRate = ArrowRate;
    }
    showValue();
    captureMouse();
}

void GuiTextEditSliderCtrl::onMouseDragged(const GuiEvent& event) {
    // While an arrow is held, moving the mouse neither selects text nor changes the rate.
    if (mArrowState != Idle && mArrowState != DraggingOutside) {
        return;
    }
    mArrowState = DraggingOutside;
    const S32 top = toCanvasPoint(Point2I(0, 0)).y;
    const S32 bottom = top + mBounds.extent.y;
    const S32 y = event.mousePoint.y;
    if (y < top) {
        // The rate grows with the distance over at most 100 pixels: with top 200, y 150 gives 0.5
        // and y 100 gives 1. With no canvas above the field, it is 1 at once.
        const S32 room = std::min(top, 100);
        mRate = top <= 0 ? 1.0f : 1.0f - F32(y - (top - room)) / F32(room);
    } else if (y > bottom) {
        GuiCanvas* root = getRoot();
        const S32 below = (root ? root->getExtent().y : 0) - bottom;
        const S32 room = std::min(below, 100);
        // The same downwards with a negative sign: with bottom 300 and a canvas 600 high, y 350
        // gives -0.5.
        mRate = below <= 0 ? -1.0f : -F32(y - bottom) / F32(room);
    } else {
        // Back inside the field the drag selects text again; Idle stops stepRepeat, whatever rate
        // is left.
        mArrowState = Idle;
        Parent::onMouseDragged(event);
    }
    mRate = std::clamp(mRate, -1.0f, 1.0f);
}

void GuiTextEditSliderCtrl::onMouseUp(const GuiEvent& event) {
    mRate = 0.0f;
    releaseMouse();
    Parent::onMouseUp(event);
    if (!cursorInControl() && mConsoleCommand && *mConsoleCommand) {
        evaluateWithThisControl(mConsoleCommand);
    }
    mArrowState = Idle;
}

void GuiTextEditSliderCtrl::stepRepeat() {
    if (mArrowState == Idle) {
        return;
    }
    const U32 elapsed = Sim::currentTime() - mMouseDownTimeMs;
    // A held arrow waits out the first RepeatStepMs, since the press has already made one step.
    // Outside drags start without a wait.
    if (elapsed <= RepeatStepMs && mArrowState != DraggingOutside) {
        return;
    }
    if (mArrowState == UpArrowHeld || mArrowState == DownArrowHeld) {
        // The whole division makes the rate climb in stages: after 1600 ms the multiple is 2 and
        // the rate 0.30, and from 5250 ms it is capped at 1, a step on each call.
        const F32 multiple = F32(elapsed / RepeatStepMs);
        if (multiple >= 1.0f) {
            const F32 sign = mArrowState == UpArrowHeld ? 1.0f : -1.0f;
            mRate = std::clamp(sign * ArrowRate * multiple, -1.0f, 1.0f);
        }
    }
    mAccumulator += mRate;
    if (mAccumulator >= 1.0f || mAccumulator <= -1.0f) {
        mValue += mRate > 0.0f ? mIncrement : -mIncrement;
        // Takes off one unit and keeps the rest: at rate 0.3 from zero, the fourth call reaches
        // 1.2, steps once and leaves 0.2.
        mAccumulator += mAccumulator > 0.0f ? -1.0f : 1.0f;
        showValue();
    }
}

void GuiTextEditSliderCtrl::render(const Point2I& offset, const RectI& updateRect) {
    // Runs before the parent draws, so a step shows in the same frame.
    stepRepeat();
    Parent::render(offset, updateRect);
    GuiControlProfile* profile = getProfile();
    if (!profile) {
        return;
    }
    const S32 x0 = offset.x + mBounds.extent.x - ArrowStripWidth;
    const S32 top = offset.y;
    const S32 bottom = offset.y + mBounds.extent.y;
    const S32 middle = top + mBounds.extent.y / 2;
    // The strip is painted over the text, which the parent draws across the full width.
    Draw2D::solidRect(Point2I(x0 + 1, top + 1), Point2I(x0 + 13, bottom - 1), profile->fillColor);
    const ColorI& lineColor = profile->fontColors[GuiControlProfile::BaseColor];
    Draw2D::line(x0, top, x0, bottom, lineColor);
    Draw2D::line(x0, middle, x0 + ArrowStripWidth, middle, lineColor);
    const ColorI black(0, 0, 0, 255);
    const bool upHeld = mArrowState == UpArrowHeld;
    const bool downHeld = mArrowState == DownArrowHeld;
    // A held arrow is drawn one pixel further in its own direction, the up arrow higher and the
    // down arrow lower.
    const S32 upBase = middle - (upHeld ? 2 : 1);
    Draw2D::triangle(Point2I(x0 + 7, top + (upHeld ? 1 : 2)), Point2I(x0 + 11, upBase),
                     Point2I(x0 + 3, upBase), black);
    const S32 downBase = middle + (downHeld ? 3 : 2);
    Draw2D::triangle(Point2I(x0 + 7, bottom - (downHeld ? 1 : 2)), Point2I(x0 + 11, downBase),
                     Point2I(x0 + 3, downBase), black);
}
