// GuiArrayCtrl's cells: selection, the mouse, drag selection with copying, scrolling cells
// into view and the clipped drawing of headers and cells.
#include "gui/guiArrayCtrl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiScrollCtrl.h"
#include "platform/inputEvent.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"

#include <algorithm>
#include <string>

// Draws and handles a grid of equal cells that are not controls, only column and row numbers.
// Canvas points become cells through cellAt, and mouse and keys both end in setSelectedCell, which
// scrolls the cell into view and tells script. With range selection on, a drag marks rows from
// mRangeStart to mRangeEnd and releasing the button copies their text. render walks the cells that
// meet the update area and passes each to renderCell with its selected and mouse-over state. A
// cell of (-1, -1) means none throughout.
IMPLEMENT_CONOBJECT(GuiArrayCtrl);

// A row of -1 in the range ends means no range, so no row is painted as selected at the start.
GuiArrayCtrl::GuiArrayCtrl()
    : mSize(5, 30), mCellSize(80, 30), mSelectedCell(-1, -1), mMouseOverCell(-1, -1),
      mRangeStart(0, -1), mRangeEnd(0, -1) {
    mActive = true;
}

GuiArrayCtrl::~GuiArrayCtrl() {
    mFont.release();
}

GFont* GuiArrayCtrl::getFont() const {
    return GFont::fromEntry(mFont.getEntry());
}

// The font is held only while the control is awake: locked here, released in onSleep. A profile
// without a font entry leaves it null.
bool GuiArrayCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    ResourceObject* entry = getProfile()->getFontEntry();
    mFont.assign(entry ? ResManager::get()->lockAndLoad(entry, false, false) : nullptr);
    return true;
}

void GuiArrayCtrl::onSleep() {
    Parent::onSleep();
    mFont.release();
}

// ---- Cells ---------------------------------------------------------------------------------

void GuiArrayCtrl::onCellPicked(const Point2I& cell) {
    const Con::NumberText column{S32(cell.x)};
    const Con::NumberText row{S32(cell.y)};
    SimObjectPtr<GuiArrayCtrl> self(this);
    Con::executeObjectMethod(this, 3, "onSelect", column.text, row.text);
    // onSelect may delete this control, so its members are read again only if it still exists.
    if (self && mConsoleCommand && *mConsoleCommand) {
        evaluateWithThisControl(mConsoleCommand);
    }
}

void GuiArrayCtrl::setSize(const Point2I& size) {
    mSize = size;
    // The header is added once to each side: 5 by 30 cells of 80 by 30 with a header of 40 by 20
    // give 440 by 920.
    resize(mBounds.point, Point2I(size.x * mCellSize.x + mHeaderDim.x,
                                  size.y * mCellSize.y + mHeaderDim.y));
}

// A cell outside the grid clears the selection and returns false without calling script, so (-1,
// -1) is a way to deselect. Choosing the selected cell again still runs the callbacks.
bool GuiArrayCtrl::setSelectedCell(S32 column, S32 row) {
    if (column < 0 || column >= mSize.x || row < 0 || row >= mSize.y) {
        mSelectedCell.set(-1, -1);
        return false;
    }
    mSelectedCell.set(column, row);
    scrollSelectionVisible();
    SimObjectPtr<GuiArrayCtrl> self(this);
    onCellPicked(mSelectedCell);
    // The callbacks may delete the control; after them nothing but a local pointer is touched
    // unless it survived.
    if (self) {
        markDirty();
    }
    return true;
}

void GuiArrayCtrl::scrollCellVisible(S32 column, S32 row) {
    // Works only when the direct parent is the scroll control; otherwise nothing scrolls.
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
    if (!scroll || column < 0 || row < 0) {
        return;
    }
    scroll->scrollRectVisible(column * mCellSize.x, row * mCellSize.y, mCellSize.x, mCellSize.y);
}

