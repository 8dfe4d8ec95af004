// DataTable's columns, rows, listeners, sorting and filtering.
#include "gui/dataTable.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "gui/dataTableListener.h"
#include "gui/guiMLTags.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstring>
#include <string>

// Keeps typed columns and rows of cells, and tells attached listeners when they change. Columns
// come first: adding, removing or reordering them is refused once there are rows, because a cell
// is found by its column's index. Rows store their own position too, so code that inserts, erases
// or sorts them renumbers them through updateRowIndexes. Filtering sets the rows' visible flags
// and then sorts again by the remembered column. The link between table and listener runs both
// ways, and the table cuts it when it is removed or destroyed.
IMPLEMENT_CONOBJECT(DataTable);

namespace {

// An entry's position is the type number stored in a column, so "number" gives 1. The order must
// agree with the code that reads the type, and the loop in typeOfName counts on four entries.
const char* const TypeNames[] = {"string", "number", "icon", "image"};

// The type of a script name, any letter case; -1 for none.
S32 typeOfName(const char* name) {
    for (S32 i = 0; i < 4; ++i) {
        if (stringCompareNoCase(name, TypeNames[i]) == 0) {
            return i;
        }
    }
    return -1;
}

// TAB-separated names, interned case-insensitively.
Vector<StringTableEntry> splitNames(const char* text) {
    Vector<StringTableEntry> names;
    const std::string all = text ? text : "";
    size_t from = 0;
    // The comparison includes the end, so an empty last name is kept: "a", TAB, "b" gives two
    // names, "a", TAB gives "a" and an empty name, and empty or null text gives one empty name
    // rather than an empty list.
    while (from <= all.size()) {
        size_t tab = all.find('\t', from);
        if (tab == std::string::npos) {
            tab = all.size();
        }
        names.pushBack(internString(all.substr(from, tab - from).c_str(), false));
        from = tab + 1;
    }
    return names;
}

std::string lowerCase(const char* text) {
    std::string lowered = text ? text : "";
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which bytes above 127 become where char is signed.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lowered;
}

} // namespace

// The filter text is dereferenced without a null check and compared by pointer, so it starts as
// the interned empty string.
DataTable::DataTable() : mFilterText(internString("", true)) {}

DataTable::~DataTable() {
    detachAllListeners();
}

void DataTable::registerFields() {
    Parent::registerFields();
    beginFieldGroup("DataTable");
    endFieldGroup("DataTable");
}

void DataTable::onRemove() {
    detachAllListeners();
    Parent::onRemove();
}

// ---- Columns -------------------------------------------------------------------------------

DataTable::ColumnRecord* DataTable::getColumn(S32 index) const {
    if (index < 0 || index >= getColumnCount()) {
        return nullptr;
    }
    return mColumns[U32(index)].get();
}

// Names are compared as pointers, so the argument must be interned with the same case-insensitive
// flag that addColumn uses.
DataTable::ColumnRecord* DataTable::findColumn(StringTableEntry name) const {
    for (S32 i = getColumnCount() - 1; i >= 0; --i) {
        if (mColumns[U32(i)]->internalName == name) {
            return mColumns[U32(i)].get();
        }
    }
    return nullptr;
}

S32 DataTable::getColumnIndex(StringTableEntry name) const {
    const ColumnRecord* column = findColumn(name);
    return column ? column->index : -1;
}

void DataTable::getColumnWidths(Vector<S32>& widths) const {
    widths.clear();
    for (const std::unique_ptr<ColumnRecord>& column : mColumns) {
        widths.pushBack(column->width);
    }
}

