// GuiTreeViewCtrl's script methods.
#include "gui/guiTreeViewCtrl.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"

namespace {

// The same constant sizes the buffer and limits its writer, so the two cannot drift apart.
constexpr U32 SelectedListSize = 1024;

typedef GuiTreeViewCtrl::Item Item;

// The item named by a script argument, logging "<method>: invalid item id!" when absent.
Item* itemArgument(GuiTreeViewCtrl* tree, const char* text, const char* method) {
    Item* item = tree->getItem(stringToInt(text));
    if (!item) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTreeViewCtrl::%s: invalid item id!", method);
    }
    return item;
}

// Scripts see 0 for no item; the table scan in findItemByObjectId starts at 1.
S32 idOf(const Item* item) {
    return item ? item->id : 0;
}

// The first child of the parent whose value equals the text in any letter case.
Item* childWithValue(GuiTreeViewCtrl* tree, const char* parentId, const char* value) {
    // An unknown parent id gives null without a log entry, just like a parent with no match.
    Item* parent = tree->getItem(stringToInt(parentId));
    for (Item* child = parent ? parent->child : nullptr; child; child = child->next) {
        // Inspector items are passed over before their value is read. Only direct children are
        // compared, and of several equal values the first in sibling order wins.
        if (!child->isInspectorData() && stringCompareNoCase(child->value.c_str(), value) == 0) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

// ---- Items ---------------------------------------------------------------------------------

ConsoleMethod(GuiTreeViewCtrl, insertItem, S32, 4, 8, "") {
    // argv[0] and argv[1] are the method name and the object, so a script's own arguments start at
    // argv[2] and a call with two of them has argc 4. Those left out become two empty strings, 0
    // and 1.
    return object->insertItem(stringToInt(argv[2]), argv[3], argc > 4 ? argv[4] : "",
                              argc > 5 ? argv[5] : "", argc > 6 ? stringToInt(argv[6]) : 0,
                              argc > 7 ? stringToInt(argv[7]) : 1);
}

ConsoleMethod(GuiTreeViewCtrl, removeItem, bool, 3, 3, "") {
    return object->removeItem(stringToInt(argv[2]));
}

ConsoleMethod(GuiTreeViewCtrl, removeAllChildren, void, 3, 3, "") {
    // An unknown id is ignored here without a log entry, unlike in the getters that use
    // itemArgument.
    if (Item* item = object->getItem(stringToInt(argv[2]))) {
        object->removeAllChildren(item);
    }
}

ConsoleMethod(GuiTreeViewCtrl, clear, void, 2, 2, "") {
    object->removeItem(0);
}

// Both refusals come before anything is written, so an item is either fully changed or left alone.
// False tells the script that nothing was done.
ConsoleMethod(GuiTreeViewCtrl, editItem, bool, 5, 5, "") {
    Item* item = object->getItem(stringToInt(argv[2]));
    if (!item) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTreeViewCtrl::editItem: invalid item id!");
        return false;
    }
    if (item->isInspectorData()) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTreeViewCtrl::editItem: item %d is inspector data and may not be "
                        "modified!",
                        item->id);
        return false;
    }
    item->setText(argv[3]);
    item->setValue(argv[4]);
    // The rows are rebuilt once, after both changes, so that the new text is taken up.
    object->buildVisibleTree(false);
    return true;
}

ConsoleMethod(GuiTreeViewCtrl, getItemText, const char*, 3, 3, "") {
    Item* item = itemArgument(object, argv[2], "getItemText");
    const char* text = item ? item->getText() : nullptr;
    // Covers a missing item as well as an item without text, so scripts get an empty string and
    // not a null pointer.
    return text ? text : "";
}

