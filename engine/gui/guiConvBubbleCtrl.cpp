// GuiConvBubbleCtrl: the rounded outline, the tails found from the message vector's tags, their
// layout along the bottom edge, the placement from the speakers and the chilling under the
// pointer.
#include "gui/guiConvBubbleCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "game/player.h"
#include "gui/guiMLMessageVectorCtrl.h"
#include "gui/guiMessageVectorCtrl.h"
#include "gui/guiTSControl.h"
#include "gui/messageVector.h"
#include "platform/glEntryTable.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Draws a speech bubble whose tails point at the speakers of the messages shown inside it. Each
// render fills the rounded body, draws the children, then looks up the speakers through the tags
// of the attached message vector and projects them to the screen. The resulting tails are sorted
// by x, spread along the bottom edge and drawn with the border, and with mAutoCenter their average
// position also steers the bubble. Chilling holds the bubble still: it stops both the motion steps
// and the choice of a new target.
IMPLEMENT_CONOBJECT(GuiConvBubbleCtrl);

namespace {

// Gap in pixels kept between neighbouring tail bases, beyond their widths.
constexpr S32 TailSpacing = 3;
// Speakers nearer than this on the name display draw no tail.
constexpr F32 MinProximity = 0.001f;
// How far below the eye point the tail aims, in world units.
constexpr F32 HeadDrop = 0.1f;

bool alignIs(StringTableEntry value, const char* word) {
    // A null value matches no word. A word without a branch of its own, such as the default
    // "Auto", leaves the computed position in placementTarget alone.
    return value && stringCompareNoCase(value, word) == 0;
}

// The vector of the first attached view of type View among the descendants.
template <typename View> MessageVector* attachedVectorOf(GuiControl* root) {
    MessageVector* found = nullptr;
    root->findFirstMatching([&found](GuiControl* control) {
        auto* view = dynamic_cast<View*>(control);
        // A view with nothing attached is passed over, so the search goes on to a later one that
        // has a vector.
        if (view && view->getAttached()) {
            found = view->getAttached();
            return true;
        }
        return false;
    });
    return found;
}

void includePoint(S32& left, S32& top, S32& right, S32& bottom, const Point2I& point) {
    left = std::min(left, point.x);
    top = std::min(top, point.y);
    // right and bottom are exclusive edges, hence the + 1: adding x = 10 to a span of 0 to 10
    // moves right to 11.
    right = std::max(right, point.x + 1);
    bottom = std::max(bottom, point.y + 1);
}

} // namespace

GuiConvBubbleCtrl::GuiConvBubbleCtrl()
    : mVAlign(internString("Top")), mHAlign(internString("Auto")) {
    mSluggishness = 2.0f;
}

// The alignments are plain strings compared later by alignIs, so a misspelt word gives no error
// and acts like "Auto". A negative antiCenterThresh turns the side switching in placementTarget
// off.
void GuiConvBubbleCtrl::registerFields() {
    typedef GuiConvBubbleCtrl C;
    Parent::registerFields();
    beginFieldGroup("Brackenloft");
    declareScalarField("autoSize", TypeBool, Offset(mAutoSize, C));
    declareScalarField("autoCenter", TypeBool, Offset(mAutoCenter, C));
    declareScalarField("antiCenterThresh", TypeF32, Offset(mAntiCenterThresh, C));
    declareScalarField("newPosThresh", TypeF32, Offset(mNewPosThresh, C));
    declareScalarField("chillUnderMouse", TypeBool, Offset(mChillUnderMouse, C));
    declareScalarField("roundRadius", TypeS32, Offset(mRoundRadius, C));
    declareScalarField("roundInterps", TypeS32, Offset(mRoundInterps, C));
    declareScalarField("vAlign", TypeString, Offset(mVAlign, C));
    declareScalarField("hAlign", TypeString, Offset(mHAlign, C));
    declareScalarField("antialias", TypeBool, Offset(mAntialias, C));
    endFieldGroup("Brackenloft");
}

