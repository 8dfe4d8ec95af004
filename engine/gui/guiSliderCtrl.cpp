// GuiSliderCtrl: fields, value and thumb placement, mouse and snapping, drawing, methods.
#include "gui/guiSliderCtrl.h"

#include "console/callbackText.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "math/mathTypes.h"
#include "platform/glEntryTable.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Keeps a number inside a range and shows it as a thumb on a track. Mouse presses and drags turn a
// point into a value with valueAtPoint, drags also pass it through snapValue, and both end in
// applyValue, which clamps, places the thumb and notifies script. onWake has to choose between
// skin and plain drawing before the thumb is placed, because placeThumb takes its sizes and
// margins from that choice. Drawing, in turn, relies on the thumb rectangle and margins placeThumb
// leaves behind, so render refreshes them first.
IMPLEMENT_CONOBJECT(GuiSliderCtrl);

namespace {

// The skin's pieces: the horizontal thumb's halves and track, the vertical ones.
constexpr U32 HThumbLeft = 24;
constexpr U32 HThumbRight = 30;
constexpr U32 HTrack = 33;
constexpr U32 VThumbTop = 6;
constexpr U32 VThumbBottom = 12;
constexpr U32 VTrack = 15;

// Emits a vertex only, so it has to be called between glBegin and glEnd.
void guiSliderCtrlVertex(S32 x, S32 y) {
    glVertex2f(F32(x), F32(y));
}

// Reads every number strtof can find and steps over whatever else lies between. For "0.25, 0.5" it
// takes 0.25, fails on the comma, skips that one character and then takes 0.5. Null or text
// without numbers gives an empty list. Each pass moves the cursor forward, so the loop ends.
Vector<F32> parseValues(const char* text) {
    Vector<F32> values;
    const char* cursor = text ? text : "";
    while (*cursor) {
        char* end = nullptr;
        const F32 value = std::strtof(cursor, &end);
        if (end == cursor) {
            ++cursor;
            continue;
        }
        values.pushBack(value);
        cursor = end;
    }
    return values;
}

} // namespace

GuiSliderCtrl::GuiSliderCtrl()
    : mRange(0.0f, 1.0f), mDefaultValues(internString("0.5", false)) {
    // The mouse handlers return at once on an inactive control.
    mActive = true;
}

// Fields are declared by member offset, so a write to "value" does not go through applyValue: it
// is neither clamped nor copied to the bound variable until applyValue next runs, for instance on
// wake.
void GuiSliderCtrl::registerFields() {
    typedef GuiSliderCtrl C;
    Parent::registerFields();
    beginFieldGroup("Slider");
    declareScalarField("range", TypePoint2F, Offset(mRange, C));
    declareScalarField("ticks", TypeS32, Offset(mTicks, C));
    declareScalarField("value", TypeF32, Offset(mValue, C));
    declareScalarField("displayValue", TypeBool, Offset(mDisplayValue, C));
    declareScalarField("defaultValues", TypeString, Offset(mDefaultValues, C));
    declareScalarField("snapToDefaultRangeRatio", TypeF32, Offset(mSnapToDefaultRangeRatio, C));
    endFieldGroup("Slider");
}

bool GuiSliderCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // The skin state is rebuilt on each wake, so pieces from an earlier profile bitmap cannot
    // linger.
    mSkinned = false;
    mPieces.clear();
    GuiControlProfile* profile = getProfile();
    if (profile->bitmapName && *profile->bitmapName && !profile->textureHandle.isNull()) {
        mSkin = profile->textureHandle;
        mSkin.useNearestFilter();
        profile->splitBitmapArray();
        mPieces = profile->bitmapArrayRects;
        // The drawing code indexes the pieces by fixed constants, so any other piece count falls
        // back to plain drawing.
        mSkinned = mPieces.size() == SkinPieceCount;
    }
    // Runs after the skin is settled, since placing the thumb reads mSkinned and mPieces. Passing
    // true keeps waking from running the alt command.
    applyValue(mValue, true);
    return true;
}

// ---- Value and thumb -----------------------------------------------------------------------

