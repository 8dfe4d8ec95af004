// GuiEditCtrl's input: the knob hit test, selecting, moving and sizing with the mouse, the
// rubber band, the add set chosen with the right button, deleting by key, and the cursor.
#include "gui/guiEditCtrl.h"

#include "console/callStack.h"
#include "console/sim.h"
#include "core/log.h"
#include "gui/guiCanvas.h"
#include "gui/guiCursor.h"
#include "platform/inputEvent.h"

#include <cstdlib>

namespace {

// Either Shift key; either Ctrl key.
constexpr U8 ShiftBits = 0x3;
constexpr U8 CtrlBits = 0xC;
constexpr U8 KeyBackspace = 1;
constexpr U8 KeyDelete = 21;

// The reach is inclusive, so with KnobReach at 3 a pointer 3 pixels away counts and one 4 away
// doesn't: a 7 by 7 square around the point.
bool near(const Point2I& p, S32 x, S32 y) {
    return std::abs(p.x - x) <= GuiEditCtrl::KnobReach &&
           std::abs(p.y - y) <= GuiEditCtrl::KnobReach;
}

} // namespace

S32 GuiEditCtrl::knobAt(const Point2I& point, const RectI& rect) {
    const S32 x = rect.point.x;
    const S32 y = rect.point.y;
    // r and b are the last pixels covered, not one past them: x 10 with width 20 gives r 29, and
    // the middle cx becomes 39 >> 1, or 19.
    const S32 r = x + rect.extent.x - 1;
    const S32 b = y + rect.extent.y - 1;
    const S32 cx = (x + r) >> 1;
    const S32 cy = (y + b) >> 1;
    struct Knob {
        S32 x, y, code;
    };
    // The order decides on small controls, where the squares overlap. For a 4 by 4 control at 0,0
    // a pointer at 3,3 is in reach of all eight knobs, and the top left one, code 5, is returned.
    const Knob knobs[] = {
        {x, y, EdgeLeft | EdgeTop},  {cx, y, EdgeTop},
        {r, y, EdgeRight | EdgeTop}, {x, b, EdgeLeft | EdgeBottom},
        {cx, b, EdgeBottom},         {r, b, EdgeRight | EdgeBottom},
        {x, cy, EdgeLeft},           {r, cy, EdgeRight},
    };
    for (const Knob& knob : knobs) {
        if (near(point, knob.x, knob.y)) {
            return knob.code;
        }
    }
    return 0;
}

RectI GuiEditCtrl::localBoundsOf(GuiControl* control) const {
    // The control may sit at any depth in the tree, so its origin goes up to canvas coordinates
    // and down into the editor's. The extent is taken over unchanged.
    return RectI(toLocalPoint(control->toCanvasPoint(Point2I(0, 0))), control->getExtent());
}

GuiControl* GuiEditCtrl::hitAt(const Point2I& localPoint) {
    GuiControl* content = mContentControl.getObject();
    GuiControl* addSet = addSetOrContent();
    if (!content || !addSet) {
        return nullptr;
    }
    return content->hitTest(localPoint, addSet->getLayer(), HitKind::Modal);
}

RectI GuiEditCtrl::dragBand() const {
    const Point2I& a = mSelectionAnchor;
    const Point2I& b = mLastMousePoint;
    // The added 1 counts both end pixels. Anchor 10,40 and last point 4,25 give a band at 4,25 of
    // 7 by 16, so dragging up or left works like dragging down or right.
    return RectI(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1,
                 std::abs(a.y - b.y) + 1);
}

// ---- Left button ---------------------------------------------------------------------------

void GuiEditCtrl::onMouseDown(const GuiEvent& event) {
    if (!mActive) {
        Parent::onMouseDown(event);
        return;
    }
    if (!mContentControl) {
        return;
    }
    makeFirstResponder(true);
    captureMouse();
    // This has to be stored before the knob test and the hit test, and pressOnHit copies it as the
    // anchor of the rubber band.
    mLastMousePoint = toLocalPoint(event.mousePoint);
    if (selection().size() == 1) {
        // Knobs are tested before controls because their reach extends 3 pixels outside the
        // selected control, where the hit test could find a neighbour or the container instead.
        const S32 knob = knobAt(mLastMousePoint, localBoundsOf(mSelection[0].getObject()));
        if (knob != 0) {
            mSizingKnobs = knob;
            mMouseMode = Sizing;
            return;
        }
    }
    GuiControl* hit = hitAt(mLastMousePoint);
    if (!hit) {
        mMouseMode = Idle;
        return;
    }
    const Point2I origin = toCanvasPoint(Point2I(0, 0));
    // The hit control is offered the press first; when it returns true, selection and mouse mode
    // are left alone.
    if (hit->onEditorMouseDown(event, origin.x, origin.y)) {
        return;
    }
    pressOnHit(event, hit);
}