// ---- Life and input ------------------------------------------------------------------------

void GuiConvBubbleCtrl::setVisible(bool visible) {
    Parent::setVisible(visible);
    if (visible) {
        // Showing the bubble starts it free to move, whatever the pointer or a script had set
        // before it was hidden.
        mChilling = false;
    }
}

bool GuiConvBubbleCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    mChilling = false;
    return true;
}

void GuiConvBubbleCtrl::onParentResized(const Point2I& oldParentExtent,
                                        const Point2I& newParentExtent) {
    Parent::onParentResized(oldParentExtent, newParentExtent);
    // A target or position chosen for the old parent size may no longer fit, so the bubble is
    // released to move again.
    mChilling = false;
}

void GuiConvBubbleCtrl::resize(const Point2I& position, const Point2I& extent) {
    Parent::resize(position, extent);
    // The cached outline depends on the extent; the flag makes the next call of outline() build it
    // anew.
    mRebuildOutline = true;
}

void GuiConvBubbleCtrl::onMouseEnterBounds(const GuiEvent& event) {
    // mChillUnderMouse gates only the start. Leaving the bounds ends chilling in any case, also
    // when setChilling had turned it on.
    if (mChillUnderMouse) {
        mChilling = true;
    }
    Parent::onMouseEnterBounds(event);
}

void GuiConvBubbleCtrl::onMouseLeaveBounds(const GuiEvent& event) {
    mChilling = false;
    Parent::onMouseLeaveBounds(event);
}

bool GuiConvBubbleCtrl::stepSluggishMotion() {
    // Skips the base class step too, so the bubble stays where it is rather than finishing a move
    // under the pointer.
    if (mChilling) {
        return false;
    }
    const bool moved = Parent::stepSluggishMotion();
    // Motion bounds are in the parent's coordinates: its right edge is its width.
    if (GuiControl* parent = getParent()) {
        const F32 right = F32(parent->getExtent().x);
        // Index 0 is the left edge and 2 the width. In a parent 800 wide, a bubble 150 wide at 700
        // is set back to 650. The correction does not change the result returned.
        if (mMotionBounds[0] + mMotionBounds[2] > right) {
            mMotionBounds[0] = right - mMotionBounds[2];
        }
    }
    return moved;
}

// ---- Geometry ------------------------------------------------------------------------------

S32 GuiConvBubbleCtrl::cornerRadius(S32 roundRadius, const Point2I& extent) {
    // Half of each side is the most a corner may take, or opposite arcs would cross. A radius of
    // 12 on a 100 by 16 bubble becomes 8, and a negative one becomes 0.
    return std::max(0, std::min({roundRadius, extent.x / 2, extent.y / 2}));
}

