// GuiTextListCtrl's script methods.
#include "gui/guiTextListCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "platform/platformString.h"

namespace {

// Gives scripts access to the list control by turning string arguments into numbers and flags and
// passing them to the control's public operations. Rows are addressed either by id, which goes
// through findEntryById first, or directly by index. Ids are parsed as signed numbers and stored
// unsigned, so "-1" becomes 4294967295 and reads back as -1 from the methods that return an id.
U32 idArgument(const char* text) {
    return U32(stringToInt(text));
}

} // namespace

ConsoleMethod(GuiTextListCtrl, getSelectedId, S32, 2, 2, "") {
    const S32 row = object->selectedRow();
    return row < 0 ? -1 : S32(object->entryAt(U32(row)).id);
}

// An id that no row has leaves the current selection as it was.
ConsoleMethod(GuiTextListCtrl, setSelectedById, void, 3, 3, "") {
    const S32 index = object->findEntryById(idArgument(argv[2]));
    if (index >= 0) {
        object->setSelectedCell(0, index);
    }
}

ConsoleMethod(GuiTextListCtrl, setSelectedRow, void, 3, 3, "") {
    object->setSelectedCell(0, stringToInt(argv[2]));
}

ConsoleMethod(GuiTextListCtrl, clearSelection, void, 2, 2, "") {
    object->setSelectedCell(-1, -1);
}

ConsoleMethod(GuiTextListCtrl, addRow, S32, 4, 5, "") {
    // The count is read before the row goes in, so a list of three rows answers 3, with or without
    // an index argument.
    const S32 before = S32(object->rowCount());
    // argc also counts the method name and the object, so 4 means an id and a text without an
    // index.
    if (argc == 4) {
        object->addEntry(idArgument(argv[2]), argv[3]);
    } else {
        object->insertEntry(idArgument(argv[2]), argv[3], stringToInt(argv[4]));
    }
    return before;
}

ConsoleMethod(GuiTextListCtrl, setRowById, void, 4, 4, "") {
    object->setEntry(idArgument(argv[2]), argv[3]);
}

ConsoleMethod(GuiTextListCtrl, sort, void, 3, 4, "") {
    // Without a direction argument the sort is increasing; the argc test comes first so that
    // argv[3] is read only when it was passed.
    object->sort(U32(stringToInt(argv[2])), argc < 4 || stringToBool(argv[3]));
}

ConsoleMethod(GuiTextListCtrl, sortNumerical, void, 3, 4, "") {
    object->sortNumerical(U32(stringToInt(argv[2])), argc < 4 || stringToBool(argv[3]));
}

ConsoleMethod(GuiTextListCtrl, clear, void, 2, 2, "") {
    object->clear();
}

ConsoleMethod(GuiTextListCtrl, rowCount, S32, 2, 2, "") {
    return S32(object->rowCount());
}

ConsoleMethod(GuiTextListCtrl, getRowId, S32, 3, 3, "") {
    const S32 index = stringToInt(argv[2]);
    // Both bounds are checked while the index is signed, because a negative one converted to U32
    // would become a huge index.
    if (index < 0 || index >= S32(object->rowCount())) {
        return -1;
    }
    return S32(object->entryAt(U32(index)).id);
}

ConsoleMethod(GuiTextListCtrl, getRowTextById, const char*, 3, 3, "") {
    const S32 index = object->findEntryById(idArgument(argv[2]));
    // The pointer leads into the row's own string, so it holds only until that row is changed or
    // removed.
    return index < 0 ? "" : object->entryAt(U32(index)).text.c_str();
}

ConsoleMethod(GuiTextListCtrl, getRowNumById, S32, 3, 3, "") {
    return object->findEntryById(idArgument(argv[2]));
}

ConsoleMethod(GuiTextListCtrl, getRowText, const char*, 3, 3, "") {
    const S32 index = stringToInt(argv[2]);
    if (index < 0 || index >= S32(object->rowCount())) {
        return "";
    }
    return object->entryAt(U32(index)).text.c_str();
}

ConsoleMethod(GuiTextListCtrl, removeRowById, void, 3, 3, "") {
    object->removeEntry(idArgument(argv[2]));
}

ConsoleMethod(GuiTextListCtrl, removeRow, void, 3, 3, "") {
    object->removeEntryByIndex(stringToInt(argv[2]));
}

ConsoleMethod(GuiTextListCtrl, scrollVisible, void, 3, 3, "") {
    object->scrollCellVisible(0, stringToInt(argv[2]));
}

ConsoleMethod(GuiTextListCtrl, findTextIndex, S32, 3, 3, "") {
    return object->findEntryByText(argv[2]);
}

ConsoleMethod(GuiTextListCtrl, setRowActive, void, 4, 4, "") {
    object->setEntryActive(idArgument(argv[2]), stringToBool(argv[3]));
}

ConsoleMethod(GuiTextListCtrl, isRowActive, bool, 3, 3, "") {
    return object->isEntryActive(idArgument(argv[2]));
}

ConsoleMethod(GuiTextListCtrl, getMouseOverRow, S32, 2, 2, "") {
    // The list has one column, so the y of the cell alone names the row.
    return object->getMouseOverCell().y;
}