// Steps of a press on a control: moving the selection, Shift toggling, the rubber band, or
// a new selection in the hit control's container.
void GuiEditCtrl::pressOnHit(const GuiEvent& event, GuiControl* hit) {
    const bool shift = (event.modifier & ShiftBits) != 0;
    // Resetting the mode first means that the branches below which only change the selection start
    // no drag.
    mMouseMode = Idle;
    if (isSelected(hit)) {
        if (shift) {
            notify("onRemoveSelected", hit);
            removeSelection(hit);
            return;
        }
        // The drag start is kept in canvas coordinates, unlike mLastMousePoint, which is in the
        // editor's. The positions recorded with it let a Shift drag put controls back exactly.
        mDragStart = event.mousePoint;
        mDragOrigins.clear();
        for (const SimObjectPtr<GuiControl>& c : selection()) {
            mDragOrigins.pushBack({c, c->getPosition()});
        }
        mMouseMode = Moving;
        return;
    }
    // A press on the add set's own area starts a band. This comes before the content control test,
    // so a band also works while the content control is the add set. Shift keeps the old
    // selection, and the band then adds to it.
    if (hit == mCurrentAddSet) {
        if (!shift) {
            clearAndNotify();
        }
        mSelectionAnchor = mLastMousePoint;
        mMouseMode = DragSelecting;
        return;
    }
    // Shift extends the selection with direct children of the add set only, which keeps these
    // presses within one container. A Shift press elsewhere falls through and starts a new
    // selection.
    if (shift && hit->getParent() == mCurrentAddSet) {
        appendAndNotify(hit);
        return;
    }
    if (hit == mContentControl) {
        return;
    }
    // The add set changes before the callbacks go out, so a handler of "onClearSelected" already
    // finds the new container.
    mCurrentAddSet = hit->getParent();
    clearAndNotify();
    appendAndNotify(hit);
}

void GuiEditCtrl::onMouseDragged(const GuiEvent& event) {
    if (!mActive) {
        Parent::onMouseDragged(event);
        return;
    }
    if (!mContentControl) {
        return;
    }
    const Point2I point = toLocalPoint(event.mousePoint);
    GuiControl* hit = hitAt(point);
    const Point2I origin = toCanvasPoint(Point2I(0, 0));
    if (hit && hit->onEditorMouseDragged(event, origin.x, origin.y)) {
        return;
    }
    if (mMouseMode == Sizing) {
        sizeByDrag(event);
    } else if (mMouseMode == Moving && !selection().empty()) {
        moveByDrag(event, point);
    } else {
        // Band selection needs the newest point here. moveByDrag advances the point itself, and
        // sizing works from the control's bounds, so its point stays where the press was.
        mLastMousePoint = point;
    }
}