ConsoleMethod(GuiTreeViewCtrl, getItemValue, const char*, 3, 3, "") {
    Item* item = itemArgument(object, argv[2], "getItemValue");
    if (!item) {
        return "";
    }
    // An inspector item answers with the decimal id of its object, and with an empty string once
    // that object is gone. A plain item answers with its stored text.
    if (item->isInspectorData()) {
        SimObject* shown = item->object.getObject();
        return shown ? Con::intToReturnBuffer(S32(shown->getId())) : "";
    }
    // The returned pointer refers to the item's own string, so it holds only until that value is
    // changed or the item goes away.
    return item->value.c_str();
}

ConsoleMethod(GuiTreeViewCtrl, getTextToRoot, const char*, 3, 4, "") {
    // The declared range lets a call with the item id alone through, yet the delimiter is needed
    // too, so that call is answered here with a warning and an empty string.
    if (argc < 4) {
        Con::logWarningIn(Con::LogSystem::Gui,
                          "GuiTreeViewCtrl::getTextToRoot - Invalid number of arguments!");
        return "";
    }
    return object->getTextToRoot(stringToInt(argv[2]), argv[3]);
}

ConsoleMethod(GuiTreeViewCtrl, findItemByName, S32, 3, 3, "") {
    return idOf(object->findItemByName(argv[2]));
}

// Failure is reported as -1, where findItemByName gives 0, so scripts must test the two
// differently.
ConsoleMethod(GuiTreeViewCtrl, findItemByObjectId, S32, 3, 3, "") {
    const S32 objectId = stringToInt(argv[2]);
    // Ids run from 1 up to and including the table size. Ids without an item are skipped, and if
    // several items show the object the lowest id is returned.
    for (S32 id = 1; id <= object->getItemTableSize(); ++id) {
        Item* item = object->getItem(id);
        // Plain items report themselves through the guarded accessor.
        SimObject* shown = item ? item->getObject() : nullptr;
        if (shown && S32(shown->getId()) == objectId) {
            return id;
        }
    }
    return -1;
}

ConsoleMethod(GuiTreeViewCtrl, getFirstRootItem, S32, 2, 2, "") {
    return idOf(object->getFirstRootItem());
}

ConsoleMethod(GuiTreeViewCtrl, getChild, S32, 3, 3, "") {
    Item* item = itemArgument(object, argv[2], "getChild");
    // Here and in the three methods that follow, 0 stands both for no such relative and for an
    // unknown id; only the unknown id is logged.
    return item ? idOf(item->child) : 0;
}

ConsoleMethod(GuiTreeViewCtrl, getParent, S32, 3, 3, "") {
    Item* item = itemArgument(object, argv[2], "getParent");
    return item ? idOf(item->parent) : 0;
}

ConsoleMethod(GuiTreeViewCtrl, getNextSibling, S32, 3, 3, "") {
    Item* item = itemArgument(object, argv[2], "getNextSibling");
    return item ? idOf(item->next) : 0;
}

ConsoleMethod(GuiTreeViewCtrl, getPrevSibling, S32, 3, 3, "") {
    Item* item = itemArgument(object, argv[2], "getPrevSibling");
    return item ? idOf(item->previous) : 0;
}

ConsoleMethod(GuiTreeViewCtrl, getItemCount, S32, 2, 2, "") {
    return object->getItemCount();
}

ConsoleMethod(GuiTreeViewCtrl, moveItemUp, void, 3, 3, "") {
    object->moveItemUp(stringToInt(argv[2]));
}

ConsoleMethod(GuiTreeViewCtrl, moveItemDown, void, 3, 3, "") {
    object->moveItemDown(stringToInt(argv[2]));
}

// ---- Expansion, rows and icons -------------------------------------------------------------

ConsoleMethod(GuiTreeViewCtrl, expandItem, bool, 3, 4, "") {
    // Without a second argument argc is 3 and the item is expanded; passing false collapses it.
    return object->setItemExpanded(stringToInt(argv[2]), argc < 4 || stringToBool(argv[3]));
}

