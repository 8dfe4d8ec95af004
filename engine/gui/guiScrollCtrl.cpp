// GuiScrollCtrl's fields, sizes, scrolling, hit regions and input.
#include "gui/guiScrollCtrl.h"

#include "console/consoleTypes.h"
#include "core/log.h"
#include "math/mathTypes.h"
#include "platform/inputEvent.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Scrolls by shifting the children inside a fixed content area and keeps the bar geometry in step.
// Size changes, new children and waking lead to computeSizes, which settles the bars, corrects the
// child's position, derives the scroll position from it and then places tracks and thumbs.
// Buttons, wheel and most keys go through scrollByRegion, thumb drags through dragThumb, and both
// end in scrollTo, which clamps, moves the children and calls the script. The cached child
// position and extent must match the first child, since the clamping and thumb arithmetic rest on
// them.
IMPLEMENT_CONOBJECT(GuiScrollCtrl);

namespace {

const EnumTable::Value BarPolicyValues[] = {
    {GuiScrollCtrl::AlwaysOn, "alwaysOn"},
    {GuiScrollCtrl::AlwaysOff, "alwaysOff"},
    {GuiScrollCtrl::Dynamic, "dynamic"},
};
// The 3 is the number of entries above and must change with them.
const EnumTable BarPolicyTable = {3, BarPolicyValues};

// Element rectangles read at wake: thickness, arrow length and the thumb caps.
constexpr U32 VTrackElement = 15;
constexpr U32 UpArrowElement = 0;
constexpr U32 VTopCapElement = 6;
constexpr U32 VBottomCapElement = 12;

// Saturates instead of wrapping: a sum of 2147483657 becomes 2147483647. Callers do their
// arithmetic in 64 bits and narrow here.
S32 guiScrollCtrlClampToS32(S64 value) {
    return S32(std::clamp<S64>(value, std::numeric_limits<S32>::min(),
                               std::numeric_limits<S32>::max()));
}

} // namespace

GuiScrollCtrl::GuiScrollCtrl() : mModulationColor(255, 255, 255, 255) {
    mBounds.extent.set(200, 200);
}

GuiScrollCtrl::~GuiScrollCtrl() = default;

void GuiScrollCtrl::registerFields() {
    typedef GuiScrollCtrl C;
    Parent::registerFields();
    declareScalarField("willFirstRespond", TypeBool, Offset(mWillFirstRespond, C));
    declareField("hScrollBar", TypeEnum, Offset(mHBarPolicy, C), 1, &BarPolicyTable);
    declareField("vScrollBar", TypeEnum, Offset(mVBarPolicy, C), 1, &BarPolicyTable);
    declareScalarField("constantThumbHeight", TypeBool, Offset(mUseConstantHeightThumb, C));
    declareScalarField("childMargin", TypePoint2I, Offset(mChildMargin, C));
    declareScalarField("saneDrag", TypeBool, Offset(mSaneDrag, C));
    declareScalarField("scrollMultiplier", TypeF32, Offset(mScrollMultiplier, C));
    declareScalarField("stickyBottom", TypeBool, Offset(mStickyBottom, C));
    declareScalarField("modulationColor", TypeColorI, Offset(mModulationColor, C));
}

// ---- Changes that recompute the layout ----------------------------------------------------

void GuiScrollCtrl::addObject(SimObject* object) {
    Parent::addObject(object);
    computeSizes();
}

void GuiScrollCtrl::resize(const Point2I& position, const Point2I& extent) {
    Parent::resize(position, extent);
    computeSizes();
}

void GuiScrollCtrl::onChildResized(GuiControl*) {
    computeSizes();
}

bool GuiScrollCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    GuiControlProfile* profile = getProfile();
    mTexture = profile->textureHandle;
    mTexture.useNearestFilter();
    profile->splitBitmapArray();
    mElements = profile->bitmapArrayRects;
    // The element indices used below are valid only once the profile has cut at least ElementCount
    // rectangles.
    if (hasElements()) {
        mBarThickness = mElements[VTrackElement].extent.x;
        mArrowLength = mElements[UpArrowElement].extent.y;
        // The shortest thumb is its two end caps with nothing between: caps of 5 and 6 pixels give
        // 11.
        mMinThumbLength =
            mElements[VBottomCapElement].extent.y + mElements[VTopCapElement].extent.y;
    } else {
        // The bars keep their default sizes and are not drawn.
        Con::logError("GuiScrollCtrl::onWake: profile %s has %u of the %u bar elements",
                      profile->getObjectName() ? profile->getObjectName() : "",
                      mElements.size(), ElementCount);
    }
    // Has to follow the element sizes, because bar thickness and arrow length feed the layout.
    computeSizes();
    return true;
}

