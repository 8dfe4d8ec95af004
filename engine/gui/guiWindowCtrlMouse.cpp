// GuiWindowCtrl's mouse: resize edges, moving, resizing with the aspect lock, the title
// buttons and the cursors over edges and corners.
#include "gui/guiWindowCtrl.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "gui/guiCanvas.h"
#include "gui/guiCursor.h"

#include <algorithm>

// Turns mouse input into moves, resizes and title button clicks. A press picks the action and
// records the bounds and mouse point it began at, drags work out new bounds from that start rather
// than from the previous step, and the release ends the action and fires a button if the mouse is
// still over it. The edge test here serves both the press and the cursor, and both then drop the
// edges the resize fields forbid, so the cursor shows what a press would grab.
GuiWindowCtrl::Edges GuiWindowCtrl::edgesAt(const Point2I& p) const {
    Edges edges;
    GuiControlProfile* profile = getProfile();
    const Point2I& extent = mBounds.extent;
    if (!profile || p.x < 0 || p.y < 0 || p.x >= extent.x || p.y >= extent.y) {
        return edges;
    }
    edges.left = p.x < profile->resizeLeftWidth;
    edges.right = extent.x - profile->resizeRightWidth < p.x;
    edges.top = p.y < profile->resizeTopWidth;
    edges.bottom = extent.y - profile->resizeBottomWidth < p.y;
    return edges;
}

void GuiWindowCtrl::onMouseDown(const GuiEvent& event) {
    markDirty();
    mOrigBounds = mBounds;
    mMouseDownPosition = event.mousePoint;
    // Selecting the window can end in its deletion, so this pointer is checked before any member
    // is used again.
    SimObjectPtr<GuiWindowCtrl> self(this);
    selectWindow();
    if (!self) {
        return;
    }
    const Point2I local = toLocalPoint(event.mousePoint);
    mMouseMovingWin = false;
    mResizing = Edges();
    // Buttons are tested before edges, so a button that reaches into a resize band still takes the
    // press.
    if (mCanClose && mCloseButton.containsPoint(local)) {
        mCloseButtonPressed = true;
    } else if (mCanMaximize && mMaximizeButton.containsPoint(local)) {
        mMaximizeButtonPressed = true;
    } else if (mCanMinimize && mMinimizeButton.containsPoint(local)) {
        mMinimizeButtonPressed = true;
    } else {
        Edges edges = edgesAt(local);
        if (!mResizeWidth) {
            edges.left = edges.right = false;
        }
        if (!mResizeHeight) {
            edges.top = edges.bottom = false;
        }
        // With the aspect locked both sides have to change together, so only a corner resizes. A
        // press on a single edge then counts as no edge and can move the window instead.
        if (mResizeConstrained && !((edges.left || edges.right) && (edges.top || edges.bottom))) {
            edges = Edges();
        }
        mResizing = edges;
        mMouseMovingWin = !edges.any() && mCanMove;
    }
    const bool pressed = mCloseButtonPressed || mMaximizeButtonPressed || mMinimizeButtonPressed;
    if (pressed || mMouseMovingWin || mResizing.any()) {
        captureMouse();
        return;
    }
    // Reached when the window has no use for the press, for example with moving turned off and no
    // edge hit. Comparing with this keeps the window from calling itself without end.
    GuiControl* child = hitTest(local, -1, HitKind::LeftButton);
    if (child && child != this) {
        child->onMouseDown(event);
    }
}

