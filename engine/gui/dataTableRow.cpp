// DataTable's rows and cells: making cells by column type, copying rows, updating cells from
// tuples, matching criteria, row equality, icon records and substitution, and the mark-up a
// cell shows in the table control.
#include "gui/dataTable.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

#include <string>

using ColumnRecord = DataTable::ColumnRecord;
using DataRow = DataTable::DataRow;
using DataCell = DataTable::DataRow::DataCell;

namespace {

// Makes, changes and compares the cells of a row, and turns tab-separated text into the tuples
// that drive this. decomposeTuplesIntoVector parses the text; updateCells writes such tuples into
// cells, and isMatch tests cells against them. The column's type decides the class of the cell and
// the kinds of tuple it takes, so makeCell, updateCell, isMatch and the parser must agree on it. A
// cell sits in its row at its column's index.
constexpr const char* IconMarker = "[ICON]";

StringTableEntry exact(const char* text) {
    return internString(text, true);
}

// "Bob" and "BOB" give the same entry here, but two different entries from exact.
StringTableEntry anyCase(const char* text) {
    return internString(text, false);
}

std::unique_ptr<DataCell> makeCell(ColumnRecord* column) {
    std::unique_ptr<DataCell> cell;
    switch (column->type) {
    case DataTable::NumberColumn:
        cell = std::make_unique<DataRow::NumericDataCell>();
        break;
    case DataTable::IconColumn:
        cell = std::make_unique<DataRow::IconDataCell>();
        break;
    default:
        cell = std::make_unique<DataRow::StringDataCell>();
        break;
    }
    cell->column = column;
    // An icon cell starts with the marker and the value 0, so it shows the first icon's bitmap, if
    // the column has one, before any tuple arrives.
    cell->displayValue = exact(column->type == DataTable::IconColumn ? IconMarker : "");
    if (auto* text = dynamic_cast<DataRow::StringDataCell*>(cell.get())) {
        // sortValue has no initializer, and isMatch and isEqual compare it by identity, so it must
        // be an interned entry from the start.
        text->sortValue = anyCase("");
    }
    return cell;
}

} // namespace

// ---- Cells ---------------------------------------------------------------------------------

std::unique_ptr<DataCell> DataRow::StringDataCell::clone() const {
    // Copying as the derived class keeps that class's own fields. The copy refers to the same
    // column, and its version is one above the source's: 3 becomes 4.
    auto copy = std::make_unique<StringDataCell>(*this);
    ++copy->version;
    return copy;
}

std::unique_ptr<DataCell> DataRow::NumericDataCell::clone() const {
    auto copy = std::make_unique<NumericDataCell>(*this);
    ++copy->version;
    return copy;
}

std::unique_ptr<DataCell> DataRow::IconDataCell::clone() const {
    auto copy = std::make_unique<IconDataCell>(*this);
    ++copy->version;
    return copy;
}

// Replaces each marker with a bitmap tag for the icon at value, or with nothing if there is no
// such icon or its path is empty. With the path ui/ok.png, "[ICON] Done" becomes the tag for
// ui/ok.png followed by " Done". The stored text keeps its marker, so a later change of value
// shows at the next call.
StringTableEntry DataRow::IconDataCell::getDisplayValue() const {
    if (!column) {
        return exact("");
    }
    const std::string shown = displayValue;
    if (shown.find(IconMarker) == std::string::npos) {
        return displayValue;
    }
    const ColumnRecord::IconRecord* icon = column->iconAt(value);
    const std::string tag = icon && icon->bitmapPath && *icon->bitmapPath
                                ? std::string("<bitmap:") + icon->bitmapPath + ">"
                                : std::string();
    std::string result;
    size_t from = 0;
    for (size_t at = shown.find(IconMarker); at != std::string::npos;
         at = shown.find(IconMarker, from)) {
        result.append(shown, from, at - from);
        result += tag;
        // Goes on behind the marker and searches only the stored text, so a marker inside a bitmap
        // path is not expanded again.
        from = at + std::char_traits<char>::length(IconMarker);
    }
    result.append(shown, from, std::string::npos);
    // Interned because the returned pointer must outlive the local string.
    return exact(result.c_str());
}

// ---- Icon records --------------------------------------------------------------------------