void GuiScrollCtrl::onSleep() {
    Parent::onSleep();
    mTexture = TextureHandle();
    // With the list empty, hasElements is false until the next wake. The measured thickness and
    // arrow length stay, so layouts done while asleep still use them.
    mElements.clear();
}

// ---- Sizes --------------------------------------------------------------------------------

S32 GuiScrollCtrl::borderThickness() const {
    GuiControlProfile* profile = getProfile();
    return profile ? profile->borderThickness : 0;
}

// Only the first child is measured; further children move along with it but do not affect the
// scroll range.
bool GuiScrollCtrl::calcChildExtents() {
    if (empty()) {
        return false;
    }
    GuiControl* child = childAt(0);
    mChildPosition = child->getPosition();
    mChildExtent = child->getExtent();
    return true;
}

// The delta is in child coordinates, so it runs against the scroll direction: scrolling down by 30
// passes a y of -30.
void GuiScrollCtrl::moveChildren(const Point2I& delta) {
    for (SimObject* member : *this) {
        auto* child = static_cast<GuiControl*>(member);
        child->movePositionQuiet(child->getPosition() + delta);
    }
    mChildPosition = mChildPosition + delta;
}

void GuiScrollCtrl::computeSizes() {
    // Must be read before the extents below change, since it asks whether the old layout was at
    // its bottom.
    const bool wasAtBottom = isAtBottom(0);
    const S32 b = borderThickness();
    const S32 t = mBarThickness;
    mContentPosition = mChildMargin + Point2I(b, b);
    // Margin and border are taken off both sides: 200 wide with a margin of 2 and a border of 1
    // leaves 194.
    mContentExtent = mBounds.extent - mChildMargin - mChildMargin - Point2I(2 * b, 2 * b);
    mHasVBar = mVBarPolicy == AlwaysOn;
    mHasHBar = mHBarPolicy == AlwaysOn;
    mCanScrollV = false;
    mCanScrollH = false;
    markDirty();
    const bool hasChild = calcChildExtents();
    if (hasChild) {
        if (mHasVBar) {
            mContentExtent.x -= t;
        }
        if (mHasHBar) {
            mContentExtent.y -= t;
        }
        if (mChildExtent.x > mContentExtent.x && mHBarPolicy == Dynamic) {
            mHasHBar = true;
            mContentExtent.y -= t;
        }
        // Tested after the horizontal bar has taken its height, so a child that just fitted may
        // now need this bar too.
        if (mChildExtent.y > mContentExtent.y && mVBarPolicy == Dynamic) {
            mHasVBar = true;
            mContentExtent.x -= t;
            // The new vertical bar narrows the content, which can call for a horizontal bar after
            // all. With a 200 by 200 content, bars of 16 and a 190 by 300 child, the width first
            // fits, then the vertical bar leaves 184 and the horizontal bar appears.
            if (mChildExtent.x > mContentExtent.x && !mHasHBar && mHBarPolicy == Dynamic) {
                mHasHBar = true;
                mContentExtent.y -= t;
            }
        }
        // Pull a child that no longer covers the content back to its top-left.
        Point2I delta;
        const Point2I contentEnd = mContentPosition + mContentExtent;
        const Point2I childEnd = mChildPosition + mChildExtent;
        if (mChildPosition.x > mContentPosition.x) {
            delta.x = mContentPosition.x - mChildPosition.x;
        } else if (childEnd.x < contentEnd.x) {
            // Moves by the gap at the far end, but not past the near edge. With content from 0 to
            // 100, a child of 120 at -50 ends at 70 and moves 30, to -20; a child of 80 at -50 has
            // a gap of 70 but moves only 50, to 0.
            delta.x = std::min(contentEnd.x - childEnd.x, mContentPosition.x - mChildPosition.x);
        }
        if (mChildPosition.y > mContentPosition.y) {
            delta.y = mContentPosition.y - mChildPosition.y;
        } else if (childEnd.y < contentEnd.y) {
            delta.y = std::min(contentEnd.y - childEnd.y, mContentPosition.y - mChildPosition.y);
        }
        if (delta.x != 0 || delta.y != 0) {
            moveChildren(delta);
        }
        // Depends on sizes alone, not on the bars, so a control whose bars are always off can
        // still be scrolled by wheel, keys or script.
        mCanScrollH = mChildExtent.x > mContentExtent.x;
        mCanScrollV = mChildExtent.y > mContentExtent.y;
        // Content starting at 3 with the child at -47 means a scroll position of 50.
        mScrollPosition = mContentPosition - mChildPosition;
    }
    if (hasChild && mStickyBottom && wasAtBottom) {
        // A child shorter than the content stays at the top: the scroll position is never
        // negative.
        const Point2I pinned(0, std::max(0, mChildExtent.y - mContentExtent.y));
        // Old minus new position gives the shift: going from 50 to 80 moves the children by -30.
        // The pinned x is 0, so staying at the bottom also returns the view to the left edge.
        moveChildren(mScrollPosition - pinned);
        mScrollPosition = pinned;
    }
    // Tracks come before thumbs, as calcThumbs places the thumbs within the track rectangles.
    calcScrollRects();
    calcThumbs();
}

