// GuiTreeViewCtrl's input: hover feedback, clicks with Ctrl, Shift and Alt, expansion
// toggles, drag-and-drop re-parenting of the selection (moving shown objects between their
// sets), keyboard re-ordering with Alt and keyboard navigation.
#include "gui/guiTreeViewCtrl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/simGroup.h"
#include "gui/guiControlProfile.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <cstdlib>

namespace {

// Both bits are cleared together, so clearing needs no knowledge of which part of the item was
// lit.
constexpr U32 HoverFlags =
    GuiTreeViewCtrl::Item::MouseOverBmp | GuiTreeViewCtrl::Item::MouseOverText;
// Holding any of these keeps a key press away from the Return and Delete handling and from the
// script's onKeyDown.
constexpr U8 ModifierKeys = InputEvent::Shift | InputEvent::Ctrl | InputEvent::Alt;

// The walk starts at the parent, so the item's own selection does not count and callers test that
// themselves.
bool hasSelectedAncestor(const GuiTreeViewCtrl::Item* item) {
    for (const GuiTreeViewCtrl::Item* up = item->parent; up; up = up->parent) {
        if (up->isSelected()) {
            return true;
        }
    }
    return false;
}

// The last item shown under the item through expanded parents, or the item itself.
GuiTreeViewCtrl::Item* deepestLastDescendant(GuiTreeViewCtrl::Item* item) {
    // A collapsed item ends the descent even if it has children, since those have no row to land
    // on.
    while (item->isExpanded() && item->child) {
        item = item->child;
        while (item->next) {
            item = item->next;
        }
    }
    return item;
}

} // namespace

// ---- Moving items and their objects --------------------------------------------------------

void GuiTreeViewCtrl::linkAfter(Item* sibling, Item* item) {
    // The item must already be unlinked, because its former neighbours are not patched here. Its
    // next link is read from the sibling before the sibling's own link is overwritten.
    item->parent = sibling->parent;
    item->previous = sibling;
    item->next = sibling->next;
    if (sibling->next) {
        sibling->next->previous = item;
    }
    sibling->next = item;
}

// A null parent means the root level: the item goes in front of the current first root and mRoot
// is moved to it. As in linkAfter, the item must come in unlinked.
void GuiTreeViewCtrl::linkFirstChild(Item* parent, Item* item) {
    item->parent = parent;
    item->previous = nullptr;
    item->next = parent ? parent->child : mRoot;
    if (item->next) {
        item->next->previous = item;
    }
    if (parent) {
        parent->child = item;
    } else {
        mRoot = item;
    }
}

// A null new set, or one equal to the old set, leaves the object where it is. A null old set is
// allowed and makes this a plain add.
void GuiTreeViewCtrl::moveObject(SimObject* object, SimSet* oldSet, SimSet* newSet) {
    // Added first: a group may refuse it, and then it must not have left its old set.
    if (!newSet || oldSet == newSet) {
        return;
    }
    newSet->addObject(object);
    if (!newSet->isMember(object)) {
        return;
    }
    // Membership is tested again after the add, so an add that already took the object out of its
    // old set is not followed by a second removal.
    if (oldSet && oldSet->isMember(object)) {
        oldSet->dropObject(object);
    }
}

// Serves a plain item, which has no object of its own to move. The walk passes down through plain
// children and stops at each inspector item, moving the object shown there but not what lies
// beneath it.
void GuiTreeViewCtrl::moveObjectsToSet(Item* item, SimSet* oldSet, SimSet* newSet) {
    if (!oldSet || !newSet) {
        return;
    }
    for (Item* child = item->child; child; child = child->next) {
        if (!child->isInspectorData()) {
            moveObjectsToSet(child, oldSet, newSet);
        } else if (SimObject* shown = child->object.getObject()) {
            // Its own members stay in their sets.
            moveObject(shown, oldSet, newSet);
        }
    }
}