// Refuses an unknown type, a name already in use in any letter case, and any column once rows
// exist, since those rows would have no cell for it. Each refusal comes before anything changes.
bool DataTable::addColumn(const char* internalName, const char* displayName,
                          const char* typeName, S32 width, bool sortable, bool ascending,
                          bool filterable, S32 index) {
    const S32 type = typeOfName(typeName);
    if (type < 0) {
        Con::logError("DataTable::addColumn() - cannot add column of unrecognized type '%s'",
                      typeName);
        return false;
    }
    const StringTableEntry name = internString(internalName, false);
    if (findColumn(name)) {
        Con::logError("DataTable::addColumn() - columns must have unique internal names: '%s' "
                      "already exists",
                      internalName);
        return false;
    }
    if (!mRows.empty()) {
        Con::logError("DataTable::addColumn() - cannot add columns after adding rows");
        return false;
    }
    auto column = std::make_unique<ColumnRecord>();
    column->internalName = name;
    column->displayName = internString(displayName, true);
    column->type = type;
    column->width = width;
    column->sortable = sortable;
    column->ascending = ascending;
    column->filterable = filterable;
    if (index < 0 || index >= getColumnCount()) {
        index = getColumnCount();
    }
    // Appended, then rotated into place: the column is owned and cannot be copied in.
    mColumns.pushBack(std::move(column));
    // With three columns and index 1, the new one is appended at 3; the rotation brings it to 1
    // and moves the old 1 and 2 to 2 and 3. When the column belongs at the end the rotation does
    // nothing.
    std::rotate(mColumns.begin() + index, mColumns.end() - 1, mColumns.end());
    for (S32 i = index; i < getColumnCount(); ++i) {
        mColumns[U32(i)]->index = i;
    }
    notifyListeners(&DataTableListener::onColumnsChanged);
    return true;
}

void DataTable::removeColumn(const char* internalName) {
    if (!mRows.empty()) {
        Con::logError("DataTable::removeColumn() - cannot remove columns after adding rows");
        return;
    }
    ColumnRecord* column = findColumn(internString(internalName, false));
    if (!column) {
        return;
    }
    const S32 index = column->index;
    // The sort column and the unique columns are raw pointers into columns owned by mColumns, so
    // both must let go before the erase destroys the column.
    if (mSortColumn == column) {
        mSortColumn = nullptr;
    }
    // Repeats until none is left, since setUniqueIdentifierColumns appends without looking for
    // duplicates.
    for (S32 i = mUniqueColumns.indexOf(column); i >= 0; i = mUniqueColumns.indexOf(column)) {
        mUniqueColumns.eraseAt(U32(i));
    }
    mColumns.eraseAt(U32(index));
    for (S32 i = index; i < getColumnCount(); ++i) {
        mColumns[U32(i)]->index = i;
    }
    notifyListeners(&DataTableListener::onColumnsChanged);
}

void DataTable::reorderColumns(const char* names) {
    const Vector<StringTableEntry> order = splitNames(names);
    // An equal count with only known names still lets a repeated name through: for columns a and
    // b, the list "a", "a" passes here and is caught after the moves below.
    bool known = order.size() == mColumns.size();
    for (size_t i = 0; known && i < order.size(); ++i) {
        known = findColumn(order[i]) != nullptr;
    }
    if (!known) {
        Con::logError("DataTable::reorderColumns() - cannot add or remove columns in this "
                      "function");
        return;
    }
    if (!mRows.empty()) {
        Con::logError("DataTable::reorderColumns() - cannot reorder columns after adding rows");
        return;
    }
    // Walked from the last name to the first, each column appended.
    Vector<std::unique_ptr<ColumnRecord>> reordered;
    for (S32 i = S32(order.size()) - 1; i >= 0; --i) {
        for (std::unique_ptr<ColumnRecord>& column : mColumns) {
            // A column that has been moved out leaves a null pointer behind, so the null test must
            // come first; it also stops a repeated name from taking a column twice.
            if (column && column->internalName == order[U32(i)]) {
                reordered.pushBack(std::move(column));
            }
        }
    }
    if (reordered.size() != order.size()) {
        // A name listed twice left another column out: put everything back as it was.
        for (std::unique_ptr<ColumnRecord>& column : reordered) {
            // Indexes are renumbered only after a successful reorder, so each one still names the
            // slot its column came from.
            mColumns[U32(column->index)] = std::move(column);
        }
        Con::logError("DataTable::reorderColumns() - cannot add or remove columns in this "
                      "function");
        return;
    }
    mColumns = std::move(reordered);
    for (S32 i = 0; i < getColumnCount(); ++i) {
        mColumns[U32(i)]->index = i;
    }
    notifyListeners(&DataTableListener::onColumnsChanged);
}

