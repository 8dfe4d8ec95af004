// GuiFrameSetCtrl's dividers under the mouse: hit tests, which boundaries may move, their
// limits, dragging and the cursors.
#include "gui/guiFrameSetCtrl.h"

#include "console/sim.h"
#include "gui/guiCursor.h"

#include <algorithm>

namespace {

// Turns mouse events into moves of the grid's dividers. A press stores the divider or crossing
// that was hit and the pointer's distance from it; each drag step then drops the directions locked
// by immovable frames, clamps the new offsets between their limits and lays the children out
// again. The hit members carry this state from press to release, and stopDrag clears them.
// Hovering runs the same hit test on local variables to choose a cursor.
GuiCursor* findCursor(const char* name) {
    return dynamic_cast<GuiCursor*>(Sim::lookupObject(name));
}

bool inPair(S32 index, S32 hit) {
    // Divider k separates cells k - 1 and k, so a frame in either one is affected by moving it.
    return index == hit - 1 || index == hit;
}

} // namespace

bool GuiFrameSetCtrl::findCursors() {
    // Looked up again as long as one is missing, so cursors created after this control are still
    // found.
    if (!mMoveCursor || !mUpDownCursor || !mLeftRightCursor || !mDefaultCursor) {
        mMoveCursor = findCursor("MoveCursor");
        mUpDownCursor = findCursor("UpDownCursor");
        mLeftRightCursor = findCursor("LeftRightCursor");
        mDefaultCursor = findCursor("DefaultCursor");
    }
    return mMoveCursor && mUpDownCursor && mLeftRightCursor && mDefaultCursor;
}

S32 GuiFrameSetCtrl::hitTestDividers(const Point2I& local, S32& column, S32& row,
                                     Point2I& grab) const {
    column = -1;
    row = -1;
    const bool insideY = local.y >= 0 && local.y < mBounds.extent.y;
    const bool insideX = local.x >= 0 && local.x < mBounds.extent.x;
    // A divider counts only while the pointer is inside the control on the other axis. For an
    // offset of 101 and a border of 4, x from 97 to 100 hits, with grab.x from -4 to -1.
    for (U32 i = 1; i < mColumns.size() && insideY; ++i) {
        if (local.x >= mColumns[i] - mBorderWidth && local.x < mColumns[i]) {
            column = S32(i);
            grab.x = local.x - mColumns[i];
            break;
        }
    }
    for (U32 j = 1; j < mRows.size() && insideX; ++j) {
        if (local.y >= mRows[j] - mBorderWidth && local.y < mRows[j]) {
            row = S32(j);
            grab.y = local.y - mRows[j];
            break;
        }
    }
    if (column >= 0 && row >= 0) {
        return Crossing;
    }
    return column >= 0 ? VerticalDivider : row >= 0 ? HorizontalDivider : NoRegion;
}

void GuiFrameSetCtrl::stopDrag() {
    mHitRegion = NoRegion;
    mHitColumn = -1;
    mHitRow = -1;
    releaseMouse();
    markDirty();
}

bool GuiFrameSetCtrl::settleMovableHit() {
    const U32 columns = mColumns.size();
    // With three columns and two rows, a drag of the crossing at column 1 and row 1 and an
    // immovable frame 2 (column 2, row 0), only the row is locked: the hit becomes a vertical
    // divider and the column still moves. Later frames are tested against that reduced hit, so
    // another locked frame can still end the drag.
    for (U32 i = 0; i < size() && i < mFrameDetails.size() && columns > 0; ++i) {
        if (mFrameDetails[i].borderMovable != AlwaysOff) {
            continue;
        }
        const S32 column = S32(i % columns);
        const S32 row = S32(i / columns);
        const bool columnLocked = mHitColumn >= 0 && inPair(column, mHitColumn);
        const bool rowLocked = mHitRow >= 0 && inPair(row, mHitRow);
        if (mHitRegion == Crossing) {
            if (columnLocked && rowLocked) {
                stopDrag();
                return false;
            }
            if (columnLocked) {
                mHitColumn = -1;
                mHitRegion = HorizontalDivider;
            } else if (rowLocked) {
                mHitRow = -1;
                mHitRegion = VerticalDivider;
            }
        } else if ((mHitRegion == VerticalDivider && columnLocked) ||
                   (mHitRegion == HorizontalDivider && rowLocked)) {
            stopDrag();
            return false;
        }
    }
    return mHitRegion != NoRegion;
}

