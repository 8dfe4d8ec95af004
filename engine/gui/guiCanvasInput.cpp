// The canvas's input dispatch: the focus and the input consumer first, then keys (with Tab
// and the accelerators), then the mouse (cursor moves, clicks with their counts, the wheel,
// drags from outside); the routing of mouse events to the control under the cursor or to the
// one holding the mouse; and GUI drag and drop.
#include "gui/guiCanvas.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

#include <algorithm>

// Offers an input event to the focused control, then to the input consumer, and only when both
// decline passes it to the key or mouse path. Those paths refill the shared mLastEvent, which is
// what the controls receive. Mouse events go to the control holding the mouse if there is one,
// otherwise to mMouseOverControl, which updateMouseOver keeps current while making the enter and
// leave calls. While a control is being dragged, drag-and-drop calls take the place of those.
// Callbacks may delete controls or change the focus, capture or layers, so the members are often
// read again after one.
bool GuiCanvas::dispatchInputEvent(const InputEvent& event) {
    if (GuiControl* focus = mFirstResponder.getObject()) {
        if (focus->onInputEvent(event)) {
            return true;
        }
    }
    if (GuiControl* consumer = mInputConsumer.getObject()) {
        if (consumer->onInputEvent(event)) {
            return true;
        }
    }
    if (event.deviceType == InputEvent::KeyboardDevice) {
        return dispatchKey(event);
    }
    // With the cursor off a mouse event is reported as unhandled before it touches the button
    // flags or the cursor position.
    if (event.deviceType == InputEvent::MouseDevice) {
        return mCursorOn && dispatchMouse(event);
    }
    return false;
}

// The focused control sees a key before Tab and the accelerators do, so a key it takes never
// reaches them. Controls get the raw modifier, while the Tab and accelerator tests use the
// normalized one.
bool GuiCanvas::dispatchKey(const InputEvent& event) {
    mLastEvent.ascii = event.ascii;
    mLastEvent.modifier = event.modifier;
    mLastEvent.keyCode = U8(event.objInst);
    const U32 modifier = normalizeModifiers(event.modifier);
    GuiControl* focus = mFirstResponder.getObject();
    switch (event.action) {
    case InputEvent::Make: {
        if (focus && focus->onKeyDown(mLastEvent)) {
            return true;
        }
        // Shift steps back whatever else is held, but stepping forward needs no modifier at all;
        // Tab with some other modifier falls through to the accelerators.
        if (mCursorOn && event.objInst == InputEvent::KeyTab && !empty()) {
            if (modifier & InputEvent::Shift) {
                tabPrevious();
                return true;
            }
            if (modifier == 0) {
                tabNext();
                return true;
            }
        }
        if (AcceleratorKey* key = findAccelerator(event.objInst, modifier)) {
            key->control->onAcceleratorDown(key->index);
            return true;
        }
        return false;
    }
    case InputEvent::Break: {
        if (focus && focus->onKeyUp(mLastEvent)) {
            return true;
        }
        if (AcceleratorKey* key = findAccelerator(event.objInst, modifier)) {
            key->control->onAcceleratorUp(key->index);
            return true;
        }
        return false;
    }
    // Repeats go to the focus alone and count as handled even without one, so holding an
    // accelerator key fires it once.
    case InputEvent::Repeat:
        if (focus) {
            focus->onKeyHeld(mLastEvent);
        }
        return true;
    default:
        return false;
    }
}