// Makes the set's order follow the tree's order after a move. The nearest following sibling whose
// object is in the same set is the reference; plain items and objects of other sets are skipped.
// Preceding siblings are searched only when no following one qualifies.
void GuiTreeViewCtrl::placeAmongSiblings(Item* item, SimSet* set) {
    SimObject* shown = item->shownObject();
    if (!shown || !set->isMember(shown)) {
        return;
    }
    for (Item* next = item->next; next; next = next->next) {
        SimObject* other = next->shownObject();
        if (other && set->isMember(other)) {
            set->moveBefore(shown, other);
            return;
        }
    }
    for (Item* previous = item->previous; previous; previous = previous->previous) {
        SimObject* other = previous->shownObject();
        if (other && set->isMember(other)) {
            // Right after it: just before it, then it just before us.
            set->moveBefore(shown, other);
            // With a set holding P, Q, X and P as the reference, the first call gives X, P, Q and
            // this one gives P, X, Q.
            set->moveBefore(other, shown);
            return;
        }
    }
}

// Call this once the item has its new links, because the new set is looked up from its present
// parent. The old set must have been looked up before unlinking, when the former parent was still
// known. An inspector item whose object is gone moves nothing.
void GuiTreeViewCtrl::relocateObjects(Item* item, SimSet* oldSet) {
    SimSet* newSet = nearestSet(item->parent);
    if (SimObject* shown = item->shownObject()) {
        moveObject(shown, oldSet, newSet);
        if (newSet) {
            placeAmongSiblings(item, newSet);
        }
    } else if (!item->isInspectorData()) {
        moveObjectsToSet(item, oldSet, newSet);
    }
}

// ---- Hover ---------------------------------------------------------------------------------

void GuiTreeViewCtrl::clearHover(S32 row) {
    // The row may be -1 for no row, or be left over from a longer list, so both ends are checked
    // before indexing.
    if (row < 0 || row >= S32(mVisibleItems.size())) {
        return;
    }
    mVisibleItems[U32(row)]->setState(HoverFlags, false);
    markCellDirty(Point2I(0, row));
}

// Only sets the state of the item now hit. The item lit before must be cleared by the caller,
// because a miss returns without touching anything.
void GuiTreeViewCtrl::setHover(const GuiEvent& event) {
    Item* item = nullptr;
    U32 flags = 0;
    if (!hitTest(event.mousePoint, item, flags)) {
        return;
    }
    item->setState(Item::MouseOverBmp, (flags & OnImage) != 0);
    item->setState(Item::MouseOverText, (flags & OnText) != 0);
}

void GuiTreeViewCtrl::onMouseMove(const GuiEvent& event) {
    // The old row is cleared before trackMouseOver updates mMouseOverCell; afterwards its number
    // would be gone.
    clearHover(mMouseOverCell.y);
    trackMouseOver(event);
    setHover(event);
    // Kept apart from mMouseOverCell so that a drag, which tracks the mouse first, can still find
    // the row that was lit.
    mHoverRow = mMouseOverCell.y;
    if (mMouseOverCell.y >= 0) {
        markCellDirty(mMouseOverCell);
    }
}

void GuiTreeViewCtrl::onMouseEnter(const GuiEvent& event) {
    Parent::onMouseEnter(event);
    // Handled as a move too, so the row under the mouse lights up without waiting for the next
    // movement.
    onMouseMove(event);
}

void GuiTreeViewCtrl::onMouseLeave(const GuiEvent& event) {
    clearHover(mMouseOverCell.y);
    Parent::onMouseLeave(event);
}

// ---- Clicks --------------------------------------------------------------------------------

void GuiTreeViewCtrl::toggleFromClick(Item* item, bool remove) {
    SimObject* shown = item->shownObject();
    // The id is read before the selection changes, since callbacks may delete the object and the
    // item. The weak self pointer turns null if they delete the control itself.
    const S32 objectId = shown ? S32(shown->getId()) : 0;
    SimObjectPtr<GuiTreeViewCtrl> self(this);
    if (remove) {
        removeSelection(item->id);
    } else {
        addSelection(item->id);
    }
    // An object's item is reported once more, by the object's id.
    if (self && shown) {
        raiseWithId(remove ? "onRemoveSelection" : "onAddSelection", objectId);
    }
}