// Lists the points from the right end of the bottom edge up the right side, across the top and
// down to the left end of the bottom edge, 4n + 8 in number. The bottom edge itself is left open,
// because drawBorder has to break it for the tails.
void GuiConvBubbleCtrl::buildOutline(const Point2I& extent, S32 roundRadius, S32 roundInterps,
                                     Vector<Point2I>& outline) {
    const S32 r = cornerRadius(roundRadius, extent);
    const S32 n = std::max(0, roundInterps);
    const S32 w = extent.x;
    const S32 h = extent.y;
    // The points of the top-left arc, from the top edge toward the left one.
    Vector<Point2I> arc;
    for (S32 i = 0; i < n; ++i) {
        // Dividing by n + 1 leaves out both ends of the quarter turn, which are added as points of
        // their own. For n = 1 the angle is 135 degrees, and a radius of 10 gives the point (3,
        // 3).
        const F64 angle = M_PI / 2.0 + F64(i + 1) * (M_PI / 2.0) / F64(n + 1);
        arc.pushBack(Point2I(r + S32(F64(r) * std::cos(angle) + 0.05),
                             r - S32(F64(r) * std::sin(angle) + 0.05)));
    }
    outline.clear();
    outline.pushBack(Point2I(w - 1 - r, h - 1));
    // The other corners reuse the one arc by turning it rather than mirroring it, so its points
    // keep the direction of travel. Here (3, 3) becomes (w - 4, h - 4).
    for (const Point2I& a : arc) {
        outline.pushBack(Point2I(w - 1 - a.x, h - 1 - a.y));
    }
    outline.pushBack(Point2I(w - 1, h - 1 - r));
    outline.pushBack(Point2I(w - 1, r));
    for (const Point2I& a : arc) {
        outline.pushBack(Point2I(w - 1 - a.y, a.x));
    }
    outline.pushBack(Point2I(w - 1 - r, 0));
    outline.pushBack(Point2I(r, 0));
    for (const Point2I& a : arc) {
        outline.pushBack(a);
    }
    outline.pushBack(Point2I(0, r));
    outline.pushBack(Point2I(0, h - 1 - r));
    for (const Point2I& a : arc) {
        outline.pushBack(Point2I(a.y, h - 1 - a.x));
    }
    outline.pushBack(Point2I(r, h - 1));
}

// The reference is to the cached vector, whose contents change at the next rebuild, so it should
// not be kept across a resize.
const Vector<Point2I>& GuiConvBubbleCtrl::outline() {
    if (mRebuildOutline) {
        buildOutline(mBounds.extent, mRoundRadius, mRoundInterps, mOutline);
        mRebuildOutline = false;
    }
    return mOutline;
}

// A fresh message gets the longest tail, which shrinks to the hold length on a quadratic curve; -1
// means too old for a tail. With the profile's default ages 0, 9 and 15 and lengths 15 and 150,
// age 0 gives 150, age 4.5 gives 15 + 0.25 * 135 = 48 after truncation, and ages 9 to 15 give 15.
S32 GuiConvBubbleCtrl::tailLengthLimit(F32 ageSeconds, const GuiControlProfile& profile) {
    const F32 ageMin = F32(profile.tailAgeMin);
    const F32 ageHold = F32(profile.tailAgeHld);
    const F32 ageMax = F32(profile.tailAgeMax);
    if (ageSeconds > ageMax) {
        return -1;
    }
    // Written without std::clamp: a profile may set the ages out of order.
    const F32 t = std::min(std::max(ageSeconds, ageMin), ageMax);
    F32 v = 0.0f;
    // Equal ages would divide by zero; v then stays 0 and the tail has its hold length from the
    // start.
    if (profile.tailAgeHld != profile.tailAgeMin) {
        const F32 along = std::min(std::max((t - ageMin) / (ageHold - ageMin), 0.0f), 1.0f);
        v = (1.0f - along) * (1.0f - along);
    }
    return S32(F32(profile.tailLenHld) + v * F32(profile.tailLenMax - profile.tailLenHld));
}

// Expects tails sorted by x, since each base is placed against its neighbour. With half widths of
// 5 the gap is 13; for bounds from 0 to 100, radius 10 and tails at 20 and 25, the first pass
// gives 23 and 36, and the later passes leave them there.
Vector<S32> GuiConvBubbleCtrl::spreadTailBases(const Vector<BubbleTail*>& tails,
                                               const RectI& bounds, S32 radius) {
    const U32 count = tails.size();
    Vector<S32> bases;
    bases.setSize(count);
    S32 previous = bounds.point.x + radius;
    for (U32 i = 0; i < count; ++i) {
        const S32 gap = 2 * tails[i]->halfWidth + TailSpacing;
        bases[i] = std::max(tails[i]->x, previous + gap);
        previous = bases[i];
    }
    S32 next = bounds.point.x + bounds.extent.x - radius - 1;
    // Pulls bases back from the right corner, starting with the last. In the same bubble, tails at
    // 95 and 99 leave the first pass at 95 and 108 and end at 63 and 76.
    for (U32 i = count; i-- > 0;) {
        const S32 gap = 2 * tails[i]->halfWidth + TailSpacing;
        bases[i] = std::min(bases[i], next - gap);
        next = bases[i];
    }
    for (U32 i = 0; i < count; ++i) {
        const S32 gap = 2 * tails[i]->halfWidth + TailSpacing;
        // Where the bubble is too narrow for its tails, the left limit wins: bases may then share
        // a place but do not run into the left corner.
        bases[i] = std::max(bases[i], bounds.point.x + radius + gap);
    }
    return bases;
}