bool GuiCanvas::dispatchMouse(const InputEvent& event) {
    mLastEvent.modifier = event.modifier;
    mLastEvent.data = mEventData;
    // This is the position before the event; moveCursorAxis reads it again once the cursor has
    // moved.
    mLastEvent.mousePoint = getCursorPoint();
    if (event.objType == InputEvent::XAxis || event.objType == InputEvent::YAxis) {
        return moveCursorAxis(event);
    }
    // Only the sign chooses the direction, and zero counts as up.
    if (event.objType == InputEvent::ZAxis) {
        return event.fValue >= 0.0f ? rootMouseWheelUp(mLastEvent)
                                    : rootMouseWheelDown(mLastEvent);
    }
    if (event.objType == InputEvent::DragDropObject) {
        systemDragDrop(event.action, event.modifier, getCursorPoint(), mDropText);
        // The outcome of a drop isn't in this result: dispatchDrop reads it from
        // mSystemDragTargetControl afterwards.
        return false;
    }
    if (event.objType != InputEvent::ButtonObject) {
        return false;
    }
    const bool left = event.objInst == InputEvent::Button0;
    const bool right = event.objInst == InputEvent::Button0 + 1;
    if (!left && !right) {
        return false;
    }
    if (event.action == InputEvent::Make) {
        // Must come before the routing, because it writes the click count into the mLastEvent
        // passed on below.
        countClick(left);
        if (left) {
            rootMouseDown(mLastEvent);
        } else {
            rootRightMouseDown(mLastEvent);
        }
        return true;
    }
    if (event.action == InputEvent::Break) {
        if (left) {
            rootMouseUp(mLastEvent);
        } else {
            rootRightMouseUp(mLastEvent);
        }
        return true;
    }
    return false;
}

// Moves one axis by the scaled step and keeps it within 0 to extent - 1. With a width of 800,
// sensitivity 1 and x at 790, a step of 20 gives 810, which is cut to 799.
bool GuiCanvas::moveCursorAxis(const InputEvent& event) {
    const bool isX = event.objType == InputEvent::XAxis;
    F32& coordinate = isX ? mCursorPoint.x : mCursorPoint.y;
    const S32 limit = (isX ? mBounds.extent.x : mBounds.extent.y) - 1;
    const S32 before = S32(coordinate);
    const S32 moved = S32(coordinate + mMouseSensitivity * event.fValue);
    const S32 clamped = std::max(0, std::min(moved, limit));
    coordinate = F32(clamped);
    // Pushing on against an edge changes nothing, so the event is handled without calling a
    // control.
    if (clamped == before) {
        return true;
    }
    mLastEvent.mousePoint = getCursorPoint();
    // With both buttons held, the move counts as a left drag.
    if (mMouseButtonDown) {
        rootMouseDragged(mLastEvent);
    } else if (mMouseRightButtonDown) {
        rootRightMouseDragged(mLastEvent);
    } else {
        rootMouseMove(mLastEvent);
    }
    return true;
}

// Counts successive presses of the same button that come close enough together; a press of the
// other button starts again at 1. Left presses at 1000 and 1200 ms count 1 and 2 if
// LeftDoubleClickMs is at least 200. The unsigned subtraction stays right when the millisecond
// counter wraps.
void GuiCanvas::countClick(bool left) {
    const U32 now = getAccumulatedTimeMs();
    if (left) {
        const bool again = mLastButtonWasLeft && now - mLastClickTime <= LeftDoubleClickMs;
        mClickCount = again ? U8(mClickCount + 1) : 1;
        mLastButtonWasLeft = true;
    } else if (mLastButtonWasLeft) {
        mLastButtonWasLeft = false;
        mClickCount = 1;
    } else {
        // The previous press wasn't a left one here, so the time alone decides.
        mClickCount = now - mLastClickTime <= RightDoubleClickMs ? U8(mClickCount + 1) : 1;
    }
    mLastClickTime = now;
    mLastEvent.mouseClickCount = mClickCount;
}

// Turns an absolute position into the relative steps moveCursorAxis expects, one axis at a time.
// From (100, 50) to (120, 40) the steps are 20 and then -10, so controls can see the point (120,
// 50) in between.
void GuiCanvas::dispatchMousePosition(S32 x, S32 y, U8 modifier, S32 data) {
    InputEvent move;
    move.deviceType = InputEvent::MouseDevice;
    move.action = InputEvent::Move;
    move.modifier = modifier;
    move.objType = InputEvent::XAxis;
    // dispatchMouse copies this into mLastEvent.data; it is cleared after both steps so that later
    // events carry 0.
    mEventData = data;
    move.fValue = F32(x) - mCursorPoint.x;
    dispatchInputEvent(move);
    move.objType = InputEvent::YAxis;
    move.fValue = F32(y) - mCursorPoint.y;
    dispatchInputEvent(move);
    mEventData = 0;
    updateCursor();
}