void GuiScrollCtrl::calcScrollRects() {
    const S32 b = borderThickness();
    const S32 t = mBarThickness;
    const S32 a = mArrowLength;
    const S32 w = mBounds.extent.x;
    const S32 h = mBounds.extent.y;
    if (mHasHBar) {
        // The extra 1 leaves a free row between bar and border: height 200, border 1 and thickness
        // 16 put the bar on rows 182 to 197, with row 198 free.
        const S32 y = h - b - t - 1;
        mLeftArrowRect = RectI(b, y, a, t);
        // When both bars show, the right arrow stops one thickness earlier, which keeps the corner
        // free of both bars.
        mRightArrowRect = RectI(w - b - a - (mHasVBar ? t : 0), y, a, t);
        const S32 trackStart = b + a;
        mHTrackRect = RectI(trackStart, y, mRightArrowRect.point.x - trackStart, t);
    }
    if (mHasVBar) {
        const S32 x = w - b - t;
        mUpArrowRect = RectI(x, b, t, a);
        // With a horizontal bar the offset is t + 1, matching that bar's free row, so the vertical
        // bar ends exactly where the horizontal one begins.
        mDownArrowRect = RectI(x, h - b - a - (mHasHBar ? t + 1 : 0), t, a);
        const S32 trackStart = b + a;
        // The track fills what lies between the arrows: height 200, border 1, arrows of 16 and no
        // horizontal bar give a start of 17 and a length of 166.
        mVTrackRect = RectI(x, trackStart, t, mDownArrowRect.point.y - trackStart);
    }
}

namespace {

// Thumb length and position along one bar; products in 64 bits, so a child millions of
// pixels long does not overflow.
void thumbAlong(S32 content, S32 child, S32 scroll, S32 trackStart, S32 track, S32 minimum,
                bool constant, S32& position, S32& length) {
    // The thumb takes the visible share of the track: content 100, child 400 and track 160 give
    // 40, raised to the minimum if that is larger.
    length = constant
                 ? minimum
                 : std::max<S32>(minimum, guiScrollCtrlClampToS32(S64(content) * track / child));
    // Maps the scroll range onto the track left free by the thumb. With that thumb of 40, a track
    // starting at 16 and a scroll of 150 out of 300, the position is 120 * 150 / 300 + 16 = 76.
    position =
        guiScrollCtrlClampToS32(S64(track - length) * scroll / (child - content) + trackStart);
}

} // namespace