void GuiSliderCtrl::placeThumb() {
    // Along the track the thumb's position is stored relative to mStartMargin, not to the
    // control's edge, so every drawing method adds the margin back. Across the track it is
    // relative to the control.
    const bool vertical = isVertical();
    if (mSkinned && !vertical) {
        mThumb.extent.set(mPieces[HThumbLeft].extent.x + mPieces[HThumbRight].extent.x,
                          mPieces[HThumbLeft].extent.y);
        mStartMargin = mPieces[HThumbLeft].extent.x;
        mTotalMargin = mThumb.extent.x;
    } else if (mSkinned) {
        mThumb.extent.set(mPieces[VThumbTop].extent.x,
                          mPieces[VThumbTop].extent.y + mPieces[VThumbBottom].extent.y);
        mStartMargin = mPieces[VThumbTop].extent.y;
        mTotalMargin = mThumb.extent.y;
    } else {
        mThumb.extent = vertical ? Point2I(20, 8) : Point2I(8, 20);
        mStartMargin = 4;
        mTotalMargin = 8;
    }
    // A reversed range works too: with ends 1 and 0 both the difference and the span are negative,
    // so the fraction still runs from 0 to 1.
    const F32 span = mRange.y - mRange.x;
    // Equal ends leave no travel: the thumb rests at the start.
    const F32 fraction = span != 0.0f ? (mValue - mRange.x) / span : 0.0f;
    const Point2I& extent = mBounds.extent;
    if (!vertical) {
        // Plain slider 108 wide: travel is 108 - (8 + 8) / 2 = 100. The low end gives -4, drawn at
        // 4 - 4 = 0; the high end gives 96, drawn at 100, so the 8-pixel thumb ends exactly at the
        // right edge.
        const S32 travel = extent.x - (mThumb.extent.x + mTotalMargin) / 2;
        mThumb.point.x = S32(fraction * F32(travel)) - mThumb.extent.x / 2;
        mThumb.point.y = (mDisplayValue ? mThumb.extent.y / 2 : extent.y / 2) - mThumb.extent.y / 2;
    } else {
        // The fraction is subtracted because y grows downward: the low end of the range sits at
        // the bottom. With height 108, d is 100 and the thumb's y goes from 96 at the low end to
        // -4 at the high end.
        const S32 d = extent.y - (mTotalMargin + mThumb.extent.y) / 2;
        mThumb.point.x = extent.x / 2 - mThumb.extent.x / 2;
        mThumb.point.y = d - mThumb.extent.y / 2 - S32(fraction * F32(d));
    }
}

void GuiSliderCtrl::applyValue(F32 value, bool fromScript) {
    // minimum() and maximum() put the ends in order, which std::clamp requires when the range is
    // reversed.
    mValue = std::clamp(value, minimum(), maximum());
    placeThumb();
    setFloatVariable(mValue);
    markDirty();
    // Comes last, so a command that reads the value or the bound variable sees the new one. It
    // runs on every such call, even if the value did not change.
    if (!fromScript && mAltConsoleCommand && *mAltConsoleCommand) {
        evaluateWithThisControl(mAltConsoleCommand);
    }
}

void GuiSliderCtrl::setValue(const char* value) {
    applyValue(stringToFloat(value ? value : ""), true);
}

// The current value is clamped again to the new ends: 0.5 becomes 1 when the range is set to 1 and
// 3. Because false is passed, the alt command runs even when a script made the call.
void GuiSliderCtrl::setRange(F32 low, F32 high) {
    mRange.set(low, high);
    applyValue(mValue, false);
}

F32 GuiSliderCtrl::valueAtPoint(const Point2I& local) const {
    const F32 span = mRange.y - mRange.x;
    const bool vertical = isVertical();
    // The margins at the two ends of the track, where the thumb's centre cannot go. Plain sliders
    // use half of the 8-pixel thumb.
    S32 a = 4;
    S32 b = 4;
    if (mSkinned) {
        a = vertical ? mPieces[VThumbBottom].extent.y : mPieces[HThumbLeft].extent.x;
        b = vertical ? mPieces[VThumbTop].extent.y : mPieces[HThumbRight].extent.x;
    }
    if (!vertical) {
        const S32 length = mBounds.extent.x - (a + b);
        // Plain slider 108 wide over 0 to 1: x = 54 gives (54 - 4) / 100 = 0.5. Points inside the
        // margins fall outside the range, so callers clamp. A control too small for its margins
        // yields the start of the range.
        return length > 0 ? mRange.x + F32(local.x - a) / F32(length) * span : mRange.x;
    }
    const S32 h = mBounds.extent.y - (a + b);
    // Counts upward from the bottom: with height 108, y = 104 gives 0 and y = 4 gives the full
    // span.
    return h > 0 ? mRange.x + F32(h - local.y + b) * span / F32(h) : mRange.x;
}