Point2I GuiArrayCtrl::cellAt(const Point2I& canvasPoint) const {
    const Point2I local = toLocalPoint(canvasPoint) - mHeaderDim;
    // Tested before dividing, because integer division drops towards zero: -10 / 80 is 0 and would
    // turn a point on the header into column 0. Cell sizes below 1 are refused for the division's
    // sake.
    if (local.x < 0 || local.y < 0 || mCellSize.x < 1 || mCellSize.y < 1) {
        return Point2I(-1, -1);
    }
    // With cells of 80 by 30, the local point (170, 65) is column 2, row 2.
    const Point2I cell(local.x / mCellSize.x, local.y / mCellSize.y);
    if (cell.x >= mSize.x || cell.y >= mSize.y) {
        return Point2I(-1, -1);
    }
    return cell;
}

void GuiArrayCtrl::markCellDirty(const Point2I& cell) {
    markRegionDirty(Point2I(mHeaderDim.x + cell.x * mCellSize.x,
                            mHeaderDim.y + cell.y * mCellSize.y),
                    mCellSize);
}

// ---- Mouse ---------------------------------------------------------------------------------

void GuiArrayCtrl::onMouseDown(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake) {
        return;
    }
    SimObjectPtr<GuiArrayCtrl> self(this);
    Parent::onMouseDown(event);
    // The parent's handler may delete this control, so the cell is worked out only if it is still
    // there.
    const Point2I cell = self ? cellAt(event.mousePoint) : Point2I(-1, -1);
    if (cell.x < 0) {
        return;
    }
    // Kept from before this click, so that the alternate command runs only when a double click
    // lands on the cell that was already selected.
    const Point2I previous = mSelectedCell;
    setSelectedCell(cell.x, cell.y);
    if (!self) {
        return;
    }
    // Starts the range at one cell, taken from mSelectedCell after the callbacks, which may have
    // changed it.
    if (mRangeSelection) {
        mRangeSelecting = true;
        mRangeStart = mSelectedCell;
        mRangeEnd = mSelectedCell;
    }
    if (event.mouseClickCount >= 2 && previous == mSelectedCell && mAltConsoleCommand &&
        *mAltConsoleCommand) {
        evaluateWithThisControl(mAltConsoleCommand);
    }
}

void GuiArrayCtrl::onMouseUp(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake) {
        return;
    }
    Parent::onMouseUp(event);
    if (!mRangeSelection || !mRangeSelecting) {
        return;
    }
    mRangeSelecting = false;
    // The drag ended off the cells, so nothing is copied.
    if (mRangeStart.y < 0 || mRangeEnd.y < 0) {
        return;
    }
    // The drag may run upwards. From (1, 4) to (3, 2) it copies rows 2, 3 and 4, all from column 1
    // where it began; a plain click copies one cell.
    const S32 first = std::min(mRangeStart.y, mRangeEnd.y);
    const S32 last = std::max(mRangeStart.y, mRangeEnd.y);
    std::string copied;
    for (S32 row = first; row <= last; ++row) {
        const char* text = getCellText(Point2I(mRangeStart.x, row));
        // A null text still gives its line, so the lines copied match the rows of the range.
        copied += text ? text : "";
        copied += "\r\n";
    }
    setClipboardText(copied.c_str());
}

void GuiArrayCtrl::trackMouseOver(const GuiEvent& event) {
    const Point2I cell = cellAt(event.mousePoint);
    // Moves within one cell end here, so redraws happen only when the mouse crosses into another.
    if (cell == mMouseOverCell) {
        return;
    }
    if (mMouseOverCell.x >= 0) {
        markCellDirty(mMouseOverCell);
    }
    if (cell.x >= 0) {
        mMouseOverCell = cell;
        markCellDirty(cell);
    } else {
        mMouseOverCell.set(-1, -1);
    }
    // The range end follows the mouse and takes row -1 off the cells, which makes onMouseUp copy
    // nothing.
    if (mRangeSelecting) {
        mRangeEnd = mMouseOverCell;
    }
}

void GuiArrayCtrl::onMouseMove(const GuiEvent& event) {
    trackMouseOver(event);
}

void GuiArrayCtrl::onMouseDragged(const GuiEvent& event) {
    trackMouseOver(event);
}

void GuiArrayCtrl::onMouseEnter(const GuiEvent& event) {
    const Point2I cell = cellAt(event.mousePoint);
    if (cell.x >= 0) {
        mMouseOverCell = cell;
        markCellDirty(cell);
    }
}

