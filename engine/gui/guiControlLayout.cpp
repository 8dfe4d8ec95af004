// GuiControl's layout: resizing with the minimum extent, the sizing rules applied when the
// parent is resized, fitting into or around the parent, scaling about an anchor, and the
// animated ("sluggish") bounds that blend towards a target each frame.
#include "gui/guiControl.h"

#include "console/consoleCall.h"
#include "platform/frameDecay.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest interval between two blend factors, in frames of the main loop.
constexpr U32 MotionMinFrames = 1;

// A new position and size on one axis after the parent's size changed from oldSize to
// newSize; the rules that divide leave the axis unchanged when their divisor is zero.
void applySizingRule(S32 rule, S32 oldSize, S32 newSize, S32& position, S32& size) {
    // The case labels are the horizontal constants, yet onParentResized also passes mVertSizing
    // here, so each vertical rule must keep the same value as its horizontal counterpart.
    const S32 delta = newSize - oldSize;
    switch (rule) {
    case GuiControl::HorizResizeWidth:
        size += delta;
        break;
    case GuiControl::HorizResizeLeft:
        position += delta;
        break;
    case GuiControl::HorizResizeCenter:
        position = (newSize - size) >> 1;
        break;
    case GuiControl::HorizResizeRelative:
        if (oldSize != 0) {
            // Both edges are scaled and the size is their difference, so controls that touch still
            // touch after integer division. For a parent going from 100 to 150, position 33 and
            // size 33 become 49 and 50, and a neighbour at 66 starts at 99.
            const S32 newPosition = newSize * position / oldSize;
            size = newSize * (position + size) / oldSize - newPosition;
            position = newPosition;
        }
        break;
    case GuiControl::HorizResizeRightRelative:
        if (oldSize != position) {
            // The left edge stays and the size keeps its share of the space to its right: parent
            // 200 to 300, position 100, size 50 gives 200 * 50 / 100 = 100.
            size = (newSize - position) * size / (oldSize - position);
        }
        break;
    case GuiControl::HorizResizeLeftRelative: {
        const S32 right = position + size;
        if (right != 0) {
            // The gap to the parent's far edge stays constant and the position scales with the
            // right edge. For a parent going from 200 to 300, position 50 and size 100 give a
            // right edge of 250, position 83 and size 167.
            const S32 newRight = right + delta;
            position = position * newRight / right;
            size = newRight - position;
        }
        break;
    }
    case GuiControl::HorizResizeFloating:
        if (oldSize != size) {
            // The size is kept and the free space is split in the old proportion: parent 200 to
            // 300, size 100, position 25 gives 200 * 25 / 100 = 50.
            position = (newSize - size) * position / (oldSize - size);
        }
        break;
    default: // "right" and "bottom": unchanged
        break;
    }
}

S32 roundHalfUp(F32 value) {
    return S32(value + 0.5f);
}

// Nearest integer, halves away from zero.
S32 roundAway(F32 value) {
    return S32(value < 0.0f ? value - 0.5f : value + 0.5f);
}

} // namespace

// Raises the extent to mMinExtent, lets the children react, stores the bounds and then tells the
// parent. The animation targets are left alone, so a caller that wants the new bounds to last must
// also call snapMotionToBounds.
void GuiControl::resize(const Point2I& position, const Point2I& extent) {
    const Point2I newExtent(std::max(extent.x, mMinExtent.x), std::max(extent.y, mMinExtent.y));
    markDirty();
    // A pure move, or a request clamped back to the current size, ends here without telling
    // children or parent.
    if (newExtent == mBounds.extent) {
        mBounds.point = position;
        markDirty();
        return;
    }
    // The loop works on a snapshot because a child's reaction may change the member list; an entry
    // whose object is null is skipped.
    Vector<SimObjectPtr<SimObject>> children;
    snapshotMembers(children);
    for (SimObjectPtr<SimObject>& member : children) {
        if (auto* child = static_cast<GuiControl*>(member.getObject())) {
            // mBounds.extent must still hold the old size here, since it is the first argument;
            // that is why it is assigned after the loop.
            child->onParentResized(mBounds.extent, newExtent);
        }
    }
    mBounds.point = position;
    mBounds.extent = newExtent;
    if (GuiControl* parent = getParent()) {
        parent->onChildResized(this);
    }
    markDirty();
}

// Unlike resize, this neither marks the control dirty nor notifies anyone, and it leaves the
// animation target as it was.
void GuiControl::movePositionQuiet(const Point2I& position) {
    mBounds.point = position;
}

void GuiControl::changeExtent(const Point2I& extent) {
    resize(mBounds.point, extent);
}

void GuiControl::changeBounds(const RectI& bounds) {
    resize(bounds.point, bounds.extent);
}

void GuiControl::changeLeft(S32 x) {
    resize(Point2I(x, mBounds.point.y), mBounds.extent);
}