bool ColumnRecord::addIconRecord(const char* description, const char* bitmapPath) {
    if (type != DataTable::IconColumn) {
        Con::logError("DataTable::ColumnRecord::addIconRecord() - can't add icon record to "
                      "column that is not of type icon");
        return false;
    }
    if (!description || !bitmapPath) {
        Con::logError("DataTable::ColumnRecord::addIconRecord() - description or file path is "
                      "NULL");
        return false;
    }
    if (!icons) {
        icons = std::make_unique<Vector<IconRecord>>();
    }
    // Records are appended, so indexes already stored in cells keep their meaning. A repeated
    // description adds another record and leaves the earlier one in place.
    icons->pushBack(IconRecord{anyCase(description), exact(bitmapPath)});
    return true;
}

S32 ColumnRecord::getIconIndex(const char* description) const {
    if (!description) {
        Con::logError("DataTable::ColumnRecord::getIconIndex() - description is NULL");
        return -1;
    }
    if (!icons || icons->empty()) {
        Con::logError("DataTable::ColumnRecord::getIconIndex() - cannot match description "
                      "'%s': no icon records",
                      description);
        return -1;
    }
    const StringTableEntry name = anyCase(description);
    // Searching backwards lets a later record override an earlier one: after "on", "off", "on",
    // the result for "ON" is 2.
    for (S32 i = S32(icons->size()) - 1; i >= 0; --i) {
        if ((*icons)[U32(i)].description == name) {
            return i;
        }
    }
    return -1;
}

// The pointer leads into the vector, so it must not be kept across addIconRecord, which may move
// the records.
const ColumnRecord::IconRecord* ColumnRecord::iconAt(S32 iconIndex) const {
    if (!icons || iconIndex < 0 || iconIndex >= S32(icons->size())) {
        return nullptr;
    }
    return &(*icons)[U32(iconIndex)];
}

void ColumnRecord::formatCellMarkup(char* out, U32 size, const DataCell* cell) const {
    if (!out || size == 0) {
        return;
    }
    const char* text = cell ? cell->getDisplayValue() : "";
    if (type == DataTable::ImageColumn) {
        formatBuffer(out, size, "%s", text);
        return;
    }
    char clip[1024];
    formatBuffer(clip, sizeof(clip), "<clip:%d>", width);
    // The closing tag is written last, so it is the first part lost when the buffer is too small.
    formatBuffer(out, size, "%s%s%s", clip, text, "</clip>");
}

// ---- Rows ----------------------------------------------------------------------------------

DataRow::DataRow(const DataRow& source)
    : table(source.table), filterable(source.filterable), visible(source.visible),
      index(source.index) {
    for (const std::unique_ptr<DataCell>& cell : source.cells) {
        // A null cell is copied as null, which keeps the cells after it at their columns' indexes.
        cells.pushBack(cell ? cell->clone() : nullptr);
    }
}

DataCell* DataRow::getCell(S32 cellIndex) const {
    if (cellIndex < 0 || cellIndex >= S32(cells.size())) {
        return nullptr;
    }
    return cells[U32(cellIndex)].get();
}

void DataRow::fillDataRowWithCells() {
    // Frees the old cells, so pointers taken from getCell end here. Cell i is then made for column
    // i, the order updateCell and isMatch rely on when they look a cell up by its column's index.
    cells.clear();
    for (S32 i = 0; i < table->getColumnCount(); ++i) {
        cells.pushBack(makeCell(table->getColumn(i)));
    }
}

void DataRow::updateCells(const TupleList& tuples) {
    // Runs from last to first, so of two tuples for one column the first in the list wins: "A"
    // followed by "B" for the same column leaves "A". A tuple that cannot be applied is logged and
    // skipped, and the others still take effect.
    for (S32 i = S32(tuples.size()) - 1; i >= 0; --i) {
        const DataTuple* tuple = tuples[U32(i)].get();
        if (!tuple) {
            Con::logError("DataTable::DataRow::updateCells() - invalid generic tuple object");
            continue;
        }
        const ColumnRecord* column = table->findColumn(tuple->columnName);
        if (!column) {
            Con::logError("DataTable::DataRow::updateCell() - unknown column name: %s",
                          tuple->columnName);
            continue;
        }
        updateCell(column->index, tuple);
    }
}

