// GuiTableCtrl's refresh from its table model: binding, the rebuild of what changed, and the
// body's rows.
//
// The refresh walks the model's rows in order and, for the j-th row that passes the filter,
// makes the body row at position j the one bound to it: a row already bound to it further down
// is moved up, else an unbound row, else the row there is bound anew. A row keeps, per cell,
// the model cell's change counter it last showed, so a sort or a filter only moves rows and an
// update rewrites just the cells that changed.
#include "gui/guiTableCtrl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "core/log.h"
#include "gui/guiArray2Ctrl.h"
#include "gui/guiScrollCtrl.h"
#include "gui/guiTableCells.h"
#include "gui/guiTableRowCtrl.h"
#include "platform/platformString.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Brings the header and body in line with the data table. setDataTable drops the old bindings and
// leads into refreshFromTable, which takes the change flags, rebuilds the columns if needed, adds
// body rows, frees stale ones, places the visible data rows, and last settles positions and
// highlight. A RefreshPass goes through these steps, because script run on the way can delete the
// control or the table, and the work must then stop before touching a member. The order matters:
// placing rows relies on enough body rows existing and on stale bindings being gone.
constexpr const char* GuiTableCtrlRefreshRowClass = "GuiTableRowCtrl";
// The cell text is formatted into a buffer of this size.
constexpr U32 CellTextBytes = 1024;

} // namespace

struct GuiTableCtrl::RefreshPass {
    SimObjectPtr<GuiTableCtrl> self;
    SimObjectPtr<DataTable> table;
    // Starts as the table's flag, but rebuildColumns also sets it; while it is set, writeCells
    // skips no cell.
    bool columnsChanged = false;
    bool rowMoved = false;
    // Lets one row at most take the saved highlight, even if several data rows equal the saved
    // copy.
    bool hiliteRestored = false;
    bool hiliteOnScreen = false;

    // Ask this through the pass, which lives on the caller's stack; after a script call the
    // control's own members may be gone.
    bool alive() const { return self && table; }
};

// During teardown only the base class's link changes and no child is touched. Giving the present
// table again keeps the row bindings.
void GuiTableCtrl::setDataTable(DataTable* table) {
    if (mTearingDown) {
        DataTableListener::setDataTable(table);
        return;
    }
    const bool changed = table != mDataTable;
    if (changed) {
        // Done before the link changes, so that no body row keeps a pointer into the former table,
        // where it could later be taken for a row of the new one.
        unbindRows(true);
    }
    DataTableListener::setDataTable(table);
    if (mDataTable) {
        // Another table brings its own columns, even when the flag was cleared long ago.
        mColumnsChanged = mColumnsChanged || changed;
        refreshFromTable();
        return;
    }
    // No columns and no rows shown; the row height stays for the next table.
    mColumnWidths.clear();
    // The empty list is passed on purpose: null would mean keeping the present widths.
    setChildrenExtents(&mColumnWidths, mRowHeight);
    unhiliteRow(getHilitedRow());
    showNumberOfChildGroupingsInBody(0);
}

// The set spares a walk through the table for each body row. With all true, or with no table, it
// stays empty and every bound row is let go. The bound pointers are only compared, never followed,
// as the rows they point to may already be deleted.
void GuiTableCtrl::unbindRows(bool all) {
    std::unordered_set<const DataTable::DataRow*> present;
    if (!all && mDataTable) {
        for (S32 i = 0; i < mDataTable->getRowCount(); ++i) {
            present.insert(mDataTable->getRow(i));
        }
    }
    for (S32 i = 0; i < bodyRowCount(); ++i) {
        GuiTableRowCtrl* row = bodyRowAt(i);
        if (row && row->getDataRow() && !present.count(row->getDataRow())) {
            row->setDataRow(nullptr);
        }
    }
}

