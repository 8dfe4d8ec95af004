// GuiControl's input side: hit tests, the default input operations and their script
// callbacks, the keyboard focus ("first responder") and the tab walks, and accelerators.
#include "gui/guiControl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "gui/guiCanvas.h"
#include "platform/inputEvent.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "sim/actionMap.h"

namespace {

// The tab walks' marker, reset by each top-level call: the last tab stop seen, and whether
// the current focus was passed.
GuiControl* gTabMarker = nullptr;
// Both markers are shared by the whole recursion, so one walk has to finish before another starts,
// and nested calls pass false for first to keep what was found so far.
bool gPassedCurrent = false;

using Con::PointText;

// The dragged control's id, "0" for none.
Con::IdText draggedIdText(const SimObject* object) {
    return Con::IdText(object ? S32(object->getId()) : 0);
}

} // namespace

// ---- Hit tests ----------------------------------------------------------------------------

bool GuiControl::pointInControl(const Point2I& parentPoint) {
    // The right and bottom edges lie outside: a control at x 10 and 20 wide takes x from 10 to 29,
    // so neighbours that touch never both claim a point.
    const S32 x = parentPoint.x - mBounds.point.x;
    const S32 y = parentPoint.y - mBounds.point.y;
    return x >= 0 && y >= 0 && x < mBounds.extent.x && y < mBounds.extent.y;
}

// The point is in this control's own coordinates. Children are tried from last to first, because
// later ones are drawn on top. A child whose hit turns the kind down doesn't block the search: it
// goes on to the siblings beneath and finally to this control. Null means that nothing here
// accepts the kind.
GuiControl* GuiControl::hitTest(const Point2I& point, S32 layer, HitKind kind) {
    GuiCanvas* root = getRoot();
    const bool selectNonModal = root && root->isSelectNonModal();
    for (S32 i = S32(size()) - 1; i >= 0; --i) {
        GuiControl* child = childAt(U32(i));
        // A negative layer switches the layer test off; otherwise children on a higher layer are
        // passed over with their whole subtree.
        if ((layer >= 0 && child->mLayer > layer) || !child->mVisible ||
            !child->pointInControl(point)) {
            continue;
        }
        GuiControl* hit = child->hitTest(point - child->mBounds.point, layer, kind);
        // The modal test is made here, on what the child's call returned, and not in the fallback
        // at the end. The control that starts the search can therefore return itself without being
        // modal.
        if (hit && (selectNonModal || hit->isModalTarget()) && hit->acceptsHit(kind)) {
            return hit;
        }
    }
    return acceptsHit(kind) ? this : nullptr;
}

bool GuiControl::isModalTarget() {
    GuiControlProfile* profile = getProfile();
    // Both the control's flag and the profile's must be on; without a profile the control's own
    // flag decides.
    return mModal && (!profile || profile->modal);
}

bool GuiControl::acceptsHit(HitKind kind) {
    GuiControlProfile* profile = getProfile();
    // A control without a profile has nothing to refuse with and accepts each kind.
    if (!profile) {
        return true;
    }
    switch (kind) {
    case HitKind::MouseMove:
        return profile->acceptMouseMove;
    case HitKind::LeftButton:
        return profile->acceptLeftMouse;
    case HitKind::RightButton:
        return profile->acceptRightMouse;
    case HitKind::Wheel:
        return profile->acceptMouseWheel;
    case HitKind::DragAndDrop:
        // The control's own flag is enough, even if the profile refuses drag and drop.
        return profile->acceptMouseDragAndDrop || mSystemDragDrop;
    case HitKind::Modal: {
        GuiCanvas* root = getRoot();
        return (root && root->isSelectNonModal()) || isModalTarget();
    }
    }
    return false;
}

bool GuiControl::cursorInControl() {
    GuiCanvas* root = getRoot();
    if (!root) {
        return false;
    }
    const Point2I cursor = root->getCursorPoint();
    const GuiControl* parent = getParent();
    // The position is already in the parent's coordinates, so the parent converts it; this
    // control's toCanvasPoint() would add the position a second time.
    const Point2I corner = parent ? parent->toCanvasPoint(mBounds.point) : mBounds.point;
    return RectI(corner, mBounds.extent).containsPoint(cursor);
}

