// GuiTreeViewCtrl's expansion, scrolling to an item, moves among siblings, the selection
// lists with their callbacks, and the searches and texts the script methods answer.
#include "gui/guiTreeViewCtrl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "gui/guiScrollCtrl.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr U32 MaxAncestorTextLength = 127;
constexpr U32 MaxTextToRootLength = 1023;

} // namespace

// ---- Expansion and scrolling ---------------------------------------------------------------

bool GuiTreeViewCtrl::setItemExpanded(S32 id, bool expand) {
    Item* item = getItem(id);
    if (!item) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTreeViewCtrl::setItemExpanded: invalid item id!");
        return false;
    }
    // An item already in the wanted state counts as success: no virtual callback runs and its
    // ancestors are left as they are.
    if (item->isExpanded() == expand) {
        return true;
    }
    if (!expand) {
        if (item->state & Item::ForceItemParent) {
            onVirtualCollapse(item);
        }
        item->setExpanded(false);
        return true;
    }
    // Every ancestor opens too, so that an expanded item is always reachable.
    for (Item* walk = item; walk; walk = walk->parent) {
        // The virtual callback comes before the flag is set, and it also runs for ancestors that
        // are already open. This method does not itself call buildVisibleTree; expandAllChildren
        // does so after calling it.
        if (walk->state & Item::ForceItemParent) {
            onVirtualExpand(walk);
        }
        walk->setExpanded(true);
    }
    return true;
}

bool GuiTreeViewCtrl::scrollVisible(Item* item) {
    if (!item->isInspectorData() && (item->state & Item::ForceItemParent)) {
        onVirtualExpand(item);
    }
    // The ancestors are opened before the parent is checked, so they stay open even when the
    // method then fails for lack of a GuiScrollCtrl.
    for (Item* ancestor = item->parent; ancestor; ancestor = ancestor->parent) {
        if (!ancestor->isInspectorData() && (ancestor->state & Item::ForceItemParent)) {
            onVirtualExpand(ancestor);
        }
        ancestor->setExpanded(true);
    }
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
    if (!scroll) {
        Con::logWarningIn(Con::LogSystem::Gui,
                          "GuiTreeViewCtrl::scrollVisible - parent control is not a "
                          "GuiScrollCtrl!");
        return false;
    }
    // Rows of ancestors just opened enter mVisibleItems through this rebuild; without it the
    // search below could miss the item or find an outdated row.
    buildVisibleTree(false);
    const S32 row = mVisibleItems.indexOf(item);
    if (row < 0) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTreeViewCtrl::scrollVisible - was unable to find specified item in "
                        "visible list!");
        return false;
    }
    // The row index becomes a pixel position: row 12 with 20-pixel rows scrolls to y = 240.
    scroll->scrollRectVisible(0, row * mItemHeight, mMaxWidth, mItemHeight);
    return true;
}

void GuiTreeViewCtrl::expandAllChildren(Item* item) {
    if (item->isParent() && !item->isExpanded()) {
        setItemExpanded(item->id, true);
        buildVisibleTree(false);
    }
    // The child link is read after the expansion, so children added by onVirtualExpand are walked
    // too. The recursion goes as deep as the tree.
    for (Item* child = item->child; child; child = child->next) {
        expandAllChildren(child);
    }
}

// ---- Order among siblings ------------------------------------------------------------------

SimSet* GuiTreeViewCtrl::nearestSet(Item* item) {
    for (; item; item = item->parent) {
        // The search ends at the first InspectorData item, starting with the one passed in. If its
        // object is gone or is not a SimSet the result is null, and no higher ancestor is tried.
        if (item->isInspectorData()) {
            return dynamic_cast<SimSet*>(item->object.getObject());
        }
    }
    return nullptr;
}

// Turns A, B, C into B, A, C when given B. The item must have a previous sibling, since that
// pointer is used unchecked; both move methods test for one first.
void GuiTreeViewCtrl::swapWithPrevious(Item* item) {
    Item* previous = item->previous;
    if (previous->previous) {
        previous->previous->next = item;
    }
    item->previous = previous->previous;
    // Has to read item->next before that link is overwritten with previous below, or the rest of
    // the sibling list would be lost.
    previous->next = item->next;
    if (item->next) {
        item->next->previous = previous;
    }
    item->next = previous;
    previous->previous = item;
    // Whoever points at the head of the list must follow the swap: the parent's child link, or
    // mRoot for top-level items.
    if (item->parent && item->parent->child == previous) {
        item->parent->child = item;
    }
    if (mRoot == previous) {
        mRoot = item;
    }
}

bool GuiTreeViewCtrl::moveItemUp(S32 id) {
    Item* item = getItem(id);
    if (!item) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTreeViewCtrl::moveItemUp: invalid item id!");
        return false;
    }
    // Top-level items are refused here because they have no parent.
    if (!item->previous || !item->parent) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTreeViewCtrl::moveItemUp: Unable to move item up, bad data!");
        return false;
    }
    swapWithPrevious(item);
    buildVisibleTree(false);
    return true;
}