// Shortens the tail along its own direction. From (0, 0) to (30, 40) the distance is 50, so a
// limit of 10 gives the tip (6, 8).
Point2I GuiConvBubbleCtrl::limitTip(const Point2I& base, const Point2I& tip, S32 limit) {
    // 64 bits keep the squares and products from overflowing when a speaker projects far off the
    // screen.
    const S64 dx = S64(tip.x) - base.x;
    const S64 dy = S64(tip.y) - base.y;
    const S64 distance = S64(std::floor(std::sqrt(F64(dx * dx + dy * dy))));
    if (distance <= limit) {
        return tip;
    }
    const S64 length = std::max<S64>(limit, 0);
    return Point2I(S32(base.x + dx * length / distance), S32(base.y + dy * length / distance));
}

// ---- Drawing -------------------------------------------------------------------------------

void GuiConvBubbleCtrl::render(const Point2I& offset, const RectI& updateRect) {
    // Brings the cached outline up to date before drawing. The body must come before the children,
    // which it would cover, while tails and border come last and lie over them.
    outline();
    drawBody(offset, updateRect);
    renderChildren(offset, updateRect);
    updateTails(offset, updateRect, findVector());
}

void GuiConvBubbleCtrl::drawBody(const Point2I& offset, const RectI& updateRect) {
    const ColorI& fill = mProfile->fillColor;
    // The body is blended by the fill's alpha and drawn whatever the profile's opaque flag says;
    // that flag decides only about the tails' fill.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(fill.red, fill.green, fill.blue, fill.alpha);
    glBegin(GL_POLYGON);
    for (const Point2I& point : outline()) {
        // The half pixel puts each vertex at a pixel centre, so the fill lines up with whole-pixel
        // points.
        glVertex2f(F32(offset.x + point.x) + 0.5f, F32(offset.y + point.y) + 0.5f);
    }
    glEnd();
}

MessageVector* GuiConvBubbleCtrl::findVector() {
    // A plain message view wins over a markup one when both have a vector attached.
    if (MessageVector* vector = attachedVectorOf<GuiMessageVectorCtrl>(this)) {
        return vector;
    }
    return attachedVectorOf<GuiMLMessageVectorCtrl>(this);
}

GuiTSCtrl* GuiConvBubbleCtrl::findView() const {
    // Speakers are projected through the nearest enclosing view; without one there are no tails.
    for (GuiControl* walk = getParent(); walk; walk = walk->getParent()) {
        if (auto* view = dynamic_cast<GuiTSCtrl*>(walk)) {
            return view;
        }
    }
    return nullptr;
}