void GuiWindowCtrl::onMouseDragged(const GuiEvent& event) {
    GuiControl* parent = getParent();
    GuiCanvas* root = getRoot();
    if (!parent || !root) {
        return;
    }
    const Point2I d = event.mousePoint - mMouseDownPosition;
    const Point2I room = parent->getExtent();
    Point2I position = mBounds.point;
    Point2I extent = mBounds.extent;
    if (mMouseMovingWin) {
        // The limit of 0 is applied last, so a window larger than its parent settles at 0. With
        // room for 800, a width of 200, a start at 500 and a drag of 150, 650 is held to 600.
        position.x = std::max(std::min(mOrigBounds.point.x + d.x, room.x - extent.x), 0);
        position.y = std::max(std::min(mOrigBounds.point.y + d.y, room.y - extent.y), 0);
    } else if (mCloseButtonPressed || mMaximizeButtonPressed || mMinimizeButtonPressed) {
        // No bounds change here, but render picks the pressed or normal picture from the mouse
        // position.
        markDirty();
        return;
    } else if (mResizing.any()) {
        Point2I minimum = mMinExtent;
        if (mResizeConstrained) {
            // Raises one minimum until the pair fits the ratio of width to height: 80 x 60 with a
            // ratio of 2 gives 80 < 120, so the minimum width becomes 120.
            if (F32(minimum.x) < F32(minimum.y) * mConstrainedRatio) {
                minimum.x = S32(F32(minimum.y) * mConstrainedRatio);
            } else {
                minimum.y = S32(F32(minimum.x) / mConstrainedRatio);
            }
        }
        const RectI& start = mOrigBounds;
        if (mResizing.left) {
            // The cap is reached when the left side touches the parent's: a start at 100 with a
            // width of 200 can grow to 300. The minimum is applied last and wins over the cap.
            extent.x =
                std::max(std::min(start.extent.x - d.x, start.point.x + start.extent.x), minimum.x);
        } else if (mResizing.right) {
            extent.x = std::max(std::min(start.extent.x + d.x, room.x - start.point.x), minimum.x);
        }
        if (mResizing.top) {
            extent.y =
                std::max(std::min(start.extent.y - d.y, start.point.y + start.extent.y), minimum.y);
        } else if (mResizing.bottom) {
            extent.y = std::max(std::min(start.extent.y + d.y, room.y - start.point.y), minimum.y);
        }
        if (mResizeConstrained) {
            // Shrinks the side that is too long, never grows the other, so the room limits still
            // hold. With a ratio of 2, 300 x 200 becomes 300 x 150 and 300 x 100 becomes 200 x
            // 100.
            if (F32(extent.y) * mConstrainedRatio > F32(extent.x)) {
                extent.y = S32(F32(extent.x) / mConstrainedRatio);
            } else if (F32(extent.y) * mConstrainedRatio < F32(extent.x)) {
                extent.x = S32(F32(extent.y) * mConstrainedRatio);
            }
        }
        // Worked out from the final extent, after the minimum and the ratio, so the opposite side
        // stays where it was.
        if (mResizing.left) {
            position.x = start.point.x + start.extent.x - extent.x;
        }
        if (mResizing.top) {
            position.y = start.point.y + start.extent.y - extent.y;
        }
    } else {
        return;
    }
    if (position != mBounds.point || extent != mBounds.extent) {
        // The old rectangle has to be queued before resize changes mBounds, so that the area the
        // window leaves is redrawn.
        root->addUpdateRegion(toCanvasPoint(Point2I(0, 0)), mBounds.extent);
        resize(position, extent);
    }
}

void GuiWindowCtrl::onMouseUp(const GuiEvent& event) {
    // Copied and cleared before any action runs, so a script or toggle that comes back to this
    // window finds no press in progress.
    const bool close = mCloseButtonPressed;
    const bool maximize = mMaximizeButtonPressed;
    const bool minimize = mMinimizeButtonPressed;
    mCloseButtonPressed = mMaximizeButtonPressed = mMinimizeButtonPressed = false;
    mMouseMovingWin = false;
    mResizing = Edges();
    releaseMouse();
    if (!getParent()) {
        return;
    }
    const Point2I local = toLocalPoint(event.mousePoint);
    if (close && mCloseButton.containsPoint(local)) {
        if (mCloseCommand && *mCloseCommand) {
            Con::evaluateScript(mCloseCommand, false, nullptr);
        }
    } else if (maximize && mMaximizeButton.containsPoint(local)) {
        toggleMaximize();
    } else if (minimize && mMinimizeButton.containsPoint(local)) {
        toggleMinimize();
    }
}

void GuiWindowCtrl::queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) {
    showCursor = true;
    if (!mCursors.find()) {
        return;
    }
    if (mMouseMovingWin) {
        cursor = mCursors.move;
    } else if (mResizing.any()) {
        // A drag can take the mouse off the edge band, so the cursor shown before is kept instead
        // of testing the edges again.
        cursor = mLastCursor;
    } else {
        Edges edges = edgesAt(toLocalPoint(event.mousePoint));
        if (!mResizeWidth) {
            edges.left = edges.right = false;
        }
        if (!mResizeHeight) {
            edges.top = edges.bottom = false;
        }
        if ((edges.left && edges.top) || (edges.right && edges.bottom)) {
            cursor = mCursors.nwse;
        } else if ((edges.left && edges.bottom) || (edges.right && edges.top)) {
            cursor = mCursors.nesw;
        } else if (mResizeConstrained) {
            cursor = mCursors.normal;
        } else if (edges.left || edges.right) {
            cursor = mCursors.leftRight;
        } else if (edges.top || edges.bottom) {
            cursor = mCursors.upDown;
        }
    }
    mLastCursor = cursor;
}