bool GuiCanvas::dispatchDrop(const DropEvent& drop) {
    // Set directly, without the sensitivity or the clamping that mouse moves go through.
    mCursorPoint = Point2F(drop.x, drop.y);
    mDropText = drop.text ? drop.text : "";
    dispatchInputEvent(drop.input);
    // The text belongs to the caller, so the pointer isn't kept beyond the dispatch.
    mDropText = "";
    // systemDragDrop clears the target before its callbacks, so a control that accepts has to be
    // set as the target during them.
    return mSystemDragTargetControl.getObject() != nullptr;
}

// ---- Mouse routing ------------------------------------------------------------------------

void GuiCanvas::updateMouseOver(const GuiEvent& event, HitKind kind) {
    if (empty()) {
        mMouseOverControl = nullptr;
        return;
    }
    GuiControl* hit = hitTest(event.mousePoint, -1, kind);
    GuiControl* old = mMouseOverControl.getObject();
    // A miss keeps the old control as the one under the cursor, with no leave call, and callers go
    // on sending events to it.
    if (!hit || hit == old) {
        return;
    }
    GuiControl* drag = mDragControl.getObject();
    if (old) {
        if (drag) {
            old->onDragAndDropLeave(event, drag);
        } else {
            old->onMouseLeave(event);
            old->cascadeLeaveBounds(event);
        }
    }
    // Set between the two sets of calls: leave handlers still find the old control here, enter
    // handlers the new one.
    mMouseOverControl = hit;
    if (drag) {
        hit->onDragAndDropEnter(event, drag);
    } else {
        hit->onMouseEnter(event);
        hit->cascadeEnterBounds(event);
    }
}

// For changes that come without a mouse move, such as a layer opening under a resting cursor.
void GuiCanvas::updateMouseOverAtCursor() {
    updateMouseOver(eventAtCursor(), HitKind::Modal);
}

// While a control holds the mouse, only that control hears enter and leave. If the cursor goes
// from the holder A to B, to C and back to A, A gets one leave and one enter, and B and C get
// nothing. Unlike updateMouseOver, a miss is stored too, so moving onto nothing counts as leaving.
void GuiCanvas::trackCaptureHover(const GuiEvent& event) {
    GuiControl* hit = hitTest(event.mousePoint, -1, HitKind::Modal);
    GuiControl* old = mMouseOverControl.getObject();
    GuiControl* captured = mMouseCapturedControl.getObject();
    if (hit == old) {
        return;
    }
    if (old && old == captured) {
        captured->onMouseLeave(event);
    } else if (hit && hit == captured) {
        captured->onMouseEnter(event);
    }
    mMouseOverControl = hit;
}

void GuiCanvas::rootMouseDown(const GuiEvent& event) {
    // Set before the routing and even if no control takes the press, so moves up to the release
    // are drags.
    mMouseButtonDown = true;
    if (GuiControl* captured = mMouseCapturedControl.getObject()) {
        captured->onMouseDown(event);
        return;
    }
    // Handlers may add or remove layers, so the walk from the top down uses a snapshot.
    Vector<SimObjectPtr<SimObject>> layers;
    snapshotMembers(layers);
    for (S32 i = S32(layers.size()) - 1; i >= 0; --i) {
        auto* layer = static_cast<GuiControl*>(layers[U32(i)].getObject());
        // A hidden dialog, or one the press falls outside, leaves it to the layers below.
        const bool underPress =
            layer && layer->isVisible() && layer->pointInControl(event.mousePoint);
        // The layer is tested in its own coordinates: a press at (130, 70) on a layer at (100, 50)
        // is tested at (30, 20).
        GuiControl* hit = underPress ? layer->hitTest(event.mousePoint - layer->getPosition(), -1,
                                                      HitKind::LeftButton)
                                     : nullptr;
        if (!hit) {
            continue;
        }
        // Taking the focus runs callbacks that may delete the control, so this pointer is tested
        // before hit is used again.
        SimObjectPtr<GuiControl> alive(hit);
        hit->makeFirstResponder(true);
        // A control that is neither active nor a modal target lets the press go on to the layers
        // below, though it has already been offered the focus. mSelectNonModal lifts that
        // condition.
        if (alive && (mSelectNonModal || hit->isActive() || hit->isModalTarget())) {
            hit->onMouseDown(event);
            return;
        }
    }
}