// The dragged edges follow the pointer; an edge dragged past the minimum extent stops there
// and the opposite edge stays put.
void GuiEditCtrl::sizeByDrag(const GuiEvent& event) {
    // The selection is checked again on each drag, since it may have changed or its control died
    // after the press.
    if (selection().size() != 1) {
        return;
    }
    GuiControl* control = mSelection[0].getObject();
    // The pointer in the coordinates the control's position is given in.
    GuiControl* frame = control->getParent() ? control->getParent() : addSetOrContent();
    const Point2I p = frame ? frame->toLocalPoint(event.mousePoint) : event.mousePoint;
    const Point2I position = control->getPosition();
    const Point2I extent = control->getExtent();
    const Point2I& minimum = control->getMinExtent();
    Point2I newPosition = position;
    Point2I newExtent = extent;
    // With position 50, width 100 and minimum 20, a pointer at 30 gives position 30 and width 120.
    // A pointer at 140 would leave width 10, so the width becomes 20 and the position 130; the
    // right edge stays at 150 both times.
    if (mSizingKnobs & EdgeLeft) {
        newPosition.x = p.x;
        newExtent.x = position.x + extent.x - p.x;
        if (newExtent.x < minimum.x) {
            newExtent.x = minimum.x;
            newPosition.x = position.x + extent.x - minimum.x;
        }
    } else if (mSizingKnobs & EdgeRight) {
        // The maximum also covers a pointer left of the control, where the difference is negative.
        newExtent.x = std::max(p.x - position.x, minimum.x);
    }
    if (mSizingKnobs & EdgeTop) {
        newPosition.y = p.y;
        newExtent.y = position.y + extent.y - p.y;
        if (newExtent.y < minimum.y) {
            newExtent.y = minimum.y;
            newPosition.y = position.y + extent.y - minimum.y;
        }
    } else if (mSizingKnobs & EdgeBottom) {
        newExtent.y = std::max(p.y - position.y, minimum.y);
    }
    // Resizing and the container's reaction to it can run other code, so the control is held by a
    // pointer that shows whether it still exists before it is passed to script.
    SimObjectPtr<GuiControl> held(control);
    control->resize(newPosition, newExtent);
    if (GuiControl* addSet = mCurrentAddSet.getObject()) {
        addSet->onChildResized(control);
    }
    if (held) {
        notify("onSelect", control);
    }
}

// Puts every dragged control back on the axis where the drag began.
void GuiEditCtrl::returnToDragStart(S32 Point2I::*axis) {
    for (const DragOrigin& origin : mDragOrigins) {
        GuiControl* c = origin.control.getObject();
        // Controls already in place are skipped, so a locked axis doesn't cause a resize on every
        // mouse event.
        if (!c || c->getPosition().*axis == origin.position.*axis) {
            continue;
        }
        Point2I position = c->getPosition();
        position.*axis = origin.position.*axis;
        c->resize(position, c->getExtent());
    }
}

// With Shift the drag keeps to an axis until the pointer leaves it by more than the lock
// distance; the last point advances only by what moved, so the axis catches up afterwards.
void GuiEditCtrl::moveByDrag(const GuiEvent& event, const Point2I& point) {
    Point2I delta = point - mLastMousePoint;
    if (event.modifier & ShiftBits) {
        // Each axis is tested separately. With the start at 100,100, a pointer at 112,104 has
        // travelled 12 and 4, so x moves and y is locked; at 105,104 both are locked and nothing
        // moves.
        const Point2I travel = event.mousePoint - mDragStart;
        if (std::abs(travel.y) <= AxisLockPixels) {
            returnToDragStart(&Point2I::y);
            delta.y = 0;
        }
        if (std::abs(travel.x) <= AxisLockPixels) {
            returnToDragStart(&Point2I::x);
            delta.x = 0;
        }
    }
    moveSelection(delta);
    mLastMousePoint = mLastMousePoint + delta;
}

void GuiEditCtrl::onMouseUp(const GuiEvent& event) {
    if (!mActive) {
        Parent::onMouseUp(event);
        return;
    }
    if (!mContentControl) {
        return;
    }
    // The hit is looked up at the stored last point, not at the position of the release, which is
    // stored further down.
    GuiControl* hit = hitAt(mLastMousePoint);
    if (!hit) {
        Con::logError("Got no hit control in OnMouseUp. %s",
                      Con::getCallStackString(-1, nullptr, 0));
        return;
    }
    const Point2I origin = toCanvasPoint(Point2I(0, 0));
    if (hit->onEditorMouseUp(event, origin.x, origin.y)) {
        return;
    }
    releaseMouse();
    mDragStart.set(-1, -1);
    mDragOrigins.clear();
    // The release point must be in place before selectInBand, because dragBand reads it as the
    // band's second corner.
    mLastMousePoint = toLocalPoint(event.mousePoint);
    if (mMouseMode == DragSelecting) {
        selectInBand();
    }
    notifySingleSelected();
    makeFirstResponder(true);
    mMouseMode = Idle;
}