void GuiScrollCtrl::calcThumbs() {
    const bool constant = mUseConstantHeightThumb != 0;
    // Only a scrollable axis is computed, which keeps child minus content, a divisor in
    // thumbAlong, above 0. The other axis keeps its old thumb values.
    if (mCanScrollV) {
        thumbAlong(mContentExtent.y, mChildExtent.y, mScrollPosition.y, mVTrackRect.point.y,
                   mVTrackRect.extent.y, mMinThumbLength, constant, mVThumbPos, mVThumbLength);
    }
    if (mCanScrollH) {
        thumbAlong(mContentExtent.x, mChildExtent.x, mScrollPosition.x, mHTrackRect.point.x,
                   mHTrackRect.extent.x, mMinThumbLength, constant, mHThumbPos, mHThumbLength);
    }
}

// ---- Scrolling ----------------------------------------------------------------------------

bool GuiScrollCtrl::isAtBottom(S32 allowance) const {
    // The sum is made in 64 bits so a large allowance cannot overflow. A child shorter than the
    // content makes the right side negative, so at scroll 0 it counts as being at the bottom.
    return S64(mScrollPosition.y) + allowance >= S64(mChildExtent.y) - mContentExtent.y;
}

void GuiScrollCtrl::scrollTo(S32 x, S32 y) {
    if (empty()) {
        return;
    }
    markDirty();
    // A child of 500 in a content of 200 allows 0 to 300, so BottomY ends up at 300. The bound of
    // 0 is applied last and wins when the child is the smaller one.
    const Point2I target(std::max(0, std::min(x, mChildExtent.x - mContentExtent.x)),
                         std::max(0, std::min(y, mChildExtent.y - mContentExtent.y)));
    moveChildren(mScrollPosition - target);
    mScrollPosition = target;
    calcThumbs();
    // The callbacks come after children, scroll position and thumbs agree, so script that asks for
    // them sees the new state. They run even when clamping left the position unchanged.
    callIfDefined("onScroll", 1);
    if (isAtBottom(0)) {
        callIfDefined("onScrolledToBottom", 1);
    }
}

void GuiScrollCtrl::scrollByRegion(S32 region) {
    if (empty()) {
        return;
    }
    S32 rowHeight = 0;
    S32 columnWidth = 0;
    childAt(0)->scrollLineSteps(rowHeight, columnWidth);
    // A page keeps one row of the old view visible: content 200 and rows of 20 step by 180. Rows
    // as tall as the content or taller step by 1, so the step stays positive.
    const S32 pageHeight = rowHeight < mContentExtent.y ? mContentExtent.y - rowHeight : 1;
    const S32 pageWidth = columnWidth < mContentExtent.x ? mContentExtent.x - columnWidth : 1;
    // The multiplier affects arrow steps but not pages; a row of 15 at 1.5 gives 22 after rounding
    // down.
    const S32 row = S32(std::floor(mScrollMultiplier * F32(rowHeight)));
    const S32 column = S32(std::floor(mScrollMultiplier * F32(columnWidth)));
    S32 dx = 0;
    S32 dy = 0;
    if (mCanScrollV) {
        // Thumb regions, None and regions of the other axis leave dy at 0, so callers may pass
        // whatever region was hit.
        switch (region) {
        case UpArrow: dy = -row; break;
        case DownArrow: dy = row; break;
        case UpPage: dy = -pageHeight; break;
        case DownPage: dy = pageHeight; break;
        default: break;
        }
    }
    if (mCanScrollH) {
        switch (region) {
        case LeftArrow: dx = -column; break;
        case RightArrow: dx = column; break;
        case LeftPage: dx = -pageWidth; break;
        case RightPage: dx = pageWidth; break;
        default: break;
        }
    }
    if (dx != 0 || dy != 0) {
        scrollTo(guiScrollCtrlClampToS32(S64(mScrollPosition.x) + dx),
                 guiScrollCtrlClampToS32(S64(mScrollPosition.y) + dy));
    }
}