S32 GuiFrameSetCtrl::columnLowerLimit(S32 k) const {
    // The divider's own width is part of the limit. With the previous offset at 101, a border of 4
    // and a minimum of 20, the limit is 125, which leaves 125 - 4 - 101 = 20 pixels. k must be at
    // least 1.
    const S32 base = k == 1 ? mBorderWidth : mColumns[U32(k - 1)] + mBorderWidth;
    S32 limit = base;
    const U32 columns = mColumns.size();
    for (U32 i = 0; i < size() && i < mFrameDetails.size(); ++i) {
        if (S32(i % columns) == k - 1) {
            limit = std::max(limit, base + mFrameDetails[i].minExtent.x);
        }
    }
    return limit;
}

S32 GuiFrameSetCtrl::columnUpperLimit(S32 k) const {
    const U32 columns = mColumns.size();
    // With the next offset at 200, a border of 4 and a minimum of 20, the limit is 176. The last
    // column has no divider after it and is measured from the control's edge.
    const S32 base = U32(k + 1) < columns ? mColumns[U32(k + 1)] - mBorderWidth : mBounds.extent.x;
    S32 limit = base;
    for (U32 i = 0; i < size() && i < mFrameDetails.size(); ++i) {
        if (S32(i % columns) == k) {
            limit = std::min(limit, base - mFrameDetails[i].minExtent.x);
        }
    }
    return limit;
}

S32 GuiFrameSetCtrl::rowLowerLimit(S32 k) const {
    const S32 base = k == 1 ? mBorderWidth : mRows[U32(k - 1)] + mBorderWidth;
    S32 limit = base;
    const U32 columns = mColumns.size();
    // Rows come from dividing by the column count, so without columns no minimum applies and the
    // neighbouring offset alone sets the limit.
    for (U32 i = 0; columns > 0 && i < size() && i < mFrameDetails.size(); ++i) {
        if (S32(i / columns) == k - 1) {
            limit = std::max(limit, base + mFrameDetails[i].minExtent.y);
        }
    }
    return limit;
}

S32 GuiFrameSetCtrl::rowUpperLimit(S32 k) const {
    const U32 columns = mColumns.size();
    const S32 base = U32(k + 1) < mRows.size() ? mRows[U32(k + 1)] - mBorderWidth
                                               : mBounds.extent.y;
    S32 limit = base;
    for (U32 i = 0; columns > 0 && i < size() && i < mFrameDetails.size(); ++i) {
        if (S32(i / columns) == k) {
            limit = std::min(limit, base - mFrameDetails[i].minExtent.y);
        }
    }
    return limit;
}

void GuiFrameSetCtrl::onMouseDown(const GuiEvent& event) {
    if (bordersFixed()) {
        return;
    }
    mHitRegion = hitTestDividers(toLocalPoint(event.mousePoint), mHitColumn, mHitRow,
                                 mGrabOffset);
    if (mHitRegion != NoRegion) {
        captureMouse();
        becomeFirstResponder(false);
        markDirty();
    }
}

void GuiFrameSetCtrl::onMouseDragged(const GuiEvent& event) {
    if (mHitRegion == NoRegion || !settleMovableHit()) {
        return;
    }
    const Point2I local = toLocalPoint(event.mousePoint);
    if (mHitColumn >= 1 && U32(mHitColumn) < mColumns.size()) {
        // Subtracting the grab offset keeps the divider from jumping to the pointer: grabbed at 98
        // with its offset at 101, it goes to 123 when the pointer reaches 120. The upper limit is
        // applied last and wins if the two conflict.
        S32 boundary = std::max(local.x - mGrabOffset.x, columnLowerLimit(mHitColumn));
        mColumns[U32(mHitColumn)] = std::min(boundary, columnUpperLimit(mHitColumn));
    }
    if (mHitRow >= 1 && U32(mHitRow) < mRows.size()) {
        S32 boundary = std::max(local.y - mGrabOffset.y, rowLowerLimit(mHitRow));
        mRows[U32(mHitRow)] = std::min(boundary, rowUpperLimit(mHitRow));
    }
    // Balancing here would overwrite the offsets just dragged.
    layout(false);
}

void GuiFrameSetCtrl::onMouseUp(const GuiEvent&) {
    if (mHitRegion != NoRegion) {
        stopDrag();
    }
}

void GuiFrameSetCtrl::queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) {
    showCursor = true;
    if (bordersFixed() || !findCursors()) {
        return;
    }
    // Locals are used so that hovering cannot disturb the hit members of a drag in progress.
    S32 column = -1;
    S32 row = -1;
    Point2I grab;
    switch (hitTestDividers(toLocalPoint(event.mousePoint), column, row, grab)) {
    case VerticalDivider:
        cursor = mLeftRightCursor;
        break;
    case HorizontalDivider:
        cursor = mUpDownCursor;
        break;
    case Crossing:
        cursor = mMoveCursor;
        break;
    default:
        // Away from the dividers the cursor is cleared, while the early return above leaves the
        // caller's value alone.
        cursor = nullptr;
        break;
    }
}