void GuiTableCtrl::refreshFromTable() {
    RefreshPass pass;
    pass.columnsChanged = mColumnsChanged;
    const bool rowsChanged = mRowsChanged;
    const bool anyChange = mRowDataChanged || mRowsChanged || mColumnsChanged;
    // Cleared before the work starts, so a change that script makes during the refresh raises its
    // flag again and is not wiped at the end.
    mRowDataChanged = mRowsChanged = mColumnsChanged = false;
    if (!anyChange) {
        return;
    }
    // The flags are already spent here; setDataTable marks the columns as changed when a different
    // table arrives.
    if (!mDataTable) {
        showNumberOfChildGroupingsInBody(0);
        Con::logWarningIn(Con::LogSystem::Gui,
                          "GuiTableCtrl::doRefresh() - no datatable to refresh with");
        return;
    }
    pass.self = this;
    pass.table = mDataTable;
    if ((pass.columnsChanged || !mHeaderRow) && !rebuildColumns(pass)) {
        return;
    }
    const S32 shown = mDataTable->getVisibleRowCount();
    // Must come before the height is set, which is measured from the last shown row.
    ensureNumberOfChildGroupingsInBody(shown);
    if (!pass.alive()) {
        return;
    }
    showNumberOfChildGroupingsInBody(shown);
    // Must come before placing: the rows freed here are the ones placeRowFor can reuse, and the
    // bindings that remain belong to rows still in the table.
    unbindRows(false);
    if (!placeShownRows(pass, shown)) {
        return;
    }
    // With 10 body rows and 4 data rows, body rows 4 to 9 are unbound. A hidden data row's body
    // row at position 2 or 3 stays bound, so showing it again needs only a move and its changed
    // cells.
    for (S32 i = mDataTable->getRowCount(); i < bodyRowCount(); ++i) {
        if (GuiTableRowCtrl* row = bodyRowAt(i)) {
            row->setDataRow(nullptr);
        }
    }
    // The height is set again because reseating can change the position of the last shown row,
    // from which it is measured.
    if ((rowsChanged || pass.rowMoved) && mBody) {
        mBody->reseatChildren();
        showNumberOfChildGroupingsInBody(shown);
    }
    // The highlight stays only if its data row was among those just placed; filtering that row out
    // takes it away.
    if (pass.hiliteOnScreen) {
        scrollRowIntoView(getHilitedRow());
    } else {
        unhiliteRow(getHilitedRow());
    }
}

bool GuiTableCtrl::rebuildColumns(RefreshPass& pass) {
    Vector<S32> widths;
    mDataTable->getColumnWidths(widths);
    setChildrenExtents(&widths, mRowHeight);
    if (!pass.alive()) {
        return false;
    }
    reseatChildren();
    labelHeaderCells();
    // Needed when only a missing header led here and the flag was not set: the body cells must be
    // rewritten all the same.
    pass.columnsChanged = true;
    return true;
}

// position counts visible rows only and falls behind r at each hidden one: for A, hidden B and C,
// r is 0 and 2 while position is 0 and 1. The bound on shown keeps it within the number of rows
// the body was prepared for.
bool GuiTableCtrl::placeShownRows(RefreshPass& pass, S32 shown) {
    S32 position = 0;
    for (S32 r = 0; r < mDataTable->getRowCount() && position < shown; ++r) {
        DataTable::DataRow* data = mDataTable->getRow(r);
        if (!data) {
            Con::logErrorIn(Con::LogSystem::Gui,
                            "GuiTableCtrl::doRefresh() - found invalid dataRow object");
            continue;
        }
        if (!data->visible) {
            continue;
        }
        // position advances even if no row comes back, so one bad child does not shift the rows
        // after it.
        GuiTableRowCtrl* row = placeRowFor(pass, data, position++);
        if (!pass.alive()) {
            return false;
        }
        if (!row) {
            Con::logErrorIn(Con::LogSystem::Gui,
                            "GuiTableCtrl::doRefresh() - found invalid guiRow object, "
                            "expecting type GuiTableRowCtrl*");
            continue;
        }
        // The copy kept across a removal finds its data again and takes the highlight there.
        if (!pass.hiliteRestored && mSavedRow && data->isEqual(mSavedRow.get())) {
            pass.hiliteRestored = true;
            // The flag is set before this call, which can run script; hence the check that
            // follows.
            hiliteRow(row, -1);
            if (!pass.alive()) {
                return false;
            }
        }
        // Compares data rows because body rows change places. It comes after the restore above so
        // that a highlight just given counts too.
        if (getHilitedRow() && getHilitedRow()->getDataRow() == data) {
            pass.hiliteOnScreen = true;
        }
    }
    return true;
}