// Each case makes its checks before it assigns, so a refused tuple leaves the cell's value, text
// and version as they were.
bool DataRow::updateCell(S32 cellIndex, const DataTuple* tuple) {
    DataCell* cell = getCell(cellIndex);
    if (!cell) {
        Con::logError("DataTable::DataRow::updateCell() - invalid index %d", cellIndex);
        return false;
    }
    auto* textTuple = dynamic_cast<const StringDataTuple*>(tuple);
    auto* numberTuple = dynamic_cast<const NumericDataTuple*>(tuple);
    switch (cell->column ? cell->column->type : -1) {
    case DataTable::StringColumn:
    case DataTable::ImageColumn: {
        auto* text = dynamic_cast<StringDataCell*>(cell);
        if (!text || !textTuple) {
            Con::logError("DataTable::DataRow::updateCells() - invalid string tuple object");
            return false;
        }
        text->sortValue = textTuple->value;
        text->displayValue = textTuple->displayValue;
        break;
    }
    case DataTable::NumberColumn: {
        auto* number = dynamic_cast<NumericDataCell*>(cell);
        if (!number || !numberTuple) {
            Con::logError("DataTable::DataRow::updateCells() - invalid numeric tuple object");
            return false;
        }
        number->value = numberTuple->value;
        number->displayValue = numberTuple->displayValue;
        break;
    }
    case DataTable::IconColumn: {
        auto* icon = dynamic_cast<IconDataCell*>(cell);
        if (!icon || (!textTuple && !numberTuple)) {
            Con::logError("DataTable::DataRow::updateCells() - invalid icon (string/numeric) "
                          "tuple object");
            return false;
        }
        if (textTuple) {
            // A description without a record stores -1 and still counts as an update; the marker
            // then shows no bitmap.
            icon->value = cell->column->getIconIndex(textTuple->value);
            icon->displayValue = textTuple->displayValue;
            break;
        }
        // With three icons the values 0 to 2 are accepted, and without a list none is. Tuples from
        // decomposeTuplesIntoVector do not come this way: for an icon column it makes text tuples,
        // so even digits are looked up as a description.
        const S32 count = cell->column->icons ? S32(cell->column->icons->size()) : 0;
        if (numberTuple->value < 0 || numberTuple->value >= count) {
            Con::logError("DataTable::DataRow::updateCell() - numeric icon value is out of "
                          "range for cell at index %d",
                          cellIndex);
            return false;
        }
        icon->value = numberTuple->value;
        icon->displayValue = numberTuple->displayValue;
        break;
    }
    default:
        Con::logError("DataTable::DataRow::updateCell() - invalid cell object at index %d",
                      cellIndex);
        return false;
    }
    ++cell->version;
    return true;
}

// True unless some tuple contradicts the row, so an empty list matches. A tuple with an unknown
// column, or of the wrong kind for its column, is logged and does not count against the row.
bool DataRow::isMatch(const TupleList& criteria) const {
    for (const std::unique_ptr<DataTuple>& tuple : criteria) {
        const ColumnRecord* column = tuple ? table->findColumn(tuple->columnName) : nullptr;
        if (!column) {
            Con::logError("DataTable::DataRow::isMatch() - column '%s' does not exist",
                          tuple ? tuple->columnName : "");
            continue;
        }
        const DataCell* cell = getCell(column->index);
        auto* textTuple = dynamic_cast<const StringDataTuple*>(tuple.get());
        auto* numberTuple = dynamic_cast<const NumericDataTuple*>(tuple.get());
        if (column->isStringType()) {
            auto* text = dynamic_cast<const StringDataCell*>(cell);
            if (!text || !textTuple) {
                Con::logError("DataTable::DataRow::isMatch() - did not find requisite data cell "
                              "and data tuple");
                continue;
            }
            // An empty value or display text in the tuple is not compared, so the value "bob"
            // alone accepts a cell with the sort value "Bob" and whatever display text.
            if ((*textTuple->value && textTuple->value != text->sortValue) ||
                (*textTuple->displayValue && textTuple->displayValue != text->displayValue)) {
                return false;
            }
        } else if (column->type == DataTable::NumberColumn) {
            auto* number = dynamic_cast<const NumericDataCell*>(cell);
            if (!number || !numberTuple) {
                Con::logError("DataTable::DataRow::isMatch() - did not find requisite data cell "
                              "and data tuple");
                continue;
            }
            // Only the display text may be left empty to skip its comparison; the number is
            // compared in each case.
            if (numberTuple->value != number->value ||
                (*numberTuple->displayValue &&
                 numberTuple->displayValue != number->displayValue)) {
                return false;
            }
        } else {
            auto* icon = dynamic_cast<const IconDataCell*>(cell);
            if (!icon || !textTuple) {
                Con::logError("DataTable::DataRow::isMatch() - did not find requisite data cell "
                              "and data tuple");
                continue;
            }
            // Descriptions are compared, not indexes, so a cell holding an earlier record with the
            // same description matches too. An index without a record, such as -1, fails the
            // match. The tuple's display text plays no part.
            const ColumnRecord::IconRecord* record = column->iconAt(icon->value);
            if (!record || record->description != textTuple->value) {
                return false;
            }
        }
    }
    return true;
}