void GuiConvBubbleCtrl::updateTails(const Point2I& offset, const RectI& updateRect,
                                    MessageVector* vector) {
    // owned keeps the tails alive until layoutTails has returned. Holding each by pointer means
    // the addresses in tails stay valid while owned grows, and sorting moves pointers only.
    Vector<std::unique_ptr<BubbleTail>> owned;
    Vector<BubbleTail*> tails;
    GuiTSCtrl* view = findView();
    if (view && vector) {
        Vector<S32> tags;
        vector->collectTags(tags, false);
        const U32 now = getAccumulatedTimeMs();
        for (S32 tag : tags) {
            auto* avatar =
                tag ? dynamic_cast<Player*>(Sim::lookupObjectById(SimObjectId(tag))) : nullptr;
            if (!avatar || !avatar->getHighFidelityVisible() ||
                avatar->social().proximityValue < MinProximity) {
                continue;
            }
            // Line times are the accumulated clock cast to S32; the difference wraps safely.
            const U32 said = U32(vector->getTagTime(tag, true));
            // Milliseconds become seconds here, the unit of the profile's tail ages: 4500 gives
            // 4.5.
            const S32 limit = tailLengthLimit(F32(S32(now - said)) * 0.001f, *mProfile);
            if (limit < 0) {
                continue;
            }
            Matrix44F eye;
            avatar->getRenderEyeTransform(&eye);
            Point3F head;
            // Column 3 of the transform holds its position, here the eye point.
            eye.getColumn(3, head);
            head.z -= HeadDrop;
            Point3F screen;
            if (!view->projectToScreen(head, &screen)) {
                continue;
            }
            owned.pushBack(std::make_unique<BubbleTail>());
            BubbleTail* tail = owned.last().get();
            tail->x = S32(screen.x);
            tail->y = S32(screen.y);
            tail->lengthLimit = limit;
            tails.pushBack(tail);
        }
        sortTails(tails);
    }
    // Runs even with no tails, since the border and the automatic placement depend on it too.
    layoutTails(offset, updateRect, tails);
}

void GuiConvBubbleCtrl::sortTails(Vector<BubbleTail*>& tails) {
    // Speakers at the same x keep the order of their tags, so their tails do not swap places from
    // one frame to the next while that order stays the same.
    std::stable_sort(tails.begin(), tails.end(),
                     [](const BubbleTail* a, const BubbleTail* b) { return a->x < b->x; });
}

void GuiConvBubbleCtrl::layoutTails(const Point2I& offset, const RectI& updateRect,
                                    Vector<BubbleTail*>& tails) {
    const RectI bounds(offset, mBounds.extent);
    if (mAutoCenter) {
        // May set a new target, but bounds was taken from offset beforehand, so this frame's tails
        // still fit the place where the bubble is being drawn.
        reposition(tails);
    }
    const S32 r = cornerRadius(mRoundRadius, mBounds.extent);
    const Vector<S32> bases = spreadTailBases(tails, bounds, r);
    const S32 bottom = bounds.point.y + bounds.extent.y - 1;
    Vector<PlacedTail> placed;
    Vector<S32> halfWidths;
    for (U32 i = 0; i < tails.size(); ++i) {
        const Point2I base(bases[i], bottom);
        const Point2I speaker(tails[i]->x, tails[i]->y);
        // A speaker above the bottom edge would draw the tail back over the bubble, so it gets
        // half the length: 48 becomes 24.
        const S32 limit = speaker.y < bottom ? tails[i]->lengthLimit / 2 : tails[i]->lengthLimit;
        placed.pushBack({base, limitTip(base, speaker, limit)});
        halfWidths.pushBack(tails[i]->halfWidth);
    }
    // Tails reach outside the control: widen the view area so they are not clipped.
    const RectI area = Draw2D::viewArea();
    S32 left = area.point.x, top = area.point.y;
    S32 right = area.point.x + area.extent.x, lower = area.point.y + area.extent.y;
    includePoint(left, top, right, lower, bounds.point);
    // includePoint takes pixels that belong to the area, so the last pixel inside the bounds is
    // passed, not the corner beyond it.
    includePoint(left, top, right, lower, bounds.point + bounds.extent - Point2I(1, 1));
    for (const PlacedTail& tail : placed) {
        includePoint(left, top, right, lower, tail.tip);
    }
    Draw2D::setViewArea(RectI(left, top, right - left, lower - top));

    if (mProfile->opaque) {
        for (U32 i = 0; i < placed.size(); ++i) {
            // Only tails that reach below the bubble are filled; the others would paint over the
            // body and the children.
            if (placed[i].tip.y <= bounds.point.y + bounds.extent.y) {
                continue;
            }
            const Point2I& base = placed[i].base;
            Draw2D::triangle(Point2I(base.x - halfWidths[i], base.y), placed[i].tip,
                             Point2I(base.x + halfWidths[i], base.y), mProfile->fillColor);
        }
    }
    if (mProfile->border) {
        drawBorder(offset, placed, halfWidths);
    }
    // placed is emptied by the move, so this has to stay after the last use of it.
    mLastTails = std::move(placed);
}