// ---- Default input operations -------------------------------------------------------------

bool GuiControl::onInputEvent(const InputEvent& event) {
    // Releasing the first or second mouse button ends the mouse lock and turns the cursor back on.
    // The result is false either way, so the event isn't claimed.
    const bool buttonRelease = event.deviceType == InputEvent::MouseDevice &&
                               event.objType == InputEvent::ButtonObject &&
                               event.action == InputEvent::Break &&
                               (event.objInst == InputEvent::Button0 ||
                                event.objInst == InputEvent::Button0 + 1);
    if (buttonRelease) {
        applyMouseLock(false);
        if (GuiCanvas* root = getRoot()) {
            root->setCursorEnabled(true);
        }
    }
    return false;
}

void GuiControl::fireMouseCallback(const char* name, const GuiEvent& event) {
    const Con::NumberText modifier{S32(event.modifier)};
    const Con::NumberText count{S32(event.mouseClickCount)};
    // The temporary PointText lives until the end of the full expression, so its text stays valid
    // throughout the call.
    Con::executeObjectMethod(this, 4, name, modifier.text, PointText(event.mousePoint).text,
                             count.text);
}

void GuiControl::onMouseUp(const GuiEvent& event) {
    fireMouseCallback("onMouseUp", event);
}

void GuiControl::onMouseDown(const GuiEvent& event) {
    fireMouseCallback("onMouseDown", event);
}

// Unlike the button events, a move runs no script callback here. It climbs from parent to parent
// until an override takes it or a control on the way is hidden, asleep or without a parent.
void GuiControl::onMouseMove(const GuiEvent& event) {
    GuiControl* parent = getParent();
    if (mVisible && mAwake && parent) {
        parent->onMouseMove(event);
    }
}

void GuiControl::onMouseDragged(const GuiEvent& event) {
    fireMouseCallback("onMouseDragged", event);
}

void GuiControl::onMouseEnter(const GuiEvent& event) {
    fireMouseCallback("onMouseEnter", event);
}

void GuiControl::onMouseLeave(const GuiEvent& event) {
    fireMouseCallback("onMouseLeave", event);
}

void GuiControl::onMouseEnterBounds(const GuiEvent& event) {
    fireMouseCallback("onMouseEnterBounds", event);
}

void GuiControl::onMouseLeaveBounds(const GuiEvent& event) {
    fireMouseCallback("onMouseLeaveBounds", event);
}

void GuiControl::cascadeEnterBounds(const GuiEvent& event) {
    // The climb stops at the first control already marked, so an ancestor gets one enter callback
    // until the mouse has left it again.
    if (mMouseInBounds) {
        return;
    }
    // Set before the callback, so that a script causing another enter event doesn't repeat it.
    mMouseInBounds = true;
    onMouseEnterBounds(event);
    if (GuiControl* parent = getParent()) {
        parent->cascadeEnterBounds(event);
    }
}

void GuiControl::cascadeLeaveBounds(const GuiEvent& event) {
    // The climb ends at the first ancestor that still holds the cursor: going from a button to the
    // bare part of its window leaves the button but not the window.
    if (!mMouseInBounds || cursorInControl()) {
        return;
    }
    mMouseInBounds = false;
    onMouseLeaveBounds(event);
    if (GuiControl* parent = getParent()) {
        parent->cascadeLeaveBounds(event);
    }
}

bool GuiControl::onWheelUp(const GuiEvent& event) {
    // A hidden or sleeping control reports the wheel as handled, which ends the climb. Otherwise
    // the parents are asked in turn, and false comes back if there is no parent left.
    // onWheelDown() follows the same rule.
    if (!mVisible || !mAwake) {
        return true;
    }
    GuiControl* parent = getParent();
    return parent && parent->onWheelUp(event);
}

