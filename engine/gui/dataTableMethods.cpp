// DataTable's script methods.
#include "gui/dataTable.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "gui/dataTableListener.h"
#include "platform/platformString.h"

#include <string>

namespace {

// Exposes the table model to script: the methods turn text arguments into native values and pass
// them to the DataTable or DataTableListener that does the work. Script's own arguments start at
// argv[2], so an optional one is present when argc exceeds its index; boolArgument and intArgument
// rest on this and supply the default otherwise. cellAt and listenerArgument do the lookups that
// several methods share and log under the calling method's name.
bool boolArgument(S32 argc, const char** argv, S32 index, bool absent) {
    return argc > index ? stringToBool(argv[index]) : absent;
}

S32 intArgument(S32 argc, const char** argv, S32 index, S32 absent) {
    return argc > index ? stringToInt(argv[index]) : absent;
}

// The listener an argument names; logs for the method when it names none.
DataTableListener* listenerArgument(const char* text, const char* method) {
    // dynamic_cast gives null for null as well as for an object of another class, so both cases
    // end in the same message.
    auto* listener = dynamic_cast<DataTableListener*>(Sim::lookupObject(text));
    if (!listener) {
        Con::logError("DataTable::%s() - expecting SimID of valid DataTableListener object",
                      method);
    }
    return listener;
}

// The cell at a row and column of the table, logging for the method why there is none.
const DataTable::DataRow::DataCell* cellAt(DataTable* table, S32 row, S32 column,
                                           const char* method) {
    if (row < 0 || row >= table->getRowCount()) {
        Con::logWarning("DataTable::%s() - no row exists at index %d", method, row);
        return nullptr;
    }
    if (column < 0 || column >= table->getColumnCount()) {
        Con::logWarning("DataTable::%s() - no cell exists at index %d", method, column);
        return nullptr;
    }
    const DataTable::DataRow* found = table->getRow(row);
    if (!found) {
        Con::logError("DataTable::%s() - expecting valid row at index %d", method, row);
        return nullptr;
    }
    // Also null when the row holds fewer cells than the table has columns; that case is not
    // logged.
    return found->getCell(column);
}

} // namespace

ConsoleMethod(DataTable, addColumn, void, 4, 10,
              "(internalName, displayName, [type, width, sortable, ascending, filterable, "
              "index])") {
    // With only the two names given, this asks for a string column of width 0 that is sortable,
    // ascending and not filterable, at index -1.
    object->addColumn(argv[2], argv[3], argc > 4 ? argv[4] : "string",
                      intArgument(argc, argv, 5, 0), boolArgument(argc, argv, 6, true),
                      boolArgument(argc, argv, 7, true), boolArgument(argc, argv, 8, false),
                      intArgument(argc, argv, 9, -1));
}

ConsoleMethod(DataTable, removeColumn, void, 3, 3, "(internalName)") {
    object->removeColumn(argv[2]);
}

ConsoleMethod(DataTable, reorderColumns, void, 3, 3, "(names separated by TAB)") {
    object->reorderColumns(argv[2]);
}

ConsoleMethod(DataTable, setUniqueIdentifierColumns, void, 3, 3, "(names separated by TAB)") {
    object->setUniqueIdentifierColumns(argv[2]);
}

ConsoleMethod(DataTable, addIconToColumn, void, 5, 5, "(internalName, description, bitmap)") {
    // The name is interned without regard to case, because columns are found by identity. An
    // unknown column is ignored without a message, while a column of another type is logged by
    // addIconRecord.
    if (DataTable::ColumnRecord* column = object->findColumn(internString(argv[2], false))) {
        column->addIconRecord(argv[3], argv[4]);
    }
}

ConsoleMethod(DataTable, getColumnCount, S32, 2, 2, "") {
    return object->getColumnCount();
}

ConsoleMethod(DataTable, getColumnIndex, S32, 3, 3, "(internalName)") {
    return object->getColumnIndex(internString(argv[2], false));
}

ConsoleMethod(DataTable, getColumnInternalName, const char*, 3, 3, "(index)") {
    const S32 index = stringToInt(argv[2]);
    if (index < 0 || index >= object->getColumnCount()) {
        Con::logError("DataTable::getColumnInternalName() - invalid index %d", index);
        return "";
    }
    const DataTable::ColumnRecord* column = object->getColumn(index);
    if (!column) {
        Con::logError("DataTable::getColumnInternalName() - expecting column at index %d", index);
        return "";
    }
    return Con::formatReturnText(128, "%.127s", column->internalName);
}

ConsoleMethod(DataTable, getColumnIsSortable, bool, 3, 3, "(index)") {
    const S32 index = stringToInt(argv[2]);
    if (index < 0 || index >= object->getColumnCount()) {
        Con::logError("DataTable::getColumnIsSortable() - invalid index %d", index);
        // A bad index is logged and answered with true, where getColumnInternalName answers with
        // an empty text.
        return true;
    }
    const DataTable::ColumnRecord* column = object->getColumn(index);
    if (!column) {
        Con::logError("DataTable::getColumnIsSortable() - expecting column at index %d", index);
        return true;
    }
    return column->sortable != 0;
}

ConsoleMethod(DataTable, getNonUniformExtents, const char*, 2, 2, "") {
    Vector<S32> widths;
    object->getColumnWidths(widths);
    std::string text;
    for (U32 i = 0; i < widths.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += std::to_string(widths[i]);
    }
    // Five bytes a column and five more, the terminator included.
    const size_t room = widths.size() * 5 + 5 - 1;
    // Widths 100 and 50 make "100 50", 6 of the 14 characters allowed. A width of up to four
    // digits fits together with its space; longer ones can exceed the room, and the cut may then
    // fall inside a width.
    if (text.size() > room) {
        text.resize(room);
    }
    return Con::formatReturnText(U32(text.size() + 1), "%s", text.c_str());
}

