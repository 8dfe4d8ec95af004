// GuiTableCtrl's script methods.
#include "gui/guiTableCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"
#include "core/log.h"
#include "gui/guiArray2Ctrl.h"
#include "gui/guiScrollCtrl.h"
#include "gui/guiTableCells.h"
#include "gui/guiTableRowCtrl.h"
#include "platform/platformString.h"

#include <string>

namespace {

// Gives script its view of the table: string arguments become indexes, widths and profiles, and
// controls go back as ids in text, with an empty string for a missing one. The wrappers hold no
// state of their own and forward to the C++ methods. Those that need a particular body row or
// header cell look it up first, and the ones that then act on it log and stop when it is absent.
const char* guiTableCtrlMethodsIdText(const SimObject* object) {
    return object ? Con::formatReturnText(16, "%u", U32(object->getId())) : "";
}

// dynamic_cast turns an object of any other class into null, so the three profile setters below
// pass the table null rather than a wrongly typed pointer.
GuiControlProfile* guiTableCtrlMethodsProfileNamed(const char* name) {
    return dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name));
}

} // namespace

// Compares row pointers, not contents, so data rows with equal cells stay distinct. A data row
// hidden by the filter can still be found, because its body row may stay bound below the shown
// ones: with A to E in the body and B and D filtered out, the order becomes A C E B D and asking
// for B gives 3.
S32 GuiTableCtrl::getGuiRowIndexForDataRow(S32 dataRowIndex) const {
    const DataTable::DataRow* data = mDataTable ? mDataTable->getRow(dataRowIndex) : nullptr;
    if (!data) {
        return -1;
    }
    for (S32 i = 0; i < bodyRowCount(); ++i) {
        GuiTableRowCtrl* row = bodyRowAt(i);
        if (!row) {
            Con::logErrorIn(Con::LogSystem::Gui,
                            "GuiTableCtrl::getGuiRowIndexForDataRow() - found invalid guiRow "
                            "object, expecting type GuiTableRowCtrl*");
            // The bad child still takes up a position, so a match after it returns its true place
            // in the body.
            continue;
        }
        if (row->getDataRow() == data) {
            return i;
        }
    }
    return -1;
}

ConsoleMethod(GuiTableCtrl, doRefresh, void, 2, 2, "") {
    object->refreshFromTable();
}

ConsoleMethod(GuiTableCtrl, getHeaderArrayCtrl, const char*, 2, 2, "") {
    return guiTableCtrlMethodsIdText(object->getHeaderRow());
}

ConsoleMethod(GuiTableCtrl, getBodyArrayCtrl, const char*, 2, 2, "") {
    return guiTableCtrlMethodsIdText(object->getBody());
}

ConsoleMethod(GuiTableCtrl, getScrollCtrl, const char*, 2, 2, "") {
    return guiTableCtrlMethodsIdText(object->getScroll());
}

ConsoleMethod(GuiTableCtrl, getHeaderCellProfile, const char*, 2, 2, "") {
    return guiTableCtrlMethodsIdText(object->getHeaderCellProfile());
}

ConsoleMethod(GuiTableCtrl, getHeaderCellButtonProfile, const char*, 2, 2, "") {
    return guiTableCtrlMethodsIdText(object->getHeaderButtonProfile());
}

ConsoleMethod(GuiTableCtrl, getHeaderCellMLTextProfile, const char*, 2, 2, "") {
    return guiTableCtrlMethodsIdText(object->getHeaderTextProfile());
}

ConsoleMethod(GuiTableCtrl, setHeaderCellProfile, void, 3, 3, "") {
    object->setHeaderCellProfile(guiTableCtrlMethodsProfileNamed(argv[2]));
}

ConsoleMethod(GuiTableCtrl, setHeaderCellButtonProfile, void, 3, 3, "") {
    object->setHeaderButtonProfile(guiTableCtrlMethodsProfileNamed(argv[2]));
}

ConsoleMethod(GuiTableCtrl, setHeaderCellMLTextProfile, void, 3, 3, "") {
    object->setHeaderTextProfile(guiTableCtrlMethodsProfileNamed(argv[2]));
}

ConsoleMethod(GuiTableCtrl, getHeaderMLTextBoxTopMargin, S32, 2, 2, "") {
    return object->getHeaderTextTopMargin();
}

ConsoleMethod(GuiTableCtrl, setHeaderMLTextBoxTopMargin, void, 3, 3, "") {
    object->setHeaderTextTopMargin(stringToInt(argv[2]));
}