void GuiControl::changeTop(S32 y) {
    resize(Point2I(mBounds.point.x, y), mBounds.extent);
}

void GuiControl::changeWidth(S32 width) {
    resize(mBounds.point, Point2I(width, mBounds.extent.y));
}

void GuiControl::changeHeight(S32 height) {
    resize(mBounds.point, Point2I(mBounds.extent.x, height));
}

// Works on copies of the bounds and commits both axes in a single resize, so this control's own
// children are notified at most once.
void GuiControl::onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) {
    Point2I position = mBounds.point;
    Point2I extent = mBounds.extent;
    applySizingRule(mHorizSizing, oldParentExtent.x, newParentExtent.x, position.x, extent.x);
    if (mHorizSizing == HorizResizeFit) {
        // With the fit rule, mVertSizing no longer sizes anything; it only picks the alignment:
        // top gives -1, bottom gives 1, anything else centres.
        const S32 align = mVertSizing == VertResizeTop ? -1
                          : mVertSizing == VertResizeBottom ? 1
                                                            : 0;
        fitInParent(align);
    } else {
        applySizingRule(mVertSizing, oldParentExtent.y, newParentExtent.y, position.y, extent.y);
        resize(position, extent);
    }
    // Ends a running animation, whose target was chosen for the parent's old size.
    snapMotionToBounds();
}

namespace {

// The fitted rectangle of a w x h control in a W x H parent; inside letterboxes, otherwise
// the control covers the parent.
RectI fitRect(F32 w, F32 h, F32 parentW, F32 parentH, S32 align, bool inside) {
    // A zero side leaves no usable aspect ratio and would divide by zero, so the result is simply
    // the parent's area.
    if (w == 0.0f || h == 0.0f || parentW == 0.0f || parentH == 0.0f) {
        return RectI(0, 0, S32(parentW), S32(parentH));
    }
    const F32 aspect = w / h;
    const F32 k = align < 0 ? 0.0f : align == 0 ? 0.5f : 1.0f;
    const F32 parentAspect = parentW / parentH;
    F32 x = 0.0f, y = 0.0f, width = parentW, height = parentH;
    // A 200 x 100 control (aspect 2) in a 300 x 300 parent (aspect 1), centred: inside takes the
    // full width, with height 150 and y 75; otherwise it takes the full height, with width 600 and
    // x -150.
    if (inside ? parentAspect < aspect : parentAspect > aspect) {
        height = parentW / aspect;
        y = (parentH - height) * k;
    } else {
        width = aspect * parentH;
        x = (parentW - width) * k;
    }
    return RectI(roundHalfUp(x), roundHalfUp(y), roundHalfUp(width), roundHalfUp(height));
}

} // namespace

void GuiControl::fitInParent(S32 align) {
    if (GuiControl* parent = getParent()) {
        changeBounds(fitRect(F32(mBounds.extent.x), F32(mBounds.extent.y),
                             F32(parent->mBounds.extent.x), F32(parent->mBounds.extent.y), align,
                             true));
    }
}

void GuiControl::fitAroundParent(S32 align) {
    if (GuiControl* parent = getParent()) {
        changeBounds(fitRect(F32(mBounds.extent.x), F32(mBounds.extent.y),
                             F32(parent->mBounds.extent.x), F32(parent->mBounds.extent.y), align,
                             false));
    }
}

// The height is scaled and limited first, and the width then follows from mAspectRatio; only the y
// of maxExtent is used.
void GuiControl::resizeKeepAspect(F32 scale, const Point2I& anchor, const Point2I* maxExtent) {
    S32 height = std::max(S32(F32(mBounds.extent.y) * scale + 0.5f), mMinExtent.y);
    if (maxExtent && maxExtent->y <= height) {
        height = maxExtent->y;
    }
    S32 width = S32(F32(height) * mAspectRatio);
    // Raising a too small width raises the height in proportion: 20 x 10 with a minimum width of
    // 40 becomes 40 x 20. This runs after the cap, so the minimum width wins over it.
    if (width != 0 && width < mMinExtent.x) {
        height = mMinExtent.x * height / width;
        width = mMinExtent.x;
    }
    // Shifting by this fraction of the anchor keeps the anchored point in place. Going from height
    // 100 to 50 gives f = 0.5, so an anchor at 50 moves the origin by 25 and now lies 25 inside.
    const F32 f = 1.0f - F32(height) / F32(mBounds.extent.y);
    Point2I position(mBounds.point.x + S32(F32(anchor.x) * f + 0.5f),
                     mBounds.point.y + S32(F32(anchor.y) * f + 0.5f));
    // If rounding or the limits leave an anchor that was within the old width beyond the new right
    // edge, the control is shifted until the anchor is its last covered pixel.
    if (mBounds.extent.x >= anchor.x && position.x + width <= mBounds.point.x + anchor.x) {
        position.x = mBounds.point.x + anchor.x - width + 1;
    }
    if (mBounds.extent.y >= anchor.y && position.y + height <= mBounds.point.y + anchor.y) {
        position.y = mBounds.point.y + anchor.y - height + 1;
    }
    // The computed size may be below the minimum height because of maxExtent, and resize would
    // clamp it. The minimum is therefore replaced during the call, and code reached from resize
    // sees the temporary value.
    const Point2I savedMinExtent = mMinExtent;
    mMinExtent = Point2I(width, height);
    resize(position, Point2I(width, height));
    mMinExtent = savedMinExtent;
}