void DataTable::setUniqueIdentifierColumns(const char* names) {
    const Vector<StringTableEntry> list = splitNames(names);
    for (S32 i = S32(list.size()) - 1; i >= 0; --i) {
        ColumnRecord* column = findColumn(list[U32(i)]);
        if (!column) {
            Con::logError("DataTable::setUniqueIdentifierColumns() - column '%s' does not exist "
                          "- clearing identifiers",
                          list[U32(i)]);
            // One unknown name empties the whole list, including columns accepted earlier in this
            // loop.
            mUniqueColumns.clear();
            return;
        }
        mUniqueColumns.pushBack(column);
    }
}

// ---- Rows ----------------------------------------------------------------------------------

DataTable::DataRow* DataTable::getRow(S32 index) const {
    if (index < 0 || index >= getRowCount()) {
        return nullptr;
    }
    return mRows[size_t(index)].get();
}

S32 DataTable::getVisibleRowCount() const {
    // The stored count is renewed by doFilter, so without a filter the row count itself is used,
    // which includes rows added since.
    return *mFilterText ? mVisibleRowCount : getRowCount();
}

// Callers pass the lowest position they changed, or 0 to renumber the whole table; rows before it
// keep their index.
void DataTable::updateRowIndexes(S32 from) {
    for (S32 i = getRowCount() - 1; i >= std::max(from, 0); --i) {
        if (!mRows[size_t(i)]) {
            Con::logError("DataTable::updateRowIndexes() - expecting Data Row at index %d", i);
            continue;
        }
        mRows[size_t(i)]->index = i;
    }
}

void DataTable::addRow(S32 index) {
    auto row = std::make_unique<DataRow>(this);
    row->fillDataRowWithCells();
    if (index < 0 || index >= getRowCount()) {
        index = getRowCount();
    }
    // With three rows, index 1 puts the new row at 1 and moves the old 1 and 2 to 2 and 3, which
    // is why renumbering starts at index. Index -1 or 7 appends at 3.
    mRows.insert(mRows.begin() + index, std::move(row));
    updateRowIndexes(index);
}

S32 DataTable::setRowDataByIndex(S32 index, const char* data, bool setFilterable,
                                 bool filterable) {
    DataRow* row = getRow(index);
    if (!row) {
        Con::logError("DataTable::setRowDataByIndex() - invalid index %d", index);
        return -1;
    }
    row->updateCells(decomposeTuplesIntoVector(data));
    // Without setFilterable the filterable argument is ignored and the row keeps its own flag.
    if (setFilterable) {
        row->filterable = filterable;
    }
    notifyListeners(&DataTableListener::onRowDataChanged);
    return index;
}

// Updates the first matching row, or each match when all is set, and returns how many. Listeners
// are told once after the loop, and not at all when nothing matched.
S32 DataTable::setRowDataByCriteria(const char* criteria, const char* data, bool all,
                                    bool setFilterable, bool filterable) {
    const TupleList match = decomposeTuplesIntoVector(criteria);
    const TupleList values = decomposeTuplesIntoVector(data);
    S32 updated = 0;
    for (const std::unique_ptr<DataRow>& row : mRows) {
        if (!row->isMatch(match)) {
            continue;
        }
        row->updateCells(values);
        if (setFilterable) {
            row->filterable = filterable;
        }
        ++updated;
        if (!all) {
            break;
        }
    }
    if (updated > 0) {
        notifyListeners(&DataTableListener::onRowDataChanged);
    }
    return updated;
}

// Searches upward from start, taking a negative start as 0. Passing the last result plus one finds
// the next match.
S32 DataTable::getRowIndexByCriteria(const char* criteria, S32 start) const {
    const TupleList match = decomposeTuplesIntoVector(criteria);
    for (S32 i = std::max(start, 0); i < getRowCount(); ++i) {
        if (mRows[size_t(i)]->isMatch(match)) {
            return mRows[size_t(i)]->index;
        }
    }
    return -1;
}