void GuiConvBubbleCtrl::drawBorder(const Point2I& offset, const Vector<PlacedTail>& placed,
                                   const Vector<S32>& halfWidths) {
    const Vector<Point2I>& points = outline();
    if (points.size() == 0) {
        return;
    }
    const ColorI& edge = mProfile->borderColor;
    const ColorI& tip = mProfile->borderColorNA;
    if (mAntialias) {
        glEnable(GL_LINE_SMOOTH);
    } else {
        glDisable(GL_LINE_SMOOTH);
    }
    // Draws the open outline, which ends at the left of the bottom edge, where the loop over the
    // tails takes over.
    for (U32 i = 1; i < points.size(); ++i) {
        Draw2D::line(offset + points[i - 1], offset + points[i], edge);
    }
    // The bottom edge, from the last point rightwards, broken by each tail.
    Point2I at = offset + points[points.size() - 1];
    for (U32 i = 0; i < placed.size(); ++i) {
        const Point2I leftCorner(placed[i].base.x - halfWidths[i], placed[i].base.y);
        const Point2I rightCorner(placed[i].base.x + halfWidths[i], placed[i].base.y);
        Draw2D::line(at, leftCorner, edge);
        // Each side of a tail shades from the border colour at the base to borderColorNA at the
        // tip.
        Draw2D::line2(leftCorner, placed[i].tip, edge, tip);
        Draw2D::line2(placed[i].tip, rightCorner, tip, edge);
        at = rightCorner;
    }
    // Closes the bottom edge at the first outline point; without tails this one line is the whole
    // edge.
    Draw2D::line(at, offset + points[0], edge);
    // Smoothing is switched off again so that lines drawn later by other controls are not
    // affected.
    glDisable(GL_LINE_SMOOTH);
}

// ---- Placement -----------------------------------------------------------------------------

void GuiConvBubbleCtrl::reposition(const Vector<BubbleTail*>& tails) {
    GuiControl* parent = getParent();
    // Chilling keeps the old target, so the bubble does not leave once the pointer does unless the
    // speakers call for it.
    if (mChilling || !parent) {
        return;
    }
    Point2I anchor(0, 0);
    for (const BubbleTail* tail : tails) {
        anchor = anchor + Point2I(tail->x, tail->y);
    }
    if (tails.size() > 0) {
        // The anchor is the mean of the speakers' screen positions: speakers at x = 100 and x =
        // 300 give 200.
        anchor = Point2I(anchor.x / S32(tails.size()), anchor.y / S32(tails.size()));
    }
    const Point2I target = placementTarget(tails.size() > 0, anchor);
    const S32 parentWidth = parent->getExtent().x;
    if (parentWidth <= 0) {
        return;
    }
    // The shift is a fraction of the parent's width and looks at x alone, so small or purely
    // vertical changes leave the target as it was. In a parent 800 wide, 40 pixels count as 0.05.
    const F32 shift = std::fabs(F32(target.x - mTrgPosition.x)) / F32(parentWidth);
    if (shift > mNewPosThresh) {
        setTrgPosition(target);
    }
}