void GuiScrollCtrl::scrollRectVisible(S32 x, S32 y, S32 width, S32 height) {
    // A rectangle larger than the view is cut to the view's size, so its top left part is what
    // gets shown.
    width = std::min(width, mContentExtent.x);
    height = std::min(height, mContentExtent.y);
    auto along = [](S64 start, S64 size, S64 scroll, S64 content) -> S64 {
        if (start < scroll) {
            return start - scroll;
        }
        // Scrolls just far enough: at scroll 100 with content 200, a rectangle from 280 to 330
        // needs 30 more. One already in view returns 0, and no callback is made.
        if (start + size > scroll + content) {
            return start + size - (scroll + content);
        }
        return 0;
    };
    const S64 dx = along(x, width, mScrollPosition.x, mContentExtent.x);
    const S64 dy = along(y, height, mScrollPosition.y, mContentExtent.y);
    if (dx != 0 || dy != 0) {
        scrollTo(guiScrollCtrlClampToS32(mScrollPosition.x + dx),
                 guiScrollCtrlClampToS32(mScrollPosition.y + dy));
    }
}

// ---- Hit regions and mouse ----------------------------------------------------------------

S32 GuiScrollCtrl::findHitRegion(const Point2I& point) const {
    // A bar that is shown but has nothing to scroll yields None, so presses on it do nothing.
    if (mCanScrollV && mHasVBar) {
        if (mUpArrowRect.containsPoint(point)) {
            return UpArrow;
        }
        if (mDownArrowRect.containsPoint(point)) {
            return DownArrow;
        }
        if (mVTrackRect.containsPoint(point)) {
            if (point.y < mVThumbPos) {
                return UpPage;
            }
            // The thumb covers its start but not its end: position 76 with length 40 takes 76 to
            // 115, and 116 already pages down.
            return point.y < mVThumbPos + mVThumbLength ? VertThumb : DownPage;
        }
    }
    if (mCanScrollH && mHasHBar) {
        if (mLeftArrowRect.containsPoint(point)) {
            return LeftArrow;
        }
        if (mRightArrowRect.containsPoint(point)) {
            return RightArrow;
        }
        if (mHTrackRect.containsPoint(point)) {
            if (point.x < mHThumbPos) {
                return LeftPage;
            }
            return point.x < mHThumbPos + mHThumbLength ? HorizThumb : RightPage;
        }
    }
    return None;
}

GuiControl* GuiScrollCtrl::hitTest(const Point2I& point, S32 layer, HitKind kind) {
    const S32 b = borderThickness();
    const S32 t = mBarThickness;
    const Point2I& extent = mBounds.extent;
    const bool onBorder = point.x < b || point.y < b || point.x >= extent.x - b ||
                          point.y >= extent.y - b;
    // The whole bar strip is claimed here, because scrolled children can extend underneath it and
    // would otherwise receive the press.
    const bool onBar = (mHasVBar && point.x >= extent.x - b - t) ||
                       (mHasHBar && point.y >= extent.y - b - t);
    if (onBorder || onBar) {
        return this;
    }
    return Parent::hitTest(point, layer, kind);
}

void GuiScrollCtrl::onMouseDown(const GuiEvent& event) {
    captureMouse();
    becomeFirstResponder(false);
    markDirty();
    const Point2I local = toLocalPoint(event.mousePoint);
    // Remembered until release: onMouseDragged uses it to tell a thumb drag from a held arrow or
    // page area.
    mHitRegion = findHitRegion(local);
    mPressed = true;
    scrollByRegion(mHitRegion);
    if (mHitRegion == VertThumb) {
        // Keeps the grabbed spot under the pointer: pressing at 90 on a thumb at 76 stores 14,
        // which dragThumb subtracts again.
        mThumbGrabOffset = local.y - mVThumbPos;
        mDragStartScroll = mScrollPosition;
    } else if (mHitRegion == HorizThumb) {
        mThumbGrabOffset = local.x - mHThumbPos;
        mDragStartScroll = mScrollPosition;
    }
    Parent::onMouseDown(event);
}