F32 GuiSliderCtrl::snapValue(F32 value, U8 modifier) const {
    const F32 low = mRange.x;
    const F32 high = mRange.y;
    // The ticks split the range into mTicks + 1 steps, the same division renderPlain uses for its
    // marks. With 10 ticks over 0 to 1 the step is 1/11, so 0.3 becomes 3.3 steps, rounds to 3 and
    // returns about 0.273. With two ticks or fewer, Shift has no effect and the preferred values
    // below apply.
    if ((modifier & InputEvent::Shift) && mTicks > 2) {
        const F32 step = (high - low) / F32(mTicks + 1);
        return step != 0.0f ? low + step * std::trunc((value - low) / step + 0.5f) : value;
    }
    if (mSnapToDefaultRangeRatio <= 0.0f) {
        return value;
    }
    // The catch distance on either side of a preferred value. A ratio of 0.2 over 0 to 1 gives
    // 0.1, so with 0.5 preferred, 0.45 snaps and 0.35 stays.
    const F32 h = mSnapToDefaultRangeRatio * std::fabs(high - low) * 0.5f;
    Vector<F32> points;
    // End points two catch distances outside the range give each in-range value a neighbour on
    // both sides, yet lie too far away to be snapped to.
    points.pushBack(low - 2.0f * h);
    // The preferred values are used in the order written, and the search below looks for a pair
    // enclosing the value, so the list needs to be ascending.
    for (F32 point : parseValues(mDefaultValues)) {
        points.pushBack(point);
    }
    points.pushBack(high + 2.0f * h);
    for (U32 i = 0; i + 1 < points.size(); ++i) {
        const F32 o = points[i];
        const F32 r = points[i + 1];
        if (o <= value && value <= r) {
            // When both neighbours are in reach the nearer one wins, and a tie goes to the upper
            // one.
            if (value - o < h && value - o < r - value) {
                return o;
            }
            return r - value < h ? r : value;
        }
    }
    return value;
}

// ---- Mouse ---------------------------------------------------------------------------------

void GuiSliderCtrl::onMouseDown(const GuiEvent& event) {
    if (!mActive || !mVisible || !mAwake) {
        return;
    }
    captureMouse();
    becomeFirstResponder(false);
    // A press takes the exact point without snapping; only drags call snapValue.
    applyValue(valueAtPoint(toLocalPoint(event.mousePoint)), false);
}

void GuiSliderCtrl::onMouseDragged(const GuiEvent& event) {
    if (!mActive || !mVisible || !mAwake) {
        return;
    }
    // Clamped before snapping, because snapValue's outer points and its rounding by truncation
    // count on a value inside the range.
    const F32 value =
        std::clamp(valueAtPoint(toLocalPoint(event.mousePoint)), minimum(), maximum());
    applyValue(snapValue(value, event.modifier), false);
}

void GuiSliderCtrl::onMouseUp(const GuiEvent&) {
    if (!mActive || !mVisible || !mAwake) {
        return;
    }
    releaseMouse();
    // The main command runs once on release, while the alt command follows each change during the
    // drag.
    if (mConsoleCommand && *mConsoleCommand) {
        evaluateWithThisControl(mConsoleCommand);
    }
}

// ---- Drawing -------------------------------------------------------------------------------

void GuiSliderCtrl::renderPlain(const Point2I& offset) {
    GuiControlProfile* profile = getProfile();
    const bool vertical = isVertical();
    const S32 length = (vertical ? mBounds.extent.y : mBounds.extent.x) - mTotalMargin;
    const S32 start = (vertical ? offset.y : offset.x) + mStartMargin;
    // One mark per tick plus one at each end.
    const S32 marks = mTicks + 2;
    glDisable(GL_TEXTURE_2D);
    glColor4ub(0, 0, 0, 255);
    glBegin(GL_LINES);
    if (!vertical) {
        const S32 m = offset.y + (mDisplayValue ? mThumb.extent.y / 2 : mBounds.extent.y / 2);
        guiSliderCtrlVertex(start, m);
        guiSliderCtrlVertex(start + length, m);
        for (S32 i = 0; i < marks; ++i) {
            // With a length of 100 and 10 ticks, the marks stand 99 / 11 = 9 pixels apart, from 0
            // to 99. Using length - 1 keeps the last mark on the line's final pixel.
            const S32 x = start + S32(F32(length - 1) / F32(mTicks + 1) * F32(i));
            guiSliderCtrlVertex(x, m - 4);
            guiSliderCtrlVertex(x, m + 4);
        }
    } else {
        const S32 m = offset.x + mBounds.extent.x / 2;
        guiSliderCtrlVertex(m, start);
        guiSliderCtrlVertex(m, start + length);
        for (S32 i = 0; i < marks; ++i) {
            const S32 y = start + S32(F32(length - 1) / F32(mTicks + 1) * F32(i));
            guiSliderCtrlVertex(m - 4, y);
            guiSliderCtrlVertex(m + 4, y);
        }
        // Value text is for horizontal sliders only. The flag itself is cleared, so the text stays
        // off if the control later becomes wide, until it is set again.
        mDisplayValue = false;
    }
    glEnd();
    const Point2I corner = vertical ? Point2I(offset.x + mThumb.point.x, start + mThumb.point.y)
                                    : Point2I(start + mThumb.point.x, offset.y + mThumb.point.y);
    const RectI thumb(corner, mThumb.extent);
    Draw2D::solidRect(thumb, profile->fillColor);
    if (profile->border) {
        const S32 right = thumb.point.x + thumb.extent.x - 1;
        const S32 bottom = thumb.point.y + thumb.extent.y - 1;
        const ColorI white(255, 255, 255, 255);
        const ColorI black(0, 0, 0, 255);
        Draw2D::line(thumb.point.x, thumb.point.y, right, thumb.point.y, white);
        Draw2D::line(thumb.point.x, thumb.point.y, thumb.point.x, bottom, white);
        Draw2D::line(thumb.point.x, bottom, right, bottom, black);
        Draw2D::line(right, thumb.point.y, right, bottom, black);
        Draw2D::line(thumb.point.x + 1, bottom - 1, right - 1, bottom - 1, profile->borderColor);
        Draw2D::line(right - 1, thumb.point.y + 1, right - 1, bottom - 1, profile->borderColor);
    }
}