void GuiCanvas::rootMouseUp(const GuiEvent& event) {
    mMouseButtonDown = false;
    if (GuiControl* drag = mDragControl.getObject()) {
        SimObjectPtr<GuiControl> dragged(drag);
        // Looks up the control under the release point, so that the drop goes there and not to the
        // last one dragged over.
        updateMouseOver(event, HitKind::DragAndDrop);
        GuiControl* target = mMouseOverControl.getObject();
        const bool accepted = target && dragged && target->onDragAndDropDrop(event, dragged);
        const Con::NumberText id{S32(dragged.getId())};
        Con::executeObjectMethod(this, 3, "onDragAndDropEnd", id.text, accepted ? "1" : "0");
        // The drop handler and the script callback may have rearranged the controls, so the hover
        // is found again before the closing leave call.
        updateMouseOver(eventAtCursor(), HitKind::DragAndDrop);
        if (GuiControl* over = mMouseOverControl.getObject()) {
            if (dragged) {
                over->onDragAndDropLeave(event, dragged);
            }
        }
        if (dragged) {
            dragged->onDragReleased();
        }
        // Cleared last, because updateMouseOver chooses the drag calls by this member.
        mDragControl = nullptr;
    }
    // The release itself is still delivered after a drop, and the holder gets it even when the
    // cursor is outside it.
    if (GuiControl* captured = mMouseCapturedControl.getObject()) {
        captured->onMouseUp(event);
        return;
    }
    updateMouseOver(event, HitKind::LeftButton);
    if (GuiControl* over = mMouseOverControl.getObject()) {
        over->onMouseUp(event);
    }
}

void GuiCanvas::rootMouseMove(const GuiEvent& event) {
    if (mMouseCapturedControl.getObject()) {
        trackCaptureHover(event);
        // Read again because the hover callbacks may have released the mouse.
        if (GuiControl* still = mMouseCapturedControl.getObject()) {
            still->onMouseMove(event);
        }
        return;
    }
    updateMouseOver(event, HitKind::MouseMove);
    if (GuiControl* over = mMouseOverControl.getObject()) {
        over->onMouseMove(event);
    }
}

// A control holding the mouse comes first, then a drag in progress, then the control under the
// cursor.
void GuiCanvas::rootMouseDragged(const GuiEvent& event) {
    if (mMouseCapturedControl) {
        trackCaptureHover(event);
        if (GuiControl* captured = mMouseCapturedControl.getObject()) {
            captured->onMouseDragged(event);
        }
        return;
    }
    if (GuiControl* drag = mDragControl.getObject()) {
        updateMouseOver(event, HitKind::DragAndDrop);
        if (GuiControl* over = mMouseOverControl.getObject()) {
            over->onDragAndDropMove(event, drag);
        }
        // The hover callbacks may have ended the drag, hence the second test. Naming the base
        // class runs its version on the canvas itself, past any override.
        if (mDragControl) {
            GuiControl::onDragAndDropMove(event, mDragControl);
        }
        return;
    }
    updateMouseOver(event, HitKind::LeftButton);
    if (GuiControl* over = mMouseOverControl.getObject()) {
        over->onMouseDragged(event);
    }
}

// Unlike the left press, this goes to the hover control without walking the layers or moving the
// focus.
void GuiCanvas::rootRightMouseDown(const GuiEvent& event) {
    mMouseRightButtonDown = true;
    if (GuiControl* captured = mMouseCapturedControl.getObject()) {
        captured->onRightMouseDown(event);
        return;
    }
    updateMouseOver(event, HitKind::RightButton);
    if (GuiControl* over = mMouseOverControl.getObject()) {
        over->onRightMouseDown(event);
    }
}

void GuiCanvas::rootRightMouseUp(const GuiEvent& event) {
    mMouseRightButtonDown = false;
    if (GuiControl* captured = mMouseCapturedControl.getObject()) {
        captured->onRightMouseUp(event);
        return;
    }
    updateMouseOver(event, HitKind::RightButton);
    if (GuiControl* over = mMouseOverControl.getObject()) {
        over->onRightMouseUp(event);
    }
}