// Only the mouse-over cell is cleared; the end of a running range stays where trackMouseOver last
// put it.
void GuiArrayCtrl::onMouseLeave(const GuiEvent&) {
    if (mMouseOverCell.x >= 0) {
        markCellDirty(mMouseOverCell);
    }
    mMouseOverCell.set(-1, -1);
}

void GuiArrayCtrl::onRightMouseDown(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake) {
        return;
    }
    // Room for two S32 of up to 11 characters, the blank and the terminator, 24 bytes in all.
    char point[32];
    formatBuffer(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
    const Point2I cell = cellAt(event.mousePoint);
    const Con::NumberText column{S32(cell.x)};
    const Con::NumberText row{S32(cell.y)};
    // Sent for points off the cells too, with -1 for column and row. The point is in canvas
    // coordinates, and the selection does not change.
    Con::executeObjectMethod(this, 4, "onRightMouseDown", column.text, row.text, point);
}

// ---- Keys ----------------------------------------------------------------------------------

S32 GuiArrayCtrl::pageRows() const {
    GuiControl* parent = getParent();
    if (!parent || mCellSize.y < 1) {
        return 1;
    }
    // One row less than fits, so a page step keeps a row of the last view: a parent 300 high with
    // rows of 30 gives 9. Never below 1, so the key always asks for a step.
    return std::max(parent->getExtent().y / mCellSize.y - 1, 1);
}

void GuiArrayCtrl::moveSelection(S32 columnStep, S32 rowStep) {
    // std::clamp needs its upper bound not below its lower one, which an empty grid would break.
    if (mSize.x < 1 || mSize.y < 1) {
        return;
    }
    // With no selection the first key only picks the first cell, whatever the step.
    if (mSelectedCell.x < 0 || mSelectedCell.y < 0) {
        setSelectedCell(0, 0);
        return;
    }
    setSelectedCell(std::clamp(mSelectedCell.x + columnStep, 0, mSize.x - 1),
                    std::clamp(mSelectedCell.y + rowStep, 0, mSize.y - 1));
}

bool GuiArrayCtrl::onKeyDown(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake) {
        return true;
    }
    switch (event.keyCode) {
    case InputEvent::KeyPageDown:
        moveSelection(0, pageRows());
        return true;
    case InputEvent::KeyPageUp:
        moveSelection(0, -pageRows());
        return true;
    case InputEvent::KeyEnd:
        // Goes to the first column of the last row. In an empty grid the row is -1, which clears
        // the selection.
        setSelectedCell(0, mSize.y - 1);
        return true;
    case InputEvent::KeyHome:
        setSelectedCell(0, 0);
        return true;
    case InputEvent::KeyLeft:
        moveSelection(-1, 0);
        return true;
    case InputEvent::KeyUp:
        moveSelection(0, -1);
        return true;
    case InputEvent::KeyRight:
        moveSelection(1, 0);
        return true;
    case InputEvent::KeyDown:
        moveSelection(0, 1);
        return true;
    default:
        return Parent::onKeyDown(event);
    }
}

// ---- Drawing -------------------------------------------------------------------------------

void GuiArrayCtrl::drawColumnHeaders(const Point2I& offset, const Point2I& parentOffset,
                                     const Point2I& headerDim) {
    // Takes its height from the parent's top edge, so the strip stays in place while the cells
    // scroll beneath it.
    GuiControlProfile* profile = getProfile();
    if (profile && profile->border) {
        Draw2D::solidRect(RectI(offset.x + headerDim.x, parentOffset.y,
                                mBounds.extent.x - headerDim.x, headerDim.y),
                          profile->borderColor);
    }
}

void GuiArrayCtrl::drawRowHeader(const Point2I&, const Point2I& parentOffset,
                                 const Point2I& headerDim, const Point2I& cell) {
    const ColorI color = cell.x % 2 == 0 ? ColorI(0, 255, 0, 255) : ColorI(255, 0, 0, 255);
    Draw2D::solidRect(RectI(parentOffset.x, parentOffset.y, headerDim.x, mCellSize.y), color);
}