void GuiSliderCtrl::renderSkin(const Point2I& offset) {
    GuiControlProfile* profile = getProfile();
    const bool vertical = isVertical();
    const S32 length = (vertical ? mBounds.extent.y : mBounds.extent.x) - mTotalMargin;
    const S32 start = (vertical ? offset.y : offset.x) + mStartMargin;
    Draw2D::clearTint();
    const RectI& track = mPieces[vertical ? VTrack : HTrack];
    const RectI trackArea = vertical
                                ? RectI(offset.x + mThumb.point.x, start, track.extent.x, length)
                                : RectI(start, offset.y + mThumb.point.y, length, track.extent.y);
    if (profile->stretchBitmaps) {
        Draw2D::bitmapRegionStretched(mSkin, trackArea, track);
    } else {
        Draw2D::bitmapTiled(mSkin, trackArea, track);
    }
    // Added to a thumb index, this selects the pressed form stored right after the normal one.
    const U32 pressed = isMouseCaptured() ? 1 : 0;
    if (!vertical) {
        const Point2I at(start + mThumb.point.x, offset.y + mThumb.point.y);
        const RectI& left = mPieces[HThumbLeft + pressed];
        Draw2D::bitmapRegion(mSkin, at, left);
        Draw2D::bitmapRegion(mSkin, Point2I(at.x + left.extent.x, at.y),
                             mPieces[HThumbRight + pressed]);
    } else {
        const Point2I at(offset.x + mThumb.point.x, start + mThumb.point.y);
        const RectI& top = mPieces[VThumbTop + pressed];
        Draw2D::bitmapRegion(mSkin, at, top);
        Draw2D::bitmapRegion(mSkin, Point2I(at.x, at.y + top.extent.y),
                             mPieces[VThumbBottom + pressed]);
    }
}

void GuiSliderCtrl::renderValueText(const Point2I& offset) {
    GuiControlProfile* profile = getProfile();
    GFont* font = profile->getFont();
    if (!font) {
        return;
    }
    const Con::NumberText text{F64(mValue), "%0.3f"};
    const S32 width = S32(font->widthOf(text.text));
    const S32 thumbLeft = offset.x + mStartMargin + mThumb.point.x;
    S32 x = thumbLeft + S32(F32(mThumb.extent.x) * 0.5f) - width / 2;
    // The right edge is applied first and the left edge last, so text wider than the control
    // starts at its left side. In a control 108 wide at offset 0, 30-pixel text for the top value
    // would start at 89 and is moved back to 78.
    x = std::max(std::min(x, offset.x + mBounds.extent.x - width), offset.x);
    const S32 y = offset.y + mThumb.point.y + mThumb.extent.y - 2;
    Draw2D::setTint(profile->fontColors[GuiControlProfile::BaseColor].toColorF());
    Draw2D::text(font, Point2I(x, y), text.text, profile->fontColors,
                 GuiControlProfile::FontColorCount - 1, false);
}

void GuiSliderCtrl::render(const Point2I& offset, const RectI& updateRect) {
    // A value or size set through the fields moves the thumb too.
    placeThumb();
    if (getProfile()) {
        if (mSkinned) {
            renderSkin(offset);
        } else {
            renderPlain(offset);
        }
        if (mDisplayValue && !isVertical()) {
            renderValueText(offset);
        }
    }
    renderChildren(offset, updateRect);
}

ConsoleMethod(GuiSliderCtrl, getValue, F32, 2, 2, "") {
    return object->getSliderValue();
}

ConsoleMethod(GuiSliderCtrl, setDisplayValue, void, 3, 3, "(on)") {
    object->setDisplayValue(stringToBool(argv[2]));
}

// The argument counts include two leading entries, so the script's own arguments start at argv[2].
ConsoleMethod(GuiSliderCtrl, setRange, void, 4, 4, "(min, max)") {
    object->setRange(stringToFloat(argv[2]), stringToFloat(argv[3]));
}
