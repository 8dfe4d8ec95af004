// GuiArrayCtrl: the base of the list-like controls: a grid of equal cells below and right of
// optional header strips, one selected cell, the cell under the mouse, a drag selection of
// rows copied to the clipboard, and scrolling of cells into view inside a scroll container.
// It draws only cell backgrounds; derived controls say what a cell shows.
#pragma once

#include "core/resManager.h"
#include "gui/guiControl.h"

class GFont;

class GuiArrayCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiArrayCtrl, GuiControl);

    GuiArrayCtrl();
    ~GuiArrayCtrl() override;

    bool onWake() override;
    void onSleep() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseMove(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onMouseEnter(const GuiEvent& event) override;
    void onMouseLeave(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    bool onKeyDown(const GuiEvent& event) override;

    // ---- Operations added here, in their fixed order ----
    virtual void onCellPicked(const Point2I& cell);
    // Sizes the control to size x cellSize + headerDim.
    virtual void setSize(const Point2I& size);
    virtual void drawColumnHeaders(const Point2I& offset, const Point2I& parentOffset,
                                   const Point2I& headerDim);
    virtual void drawRowHeader(const Point2I& offset, const Point2I& parentOffset,
                               const Point2I& headerDim, const Point2I& cell);
    virtual void renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                            bool mouseOver);
    virtual const char* getCellText(const Point2I& cell) { return ""; }

    // False, with no selection, for a cell outside the grid.
    bool setSelectedCell(S32 column, S32 row);
    const Point2I& getSelectedCell() const { return mSelectedCell; }
    void scrollCellVisible(S32 column, S32 row);
    void scrollSelectionVisible() { scrollCellVisible(mSelectedCell.x, mSelectedCell.y); }

    const Point2I& getSize() const { return mSize; }
    const Point2I& getCellSize() const { return mCellSize; }
    void setCellSize(const Point2I& size) { mCellSize = size; }
    const Point2I& getMouseOverCell() const { return mMouseOverCell; }
    bool isRangeSelecting() const { return mRangeSelecting; }
    // The font held while awake, or null.
    GFont* getFont() const;

protected:
    // The cell under a canvas point, or -1 -1.
    Point2I cellAt(const Point2I& canvasPoint) const;
    void markCellDirty(const Point2I& cell);
    void trackMouseOver(const GuiEvent& event);
    // Rows one page of the parent holds, at least 1.
    S32 pageRows() const;
    // Moves the selection by a step, clamped to the grid; 0 0 when nothing is selected.
    void moveSelection(S32 columnStep, S32 rowStep);
    // The cell background the base renderCell fills.
    void fillCellBackground(const Point2I& offset, const Point2I& cell, bool mouseOver);

    Point2I mHeaderDim;
    Point2I mSize;
    Point2I mCellSize;
    Point2I mSelectedCell;
    Point2I mMouseOverCell;
    Point2I mRangeStart;
    Point2I mRangeEnd;
    bool mRangeSelection = false;
    bool mRangeSelecting = false;
    ResourceHandle mFont;
};