void GuiScrollCtrl::dragThumb(bool vertical, const Point2I& point) {
    const RectI& track = vertical ? mVTrackRect : mHTrackRect;
    const S32 t = mBarThickness;
    // Without saneDrag, moving more than one bar thickness away from the track returns the view to
    // where it was at the press.
    const bool inside = mSaneDrag || (point.x >= track.point.x - t &&
                                      point.x <= track.point.x + track.extent.x + t - 1 &&
                                      point.y >= track.point.y - t &&
                                      point.y <= track.point.y + track.extent.y + t - 1);
    if (!inside) {
        scrollTo(mDragStartScroll.x, mDragStartScroll.y);
        return;
    }
    const S32 along = vertical ? point.y : point.x;
    const S32 trackStart = vertical ? track.point.y : track.point.x;
    const S32 trackLength = vertical ? track.extent.y : track.extent.x;
    const S32 thumbPos = vertical ? mVThumbPos : mHThumbPos;
    const S32 thumbLength = vertical ? mVThumbLength : mHThumbLength;
    const S32 newPos = along - mThumbGrabOffset;
    // An unmoved thumb needs no scroll, and a track no longer than the thumb would make the
    // divisor below zero or negative.
    if (newPos == thumbPos || trackLength <= thumbLength) {
        return;
    }
    const S64 range = vertical ? S64(mChildExtent.y) - mContentExtent.y
                               : S64(mChildExtent.x) - mContentExtent.x;
    // The inverse of thumbAlong: range 300, thumb at 76, track start 16 and free track 120 give
    // 300 * 60 / 120 = 150. Positions beyond the track ends are left for scrollTo to clamp.
    const S32 scroll =
        guiScrollCtrlClampToS32(range * (S64(newPos) - trackStart) / (trackLength - thumbLength));
    if (vertical) {
        scrollTo(mDragStartScroll.x, scroll);
    } else {
        scrollTo(scroll, mDragStartScroll.y);
    }
}

void GuiScrollCtrl::onMouseDragged(const GuiEvent& event) {
    markDirty();
    const Point2I local = toLocalPoint(event.mousePoint);
    if (mHitRegion == VertThumb || mHitRegion == HorizThumb) {
        dragThumb(mHitRegion == VertThumb, local);
        return;
    }
    // A held arrow or page area does not scroll again on dragging; it only counts as pressed while
    // the pointer is over it.
    mPressed = findHitRegion(local) == mHitRegion;
}

void GuiScrollCtrl::onMouseUp(const GuiEvent& event) {
    releaseMouse();
    markDirty();
    mHitRegion = None;
    mPressed = false;
    Parent::onMouseUp(event);
}

bool GuiScrollCtrl::scrollWheel(const GuiEvent& event, S32 region) {
    if (!mAwake || !mVisible) {
        return false;
    }
    scrollByRegion(region);
    // Hover states follow the content that moved under the pointer.
    Vector<SimObjectPtr<SimObject>> children;
    // Works on a copy of object references, since a child's handler may change the member list; a
    // child deleted meanwhile yields null and is skipped.
    snapshotMembers(children);
    for (SimObjectPtr<SimObject>& member : children) {
        if (auto* child = static_cast<GuiControl*>(member.getObject())) {
            child->onMouseMove(event);
        }
    }
    return true;
}

bool GuiScrollCtrl::onWheelUp(const GuiEvent& event) {
    // Ctrl turns the row step into a page step.
    return scrollWheel(event, (event.modifier & InputEvent::Ctrl) ? UpPage : UpArrow);
}

bool GuiScrollCtrl::onWheelDown(const GuiEvent& event) {
    return scrollWheel(event, (event.modifier & InputEvent::Ctrl) ? DownPage : DownArrow);
}

bool GuiScrollCtrl::onKeyDown(const GuiEvent& event) {
    if (!mWillFirstRespond) {
        return Parent::onKeyDown(event);
    }
    // The scrolling keys count as handled even when the view is already at its limit and nothing
    // moves.
    switch (event.keyCode) {
    case InputEvent::KeyPageDown: scrollByRegion(DownPage); return true;
    case InputEvent::KeyPageUp: scrollByRegion(UpPage); return true;
    case InputEvent::KeyEnd: scrollToBottom(); return true;
    case InputEvent::KeyHome: scrollTo(0, 0); return true;
    case InputEvent::KeyLeft: scrollByRegion(LeftArrow); return true;
    case InputEvent::KeyUp: scrollByRegion(UpArrow); return true;
    case InputEvent::KeyRight: scrollByRegion(RightArrow); return true;
    case InputEvent::KeyDown: scrollByRegion(DownArrow); return true;
    default: return Parent::onKeyDown(event);
    }
}