S32 DataTable::removeRowsByIndex(S32 index, S32 count) {
    if (count <= 0) {
        return 0;
    }
    if (index < 0 || index >= getRowCount()) {
        Con::logWarning("DataTable::removeRowsByIndex() - invalid index %d", index);
        return 0;
    }
    // A range running past the end is cut short: with 5 rows, index 3 and count 4 remove rows 3
    // and 4 and return 2.
    if (index + count > getRowCount()) {
        Con::logWarning("DataTable::removeRowsByIndex() - can't remove more rows than exist");
        count = getRowCount() - index;
    }
    // Sent while the rows still exist, so a listener can drop what it holds on them. The other two
    // notices wait until the remaining rows are renumbered.
    notifyListeners(&DataTableListener::onRowsRemoving);
    mRows.erase(mRows.begin() + index, mRows.begin() + index + count);
    if (index < getRowCount()) {
        updateRowIndexes(index);
    }
    notifyListeners(&DataTableListener::onRowsChanged);
    notifyListeners(&DataTableListener::refreshFromTable);
    return count;
}

S32 DataTable::removeRowsByCriteria(const char* criteria, bool all) {
    const TupleList match = decomposeTuplesIntoVector(criteria);
    S32 removed = 0;
    // Walks from the end so that an erase shifts only rows already examined. Without all, this
    // removes the last match, whereas setRowDataByCriteria updates the first.
    for (S32 i = getRowCount() - 1; i >= 0; --i) {
        if (!mRows[size_t(i)]->isMatch(match)) {
            continue;
        }
        if (removed == 0) {
            notifyListeners(&DataTableListener::onRowsRemoving);
        }
        mRows.erase(mRows.begin() + i);
        ++removed;
        if (!all) {
            break;
        }
    }
    if (removed > 0) {
        updateRowIndexes(0);
        notifyListeners(&DataTableListener::onRowsChanged);
        notifyListeners(&DataTableListener::refreshFromTable);
    }
    return removed;
}

// ---- Sorting -------------------------------------------------------------------------------

bool DataTable::doSort(const char* internalName) {
    // Naming the current sort column again flips its direction, while another column starts with
    // the direction stored in it. An unknown name clears the sort column, so doRefreshSort returns
    // false and the rows keep their order.
    ColumnRecord* column = findColumn(internString(internalName, false));
    if (column && !column->sortable) {
        return false;
    }
    if (column && column == mSortColumn) {
        column->ascending = !column->ascending;
    } else {
        mSortColumn = column;
    }
    return doRefreshSort();
}

// True means the rows were sorted and listeners told; false means neither happened, and doFilter
// depends on that difference.
bool DataTable::doRefreshSort() {
    if (!mSortColumn || !mSortColumn->sortable || mRows.empty()) {
        return false;
    }
    const ColumnRecord* column = mSortColumn;
    const bool ascending = column->ascending;
    // Whether a goes before b; a row without a fitting cell never goes first.
    const auto goesBefore = [column, ascending](const std::unique_ptr<DataRow>& a,
                                                const std::unique_ptr<DataRow>& b) {
        const DataRow::DataCell* first = a->getCell(column->index);
        const DataRow::DataCell* second = b->getCell(column->index);
        S32 order = 0;
        if (column->isStringType()) {
            auto* x = dynamic_cast<const DataRow::StringDataCell*>(first);
            auto* y = dynamic_cast<const DataRow::StringDataCell*>(second);
            if (!x || !y) {
                return false;
            }
            order = stringCompareNoCase(x->sortValue, y->sortValue);
        } else {
            auto* x = dynamic_cast<const DataRow::NumericDataCell*>(first);
            auto* y = dynamic_cast<const DataRow::NumericDataCell*>(second);
            if (!x || !y) {
                return false;
            }
            order = x->value < y->value ? -1 : (x->value > y->value ? 1 : 0);
        }
        // Descending tests for a positive order instead of negating the ascending result, so equal
        // cells compare false both ways, as std::stable_sort requires, and keep their relative
        // order.
        return ascending ? order < 0 : order > 0;
    };
    std::stable_sort(mRows.begin(), mRows.end(), goesBefore);
    updateRowIndexes(0);
    notifyListeners(&DataTableListener::onRowsChanged);
    return true;
}