GuiTableRowCtrl* GuiTableCtrl::placeRowFor(RefreshPass& pass, DataTable::DataRow* dataRow,
                                           S32 position) {
    GuiTableRowCtrl* row = bodyRowAt(position);
    if (!row) {
        return nullptr;
    }
    bool rebound = false;
    if (row->getDataRow() != dataRow) {
        GuiTableRowCtrl* bound = nullptr;
        GuiTableRowCtrl* unbound = nullptr;
        // Rows above position are already settled, so the search starts here. It runs on past an
        // unbound row, since a bound one further down is preferred.
        for (S32 k = position; k < bodyRowCount() && !bound; ++k) {
            GuiTableRowCtrl* candidate = bodyRowAt(k);
            if (!candidate) {
                continue;
            }
            if (candidate->getDataRow() == dataRow) {
                bound = candidate;
            } else if (!candidate->getDataRow() && !unbound) {
                unbound = candidate;
            }
        }
        // Taking an unbound row before this one spares the data row shown here, which may be
        // wanted a few positions later.
        GuiTableRowCtrl* taken = bound ? bound : (unbound ? unbound : row);
        if (taken != row) {
            // For A to E with B and D hidden, C moves before B, giving A C B D E, then E moves
            // before B, giving A C E B D. No cell is rewritten for the moves.
            mBody->moveBefore(taken, row);
            pass.rowMoved = true;
        }
        if (taken->getDataRow() != dataRow) {
            taken->setDataRow(dataRow);
            rebound = true;
        }
        row = taken;
    }
    // Set for unmoved rows too; it is the position among the shown rows, not the table's row
    // index.
    row->setRowIndex(position);
    SimObjectPtr<GuiTableRowCtrl> alive(row);
    if (!writeCells(pass, row, rebound) || !alive) {
        return nullptr;
    }
    return row;
}

bool GuiTableCtrl::writeCells(const RefreshPass& pass, GuiTableRowCtrl* row, bool rebound) {
    SimObjectPtr<GuiTableRowCtrl> aliveRow(row);
    const DataTable::DataRow* data = row->getDataRow();
    for (S32 c = 0; c < mDataTable->getColumnCount(); ++c) {
        const DataTable::ColumnRecord* column = mDataTable->getColumn(c);
        // The size test comes first so that a row with fewer cells than columns gives null instead
        // of a read past its end.
        auto* cell =
            c < S32(row->size()) ? dynamic_cast<GuiTableBodyCellCtrl*>(row->at(U32(c))) : nullptr;
        if (!cell) {
            Con::logErrorIn(Con::LogSystem::Gui,
                            "GuiTableCtrl::doRefresh() - found invalid gui body cell object, "
                            "expecting GuiTableBodyCellCtrl*");
            continue;
        }
        const DataTable::DataRow::DataCell* dataCell = data->getCell(c);
        // A missing data cell counts as version 0.
        const S32 version = dataCell ? dataCell->version : 0;
        const bool retype = cell->needsInitialization() || !cell->showsColumnType(column->type);
        if (!rebound && !pass.columnsChanged && !retype &&
            version == cell->getLastChangeCounter()) {
            continue;
        }
        // Stored before the cell is set up and written: if 3 is stored and script then raises the
        // counter to 4, the next refresh sees the difference and writes the cell again.
        cell->setLastChangeCounter(version);
        SimObjectPtr<GuiTableBodyCellCtrl> aliveCell(cell);
        if (retype) {
            cell->setCellTypeForColumn(column->type);
            cell->initialize(nullptr);
        }
        if (!pass.alive() || !aliveRow) {
            return false;
        }
        char text[CellTextBytes];
        column->formatCellMarkup(text, sizeof(text), dataCell);
        // The cell alone may have gone during initialize; the row's other columns are still
        // written.
        if (aliveCell) {
            cell->setValue(text);
        }
        if (!pass.alive() || !aliveRow) {
            return false;
        }
    }
    return true;
}