Point2I GuiConvBubbleCtrl::placementTarget(bool haveAnchor, const Point2I& screenAnchor) {
    GuiControl* parent = getParent();
    if (!parent) {
        return mBounds.point;
    }
    // Everything here is in the parent's coordinates, where the bubble's position lives.
    const Point2I parentExtent = parent->getExtent();
    // Tail positions are in canvas coordinates, so the parent's origin is taken off. Without
    // speakers the middle of the parent serves as the anchor.
    const Point2I anchor = haveAnchor ? screenAnchor - parent->toCanvasPoint(Point2I(0, 0))
                                      : Point2I(parentExtent.x / 2, parentExtent.y / 2);
    const Point2I extent = mBounds.extent;
    const Point2I at = mBounds.point;
    // The present position cancels out, leaving the right edge of a bubble centred on the anchor.
    // With width 100, position 30 and anchor 200 this is 100 + 30 + 200 - 80 = 250, so x becomes
    // 150.
    const S32 x0 = extent.x + at.x + anchor.x - (extent.x + 2 * at.x) / 2;
    const S32 y0 = extent.y + at.y + anchor.y - (extent.y + 2 * at.y) / 2;
    F32 x = F32(std::max(0, std::min(parentExtent.x, x0) - extent.x));
    F32 y = F32(std::max(0, std::min(parentExtent.y, y0) - extent.y));

    if (alignIs(mHAlign, "Left")) {
        x = 0.0f;
    } else if (alignIs(mHAlign, "Right")) {
        x = F32(parentExtent.x - extent.x);
    } else if (alignIs(mHAlign, "Center")) {
        x = F32((parentExtent.x - extent.x) / 2);
    }
    if (alignIs(mVAlign, "Top")) {
        y = 0.0f;
    } else if (alignIs(mVAlign, "Bottom")) {
        y = F32(parentExtent.y - extent.y);
    } else if (alignIs(mVAlign, "Center")) {
        y = F32((parentExtent.y - extent.y) / 2);
    }

    // Puts the bubble on the side away from the speakers, overriding hAlign. The remembered side
    // changes only once the anchor is past the centre by the margin, which stops flicker near the
    // middle. With a width of 800 and a threshold of 0.1, a bubble on the left moves right when
    // the anchor drops below 320 and returns when it passes 480.
    if (mAntiCenterThresh >= 0.0f) {
        const F32 centre = F32(parentExtent.x) * 0.5f;
        const F32 margin = mAntiCenterThresh * F32(parentExtent.x);
        const F32 anchorX = F32(anchor.x);
        if (mAntiCenterSide == 0) {
            // 1 stands for the right side and -1 for the left. The first call has no side to keep,
            // so it decides by the centre alone.
            mAntiCenterSide = anchorX < centre ? 1 : -1;
        } else if (mAntiCenterSide < 0 && anchorX < centre - margin) {
            mAntiCenterSide = 1;
        } else if (mAntiCenterSide > 0 && anchorX > centre + margin) {
            mAntiCenterSide = -1;
        }
        x = mAntiCenterSide > 0 ? F32(parentExtent.x - extent.x) : 0.0f;
    }

    // Caps the right edge first and the left last, so a bubble wider than its parent ends at 0 and
    // not at a negative x, which "Right" or "Center" can produce.
    const S32 targetX = std::max(0, std::min(parentExtent.x, S32(x) + extent.x) - extent.x);
    const S32 targetY = std::max(0, std::min(parentExtent.y, S32(y) + extent.y) - extent.y);
    return Point2I(targetX, targetY);
}

// ---- Script methods ------------------------------------------------------------------------

ConsoleMethod(GuiConvBubbleCtrl, setChilling, void, 3, 3, "(bool)") {
    // argv[2] is the first argument written in the script call, after the method name and the
    // object. The value set lasts until a pointer, visibility, wake or parent resize event changes
    // it.
    object->setChilling(stringToBool(argv[2]));
}

ConsoleMethod(GuiConvBubbleCtrl, getChilling, bool, 2, 2, "()") {
    return object->isChilling();
}