// The first selected item is the anchor, and the rows between it and the clicked row are added to
// the selection. Nothing is deselected.
void GuiTreeViewCtrl::extendSelectionTo(S32 row) {
    const S32 anchor = mVisibleItems.indexOf(mSelectedItems[0]);
    // An anchor inside a collapsed parent has no row, so there is no range to extend and the click
    // changes nothing.
    if (anchor < 0 || row < 0) {
        return;
    }
    // The anchor itself is left out, being selected already. With the anchor at row 5, a click on
    // row 2 adds rows 2 to 4, a click on row 8 adds rows 6 to 8, and a click on row 5 gives first
    // 6 and last 5, an empty range.
    const S32 first = row < anchor ? row : anchor + 1;
    const S32 last = row < anchor ? anchor - 1 : row;
    // By id: each addition rebuilds the rows and its callbacks may change the tree.
    Vector<S32> ids;
    for (S32 r = first; r <= last; ++r) {
        ids.pushBack(mVisibleItems[U32(r)]->id);
    }
    SimObjectPtr<GuiTreeViewCtrl> self(this);
    for (S32 id : ids) {
        // Looked up afresh on each pass, because an earlier addition may have removed this item or
        // the whole control.
        Item* item = self ? getItem(id) : nullptr;
        if (item && !item->isSelected()) {
            toggleFromClick(item, false);
        }
    }
}

// The modifiers are tested in the order Ctrl, Shift, Alt and only the first match acts, so Ctrl
// with Shift behaves as Ctrl alone. With none of them, a click on the image leaves the selection
// alone and is left for the expansion toggle in onMouseDown.
void GuiTreeViewCtrl::clickWithModifiers(Item* item, U32 hitFlags, U8 modifier) {
    if (modifier & InputEvent::Ctrl) {
        toggleFromClick(item, item->isSelected());
    } else if (modifier & InputEvent::Shift) {
        if (!mSelectedItems.empty()) {
            extendSelectionTo(mVisibleItems.indexOf(item));
        }
    } else if (modifier & InputEvent::Alt) {
        SimObject* shown = item->shownObject();
        if (!shown) {
            return;
        }
        mInstantGroup = item->id;
        if (dynamic_cast<SimGroup*>(shown)) {
            const Con::NumberText id{S32(shown->getId())};
            Con::setVariableValue("$instantGroup", id.text);
            raiseWithId("onInstantGroupSelected", S32(shown->getId()));
        }
    } else if (!(hitFlags & OnImage) && !mSelectedItems.contains(item)) {
        // A click on a selected item keeps the selection, so that all of it can be dragged.
        const S32 id = item->id;
        // From here on the item is named by its id, so a tree changed during the clearing is not
        // reached through a stale pointer.
        clearSelection();
        setItemSelected(id, true);
    }
}

void GuiTreeViewCtrl::onMouseDown(const GuiEvent& event) {
    if (!mActive || !mAwake || !mVisible) {
        Parent::onMouseDown(event);
        return;
    }
    GuiControlProfile* profile = getProfile();
    if (profile && profile->canKeyFocus) {
        becomeFirstResponder(false);
    }
    // Each press starts with fresh drop state, so nothing from an earlier drag decides where the
    // next one lands.
    mLastDropRow = 0;
    mDropPosition = DropPosition::Onto;
    Item* item = nullptr;
    U32 flags = 0;
    if (!hitTest(event.mousePoint, item, flags)) {
        return;
    }
    const S32 id = item->id;
    SimObjectPtr<GuiTreeViewCtrl> self(this);
    clickWithModifiers(item, flags, event.modifier);
    // Selecting runs script callbacks, so the control is checked and the item fetched again by id
    // before either is used. The same is done after the command below.
    if (!self || !(item = getItem(id))) {
        return;
    }
    if (event.mouseClickCount > 1 && (flags & OnText) && mAltConsoleCommand &&
        *mAltConsoleCommand) {
        evaluateWithThisControl(mAltConsoleCommand);
        if (!self || !(item = getItem(id))) {
            return;
        }
    }
    // With full row selection a click anywhere on a parent's row toggles it; otherwise only a
    // click on its image does.
    if (item->isParent() && (mFullRowSelect || (flags & OnImage))) {
        item->setExpanded(!item->isExpanded());
        // The expanded flag has already flipped here, and this is reached on collapsing as well as
        // on expanding.
        if (!item->isInspectorData() && (item->state & Item::ForceItemParent)) {
            onVirtualExpand(item);
        }
        scrollVisible(item);
    }
}