// ---- The body's rows -----------------------------------------------------------------------

void GuiTableCtrl::ensureNumberOfChildGroupingsInBody(S32 count) {
    GuiArray2Ctrl* body = getBody();
    if (!body || S32(body->size()) >= count) {
        return;
    }
    // Taken before growing, to tell old rows from new: going from 3 to 5, the setup loop below
    // handles 3 and 4.
    const S32 existing = S32(body->size());
    GuiControlProfile* hilited = getHilitedRowProfile();
    GuiControlProfile* unhilited = getUnhilitedRowProfile();
    body->setNumChildren(count, GuiTableCtrlRefreshRowClass, unhilited);
    // Row 0 speaks for all the old rows, as this block hands them their profiles together.
    GuiTableRowCtrl* first = existing > 0 ? bodyRowAt(0) : nullptr;
    if (first &&
        (first->getHilitedProfile() != hilited || first->getUnhilitedProfile() != unhilited)) {
        for (S32 i = 0; i < existing; ++i) {
            GuiTableRowCtrl* row = bodyRowAt(i);
            if (!row) {
                continue;
            }
            row->setRowProfiles(hilited, unhilited);
            if (GuiControlProfile* own = row->isHilited() ? hilited : unhilited) {
                row->setProfile(own);
            }
        }
    }
    SimObjectPtr<GuiTableCtrl> self(this);
    const S32 columns = S32(mColumnWidths.size());
    // self is tested first, because bodyRowCount() reads members that the script call in the
    // previous turn may have destroyed.
    for (S32 i = existing; self && i < bodyRowCount(); ++i) {
        GuiTableRowCtrl* row = bodyRowAt(i);
        if (!row) {
            Con::logErrorIn(Con::LogSystem::Gui, "GuiTableCtrl::ensureNumberOfChildGroupingsIn"
                                                 "Body() - invalid guiRow object");
            continue;
        }
        fitRowToColumns(row);
        SimObjectPtr<GuiTableRowCtrl> alive(row);
        const Con::NumberText id{U32(row->getId())};
        Con::executeObjectMethod(this, 2, "doSetupRowGuiArray", id.text);
        // Script may have added or removed cells. The count is put back because writeCells finds a
        // cell by its column index.
        if (self && alive && S32(row->size()) != columns) {
            Con::logWarningIn(Con::LogSystem::Gui,
                              "GuiTableCtrl::ensureNumberOfChildGroupingsInBody() - number of "
                              "cells were changed in row at index %d",
                              i);
            fitRowToColumns(row);
        }
    }
    // The new rows take the body's row extent and place.
    if (self && mBody) {
        mBody->reseatChildren();
    }
}

// Surplus rows are hidden by cutting the container just below the last shown row: one at y 46 with
// height 20 gives 46 + 20 + 1 = 67.
void GuiTableCtrl::showNumberOfChildGroupingsInBody(S32 count) {
    GuiControl* container = mBody ? mBody->getParent() : nullptr;
    if (!container) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTableCtrl::showNumberOfChildGroupingsInBody() "
                                             "- body array has no container");
        return;
    }
    if (count <= 0) {
        container->changeHeight(0);
        return;
    }
    // A count beyond the body's size is cut to it; an empty body gives -1 and so ends in the error
    // below.
    const S32 last = std::min(count, S32(mBody->size())) - 1;
    auto* lastRow = last >= 0 ? dynamic_cast<GuiControl*>(mBody->at(U32(last))) : nullptr;
    if (!lastRow) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTableCtrl::showNumberOfChildGroupingsInBody() "
                                             "- last row in body array is not valid guiControl");
        return;
    }
    const S32 height = lastRow->getPosition().y + lastRow->getExtent().y + 1;
    container->changeHeight(height);
    // The body only grows here; the container's height does the hiding.
    if (mBody->getExtent().y < height) {
        mBody->changeHeight(height);
    }
}