ConsoleMethod(GuiTreeViewCtrl, expandAllChildren, void, 3, 3, "") {
    if (Item* item = object->getItem(stringToInt(argv[2]))) {
        object->expandAllChildren(item);
    }
}

ConsoleMethod(GuiTreeViewCtrl, buildVisibleTree, void, 3, 3, "") {
    object->buildVisibleTree(stringToBool(argv[2]));
}

ConsoleMethod(GuiTreeViewCtrl, scrollVisible, void, 3, 3, "") {
    if (Item* item = object->getItem(stringToInt(argv[2]))) {
        object->scrollVisible(item);
    }
}

ConsoleMethod(GuiTreeViewCtrl, buildIconTable, bool, 3, 3, "") {
    object->buildIconTable(argv[2]);
    return true;
}

ConsoleMethod(GuiTreeViewCtrl, open, void, 3, 4, "") {
    const bool okToEdit = argc < 4 || stringToBool(argv[3]);
    // A name that finds nothing, or finds an object that is not a SimSet, reaches open as a null
    // pointer.
    object->open(dynamic_cast<SimSet*>(Sim::lookupObject(argv[2])), okToEdit);
}

// ---- Selection -----------------------------------------------------------------------------

ConsoleMethod(GuiTreeViewCtrl, selectItem, bool, 3, 4, "") {
    // The flag defaults to true as in expandItem, so one argument selects and an added false
    // deselects.
    return object->setItemSelected(stringToInt(argv[2]), argc < 4 || stringToBool(argv[3]));
}

ConsoleMethod(GuiTreeViewCtrl, addSelection, void, 3, 3, "") {
    object->addSelection(stringToInt(argv[2]));
}

ConsoleMethod(GuiTreeViewCtrl, removeSelection, void, 3, 3, "") {
    object->removeSelection(stringToInt(argv[2]));
}

ConsoleMethod(GuiTreeViewCtrl, addChildSelectionByValue, void, 4, 4, "") {
    // The match is turned into an id, so the change takes the same path as addSelection called
    // with that id. No match changes nothing.
    if (Item* child = childWithValue(object, argv[2], argv[3])) {
        object->addSelection(child->id);
    }
}

ConsoleMethod(GuiTreeViewCtrl, removeChildSelectionByValue, void, 4, 4, "") {
    if (Item* child = childWithValue(object, argv[2], argv[3])) {
        object->removeSelection(child->id);
    }
}

ConsoleMethod(GuiTreeViewCtrl, clearSelection, void, 2, 2, "") {
    object->clearSelection();
}

ConsoleMethod(GuiTreeViewCtrl, deleteSelection, void, 2, 2, "") {
    object->deleteSelection();
}

ConsoleMethod(GuiTreeViewCtrl, lockSelection, void, 2, 3, "") {
    // Called without an argument it locks; unlocking needs an explicit false.
    object->lockSelection(argc < 3 || stringToBool(argv[2]));
}

ConsoleMethod(GuiTreeViewCtrl, getSelectedItem, S32, 2, 2, "") {
    return object->getSelectedItemId();
}

ConsoleMethod(GuiTreeViewCtrl, getSelectedObject, S32, 2, 2, "") {
    Item* item = object->getItem(object->getSelectedItemId());
    // No selection, a plain item and an item whose object is gone all end as null here and are
    // reported as -1.
    SimObject* shown = item ? item->shownObject() : nullptr;
    return shown ? S32(shown->getId()) : -1;
}

ConsoleMethod(GuiTreeViewCtrl, getSelectedItemsCount, S32, 2, 2, "") {
    return S32(object->getSelectedItemsCount());
}

ConsoleMethod(GuiTreeViewCtrl, getSelectedItemList, const char*, 2, 2, "") {
    // The list is written straight into the script return buffer, so nothing has to be freed here.
    char* buffer = Con::allocReturnString(SelectedListSize);
    object->writeSelectedIdList(buffer, SelectedListSize);
    return buffer;
}