void GuiTreeViewCtrl::onRightMouseDown(const GuiEvent& event) {
    if (!mActive) {
        Parent::onRightMouseDown(event);
        return;
    }
    Item* item = nullptr;
    U32 flags = 0;
    if (!hitTest(event.mousePoint, item, flags)) {
        return;
    }
    char point[32];
    const Con::NumberText id{S32(item->id)};
    // Two 32-bit numbers take at most 11 characters each, so with the space and the terminator 24
    // of the 32 bytes are enough.
    formatBuffer(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
    // The count passed includes the method name. Scripts receive the object id as an extra last
    // argument only for an item that shows an object.
    if (SimObject* shown = item->shownObject()) {
        const Con::NumberText objectId{S32(shown->getId())};
        Con::executeObjectMethod(this, 4, "onRightMouseDown", id.text, point, objectId.text);
    } else {
        Con::executeObjectMethod(this, 3, "onRightMouseDown", id.text, point);
    }
}

// ---- Drag and drop -------------------------------------------------------------------------

void GuiTreeViewCtrl::onMouseDragged(const GuiEvent& event) {
    if (!mSupportMouseDragging || !mActive || !mAwake || !mVisible || mSelectedItems.empty()) {
        return;
    }
    trackMouseOver(event);
    // Capture keeps the drag and its release coming here when the mouse leaves the control;
    // onMouseUp gives it back.
    captureMouse();
    mDragRow = mMouseOverCell.y;
    mDragging = true;
    clearHover(mHoverRow);
    markDirty();
    const S32 height = mItemHeight;
    // Measures how far the mouse is from the middle of the row. With a height of 20 the band for
    // Onto is 4 either way: in row 3, y 72 gives 2 and means Onto, y 64 gives -6 and means Above,
    // y 77 gives 7 and means Below.
    const S32 distance = toLocalPoint(event.mousePoint).y - height / 2 - height * mDragRow;
    if (std::abs(distance) > height / 5) {
        mDropPosition = distance < 0 ? DropPosition::Above : DropPosition::Below;
        return;
    }
    mDropPosition = DropPosition::Onto;
    // Only a drop onto the row lights the item; for Above and Below the function has already
    // returned with the highlight cleared.
    mHoverRow = mDragRow;
    setHover(event);
}

void GuiTreeViewCtrl::onMouseUp(const GuiEvent& event) {
    if (!mActive || !mAwake || !mVisible) {
        return;
    }
    releaseMouse();
    // Read before mDragging is reset, since a plain click also ends here and must not drop
    // anything.
    const bool dropping = mDragging && !mSelectedItems.empty();
    mDragging = false;
    if (!dropping) {
        mDropPosition = DropPosition::Onto;
        return;
    }
    SimObjectPtr<GuiTreeViewCtrl> self(this);
    // Raised before any item is moved and even when the tree is not editable. The script may
    // delete the control, hence the check that follows.
    Con::executeObjectMethod(this, 1, "onDragDrop");
    if (!self) {
        return;
    }
    if (isEditable()) {
        trackMouseOver(event);
        const S32 row = mMouseOverCell.y;
        Item* target = nullptr;
        U32 flags = 0;
        // A release over the recorded row drops nothing. As a press resets the record to 0, this
        // includes a release over row 0.
        if (row != mLastDropRow) {
            mLastDropRow = row;
            if (hitTest(event.mousePoint, target, flags)) {
                target->setState(HoverFlags, false);
                dropSelection(target);
            }
        }
    }
    mDropPosition = DropPosition::Onto;
    markDirty();
}

// Tells which item would become the parent, or null for the root level, without changing any
// links. moveDropped repeats these cases, so the two must be changed together.
GuiTreeViewCtrl::Item* GuiTreeViewCtrl::dropParent(Item* target) const {
    switch (mDropPosition) {
    case DropPosition::Onto:
        return target;
    case DropPosition::Above:
        return target->parent;
    case DropPosition::Below:
        if (target->isParent() && target->isExpanded()) {
            return target;
        }
        // Below the last child means leaving its parent: if C is the last child of B and B lies in
        // A, the new parent is A and the item goes after B. When B is a root, the drop stays
        // inside B.
        if (!target->next && target->parent && target->parent->parent) {
            return target->parent->parent;
        }
        return target->parent;
    }
    return nullptr;
}

bool GuiTreeViewCtrl::dropSelection(Item* target) {
    // Dropping an item onto itself or beneath itself would make its links a loop.
    if (target->isSelected() || hasSelectedAncestor(target)) {
        return false;
    }
    // When items may not be dropped onto childless ones, a drop onto such an item goes to its
    // parent instead.
    if (mDropPosition == DropPosition::Onto && !mDragToItemAllowed && !target->isParent()) {
        if (!target->parent || !target->parent->isParent()) {
            return false;
        }
        target = target->parent;
    }
    // Root items, and moves that would make an item a root, have no set to leave or join:
    // they are refused.
    if (!dropParent(target)) {
        return false;
    }
    // The whole selection is checked before the first item moves, so a refused drop leaves the
    // tree as it was.
    for (const Item* item : mSelectedItems) {
        if (!item->parent) {
            return false;
        }
    }
    // A copy is walked because mSelectedItems may change while items and objects are moved.
    const Vector<Item*> moving = mSelectedItems;
    for (Item* item : moving) {
        // For Above, A and then B end up as A, B, target. For Onto, each becomes the first child
        // in turn, so B ends before A.
        moveDropped(item, target);
    }
    scrollVisible(target);
    return true;
}

void GuiTreeViewCtrl::moveDropped(Item* item, Item* target) {
    SimSet* oldSet = nearestSet(item->parent);
    unlinkItem(item);
    switch (mDropPosition) {
    case DropPosition::Onto:
        linkFirstChild(target, item);
        break;
    case DropPosition::Above:
        // The item is already unlinked, so the target's previous sibling cannot be the item
        // itself.
        if (target->previous) {
            linkAfter(target->previous, item);
        } else {
            linkFirstChild(target->parent, item);
        }
        break;
    case DropPosition::Below:
        if (target->isParent() && target->isExpanded()) {
            linkFirstChild(target, item);
        } else if (!target->next && target->parent && target->parent->parent) {
            linkAfter(target->parent, item);
        } else {
            linkAfter(target, item);
        }
        break;
    }
    // A collapsed new parent is opened so that the moved item stays in view.
    if (item->parent && !item->parent->isExpanded()) {
        setItemExpanded(item->parent->id, true);
    }
    relocateObjects(item, oldSet);
}

// ---- Keys ----------------------------------------------------------------------------------

void GuiTreeViewCtrl::moveSelectionTo(Item* from, Item* to) {
    // Deselecting and selecting can both run callbacks, so the destination is kept by id and
    // looked up again before each use.
    const S32 toId = to->id;
    SimObjectPtr<GuiTreeViewCtrl> self(this);
    setItemSelected(from->id, false);
    if (self && getItem(toId)) {
        setItemSelected(toId, true);
    }
    if (Item* item = self ? getItem(toId) : nullptr) {
        scrollVisible(item);
    }
}

// True means the key is used up, even when the item has nowhere to go. Only a key other than the
// four arrows returns false, and it then goes on to keyNavigate.
bool GuiTreeViewCtrl::keyMoveItem(Item* item, U8 keyCode) {
    switch (keyCode) {
    case InputEvent::KeyLeft: {
        Item* oldParent = item->parent;
        // A child of a root stays put, since moving it out would make it a root with no set to
        // join.
        if (!oldParent || !oldParent->parent) {
            return true;
        }
        SimSet* oldSet = nearestSet(oldParent);
        unlinkItem(item);
        // The item comes to stand right after its former parent, one level up.
        linkAfter(oldParent, item);
        relocateObjects(item, oldSet);
        buildVisibleTree(false);
        scrollVisible(item);
        return true;
    }
    case InputEvent::KeyUp:
        if (item->previous) {
            moveItemUp(item->id);
            scrollVisible(item);
        }
        return true;
    case InputEvent::KeyRight: {
        Item* previous = item->previous;
        if (!previous) {
            return true;
        }
        SimSet* oldSet = nearestSet(item->parent);
        unlinkItem(item);
        // Unlike Left, this goes one level deeper: the preceding sibling becomes the parent.
        appendChild(previous, item);
        if (!previous->isExpanded()) {
            setItemExpanded(previous->id, true);
        }
        relocateObjects(item, oldSet);
        scrollVisible(item);
        return true;
    }
    case InputEvent::KeyDown:
        if (item->next) {
            // Moving down is done by moving the next sibling up past this item.
            moveItemUp(item->next->id);
            scrollVisible(item);
        }
        return true;
    default:
        return false;
    }
}

// The raised flag tells whether the script has already had onKeyDown for this key. The paging keys
// go to the array's handling in either case.
bool GuiTreeViewCtrl::passKeyOn(const GuiEvent& event, bool raised) {
    switch (event.keyCode) {
    case InputEvent::KeyHome:
    case InputEvent::KeyEnd:
    case InputEvent::KeyPageUp:
    case InputEvent::KeyPageDown:
        return GuiArrayCtrl::onKeyDown(event);
    default:
        break;
    }
    // The base handling would raise onKeyDown a second time for the same key.
    if (raised) {
        GuiControl* parent = getParent();
        return parent && parent->onKeyDown(event);
    }
    return GuiArrayCtrl::onKeyDown(event);
}

// Works like a walk over the shown rows by means of the links. False means the key had no use
// here, for example Left on a collapsed root.
bool GuiTreeViewCtrl::keyNavigate(Item* item, const GuiEvent& event) {
    switch (event.keyCode) {
    case InputEvent::KeyLeft:
        if (item->isExpanded()) {
            setItemExpanded(item->id, false);
            buildVisibleTree(false);
            return true;
        }
        if (!item->parent) {
            return false;
        }
        moveSelectionTo(item, item->parent);
        return true;
    case InputEvent::KeyUp:
        if (item->previous) {
            // The row above is not always the sibling: if A is expanded and ends with child A2, Up
            // from the item after A goes to A2, or deeper if A2 is expanded too.
            moveSelectionTo(item, deepestLastDescendant(item->previous));
            return true;
        }
        if (!item->parent) {
            return false;
        }
        moveSelectionTo(item, item->parent);
        return true;
    case InputEvent::KeyRight:
        if (!item->isParent()) {
            return false;
        }
        // The first press opens a collapsed parent and the next one steps to its first child.
        if (item->isExpanded() && item->child) {
            moveSelectionTo(item, item->child);
        } else {
            setItemExpanded(item->id, true);
            scrollVisible(item);
        }
        return true;
    case InputEvent::KeyDown:
        if (item->isExpanded() && item->child) {
            moveSelectionTo(item, item->child);
            return true;
        }
        // Climbs to the nearest level that has a following sibling. From the last child of A the
        // selection goes to the item after A; if no level has one, this is the last row and the
        // key is not used.
        for (Item* up = item; up; up = up->parent) {
            if (up->next) {
                moveSelectionTo(item, up->next);
                return true;
            }
        }
        return false;
    default:
        // The flag repeats the test under which onKeyDown raised the script callback, so both must
        // stay the same.
        return passKeyOn(event, !(event.modifier & ModifierKeys));
    }
}

bool GuiTreeViewCtrl::onKeyDown(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake) {
        return true;
    }
    SimObjectPtr<GuiTreeViewCtrl> self(this);
    if (!(event.modifier & ModifierKeys)) {
        if (event.keyCode == InputEvent::KeyReturn) {
            if (mAltConsoleCommand && *mAltConsoleCommand) {
                evaluateWithThisControl(mAltConsoleCommand);
            }
            return true;
        }
        // When allowed, Delete is used up even with nothing selected. When not allowed, it goes on
        // to the script like any other key.
        if (event.keyCode == InputEvent::KeyDelete && mDeleteObjectAllowed) {
            if (!mSelectedItems.empty()) {
                deleteSelection();
            }
            return true;
        }
        const Con::NumberText code{S32(event.keyCode)};
        Con::executeObjectMethod(this, 3, "onKeyDown", "0", code.text);
        if (!self) {
            return true;
        }
    }
    // Navigation needs a single starting item. Otherwise the parent control gets the key; without
    // a parent, an empty selection uses it up and a larger one navigates from its first item.
    if (mSelectedItems.size() != 1) {
        if (GuiControl* parent = getParent()) {
            return parent->onKeyDown(event);
        }
        if (mSelectedItems.empty()) {
            return true;
        }
    }
    Item* item = mSelectedItems[0];
    // The size is tested again because a larger selection can come this far when there is no
    // parent, and only a lone item may be moved.
    if (mSelectedItems.size() == 1 && isEditable() && (event.modifier & InputEvent::Alt) &&
        keyMoveItem(item, event.keyCode)) {
        return true;
    }
    return keyNavigate(item, event);
}
