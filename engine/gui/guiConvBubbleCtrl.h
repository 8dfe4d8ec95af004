// GuiConvBubbleCtrl: a speech bubble over the 3-D view. A rounded outline filled and edged in
// the profile's colours, a message-vector view inside it, and one tail per avatar that spoke
// recently in that vector, pointing at the avatar's head and shrinking as its line ages. It
// can follow its speakers or keep to the side of the screen away from them, and holds still
// ("chills") while the pointer is over it.
#pragma once

#include "core/vector.h"
#include "gui/guiControl.h"

class GuiTSCtrl;
class MessageVector;

class GuiConvBubbleCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiConvBubbleCtrl, GuiControl);
    static void registerFields();

    // One speaker's tail for one frame: the speaker's screen point, the half width of the
    // tail's base and the tail's length limit, in pixels.
    struct BubbleTail {
        S32 x = 0;
        S32 y = 0;
        S32 halfWidth = 5;
        S32 lengthLimit = 0;
    };
    // Where a laid-out tail meets the bottom edge and where its tip ends, in screen pixels.
    struct PlacedTail {
        Point2I base;
        Point2I tip;
    };

    GuiConvBubbleCtrl();

    void setVisible(bool visible) override;
    bool onWake() override;
    void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
    void resize(const Point2I& position, const Point2I& extent) override;
    void onMouseEnterBounds(const GuiEvent& event) override;
    void onMouseLeaveBounds(const GuiEvent& event) override;
    bool stepSluggishMotion() override;
    void render(const Point2I& offset, const RectI& updateRect) override;

    // ---- Operations added by the bubble, in their fixed order ----
    virtual void drawBody(const Point2I& offset, const RectI& updateRect);
    virtual void updateTails(const Point2I& offset, const RectI& updateRect, MessageVector* vector);
    virtual void layoutTails(const Point2I& offset, const RectI& updateRect,
                             Vector<BubbleTail*>& tails);
    virtual void sortTails(Vector<BubbleTail*>& tails);

    // ---- Geometry, shared by drawing and its tests ----
    // The corner radius used for a radius setting on an extent.
    static S32 cornerRadius(S32 roundRadius, const Point2I& extent);
    // The closed outline in control coordinates; its last point back to its first is the
    // bottom edge.
    static void buildOutline(const Point2I& extent, S32 roundRadius, S32 roundInterps,
                             Vector<Point2I>& outline);
    // The tail length limit for a line of this age, or -1 when the line is too old for a tail.
    static S32 tailLengthLimit(F32 ageSeconds, const GuiControlProfile& profile);
    // Base x of each tail (sorted by x), spread along the bottom edge of bounds.
    static Vector<S32> spreadTailBases(const Vector<BubbleTail*>& tails, const RectI& bounds,
                                       S32 radius);
    // The tip pulled back toward the base to at most limit pixels.
    static Point2I limitTip(const Point2I& base, const Point2I& tip, S32 limit);

    // The position the bubble heads for with its speakers' mean screen point (parent centre
    // without speakers), in its parent's coordinates; updates the anti-centring side.
    Point2I placementTarget(bool haveAnchor, const Point2I& screenAnchor);

    bool isChilling() const { return mChilling; }
    void setChilling(bool chilling) { mChilling = chilling; }
    // 0 undecided, 1 right, -1 left.
    S32 antiCenterSide() const { return mAntiCenterSide; }
    const Vector<Point2I>& outline();
    // The tails of the last frame drawn (kept only for inspection).
    const Vector<PlacedTail>& lastTails() const { return mLastTails; }

private:
    // The view of the first attached message-vector view among the descendants.
    MessageVector* findVector();
    GuiTSCtrl* findView() const;
    void reposition(const Vector<BubbleTail*>& tails);
    void drawBorder(const Point2I& offset, const Vector<PlacedTail>& placed,
                    const Vector<S32>& halfWidths);

    bool mAutoSize = false;
    bool mAutoCenter = false;
    F32 mAntiCenterThresh = -1.0f;
    F32 mNewPosThresh = 0.05f;
    bool mChillUnderMouse = true;
    S32 mRoundRadius = 4;
    S32 mRoundInterps = 2;
    StringTableEntry mVAlign;
    StringTableEntry mHAlign;
    bool mAntialias = true;

    bool mChilling = false;
    Vector<Point2I> mOutline;
    bool mRebuildOutline = true;
    S32 mAntiCenterSide = 0;
    Vector<PlacedTail> mLastTails;
};
