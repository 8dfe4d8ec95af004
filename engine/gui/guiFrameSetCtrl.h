// GuiFrameSetCtrl: tiles its children into a grid of columns and rows, one child per cell,
// row by row, with dividers the user can drag. Column and row boundaries are pixel offsets;
// dragging keeps each frame at its minimum size and honours frames marked immovable, and
// autoBalance spreads the cells evenly on every resize.
//
// Files: guiFrameSetCtrl.cpp (fields, frames, layout, drawing), guiFrameSetInput.cpp (hit
// tests, dragging, cursors), guiFrameSetMethods.cpp.
#pragma once

#include "console/simObjectPtr.h"
#include "core/vector.h"
#include "gui/guiControl.h"
#include "math/mColor.h"

class GuiCursor;

class GuiFrameSetCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiFrameSetCtrl, GuiControl);
    static void registerFields();

    enum FrameState : S32 {
        AlwaysOn = 0,
        AlwaysOff = 1,
        Dynamic = 2,
    };
    enum Region : S32 {
        VerticalDivider = 0,
        HorizontalDivider = 1,
        Crossing = 2,
        NoRegion = 3,
    };
    // What is kept of each child frame, in child order.
    struct FrameDetail {
        S32 borderWidth = 4;
        ColorI borderColor = ColorI(0, 0, 0, 1);
        S32 borderEnable = Dynamic;
        S32 borderMovable = Dynamic;
        Point2I minExtent = Point2I(20, 20);
    };

    GuiFrameSetCtrl();

    void addObject(SimObject* object) override;
    void dropObject(SimObject* object) override;
    using GuiControl::addObject;
    void queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
    void resize(const Point2I& position, const Point2I& extent) override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onMouseEnter(const GuiEvent& event) override { onMouseMove(event); }
    void onMouseLeave(const GuiEvent& event) override { onMouseMove(event); }

    // Places the children; with balance the offsets are first spread evenly.
    void layout(bool balance);

    // ---- Script operations (guiFrameSetMethods.cpp) ----
    // Null for an index that names no child control.
    FrameDetail* frameDetail(S32 childIndex);
    void addColumn();
    void addRow();
    void removeColumn();
    void removeRow();
    S32 getColumnOffset(S32 index) const;
    S32 getRowOffset(S32 index) const;
    void setColumnOffset(S32 index, S32 offset);
    void setRowOffset(S32 index, S32 offset);
    const Vector<S32>& getColumns() const { return mColumns; }
    const Vector<S32>& getRows() const { return mRows; }

    S32 getHitRegion() const { return mHitRegion; }

protected:
    bool bordersFixed() const {
        return mBorderEnable == AlwaysOff || mBorderMovable == AlwaysOff;
    }
    void balanceOffsets();
    void keepMinimumSizes();
    // The region under a local point; the hit indexes and grab offsets are set with it.
    S32 hitTestDividers(const Point2I& local, S32& column, S32& row, Point2I& grab) const;
    // Clears the hit indexes that immovable frames lock; false when nothing may move.
    bool settleMovableHit();
    void stopDrag();
    S32 columnLowerLimit(S32 k) const;
    S32 columnUpperLimit(S32 k) const;
    S32 rowLowerLimit(S32 k) const;
    S32 rowUpperLimit(S32 k) const;
    bool findCursors();

    Vector<S32> mColumns;
    Vector<S32> mRows;
    S32 mBorderWidth = 4;
    ColorI mBorderColor;
    S32 mBorderEnable = Dynamic;
    S32 mBorderMovable = Dynamic;
    U8 mAutoBalance = 0;
    S32 mFudgeFactor = 0;

    Vector<FrameDetail> mFrameDetails;
    S32 mHitRegion = NoRegion;
    S32 mHitColumn = -1;
    S32 mHitRow = -1;
    Point2I mGrabOffset;
    SimObjectPtr<GuiCursor> mMoveCursor;
    SimObjectPtr<GuiCursor> mUpDownCursor;
    SimObjectPtr<GuiCursor> mLeftRightCursor;
    SimObjectPtr<GuiCursor> mDefaultCursor;
};
