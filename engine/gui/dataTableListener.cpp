// DataTableListener's attachment to its table and its script methods.
#include "gui/dataTableListener.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/sim.h"

// Keeps a listener and its table pointing at each other: setDataTable does the detaching and
// attaching, and removal, destruction and script all go through it.
IMPLEMENT_CONOBJECT(DataTableListener);

DataTableListener::~DataTableListener() {
    // Covers a listener deleted without onRemove; once detached, the call returns at its first
    // test.
    setDataTable(nullptr);
}

void DataTableListener::onRemove() {
    setDataTable(nullptr);
    Parent::onRemove();
}

void DataTableListener::setDataTable(DataTable* table) {
    if (table == mDataTable) {
        return;
    }
    mRowDataChanged = false;
    if (mDataTable) {
        // The table takes this listener out and calls back with null, clearing mDataTable.
        mDataTable->removeListener(this);
    }
    if (table) {
        mRowDataChanged = true;
        // Set before addListener, so that a call back with the same table ends at the first test
        // instead of attaching again.
        mDataTable = table;
        table->addListener(this);
    } else {
        mDataTable = nullptr;
    }
}

void DataTableListener::saveRow(const DataTable::DataRow& row) {
    mSavedRow = std::make_unique<DataTable::DataRow>(row);
}

ConsoleMethod(DataTableListener, getDataTable, const char*, 2, 2, "") {
    DataTable* table = object->getDataTable();
    return table ? Con::formatReturnText(16, "%u", U32(table->getId())) : "";
}

ConsoleMethod(DataTableListener, setDataTable, bool, 3, 3, "(table)") {
    if (!*argv[2]) {
        object->setDataTable(nullptr);
        return true;
    }
    // An argument that names no DataTable leaves the current attachment as it was.
    auto* table = dynamic_cast<DataTable*>(Sim::lookupObject(argv[2]));
    if (!table) {
        return false;
    }
    object->setDataTable(table);
    return true;
}