// Children of the add set lying wholly inside the band, both corners included.
void GuiEditCtrl::selectInBand() {
    GuiControl* addSet = mCurrentAddSet.getObject();
    if (!addSet) {
        return;
    }
    const RectI band = dragBand();
    Vector<SimObjectPtr<SimObject>> children;
    // appendAndNotify calls script, which may add or delete children, so the loop walks a
    // snapshot. An entry whose object is gone yields null and fails the cast.
    addSet->snapshotMembers(children);
    for (SimObjectPtr<SimObject>& child : children) {
        auto* control = dynamic_cast<GuiControl*>(child.getObject());
        if (!control) {
            continue;
        }
        const RectI bounds = localBoundsOf(control);
        // The last covered pixel is tested: a child at 10,10 of 20 by 20 ends at 29,29 and fits a
        // band ending there. Controls already selected are skipped so that a Shift band adds no
        // duplicates.
        const Point2I last = bounds.point + bounds.extent - Point2I(1, 1);
        if (band.containsPoint(bounds.point) && band.containsPoint(last) && !isSelected(control)) {
            appendAndNotify(control);
        }
    }
}

// ---- Right button and keys -----------------------------------------------------------------

void GuiEditCtrl::onRightMouseDown(const GuiEvent& event) {
    if (!mActive) {
        Parent::onRightMouseDown(event);
        return;
    }
    GuiControl* content = mContentControl.getObject();
    if (!content) {
        return;
    }
    makeFirstResponder(true);
    GuiControl* hit =
        content->hitTest(toLocalPoint(event.mousePoint), getLayer() - 1, HitKind::Modal);
    if (!hit) {
        return;
    }
    // A right press on the current add set keeps the selection. Unlike a left press, it can make
    // the content control the add set.
    if (hit != mCurrentAddSet) {
        clearAndNotify();
        mCurrentAddSet = hit;
    }
    GuiEvent copy = event;
    copy.mousePoint = mLastMousePoint;
    const Point2I origin = toCanvasPoint(Point2I(0, 0));
    hit->onEditorRightMouseDown(copy, origin.x, origin.y);
}

bool GuiEditCtrl::onKeyDown(const GuiEvent& event) {
    if (!mActive) {
        return Parent::onKeyDown(event);
    }
    // Key presses with Ctrl are reported as unhandled before the delete keys are looked at, so
    // Ctrl with Delete removes nothing here.
    if (event.modifier & CtrlBits) {
        return false;
    }
    if (event.keyCode == KeyBackspace || event.keyCode == KeyDelete) {
        // "onDelete" goes out while the controls still exist. Its handler may delete the editor
        // itself, hence the guarded pointer before members are used again.
        SimObjectPtr<GuiEditCtrl> self(this);
        notify("onDelete");
        if (self) {
            deleteSelection();
        }
        return true;
    }
    return false;
}

// ---- Cursor --------------------------------------------------------------------------------

void GuiEditCtrl::queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) {
    if (!mActive) {
        Parent::queryCursor(cursor, showCursor, event);
        return;
    }
    showCursor = true;
    GuiCursor* chosen = nullptr;
    const bool found = mCursors.find();
    if (found && selection().size() == 1) {
        // While sizing, the knob taken at the press decides the cursor, so the shape holds even
        // when the pointer leaves the knob, as it does once the minimum extent is reached.
        const S32 knob = mMouseMode == Sizing ? mSizingKnobs
                                              : knobAt(toLocalPoint(event.mousePoint),
                                                       localBoundsOf(mSelection[0].getObject()));
        switch (knob) {
        case EdgeLeft:
        case EdgeRight:
            chosen = mCursors.leftRight;
            break;
        case EdgeTop:
        case EdgeBottom:
            chosen = mCursors.upDown;
            break;
        case EdgeLeft | EdgeTop:
        case EdgeRight | EdgeBottom:
            chosen = mCursors.nwse;
            break;
        case EdgeRight | EdgeTop:
        case EdgeLeft | EdgeBottom:
            chosen = mCursors.nesw;
            break;
        default:
            break;
        }
    }
    // The move cursor is a fallback: a knob's shape under the pointer takes precedence.
    if (!chosen && mMouseMode == Moving) {
        chosen = mCursors.move;
    }
    // Without a chosen cursor the caller's one stays as it was.
    if (chosen) {
        cursor = chosen;
    }
}