ConsoleMethod(GuiTableCtrl, getHeaderCellByIndex, const char*, 3, 3, "") {
    return guiTableCtrlMethodsIdText(object->getHeaderCell(stringToInt(argv[2])));
}

ConsoleMethod(GuiTableCtrl, getHeaderCellByName, const char*, 3, 3, "") {
    return guiTableCtrlMethodsIdText(object->getHeaderCell(argv[2]));
}

ConsoleMethod(GuiTableCtrl, getHeaderCellBitmap, const char*, 3, 3, "") {
    GuiTableHeaderCellCtrl* cell = object->getHeaderCell(argv[2]);
    if (!cell) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::getHeaderCellBitmap() - cell does not exist");
        return "";
    }
    GuiTableHeaderCellButtonCtrl* button = cell->getButton();
    return button ? Con::formatReturnText(1024, "%s", button->getBitmap()) : "";
}

ConsoleMethod(GuiTableCtrl, setHeaderCellBitmap, void, 4, 4, "") {
    GuiTableHeaderCellCtrl* cell = object->getHeaderCell(argv[2]);
    if (!cell) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::setHeaderCellBitmap() - '%s' cell does not exist", argv[2]);
        return;
    }
    GuiTableHeaderCellButtonCtrl* button = cell->getButton();
    if (!button) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::setHeaderCellBitmap() - '%s' cell does not have button",
                        argv[2]);
        return;
    }
    button->setBitmap(argv[3]);
}

// Counts the stored widths rather than asking the table, so the answer is 0 once setDataTable has
// been given null and has cleared them.
ConsoleMethod(GuiTableCtrl, getNumRowsOrCols, S32, 2, 2, "") {
    return S32(object->getColumnWidths().size());
}

ConsoleMethod(GuiTableCtrl, getChildrenExtents, const char*, 2, 2, "") {
    const std::string text =
        GuiArray2Ctrl::lineSizesText(object->getColumnWidths(), object->getRowHeight());
    // The + 1 is for the terminating zero. A list that does not fit comes back empty, as a cut one
    // could end in a wrong width.
    if (text.size() + 1 > GuiArray2Ctrl::ExtentsTextBytes) {
        return "";
    }
    return Con::formatReturnText(GuiArray2Ctrl::ExtentsTextBytes, "%s", text.c_str());
}

ConsoleMethod(GuiTableCtrl, setChildrenExtents, void, 3, 4, "") {
    // The first script argument is argv[2], so an argc of 3 means the row height alone, and null
    // keeps the present widths. With two arguments the widths come first.
    if (argc == 3) {
        object->setChildrenExtents(nullptr, stringToInt(argv[2]));
        return;
    }
    const Vector<S32> widths = GuiArray2Ctrl::parseLineSizes(argv[2]);
    object->setChildrenExtents(&widths, stringToInt(argv[3]));
}

// Only stores the height and lays nothing out. A negative value makes headerHeight() follow the
// row height again.
ConsoleMethod(GuiTableCtrl, setHeaderCellUniformExtent, void, 3, 3, "") {
    object->setHeaderHeight(stringToInt(argv[2]));
}

// The index is a position in the body, not in the table. One without a row also takes away the
// present highlight, whereas doUnhiliteRow leaves it alone.
ConsoleMethod(GuiTableCtrl, doHiliteRow, void, 3, 3, "") {
    const S32 index = stringToInt(argv[2]);
    GuiTableRowCtrl* row = object->bodyRowAt(index);
    if (!row) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTableRowCtrl::doHiliteRow() - invalid index %d",
                        index);
        object->unhiliteRow(object->getHilitedRow());
        return;
    }
    // The -1 stands where onCellClicked passes the mouse's click count, since no click lies behind
    // this highlight.
    object->hiliteRow(row, -1);
}

ConsoleMethod(GuiTableCtrl, doUnhiliteRow, void, 3, 3, "") {
    const S32 index = stringToInt(argv[2]);
    GuiTableRowCtrl* row = object->bodyRowAt(index);
    if (!row) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTableRowCtrl::doUnhiliteRow() - invalid index %d",
                        index);
        return;
    }
    object->unhiliteRow(row);
}

ConsoleMethod(GuiTableCtrl, doUnhiliteLastRowHilited, void, 2, 2, "") {
    object->unhiliteRow(object->getHilitedRow());
}

ConsoleMethod(GuiTableCtrl, getGuiRowIndexForDataRowIndex, const char*, 3, 3, "") {
    return Con::formatReturnText(16, "%d", object->getGuiRowIndexForDataRow(stringToInt(argv[2])));
}