bool GuiControl::onWheelDown(const GuiEvent& event) {
    if (!mVisible || !mAwake) {
        return true;
    }
    GuiControl* parent = getParent();
    return parent && parent->onWheelDown(event);
}

void GuiControl::onRightMouseDown(const GuiEvent& event) {
    fireMouseCallback("onRightMouseDown", event);
}

void GuiControl::onRightMouseUp(const GuiEvent& event) {
    fireMouseCallback("onRightMouseUp", event);
}

void GuiControl::onSystemDragDropEvent(const SystemDragDropEvent& event) {
    // The script gets the kind as a word: entering is MAKE and dropping is BREAK, both move kinds
    // become MOVE, and a kind not listed arrives as empty text.
    const char* kind = "";
    switch (event.kind) {
    case SystemDragDropEvent::Enter:
        kind = "MAKE";
        break;
    case SystemDragDropEvent::Drop:
        kind = "BREAK";
        break;
    case SystemDragDropEvent::Move:
    case SystemDragDropEvent::MoveAgain:
        kind = "MOVE";
        break;
    case SystemDragDropEvent::Leave:
        kind = "LEAVE";
        break;
    default:
        break;
    }
    Con::executeObjectMethod(this, 4, "onSystemDragDropEvent", event.text, kind,
                             PointText(Point2I(event.x, event.y)).text);
}

void GuiControl::onDragReleased() {
    Con::executeObjectMethod(this, 1, "onDragReleased");
}

void GuiControl::onDragSet() {
    // The canvas is told before the script runs, so onDragSet can already rely on this control
    // being the dragged one.
    if (GuiCanvas* root = getRoot()) {
        root->setDragControl(this);
    }
    Con::executeObjectMethod(this, 1, "onDragSet");
}

// Enter, leave and move ignore what the script returns and report true; only onDragAndDropDrop()
// lets the script's answer decide.
bool GuiControl::onDragAndDropEnter(const GuiEvent&, GuiControl* dragged) {
    Con::executeObjectMethod(this, 2, "onDragAndDropEnter", draggedIdText(dragged).text);
    return true;
}

bool GuiControl::onDragAndDropLeave(const GuiEvent&, GuiControl* dragged) {
    Con::executeObjectMethod(this, 2, "onDragAndDropLeave", draggedIdText(dragged).text);
    return true;
}

bool GuiControl::onDragAndDropMove(const GuiEvent& event, GuiControl* dragged) {
    Con::executeObjectMethod(this, 3, "onDragAndDropMove", draggedIdText(dragged).text,
                             PointText(event.mousePoint).text);
    return true;
}

bool GuiControl::onDragAndDropDrop(const GuiEvent& event, GuiControl* dragged) {
    return stringToBool(Con::executeObjectMethod(this, 3, "onDragAndDropDrop",
                                                 draggedIdText(dragged).text,
                                                 PointText(event.mousePoint).text));
}

bool GuiControl::onKeyDown(const GuiEvent& event) {
    // The control's own script is asked first, and a true answer ends the matter. Otherwise the
    // key climbs to the parent, so an unhandled key passes through each ancestor, and the topmost
    // control returns false.
    if (hasMethod("onKeyDown")) {
        const Con::NumberText modifier{S32(event.modifier)};
        const Con::NumberText key{S32(event.keyCode)};
        if (stringToBool(Con::executeObjectMethod(this, 3, "onKeyDown", modifier.text, key.text))) {
            return true;
        }
    }
    GuiControl* parent = getParent();
    return parent && parent->onKeyDown(event);
}

bool GuiControl::onKeyUp(const GuiEvent& event) {
    // Takes the same path as onKeyDown() but on its own: a script that claimed the press hasn't
    // claimed the release.
    if (hasMethod("onKeyUp")) {
        const Con::NumberText modifier{S32(event.modifier)};
        const Con::NumberText key{S32(event.keyCode)};
        if (stringToBool(Con::executeObjectMethod(this, 3, "onKeyUp", modifier.text, key.text))) {
            return true;
        }
    }
    GuiControl* parent = getParent();
    return parent && parent->onKeyUp(event);
}