ConsoleMethod(DataTable, addRow, void, 2, 3, "([index])") {
    object->addRow(intArgument(argc, argv, 2, -1));
}

ConsoleMethod(DataTable, addRows, void, 3, 4, "(count, [index])") {
    const S32 count = stringToInt(argv[2]);
    const S32 index = intArgument(argc, argv, 3, -1);
    for (S32 i = 0; i < count; ++i) {
        // Counting the index up keeps the new rows together and in order: 3 rows added at index 2
        // become rows 2, 3 and 4, and the old row 2 becomes row 5. A negative index appends each
        // row.
        object->addRow(index < 0 ? -1 : index + i);
    }
}

ConsoleMethod(DataTable, removeRowsByIndex, void, 3, 4, "(index, [count])") {
    // Without a count one row is asked for. The number the table returns is not passed on to
    // script.
    object->removeRowsByIndex(stringToInt(argv[2]), intArgument(argc, argv, 3, 1));
}

ConsoleMethod(DataTable, removeRowsByCriteria, void, 3, 4, "(criteria, [all])") {
    object->removeRowsByCriteria(argv[2], boolArgument(argc, argv, 3, false));
}

ConsoleMethod(DataTable, getRowIndexByCriteria, S32, 3, 4, "(criteria, [start])") {
    return object->getRowIndexByCriteria(argv[2], intArgument(argc, argv, 3, 0));
}

ConsoleMethod(DataTable, setRowDataByIndex, S32, 4, 6,
              "(index, data, [setFilterable, filterable])") {
    // With both flags absent setFilterable is false; when it is given alone, filterable is passed
    // as true.
    return object->setRowDataByIndex(stringToInt(argv[2]), argv[3],
                                     boolArgument(argc, argv, 4, false),
                                     boolArgument(argc, argv, 5, true));
}

ConsoleMethod(DataTable, setRowDataByCriteria, S32, 4, 7,
              "(criteria, data, [all, setFilterable, filterable])") {
    // The argument for all comes first, so the two flags sit one place later than in
    // setRowDataByIndex.
    return object->setRowDataByCriteria(argv[2], argv[3], boolArgument(argc, argv, 4, false),
                                        boolArgument(argc, argv, 5, false),
                                        boolArgument(argc, argv, 6, true));
}

ConsoleMethod(DataTable, getRowCount, S32, 2, 2, "") {
    return object->getRowCount();
}

ConsoleMethod(DataTable, getVisibleRowCount, S32, 2, 2, "") {
    return object->getVisibleRowCount();
}

ConsoleMethod(DataTable, getCellSortValue, const char*, 4, 4, "(row, column)") {
    const auto* cell =
        cellAt(object, stringToInt(argv[2]), stringToInt(argv[3]), "getCellSortValue");
    // A missing cell is null, fails both casts and gives the empty text. Icon cells are numeric
    // cells too, so they answer with the icon's index.
    if (auto* text = dynamic_cast<const DataTable::DataRow::StringDataCell*>(cell)) {
        return Con::formatReturnText(1024, "%.1023s", text->sortValue);
    }
    if (auto* number = dynamic_cast<const DataTable::DataRow::NumericDataCell*>(cell)) {
        return Con::formatReturnText(1024, "%d", number->value);
    }
    return "";
}

ConsoleMethod(DataTable, getCellDisplayValue, const char*, 4, 4, "(row, column)") {
    const auto* cell =
        cellAt(object, stringToInt(argv[2]), stringToInt(argv[3]), "getCellDisplayValue");
    if (!cell) {
        return "";
    }
    // Goes through the virtual getter, so an icon cell returns its text with the markers already
    // replaced.
    return Con::formatReturnText(1024, "%.1023s", cell->getDisplayValue());
}

ConsoleMethod(DataTable, doSort, bool, 3, 3, "(internalName)") {
    return object->doSort(argv[2]);
}

ConsoleMethod(DataTable, doRefreshSort, bool, 2, 2, "") {
    return object->doRefreshSort();
}

ConsoleMethod(DataTable, doFilter, void, 2, 2, "") {
    object->doFilter();
}

ConsoleMethod(DataTable, getFilterText, const char*, 2, 2, "") {
    return object->getFilterText();
}

ConsoleMethod(DataTable, setFilterText, void, 3, 3, "(text)") {
    object->setFilterText(argv[2]);
}

ConsoleMethod(DataTable, addListener, void, 3, 3, "(listener)") {
    // An empty argument is dropped before the lookup, so it is not logged. One that names no
    // listener is logged and passed on as null.
    if (*argv[2]) {
        object->addListener(listenerArgument(argv[2], "addListener"));
    }
}

ConsoleMethod(DataTable, removeListener, void, 3, 3, "(listener)") {
    if (*argv[2]) {
        object->removeListener(listenerArgument(argv[2], "removeListener"));
    }
}

ConsoleMethod(DataTable, hasListener, bool, 3, 3, "(listener)") {
    // Testing for an empty argument first spares the lookup and its message; the answer is then
    // false.
    return *argv[2] && object->hasListener(listenerArgument(argv[2], "hasListener"));
}

ConsoleMethod(DataTable, updateListener, void, 3, 3, "(listener)") {
    if (!*argv[2]) {
        return;
    }
    if (DataTableListener* listener = listenerArgument(argv[2], "updateListener")) {
        // Refreshes this one listener at once, whatever its change flags say.
        listener->refreshFromTable();
    }
}

ConsoleMethod(DataTable, updateListeners, void, 2, 2, "") {
    object->updateListeners();
}