void GuiArrayCtrl::fillCellBackground(const Point2I& offset, const Point2I& cell,
                                      bool mouseOver) {
    ColorI color = cell.y % 2 == 1 ? ColorI(250, 250, 250, 255) : ColorI(255, 255, 255, 255);
    const S32 first = std::min(mRangeStart.y, mRangeEnd.y);
    const S32 last = std::max(mRangeStart.y, mRangeEnd.y);
    // Whole rows are filled, since the column is not looked at, and the range colour wins over the
    // mouse-over colour. If either end has row -1, first is -1 and no row matches.
    if (first >= 0 && cell.y >= first && cell.y <= last) {
        color = ColorI(50, 50, 50, 255);
    } else if (mouseOver) {
        color = ColorI(50, 50, 255, 255);
    }
    Draw2D::solidRect(RectI(offset, mCellSize), color);
}

void GuiArrayCtrl::renderCell(const Point2I& offset, const Point2I& cell, bool, bool mouseOver) {
    fillCellBackground(offset, cell, mouseOver);
}

// Header strips are anchored to the parent's corner and cells to this control's own offset, which
// moves as it scrolls. The working area is the update area less the headers, and clipping cells to
// it keeps them from painting over the strips.
void GuiArrayCtrl::render(const Point2I& controlOffset, const RectI& updateRect) {
    GuiControl* parent = getParent();
    if (!parent) {
        return;
    }
    const Point2I parentOffset = parent->toCanvasPoint(Point2I(0, 0));
    Point2I offset = controlOffset;
    RectI working = updateRect;
    if (mHeaderDim.y >= 1) {
        RectI strip(parentOffset.x + mHeaderDim.x, parentOffset.y, updateRect.extent.x,
                    mHeaderDim.y);
        if (strip.clipTo(updateRect)) {
            Draw2D::setViewArea(strip);
            drawColumnHeaders(offset, parentOffset, mHeaderDim);
            // The bottom edge is noted first, so moving the top down shortens the area instead of
            // shifting it.
            const S32 bottom = working.point.y + working.extent.y;
            working.point.y = strip.point.y + strip.extent.y - 1;
            working.extent.y = bottom - working.point.y;
        }
        offset.y += mHeaderDim.y;
    }
    if (mHeaderDim.x >= 1) {
        const S32 left = parentOffset.x + mHeaderDim.x;
        // Moves the left edge and keeps the right one: a left of 140 turns x 100, width 400 into x
        // 140, width 360.
        if (left > working.point.x) {
            working.extent.x -= left - working.point.x;
            working.point.x = left;
        }
        offset.x += mHeaderDim.x;
    }
    const S32 updateBottom = updateRect.point.y + updateRect.extent.y;
    const S32 updateRight = updateRect.point.x + updateRect.extent.x;
    for (S32 row = 0; row < mSize.y; ++row) {
        const S32 top = offset.y + row * mCellSize.y;
        if (top + mCellSize.y < updateRect.point.y) {
            continue;
        }
        // Rows run downwards, so once one starts below the update area the rest do too.
        if (top >= updateBottom) {
            break;
        }
        if (mHeaderDim.x >= 1) {
            RectI header(parentOffset.x, top, mHeaderDim.x, mCellSize.y);
            if (header.clipTo(working)) {
                Draw2D::setViewArea(header);
                drawRowHeader(Point2I(0, top), Point2I(parentOffset.x, top), mHeaderDim,
                              Point2I(0, row));
            }
        }
        for (S32 column = 0; column < mSize.x; ++column) {
            const S32 left = offset.x + column * mCellSize.x;
            if (left + mCellSize.x < updateRect.point.x) {
                continue;
            }
            if (left >= updateRight) {
                break;
            }
            RectI cellRect(left, top, mCellSize.x, mCellSize.y);
            // The two tests above use the update area alone; this one also drops cells lying
            // wholly under a header.
            if (!cellRect.clipTo(working)) {
                continue;
            }
            // Set for each cell, so that long content cannot spill into its neighbours.
            Draw2D::setViewArea(cellRect);
            const Point2I cell(column, row);
            const bool selected = cell == mSelectedCell;
            const bool mouseOver = cell == mMouseOverCell;
            // The qualified name bypasses any subclass override, so the range and mouse-over
            // background is down before the cell's own drawing goes on top.
            if (mRangeSelection) {
                GuiArrayCtrl::renderCell(Point2I(left, top), cell, selected, mouseOver);
            }
            renderCell(Point2I(left, top), cell, selected, mouseOver);
        }
    }
}