bool GuiTreeViewCtrl::moveItemDown(S32 id) {
    Item* item = getItem(id);
    if (!item) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTreeViewCtrl::moveItemDown: invalid item id!");
        return false;
    }
    if (!item->next) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTreeViewCtrl::moveItemDown: no next sibling?");
        return false;
    }
    // Moving down is the same swap seen from the next sibling, which afterwards is item->previous.
    swapWithPrevious(item->next);
    SimObject* shown = item->shownObject();
    SimSet* set = shown ? nearestSet(item->parent) : nullptr;
    if (set) {
        // Carries the new order over to the SimSet, using the nearest earlier sibling that is
        // InspectorData; plain text items between them have no place in the set. The search stops
        // at that sibling even if its object is gone.
        for (Item* sibling = item->previous; sibling; sibling = sibling->previous) {
            if (sibling->isInspectorData()) {
                if (SimObject* before = sibling->object.getObject()) {
                    set->moveBefore(before, shown);
                }
                break;
            }
        }
    }
    buildVisibleTree(false);
    return true;
}

// ---- Selection -----------------------------------------------------------------------------

void GuiTreeViewCtrl::raiseWithId(const char* callback, S32 id) {
    const Con::NumberText text{S32(id)};
    Con::executeObjectMethod(this, 2, callback, text.text);
}

void GuiTreeViewCtrl::removeSelectedId(S32 id, const Item* item) {
    // An InspectorData item may be listed by its own id or by its object's.
    for (U32 i = 0; i < mSelected.size(); ++i) {
        // Takes out one entry at most, the first that matches. With a null item just the raw id is
        // compared, which is how an id still waiting for its item gets removed.
        const S32 entry = mSelected[i];
        if (entry == id || (item && (entry == item->id || entry == item->reportedId()))) {
            mSelected.eraseAt(i);
            return;
        }
    }
}

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::findItemByObjectId(S32 objectId) const {
    // mItems may hold null entries, so they are tested before use. This is a linear scan, and the
    // first match wins.
    for (Item* item : mItems) {
        SimObject* shown = item ? item->shownObject() : nullptr;
        if (shown && S32(shown->getId()) == objectId) {
            return item;
        }
    }
    return nullptr;
}

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::findItemOrObject(S32 id, bool skipGone) const {
    Item* item = getItem(id);
    // An item id takes precedence over an object id of the same number. With skipGone, an
    // InspectorData item whose object has gone does not count, and the number is tried as an
    // object id instead.
    if (item && (!skipGone || !item->isInspectorData() || item->object)) {
        return item;
    }
    return findItemByObjectId(id);
}

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::findItemByName(const char* text) const {
    for (Item* item : mItems) {
        // InspectorData items are passed over; the comparison is made on the stored text of the
        // others.
        if (item && !item->isInspectorData() && stringCompare(item->text.c_str(), text) == 0) {
            return item;
        }
    }
    return nullptr;
}

void GuiTreeViewCtrl::addSelection(S32 id) {
    Item* item = getItem(id);
    if (item) {
        if (!mMultipleSelections) {
            clearSelection();
        }
    } else {
        item = findItemByObjectId(id);
        if (item && mSelectedItems.contains(item)) {
            return;
        }
    }
    if (!item) {
        // Selects a matching item once one becomes visible.
        if (!mMultipleSelections) {
            clearSelection();
        }
        mSelected.insertAt(0, id);
        return;
    }
    // New ids go to the front, so mSelected runs from the newest selection to the oldest.
    mSelected.insertAt(0, S32(item->id));
    item->setState(Item::Selected, true);
    // The id is copied because scrollVisible may run virtual expansion and rebuilds the visible
    // list; the item is not touched again after that call.
    const S32 itemId = item->id;
    scrollVisible(item);
    raiseWithId("onAddSelection", itemId);
}

void GuiTreeViewCtrl::removeSelection(S32 id) {
    Item* item = findItemOrObject(id, false);
    // The id leaves the list even when no item matches, which also cancels a selection waiting for
    // its item. The callback is raised just when an item was found.
    removeSelectedId(id, item);
    if (!item) {
        return;
    }
    item->setState(Item::Selected, false);
    eraseFirst(mSelectedItems, item);
    raiseWithId("onRemoveSelection", item->id);
}

bool GuiTreeViewCtrl::setItemSelected(S32 id, bool select) {
    Item* item = findItemOrObject(id, true);
    if (!select) {
        removeSelectedId(id, item);
    }
    if (!item) {
        return false;
    }
    if (select) {
        const S32 itemId = item->id;
        addSelection(itemId);
        // addSelection runs script callbacks that could remove the item, so its id is looked up
        // again before the pointer is used.
        if (getItem(itemId) == item) {
            onItemSelected(item);
        }
    } else {
        item->setState(Item::Selected, false);
        // The callback runs after the id has left mSelected but before the item is taken out of
        // mSelectedItems.
        raiseWithId("onUnSelect", item->reportedId());
        eraseFirst(mSelectedItems, item);
    }
    markDirty();
    return true;
}

