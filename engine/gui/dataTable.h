// DataTable: the table model behind the data-bound table control. Script declares typed
// columns, adds rows, fills cells from tab-separated tuples, sorts by a column and filters by
// a search text; attached DataTableListeners are told what changed and rebuild their views
// when they refresh. Names and texts are interned, so comparisons are identity tests: names,
// sort values and icon descriptions case-insensitively, display texts exactly.
//
// Files: dataTable.cpp (columns, rows, listeners, sorting, filtering), dataTableRow.cpp
// (cells, tuples, row updates and matching), dataTableMethods.cpp (script methods).
#pragma once

#include "console/simObject.h"
#include "core/vector.h"

#include <deque>
#include <memory>

class DataTableListener;

class DataTable : public SimObject {
public:
    DECLARE_CONOBJECT(DataTable, SimObject);
    static void registerFields();

    // Column types as script names them ("string", "number", "icon", "image").
    enum ColumnType : S32 {
        StringColumn = 0,
        NumberColumn = 1,
        IconColumn = 2,
        ImageColumn = 3,
    };

    struct ColumnRecord;

    struct DataTuple {
        explicit DataTuple(StringTableEntry name) : columnName(name) {}
        virtual ~DataTuple() = default;
        StringTableEntry columnName; // case-insensitive
    };
    struct StringDataTuple : DataTuple {
        using DataTuple::DataTuple;
        StringTableEntry displayValue; // exact
        StringTableEntry value;        // case-insensitive
    };
    struct NumericDataTuple : DataTuple {
        using DataTuple::DataTuple;
        StringTableEntry displayValue; // exact
        S32 value = 0;
    };
    using TupleList = Vector<std::unique_ptr<DataTuple>>;

    struct DataRow {
        struct DataCell {
            virtual ~DataCell() = default;
            // The text to show.
            virtual StringTableEntry getDisplayValue() const { return displayValue; }
            virtual std::unique_ptr<DataCell> clone() const = 0;
            ColumnRecord* column = nullptr;
            StringTableEntry displayValue; // exact
            // Raised by every update; listeners redraw a cell whose version moved.
            S32 version = 0;
        };
        struct StringDataCell : DataCell {
            std::unique_ptr<DataCell> clone() const override;
            StringTableEntry sortValue; // case-insensitive
        };
        struct NumericDataCell : DataCell {
            std::unique_ptr<DataCell> clone() const override;
            S32 value = 0;
        };
        // value is the icon's index; "[ICON]" in the display text shows its bitmap.
        struct IconDataCell : NumericDataCell {
            StringTableEntry getDisplayValue() const override;
            std::unique_ptr<DataCell> clone() const override;
        };

        explicit DataRow(DataTable* owner) : table(owner) {}
        // The source's table, flags and index, and a copy of every cell.
        DataRow(const DataRow& source);
        DataRow& operator=(const DataRow&) = delete;

        DataCell* getCell(S32 index) const;
        // One cell of its column's class per column of the table.
        void fillDataRowWithCells();
        void updateCells(const TupleList& tuples);
        bool isMatch(const TupleList& criteria) const;
        bool isEqual(const DataRow* other) const;

        DataTable* table;
        Vector<std::unique_ptr<DataCell>> cells;
        U8 filterable = 1;
        U8 visible = 1;
        S32 index = -1;

    private:
        bool updateCell(S32 index, const DataTuple* tuple);
    };

    struct ColumnRecord {
        struct IconRecord {
            StringTableEntry description; // case-insensitive
            StringTableEntry bitmapPath;  // exact
        };

        StringTableEntry internalName; // case-insensitive, unique in the table
        StringTableEntry displayName;  // exact
        S32 type = StringColumn;
        S32 width = 0;
        U8 sortable = 1;
        U8 ascending = 1;
        U8 filterable = 0;
        // Made by the first icon record.
        std::unique_ptr<Vector<IconRecord>> icons;
        // Always the column's position in the table.
        S32 index = -1;

        bool addIconRecord(const char* description, const char* bitmapPath);
        // The last record with that description, or -1.
        S32 getIconIndex(const char* description) const;
        // The icon's bitmap path, null for an index without a record.
        const IconRecord* iconAt(S32 index) const;
        bool isStringType() const { return type == StringColumn || type == ImageColumn; }
        bool isNumericType() const { return type == NumberColumn || type == IconColumn; }
        // "<clip:width>" around the cell's text for the mark-up control, except for image
        // columns; cut to the buffer's size.
        void formatCellMarkup(char* out, U32 size, const DataRow::DataCell* cell) const;
    };

    DataTable();
    ~DataTable() override;
    void onRemove() override;

    // ---- Columns ----
    bool addColumn(const char* internalName, const char* displayName, const char* typeName,
                   S32 width, bool sortable, bool ascending, bool filterable, S32 index);
    void removeColumn(const char* internalName);
    // Names separated by TAB.
    void reorderColumns(const char* names);
    void setUniqueIdentifierColumns(const char* names);
    S32 getColumnCount() const { return S32(mColumns.size()); }
    ColumnRecord* getColumn(S32 index) const;
    ColumnRecord* findColumn(StringTableEntry name) const;
    S32 getColumnIndex(StringTableEntry name) const;
    void getColumnWidths(Vector<S32>& widths) const;
    const Vector<ColumnRecord*>& getUniqueIdentifierColumns() const { return mUniqueColumns; }

    // ---- Rows ----
    // At index, or appended for -1 or an index past the end.
    void addRow(S32 index);
    S32 getRowCount() const { return S32(mRows.size()); }
    S32 getVisibleRowCount() const;
    DataRow* getRow(S32 index) const;
    // The index, -1 when outside the rows.
    S32 setRowDataByIndex(S32 index, const char* data, bool setFilterable, bool filterable);
    S32 setRowDataByCriteria(const char* criteria, const char* data, bool all,
                             bool setFilterable, bool filterable);
    S32 getRowIndexByCriteria(const char* criteria, S32 start) const;
    S32 removeRowsByIndex(S32 index, S32 count);
    S32 removeRowsByCriteria(const char* criteria, bool all);
    // Tuples of the text's lines; lines naming no column are dropped with a message.
    TupleList decomposeTuplesIntoVector(const char* text) const;

    // ---- Sorting and filtering ----
    bool doSort(const char* internalName);
    bool doRefreshSort();
    void doFilter();
    void setFilterText(const char* text);
    StringTableEntry getFilterText() const { return mFilterText; }

    // ---- Listeners ----
    void addListener(DataTableListener* listener);
    void removeListener(DataTableListener* listener);
    bool hasListener(DataTableListener* listener) const;
    void updateListeners();

private:
    void updateRowIndexes(S32 from);
    // Each listener, last attached first.
    void notifyListeners(void (DataTableListener::*operation)());
    void detachAllListeners();

    Vector<std::unique_ptr<ColumnRecord>> mColumns;
    std::deque<std::unique_ptr<DataRow>> mRows;
    StringTableEntry mFilterText;
    S32 mVisibleRowCount = 0;
    Vector<ColumnRecord*> mUniqueColumns;
    ColumnRecord* mSortColumn = nullptr;
    Vector<DataTableListener*> mListeners;
};
