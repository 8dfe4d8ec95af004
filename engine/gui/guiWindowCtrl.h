// GuiWindowCtrl: the movable, resizable window. A title bar with the control's text and
// close, minimise and maximise buttons, edges and corners that resize with matching cursors,
// an optional locked aspect ratio, minimised windows parked in rows along the bottom of the
// parent, Ctrl+Tab between sibling windows and tab navigation kept inside the window. It is
// drawn from the 23 elements of its profile's bitmap array.
//
// Files: guiWindowCtrl.cpp (fields, wake, buttons, states, keys, tab stops, methods),
// guiWindowCtrlMouse.cpp (edges, moving, resizing, buttons, cursors),
// guiWindowCtrlRender.cpp.
#pragma once

#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "gui/guiCursor.h"
#include "gui/guiTextCtrl.h"

class GuiWindowCtrl : public GuiTextCtrl {
public:
    DECLARE_CONOBJECT(GuiWindowCtrl, GuiTextCtrl);
    static void registerFields();

    // Indices into the profile's bitmap array.
    enum Element : U32 {
        CloseNormal = 0,
        ClosePressed = 1,
        MaximizeNormal = 3,
        MaximizePressed = 4,
        RestoreNormal = 6,
        RestorePressed = 7,
        MinimizeNormal = 9,
        MinimizePressed = 10,
        TitleLeftFocused = 12,
        TitleRightFocused = 13,
        TitleMiddleFocused = 14,
        TitleLeft = 15,
        TitleRight = 16,
        TitleMiddle = 17,
        LeftSide = 18,
        RightSide = 19,
        BottomLeftCorner = 20,
        BottomSide = 21,
        BottomRightCorner = 22,
        ElementCount = 23,
    };
    static constexpr U32 MaxMinimizedSlots = 32;

    GuiWindowCtrl();

    void queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
    void resize(const Point2I& position, const Point2I& extent) override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    GuiControl* hitTest(const Point2I& point, S32 layer, HitKind kind) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    bool isTabStop() override;
    GuiControl* firstTabStop() override;
    GuiControl* lastTabStop(bool first) override;
    GuiControl* previousTabStop(GuiControl* current, bool first) override;
    GuiControl* nextTabStop(GuiControl* current, bool first) override;
    bool onKeyDown(const GuiEvent& event) override;

    void setConstrained(bool on);
    bool isConstrained() const { return mResizeConstrained; }
    void restoreBounds();
    // Brought to the top of its parent; the focus goes back to its last focused control.
    void selectWindow();

    bool isMinimized() const { return mMinimized; }
    bool isMaximized() const { return mMaximized; }
    S32 getMinimizeIndex() const { return mMinimizeIndex; }
    S32 getTabIndex() const { return mTabIndex; }
    S32 getTitleHeight() const { return mTitleHeight; }
    const RectI& getCloseButton() const { return mCloseButton; }
    const RectI& getMinimizeButton() const { return mMinimizeButton; }
    const RectI& getMaximizeButton() const { return mMaximizeButton; }

protected:
    struct Edges {
        bool left = false;
        bool right = false;
        bool top = false;
        bool bottom = false;
        bool any() const { return left || right || top || bottom; }
    };

    void layoutButtons();
    // The resize edges under a local point; none outside the window.
    Edges edgesAt(const Point2I& local) const;
    // The stored bounds, moved back inside the parent.
    void restoreStoredBounds();
    void storeBounds();
    void toggleMaximize();
    void toggleMinimize();
    bool focusInside() const;
    const RectI& element(U32 index) const { return mBitmapBounds[index]; }
    void drawPiece(U32 index, const RectI& destination, bool stretchHorizontally);

    // Fields.
    U8 mResizeWidth = 1;
    U8 mResizeHeight = 1;
    U8 mCanMove = 1;
    U8 mCanClose = 1;
    U8 mCanMinimize = 1;
    U8 mCanMaximize = 1;
    StringTableEntry mCloseCommand;

    bool mCloseButtonPressed = false;
    bool mMaximizeButtonPressed = false;
    bool mMinimizeButtonPressed = false;
    bool mResizeConstrained = false;
    F32 mConstrainedRatio = 1.0f;
    GuiSizingCursors mCursors;
    SimObjectPtr<GuiCursor> mLastCursor;
    S32 mTitleHeight = 20;
    bool mMouseMovingWin = false;
    Edges mResizing;
    bool mMinimized = false;
    bool mMaximized = false;
    Point2I mMouseDownPosition;
    RectI mOrigBounds;
    RectI mStandardBounds;
    RectI mCloseButton;
    RectI mMaximizeButton;
    RectI mMinimizeButton;
    S32 mMinimizeIndex = -1;
    S32 mTabIndex = -1;
    Vector<RectI> mBitmapBounds;
    TextureHandle mTextureHandle;
};