void GuiControl::onAction() {
    // Accelerators stop here too for an inactive control, since the default onAcceleratorDown()
    // calls onAction().
    if (!mActive) {
        return;
    }
    // A command text replaces the onAction callback; the two don't both run.
    if (mConsoleCommand && *mConsoleCommand) {
        evaluateWithThisControl(mConsoleCommand);
    } else {
        Con::executeObjectMethod(this, 1, "onAction");
    }
}

// ---- Mouse capture ------------------------------------------------------------------------

void GuiControl::captureMouse() {
    if (GuiCanvas* root = getRoot()) {
        root->mouseLock(this);
    }
}

void GuiControl::releaseMouse() {
    if (GuiCanvas* root = getRoot()) {
        root->mouseUnlock(this);
    }
}

bool GuiControl::isMouseCaptured() {
    GuiCanvas* root = getRoot();
    return root && root->getMouseCapturedControl() == this;
}

// ---- Keyboard focus -----------------------------------------------------------------------

bool GuiControl::isFirstResponder() {
    GuiCanvas* root = getRoot();
    return root && root->getFirstResponder() == this;
}

bool GuiControl::isTabStop() {
    GuiControlProfile* profile = getProfile();
    return profile && profile->tab && profile->canKeyFocus && mAwake && mVisible && mActive;
}

// Searches depth first, and children go before the control itself. This isn't a pure query: each
// control on the path to the result stores it in mFirstResponder. A control that finds only itself
// leaves its stored one alone.
GuiControl* GuiControl::firstTabStop() {
    if (mAwake && mVisible) {
        for (U32 i = 0; i < size(); ++i) {
            if (GuiControl* found = childAt(i)->firstTabStop()) {
                mFirstResponder = found;
                return found;
            }
        }
    }
    return isTabStop() ? this : nullptr;
}

// Walks the whole subtree in order and lets each tab stop overwrite the marker, so the last one
// remains. The outermost call must pass true, or a stop left over from an earlier walk could be
// returned.
GuiControl* GuiControl::lastTabStop(bool first) {
    if (first) {
        gTabMarker = nullptr;
    }
    if (isTabStop()) {
        gTabMarker = this;
    }
    if (mAwake && mVisible) {
        for (U32 i = 0; i < size(); ++i) {
            childAt(i)->lastTabStop(false);
        }
    }
    mFirstResponder = gTabMarker;
    return gTabMarker;
}

// Remembers the latest tab stop until the walk reaches current, then returns it. With stops A, B
// and C in walk order, current B gives A. Current A gives null, as nothing came before it; there
// is no wrapping round to C.
GuiControl* GuiControl::previousTabStop(GuiControl* current, bool first) {
    if (first) {
        gTabMarker = nullptr;
    }
    if (current == this) {
        return gTabMarker;
    }
    if (isTabStop()) {
        gTabMarker = this;
    }
    GuiControl* found = nullptr;
    for (U32 i = 0; i < size() && !found; ++i) {
        found = childAt(i)->previousTabStop(current, false);
    }
    // Stored even when null, so a control whose children were searched without success forgets the
    // one it had remembered.
    mFirstResponder = found;
    return found;
}

// Once the walk has passed current, the next tab stop met is returned. With stops A, B and C,
// reaching B raises the flag and C is the result; for current C it is null. The children of
// current are searched after it, so they count as following it.
GuiControl* GuiControl::nextTabStop(GuiControl* current, bool first) {
    if (first) {
        gPassedCurrent = false;
    }
    if (current == this) {
        gPassedCurrent = true;
    } else if (gPassedCurrent && isTabStop()) {
        return this;
    }
    GuiControl* found = nullptr;
    for (U32 i = 0; i < size() && !found; ++i) {
        found = childAt(i)->nextTabStop(current, false);
    }
    mFirstResponder = found;
    return found;
}