void GuiCanvas::rootRightMouseDragged(const GuiEvent& event) {
    if (mMouseCapturedControl) {
        trackCaptureHover(event);
        if (GuiControl* captured = mMouseCapturedControl.getObject()) {
            captured->onRightMouseDragged(event);
        }
        return;
    }
    updateMouseOver(event, HitKind::RightButton);
    if (GuiControl* over = mMouseOverControl.getObject()) {
        over->onRightMouseDragged(event);
    }
}

// The wheel returns the control's own answer, while button presses and releases are reported as
// handled regardless.
bool GuiCanvas::rootMouseWheelUp(const GuiEvent& event) {
    if (GuiControl* captured = mMouseCapturedControl.getObject()) {
        return captured->onWheelUp(event);
    }
    updateMouseOver(event, HitKind::Wheel);
    GuiControl* over = mMouseOverControl.getObject();
    return over && over->onWheelUp(event);
}

bool GuiCanvas::rootMouseWheelDown(const GuiEvent& event) {
    if (GuiControl* captured = mMouseCapturedControl.getObject()) {
        return captured->onWheelDown(event);
    }
    updateMouseOver(event, HitKind::Wheel);
    GuiControl* over = mMouseOverControl.getObject();
    return over && over->onWheelDown(event);
}

// ---- Drag and drop ------------------------------------------------------------------------

void GuiCanvas::setDragControl(GuiControl* control) {
    // A control starts a drag and null cancels the current one; null with no drag in progress is
    // equal and ends here.
    GuiControl* current = mDragControl.getObject();
    if (control == current) {
        return;
    }
    char point[32];
    formatBuffer(point, sizeof(point), "%d %d", getCursorPoint().x, getCursorPoint().y);
    if (control) {
        // The mouse has to be freed first: rootMouseDragged serves its holder before it looks at
        // the drag, so the drag would get no moves.
        if (GuiControl* captured = mMouseCapturedControl.getObject()) {
            captured->onMouseLeave(eventAtCursor());
            mouseUnlock(captured);
        }
        const Con::NumberText id{S32(control->getId())};
        Con::executeObjectMethod(this, 3, "onDragAndDropStart", id.text, point);
    } else {
        // current can't be null here, since the comparison above has already returned in that
        // case.
        const Con::NumberText id{S32(current->getId())};
        Con::executeObjectMethod(this, 3, "onDragAndDropEnd", id.text, "0");
        mouseLock(this); // the canvas swallows the mouse until the button is released
    }
    // Read again because the script callback may have changed the drag. The member keeps the old
    // control until the end so that updateMouseOver still makes drag calls.
    if (GuiControl* old = mDragControl.getObject()) {
        old->onDragReleased();
        updateMouseOver(eventAtCursor(), HitKind::DragAndDrop);
        if (GuiControl* over = mMouseOverControl.getObject()) {
            if (mDragControl) {
                over->onDragAndDropLeave(eventAtCursor(), mDragControl);
            }
        }
    }
    mDragControl = control;
}

void GuiCanvas::systemDragDrop(U8 kind, U8 modifier, const Point2I& point, const char* text) {
    // An answer left from an earlier event must not count for this one.
    mSystemDragTargetControl = nullptr;
    SystemDragDropEvent event;
    event.kind = kind;
    event.modifier = modifier;
    event.x = point.x;
    event.y = point.y;
    event.text = text;
    if (GuiControl* captured = mMouseCapturedControl.getObject()) {
        captured->onSystemDragDropEvent(event);
        return;
    }
    // A guarded pointer, since the leave callbacks in updateMouseOver may delete this control.
    SimObjectPtr<GuiControl> previous(mMouseOverControl.getObject());
    GuiEvent at = mLastEvent;
    at.mousePoint = point;
    updateMouseOver(at, HitKind::DragAndDrop);
    GuiControl* now = mMouseOverControl.getObject();
    const bool changed = now != previous.getObject();
    if (previous && changed) {
        SystemDragDropEvent leaving = event;
        leaving.kind = SystemDragDropEvent::Leave;
        previous->onSystemDragDropEvent(leaving);
    }
    if (GuiControl* over = mMouseOverControl.getObject()) {
        SystemDragDropEvent delivered = event;
        // The first event on a newly reached control is delivered as Enter; later ones keep their
        // own kind.
        if (changed) {
            delivered.kind = SystemDragDropEvent::Enter;
        }
        over->onSystemDragDropEvent(delivered);
    }
}
