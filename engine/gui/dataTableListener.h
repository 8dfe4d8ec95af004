// DataTableListener: the observer side of DataTable, a control so that a widget can observe a
// table. The table only raises cheap flags here (row data, rows, columns); the listener
// rebuilds what they name when it refreshes. Attaching and detaching keep both sides in
// agreement whichever side starts them.
#pragma once

#include "gui/dataTable.h"
#include "gui/guiControl.h"

#include <memory>

class DataTableListener : public GuiControl {
public:
    DECLARE_CONOBJECT(DataTableListener, GuiControl);

    DataTableListener() = default;
    ~DataTableListener() override;
    void onRemove() override;

    // ---- Operations added here, in their fixed order ----
    virtual void onRowDataChanged() { mRowDataChanged = true; }
    virtual void onRowsChanged() { mRowsChanged = true; }
    virtual void onColumnsChanged() { mColumnsChanged = true; }
    // A derived listener rebuilds its view here.
    virtual void refreshFromTable() {}
    virtual DataTable* getDataTable() const { return mDataTable; }
    // Detaches from the current table, then attaches to this one (null: none).
    virtual void setDataTable(DataTable* table);
    // A derived listener saves what it must find again after the removal.
    virtual void onRowsRemoving() {}

    bool rowDataChanged() const { return mRowDataChanged; }
    bool rowsChanged() const { return mRowsChanged; }
    bool columnsChanged() const { return mColumnsChanged; }
    // Keeps a copy of the row, freeing any earlier one.
    void saveRow(const DataTable::DataRow& row);
    const DataTable::DataRow* getSavedRow() const { return mSavedRow.get(); }

protected:
    DataTable* mDataTable = nullptr;
    U8 mRowDataChanged = 0;
    U8 mRowsChanged = 0;
    U8 mColumnsChanged = 1;
    std::unique_ptr<DataTable::DataRow> mSavedRow;
};