// ---- Filtering -----------------------------------------------------------------------------

void DataTable::setFilterText(const char* text) {
    const StringTableEntry lowered = internString(lowerCase(text).c_str(), true);
    // Both texts are interned, so equal pointers mean equal text, and setting the same filter
    // again in any letter case costs no new pass.
    if (lowered == mFilterText) {
        return;
    }
    mFilterText = lowered;
    doFilter();
}

void DataTable::doFilter() {
    if (!*mFilterText) {
        mVisibleRowCount = getRowCount();
        for (std::unique_ptr<DataRow>& row : mRows) {
            row->visible = true;
        }
    } else {
        mVisibleRowCount = 0;
        Vector<char> stripped;
        stripped.setSize(256);
        for (S32 r = getRowCount() - 1; r >= 0; --r) {
            DataRow* row = mRows[size_t(r)].get();
            if (!row->filterable) {
                continue;
            }
            row->visible = false;
            for (S32 c = getColumnCount() - 1; c >= 0; --c) {
                const ColumnRecord* column = mColumns[U32(c)].get();
                const DataRow::DataCell* cell = row->getCell(c);
                if (!column->filterable) {
                    continue;
                }
                if (!cell) {
                    Con::logError("DataTable::doFilter() - expecting Data Cell at row %d, "
                                  "index %d",
                                  r, c);
                    continue;
                }
                // The filter text is already in lower case, so lowering the cell makes the search
                // ignore case. Tags are then stripped so that markup does not count as a match.
                const std::string lowered = lowerCase(cell->displayValue);
                // One buffer serves all cells and only grows, to the text's length plus its
                // terminator.
                if (stripped.size() < lowered.size() + 1) {
                    stripped.setSize(U32(lowered.size() + 1));
                }
                MLTags::stripInto(MLTags::Text{lowered.c_str(), U32(lowered.size())}, false,
                                  stripped.data());
                if (std::strstr(stripped.data(), mFilterText)) {
                    row->visible = true;
                    ++mVisibleRowCount;
                    // One matching column is enough; going on could count the same row again.
                    break;
                }
            }
        }
    }
    // A successful sort has already sent onRowsChanged, so it is sent here only when no sort took
    // place.
    if (!doRefreshSort()) {
        notifyListeners(&DataTableListener::onRowsChanged);
    }
}

// ---- Listeners -----------------------------------------------------------------------------

void DataTable::notifyListeners(void (DataTableListener::*operation)()) {
    // A listener may detach itself or others while it is told.
    for (S32 i = S32(mListeners.size()) - 1; i >= 0; --i) {
        // The list may have shrunk during the previous call: if the last of three listeners
        // detaches two, position 1 is gone and is passed over before position 0 is told.
        if (i < S32(mListeners.size())) {
            (mListeners[U32(i)]->*operation)();
        }
    }
}

void DataTable::addListener(DataTableListener* listener) {
    if (!listener) {
        return;
    }
    // The listener is listed before setDataTable runs, so a call back into this method would find
    // it and not add it twice.
    if (!mListeners.contains(listener)) {
        mListeners.pushBack(listener);
    }
    if (listener->getDataTable() != this) {
        listener->setDataTable(this);
    }
}

void DataTable::removeListener(DataTableListener* listener) {
    if (!listener || !mListeners.contains(listener)) {
        return;
    }
    // Erased before the listener's table is cleared, so a call back into this method would return
    // at the check above. A listener that has already moved to another table keeps its new link.
    mListeners.eraseAt(U32(mListeners.indexOf(listener)));
    if (listener->getDataTable() == this) {
        listener->setDataTable(nullptr);
    }
}

bool DataTable::hasListener(DataTableListener* listener) const {
    return listener && mListeners.contains(listener);
}

void DataTable::updateListeners() {
    notifyListeners(&DataTableListener::refreshFromTable);
}

void DataTable::detachAllListeners() {
    // Ends because removeListener takes the last listener out of the list on each turn; the list
    // is read afresh each time since it shrinks underneath.
    while (!mListeners.empty()) {
        removeListener(mListeners.last());
    }
}