// ---- Animated bounds ----------------------------------------------------------------------

void GuiControl::setTrgPosition(const Point2I& position) {
    mTrgPosition = position;
    mAtRest = false;
    if (mSluggishness <= 0.0f) {
        movePositionQuiet(position);
    }
}

void GuiControl::setTrgExtent(const Point2I& extent) {
    mTrgExtent = Point2I(std::max(extent.x, mMinExtent.x), std::max(extent.y, mMinExtent.y));
    mAtRest = false;
    if (mSluggishness <= 0.0f) {
        resize(mBounds.point, extent);
    }
}

void GuiControl::setSluggishness(F32 sluggishness) {
    // Tests the old value: on leaving the negative, non-animated mode, the float bounds may be
    // stale, and blending has to start from the real ones.
    if (mSluggishness < 0.0f) {
        snapMotionToBounds();
    }
    mSluggishness = sluggishness;
}

// Drops any pending target and restarts the float state from mBounds. mAtRest is untouched, so if
// it was false the next step still runs mTrgReachedCommand.
void GuiControl::snapMotionToBounds() {
    mTrgPosition = mBounds.point;
    mTrgExtent = mBounds.extent;
    mMotionBounds[0] = F32(mBounds.point.x);
    mMotionBounds[1] = F32(mBounds.point.y);
    mMotionBounds[2] = F32(mBounds.extent.x);
    mMotionBounds[3] = F32(mBounds.extent.y);
}

void GuiControl::prepareFrame() {
    if (mFirstRenderPending && mFirstRenderCommand && *mFirstRenderCommand) {
        // Cleared before the call, so a nested prepareFrame does not run the command again.
        mFirstRenderPending = false;
        Con::executeObjectMethod(this, 1, mFirstRenderCommand);
    }
    if (stepSluggishMotion()) {
        resize(Point2I(roundAway(mMotionBounds[0]), roundAway(mMotionBounds[1])),
               Point2I(roundAway(mMotionBounds[2]), roundAway(mMotionBounds[3])));
    }
}

// Returns true when mMotionBounds holds new values that prepareFrame must apply through resize,
// and false when there is nothing to move.
bool GuiControl::stepSluggishMotion() {
    if (mTrgPosition == Point2I(UnsetTarget, UnsetTarget)) {
        mTrgPosition = mBounds.point;
    }
    if (mTrgExtent == Point2I(UnsetTarget, UnsetTarget)) {
        mTrgExtent = mBounds.extent;
    }
    // Compares the rounded integer bounds, so the motion ends once rounding reaches the target.
    // mAtRest makes the command run once per arrival, and it is set first so that a new target set
    // by the command clears it again.
    if (mTrgPosition == mBounds.point && mTrgExtent == mBounds.extent) {
        if (mAtRest) {
            return false;
        }
        mAtRest = true;
        if (mTrgReachedCommand && *mTrgReachedCommand) {
            evaluateWithThisControl(mTrgReachedCommand);
        }
        return false;
    }
    if (mSluggishness < 0.0f) {
        snapMotionToBounds();
        return false;
    }
    const F32 target[4] = {F32(mTrgPosition.x), F32(mTrgPosition.y), F32(mTrgExtent.x),
                           F32(mTrgExtent.y)};
    if (mSluggishness == 0.0f) {
        mBounds.point = mTrgPosition;
        mBounds.extent = mTrgExtent;
        std::copy(target, target + 4, mMotionBounds);
        return true;
    }
    const F32 factor = frameDecayFactor(0.01f, mSluggishness, MotionMinFrames, &mMotionStamp);
    // A negative factor means no new one is available, so the previous factor is reused.
    if (factor >= 0.0f) {
        mMotionFactor = factor;
    }
    for (U32 i = 0; i < 4; ++i) {
        // The factor is the share of the old value that remains: with 0.75, a value of 20 and a
        // target of 100 give 25 + 15 = 40. Keeping floats preserves steps smaller than a pixel.
        mMotionBounds[i] = (1.0f - mMotionFactor) * target[i] + mMotionFactor * mMotionBounds[i];
    }
    return true;
}