// Leaves out version, index, flags and table, so a copied row equals its source until the contents
// of one of them change. Cells on this side that are null or have no column are logged and
// skipped.
bool DataRow::isEqual(const DataRow* other) const {
    if (!other || other->cells.size() != cells.size()) {
        return false;
    }
    for (S32 i = S32(cells.size()) - 1; i >= 0; --i) {
        const DataCell* mine = cells[U32(i)].get();
        const DataCell* theirs = other->cells[U32(i)].get();
        if (!mine) {
            Con::logError("DataTable::DataRow::isEqual() - expecting DataCell at index %d", i);
            continue;
        }
        if (!mine->column) {
            Con::logError("DataTable::DataRow::isEqual() - expecting DataCell at index %d to "
                          "have Column",
                          i);
            continue;
        }
        if (!theirs || mine->displayValue != theirs->displayValue) {
            return false;
        }
        if (mine->column->isStringType()) {
            auto* a = dynamic_cast<const StringDataCell*>(mine);
            auto* b = dynamic_cast<const StringDataCell*>(theirs);
            if (!a || !b || a->sortValue != b->sortValue) {
                return false;
            }
            continue;
        }
        const bool icon = mine->column->type == DataTable::IconColumn;
        auto* a = dynamic_cast<const NumericDataCell*>(mine);
        auto* b = dynamic_cast<const NumericDataCell*>(theirs);
        // Icon cells pass the numeric casts as well, so an icon column needs the extra test for
        // the icon class.
        if (!a || !b || a->value != b->value ||
            (icon && (!dynamic_cast<const IconDataCell*>(a) ||
                      !dynamic_cast<const IconDataCell*>(b)))) {
            return false;
        }
    }
    return true;
}

// ---- Tuples --------------------------------------------------------------------------------

DataTable::TupleList DataTable::decomposeTuplesIntoVector(const char* text) const {
    // A line holds a column name, a value and a display text, separated by tabs. For a number
    // column Age, the fields "Age", "42" and "42 years" give the number 42 with the text "42
    // years".
    TupleList tuples;
    const std::string all = text ? text : "";
    size_t lineStart = 0;
    while (lineStart <= all.size()) {
        size_t lineEnd = all.find('\n', lineStart);
        if (lineEnd == std::string::npos) {
            lineEnd = all.size();
        }
        const std::string line = all.substr(lineStart, lineEnd - lineStart);
        // Moved on before the first continue, so a skipped line is not read again. After the last
        // line it is one past the size, which ends the loop.
        lineStart = lineEnd + 1;
        if (line.empty()) {
            continue;
        }
        // Without a first tab the whole line is the name, and without a second the display text
        // stays empty. Tabs after the second belong to the display text.
        const size_t firstTab = line.find('\t');
        const size_t secondTab =
            firstTab == std::string::npos ? std::string::npos : line.find('\t', firstTab + 1);
        const std::string name = line.substr(0, std::min(firstTab, line.size())).substr(0, 255);
        const std::string value =
            firstTab == std::string::npos
                ? std::string()
                : line.substr(firstTab + 1, secondTab == std::string::npos
                                                ? std::string::npos
                                                : secondTab - firstTab - 1)
                      .substr(0, 1023);
        const std::string shown = secondTab == std::string::npos
                                      ? std::string()
                                      : line.substr(secondTab + 1).substr(0, 1023);
        const StringTableEntry columnName = anyCase(name.c_str());
        const ColumnRecord* column = findColumn(columnName);
        if (!column) {
            Con::logError("DataTable::decomposeTuplesIntoVector() - unrecognized column name "
                          "'%s'",
                          name.c_str());
            continue;
        }
        // Icon columns take the text branch too, because their value is a description; isMatch
        // accepts nothing else for them.
        if (column->type == NumberColumn) {
            auto tuple = std::make_unique<NumericDataTuple>(columnName);
            tuple->value = stringToInt(value.c_str());
            tuple->displayValue = exact(shown.c_str());
            tuples.pushBack(std::move(tuple));
        } else {
            auto tuple = std::make_unique<StringDataTuple>(columnName);
            tuple->value = anyCase(value.c_str());
            tuple->displayValue = exact(shown.c_str());
            tuples.pushBack(std::move(tuple));
        }
    }
    return tuples;
}