void GuiTreeViewCtrl::onItemSelected(Item* item) {
    // With its object gone an InspectorData item raises no callbacks, yet it still becomes
    // mSelectedItem.
    const bool objectGone = item->isInspectorData() && !item->object;
    if (!objectGone) {
        const S32 id = item->reportedId();
        raiseWithId("onSelect", id);
        if (!item->isParent()) {
            raiseWithId("onInspect", id);
        }
    }
    mSelectedItem = item->id;
}

void GuiTreeViewCtrl::clearSelection() {
    while (!mSelectedItems.empty()) {
        Item* last = mSelectedItems.last();
        const U32 count = mSelectedItems.size();
        // Guarantees progress: an item whose object is gone can make setItemSelected fail, and
        // without the direct erase the loop would never end.
        if (!setItemSelected(last->id, false) || mSelectedItems.size() == count) {
            eraseFirst(mSelectedItems, last);
        }
    }
    mSelectedItems.clear();
    mSelected.clear();
    // Raised even if nothing was selected. In single-selection mode, adding an item by its own id
    // therefore raises onClearSelection before onAddSelection.
    Con::executeObjectMethod(this, 1, "onClearSelection");
}

void GuiTreeViewCtrl::deleteSelection() {
    Con::executeObjectMethod(this, 1, "onDeleteSelection");
    if (!mSelectedItems.empty()) {
        // Ids are collected first because the callbacks and removals below can change
        // mSelectedItems and free items, leaving held pointers dangling.
        Vector<S32> ids;
        for (Item* item : mSelectedItems) {
            ids.pushBack(item->id);
        }
        mSelectedItems.clear();
        for (S32 id : ids) {
            // An earlier removal may have freed this item with its ancestor.
            Item* item = getItem(id);
            if (!item) {
                continue;
            }
            setItemSelected(id, false);
            // The lookup is repeated since onUnSelect may have removed the item. A top-level item
            // is deselected but not removed.
            if (getItem(id) == item && item->parent) {
                removeItem(id);
            }
        }
    } else {
        // A copy, so that changes to mSelected during the deletions cannot disturb the loop.
        const Vector<S32> ids = mSelected;
        for (S32 id : ids) {
            // An id naming one of our items is an item id, never an object to delete.
            if (getItem(id)) {
                continue;
            }
            if (SimObject* object = Sim::lookupObjectById(SimObjectId(id))) {
                object->deleteSelf();
            }
        }
    }
    mSelectedItems.clear();
    mSelected.clear();
    Con::executeObjectMethod(this, 1, "onObjectDeleteCompleted");
}

void GuiTreeViewCtrl::lockSelection(bool lock) {
    for (Item* item : mSelectedItems) {
        if (SimObject* shown = item->shownObject()) {
            shown->setLocked(lock);
        }
    }
}

// ---- Texts ---------------------------------------------------------------------------------

const char* GuiTreeViewCtrl::getTextToRoot(S32 id, const char* delimiter) const {
    Item* item = getItem(id);
    if (!item) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTreeViewCtrl::getTextToRoot: invalid start item id!");
        return "";
    }
    if (item->isInspectorData()) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTreeViewCtrl::getTextToRoot: cannot get text to root of inspector "
                        "data items");
        return "";
    }
    // The path grows from the right by prepending: item "c" under "b" under "a" with "/" gives
    // "a/b/c". A null delimiter joins the texts directly.
    std::string path = item->text;
    for (Item* ancestor = item->parent; ancestor; ancestor = ancestor->parent) {
        std::string text = ancestor->getDisplayText();
        text.resize(std::min<size_t>(text.size(), MaxAncestorTextLength));
        path = text + (delimiter ? delimiter : "") + path;
    }
    // Cutting keeps the front of the path, so an overlong one loses its deepest part, the item's
    // own text first.
    path.resize(std::min<size_t>(path.size(), MaxTextToRootLength));
    // Interned so that the returned pointer does not refer to the local string, which ends with
    // this call.
    return internString(path.c_str(), true);
}

void GuiTreeViewCtrl::writeSelectedIdList(char* buffer, U32 size) const {
    U32 used = 0;
    // Written before the loop so that an empty selection yields an empty string; size must
    // therefore be at least 1.
    buffer[0] = '\0';
    for (S32 id : mSelected) {
        char text[16];
        const U32 length = U32(formatBuffer(text, sizeof(text), "%d ", id));
        // Using >= keeps a byte for the terminator, and ids are written whole or not at all. With
        // size 8, "1234 " fits, but a second such id would need 10 characters and ends the list.
        if (used + length >= size) {
            Con::logErrorIn(Con::LogSystem::Gui,
                            "GuiTreeViewCtrl::getSelectedItemList - Not enough room to return "
                            "our object list");
            return;
        }
        // Copies the terminator too; the next id overwrites it, so the buffer is a valid string
        // after each step. The last id keeps its trailing space.
        std::memcpy(buffer + used, text, length + 1);
        used += length;
    }
}
