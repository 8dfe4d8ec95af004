// GuiTableRowCtrl: one line of cells in a GuiTableCtrl, the header line or a body line bound
// to one row of the table model. It can be highlighted, swapping between two profiles, and
// passes clicks on its cells on to its table.
#pragma once

#include "gui/dataTable.h"
#include "gui/guiArray2Ctrl.h"

class GuiTableCtrl;

class GuiTableRowCtrl : public GuiArray2Ctrl {
public:
    DECLARE_CONOBJECT(GuiTableRowCtrl, GuiArray2Ctrl);

    void onMouseDown(const GuiEvent& event) override;

    // A header row sorts its table by the column; a body row asks the table to highlight it.
    // Without a table the row highlights itself.
    void onCellClicked(const GuiEvent& event, const char* columnName);
    // Without force these act only when the state changes and no change is under way.
    void onHilite(bool force);
    void onUnhilite(bool force);

    // Links the row to its table and takes the table's two row profiles.
    void setTable(GuiTableCtrl* table);
    GuiTableCtrl* getTable() const;
    void setRowProfiles(GuiControlProfile* hilited, GuiControlProfile* unhilited);
    GuiControlProfile* getHilitedProfile() const { return mHilitedProfile.getObject(); }
    GuiControlProfile* getUnhilitedProfile() const { return mUnhilitedProfile.getObject(); }

    // The table model's row this row shows; only compared and read while the table's
    // refresh has checked that it still belongs to the table.
    DataTable::DataRow* getDataRow() const { return mDataRow; }
    void setDataRow(DataTable::DataRow* row) { mDataRow = row; }
    S32 getRowIndex() const { return mRowIndex; }
    void setRowIndex(S32 index) { mRowIndex = index; }
    bool isHilited() const { return mHilited; }

private:
    // Sets the state and its profile; changing stays set meanwhile.
    void applyHilite(bool hilited, bool force);

    SimObjectPtr<GuiTableCtrl> mTable;
    DataTable::DataRow* mDataRow = nullptr;
    S32 mRowIndex = -1;
    bool mHilited = false;
    bool mChanging = false;
    SimObjectPtr<GuiControlProfile> mHilitedProfile;
    SimObjectPtr<GuiControlProfile> mUnhilitedProfile;
};