bool GuiControl::isDescendant(GuiControl* control) {
    // A control counts as its own descendant, and a null argument matches nothing.
    if (control == this) {
        return true;
    }
    for (U32 i = 0; i < size(); ++i) {
        if (childAt(i)->isDescendant(control)) {
            return true;
        }
    }
    return false;
}

void GuiControl::becomeFirstResponder(bool automatic) {
    if (!mAwake || !mVisible) {
        return;
    }
    GuiControlProfile* profile = getProfile();
    if (profile && profile->canKeyFocus) {
        // The callback may delete this control. The weak pointer shows that, and no member may be
        // touched once it is empty.
        SimObjectPtr<GuiControl> self(this);
        Con::executeObjectMethod(this, 1, "onSetFirstResponder");
        if (!self) {
            return;
        }
        // The parents record this control before the canvas is told. A parent that refuses
        // automatic updates can break off the recording, but the canvas is asked to move the focus
        // all the same.
        if (GuiControl* parent = getParent()) {
            parent->setFirstResponder(this, automatic);
        }
        if (GuiCanvas* root = getRoot()) {
            root->setFirstResponder(this, false);
        }
    }
    markDirty();
}

void GuiControl::setFirstResponder(GuiControl* child, bool automatic) {
    if (automatic && !mAllowAutoFirstResponderUpdates) {
        return;
    }
    GuiControlProfile* childProfile = child ? child->getProfile() : nullptr;
    // A child that is null or can't take key focus leaves the remembered one in place, though the
    // parents above are still called.
    if (childProfile && childProfile->canKeyFocus) {
        GuiControl* remembered = mFirstResponder.getObject();
        // The control losing its place is told before it is replaced; setting the same child again
        // runs no callback.
        if (remembered && remembered != child) {
            Con::executeObjectMethod(remembered, 1, "onClearFirstResponder");
        }
        mFirstResponder = child;
    }
    if (GuiControl* parent = getParent()) {
        // The climb goes on as automatic whatever the caller passed. An explicit request therefore
        // overrides mAllowAutoFirstResponderUpdates at this level only, and the first ancestor
        // with that flag off ends the climb.
        parent->setFirstResponder(child, true);
    }
}

void GuiControl::makeFirstResponder(bool on) {
    if (on) {
        becomeFirstResponder(false);
    } else {
        releaseFirstResponder(false);
    }
}

// Climbs for as long as each parent remembers this very control, and clears that memory. With
// respectAuto false the nearest parent is cleared in spite of its flag, but from the next one up
// the flag counts again. The callback runs once for each parent cleared.
void GuiControl::releaseFirstResponder(bool respectAuto) {
    bool respect = respectAuto;
    for (GuiControl* parent = getParent(); parent; parent = parent->getParent()) {
        if (parent->mFirstResponder.getObject() != this ||
            (respect && !parent->mAllowAutoFirstResponderUpdates)) {
            break;
        }
        Con::executeObjectMethod(this, 1, "onClearFirstResponder");
        parent->mFirstResponder = nullptr;
        respect = true;
    }
}

// ---- Accelerators -------------------------------------------------------------------------

void GuiControl::registerAccelerators() {
    addAcceleratorKey();
    // There is no test for visible or awake here, so the keys of hidden children are added as
    // well.
    for (U32 i = 0; i < size(); ++i) {
        childAt(i)->registerAccelerators();
    }
}

void GuiControl::addAcceleratorKey() {
    GuiCanvas* root = getRoot();
    // The keys are kept by the canvas, so a control outside a canvas tree, or one without an
    // accelerator text, adds nothing.
    if (!root || !mAcceleratorKey || !*mAcceleratorKey) {
        return;
    }
    ActionMap::KeyDescriptor key;
    if (!ActionMap::parseKeyDescriptor(key, mAcceleratorKey)) {
        key.action = 0; // the canvas ignores key code 0
    }
    root->addAcceleratorKey(this, 0, key.action, key.modifiers);
}
