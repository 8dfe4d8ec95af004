// GuiScrollCtrl: a window onto a larger first child. It lays out optional scroll bars, moves
// all its children together to scroll (the scroll position lives in the first child's
// position), can stay pinned to the bottom while sizes change, and draws its bars from the
// profile's bitmap array. Files: guiScrollCtrl.cpp (sizes, scrolling, input),
// guiScrollCtrlRender.cpp (bars), guiScrollCtrlMethods.cpp (script methods).
#pragma once

#include "dgl/textureHandle.h"
#include "gui/guiControl.h"

class GuiScrollCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiScrollCtrl, GuiControl);
    static void registerFields();

    enum BarPolicy : S32 {
        AlwaysOn = 0,
        AlwaysOff = 1,
        Dynamic = 2,
    };
    enum Region : S32 {
        UpArrow = 0,
        DownArrow = 1,
        LeftArrow = 2,
        RightArrow = 3,
        UpPage = 4,
        DownPage = 5,
        LeftPage = 6,
        RightPage = 7,
        VertThumb = 8,
        HorizThumb = 9,
        None = 10,
    };
    // The bitmap array elements the bars are drawn from; a profile must cut this many.
    static constexpr U32 ElementCount = 37;
    // scrollTo's y for "the bottom": the container clamps it.
    static constexpr S32 BottomY = 2147483647;

    GuiScrollCtrl();
    ~GuiScrollCtrl() override;

    void addObject(SimObject* object) override;
    using GuiControl::addObject;
    void resize(const Point2I& position, const Point2I& extent) override;
    void onChildResized(GuiControl* child) override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    GuiControl* hitTest(const Point2I& point, S32 layer, HitKind kind) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    bool onWheelUp(const GuiEvent& event) override;
    bool onWheelDown(const GuiEvent& event) override;
    bool onKeyDown(const GuiEvent& event) override;

    // ---- Operations added here, in their fixed order ----
    // Takes the first child's position and extent; false without a child.
    virtual bool calcChildExtents();
    virtual void calcScrollRects();
    virtual void drawVScrollBar(const Point2I& offset);
    virtual void drawHScrollBar(const Point2I& offset);
    virtual void drawScrollCorner(const Point2I& offset);

    // ---- Scrolling ----
    void computeSizes();
    void scrollTo(S32 x, S32 y);
    void scrollByRegion(S32 region);
    void scrollToBottom() { scrollTo(0, BottomY); }
    // A rectangle in the child's coordinates brought into view.
    void scrollRectVisible(S32 x, S32 y, S32 width, S32 height);
    bool isAtBottom(S32 allowance = 0) const;
    bool isAtTop() const { return mScrollPosition.y <= 0; }
    // The region under a point in the control's coordinates.
    S32 findHitRegion(const Point2I& point) const;

    // ---- State ----
    const Point2I& getContentPosition() const { return mContentPosition; }
    const Point2I& getContentExtent() const { return mContentExtent; }
    const Point2I& getScrollPosition() const { return mScrollPosition; }
    bool hasVBar() const { return mHasVBar; }
    bool hasHBar() const { return mHasHBar; }
    bool canScrollV() const { return mCanScrollV; }
    bool canScrollH() const { return mCanScrollH; }
    S32 getVThumbPos() const { return mVThumbPos; }
    S32 getVThumbLength() const { return mVThumbLength; }
    S32 getHThumbPos() const { return mHThumbPos; }
    S32 getHThumbLength() const { return mHThumbLength; }
    S32 getBarThickness() const { return mBarThickness; }
    const RectI& getVTrackRect() const { return mVTrackRect; }
    const RectI& getHTrackRect() const { return mHTrackRect; }

protected:
    S32 borderThickness() const;
    void calcThumbs();
    // Every child moved by the offset; the child position follows.
    void moveChildren(const Point2I& delta);
    void dragThumb(bool vertical, const Point2I& point);
    bool scrollWheel(const GuiEvent& event, S32 region);
    // Element index of a piece: base for normal, +1 pressed, +2 disabled.
    S32 pieceState(S32 region, bool disabled) const;
    bool hasElements() const { return mElements.size() >= ElementCount; }
    void drawPiece(S32 element, const RectI& area, bool fromFarEnd);

    // Fields.
    U8 mWillFirstRespond = 1;
    S32 mHBarPolicy = AlwaysOn;
    S32 mVBarPolicy = AlwaysOn;
    U8 mUseConstantHeightThumb = 0;
    Point2I mChildMargin;
    U8 mSaneDrag = 1;
    F32 mScrollMultiplier = 1.0f;
    U8 mStickyBottom = 0;
    ColorI mModulationColor;

    bool mHasVBar = false;
    bool mHasHBar = false;
    bool mCanScrollV = false;
    bool mCanScrollH = false;
    Point2I mContentPosition;
    Point2I mContentExtent;
    Point2I mChildPosition;
    Point2I mChildExtent;
    Point2I mScrollPosition;
    S32 mBarThickness = 16;
    S32 mArrowLength = 16;
    S32 mMinThumbLength = 0;
    S32 mVThumbPos = 0;
    S32 mVThumbLength = 0;
    S32 mHThumbPos = 0;
    S32 mHThumbLength = 0;
    RectI mUpArrowRect;
    RectI mDownArrowRect;
    RectI mLeftArrowRect;
    RectI mRightArrowRect;
    RectI mHTrackRect;
    RectI mVTrackRect;
    S32 mHitRegion = None;
    bool mPressed = false;
    Point2I mDragStartScroll;
    S32 mThumbGrabOffset = 0;
    TextureHandle mTexture;
    Vector<RectI> mElements;
};
