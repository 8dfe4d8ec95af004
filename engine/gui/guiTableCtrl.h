// GuiTableCtrl: a DataTable shown as a grid of controls, a header row of clickable column
// headers over a scrolling body of rows, one per row that passes the table's filter. As a
// DataTableListener it rebuilds only what the table's change flags name: body rows stay bound
// to their data rows and are moved, not rewritten, when the table is sorted or filtered. It
// keeps one highlighted row, moved by the arrow keys and found again after rows are removed.
//
// Children: the header row (a GuiTableRowCtrl of GuiTableHeaderCellCtrls) at (1, 0); below it
// a GuiScrollCtrl holding a plain container, which holds the body, a GuiArray2Ctrl of one
// column of GuiTableRowCtrls. Body rows are only ever added; those not needed fall below the
// container's height and are not seen.
//
// Files: guiTableCtrl.cpp (fields, children, layout, highlight, keys), guiTableCtrlRefresh.cpp
// (the refresh and the body's rows), guiTableCtrlMethods.cpp (script methods).
#pragma once

#include "core/vector.h"
#include "gui/dataTableListener.h"

class GuiArray2Ctrl;
class GuiScrollCtrl;
class GuiTableHeaderCellCtrl;
class GuiTableRowCtrl;

class GuiTableCtrl : public DataTableListener {
public:
    DECLARE_CONOBJECT(GuiTableCtrl, DataTableListener);
    static void registerFields();

    GuiTableCtrl();
    ~GuiTableCtrl() override;
    void onRemove() override;

    // ---- DataTableListener ----
    void refreshFromTable() override;
    void setDataTable(DataTable* table) override;
    void onRowsRemoving() override { saveHilitedRow(); }

    // ---- Input ----
    bool onWheelUp(const GuiEvent& event) override;
    bool onWheelDown(const GuiEvent& event) override;
    bool onKeyDown(const GuiEvent& event) override;
    bool onKeyUp(const GuiEvent& event) override;
    bool onKeyHeld(const GuiEvent& event) override;

    // A registered control of the class with the profile (else "GuiDefaultProfile"), not yet
    // placed in any parent; callbackName, when given, is raised on callbackTarget (else on
    // the new control) with the new control's id. Null after logging why.
    static GuiControl* createBasicChild(const char* className, GuiControlProfile* profile,
                                        const char* callbackName, SimObject* callbackTarget);

    // ---- Children and layout ----
    void doGuiControlSetup();
    // Widths null keeps the present ones.
    void setChildrenExtents(const Vector<S32>* widths, S32 rowHeight);
    void reseatChildren();
    void ensureNumberOfChildGroupingsInBody(S32 count);
    void showNumberOfChildGroupingsInBody(S32 count);

    // ---- Highlight ----
    void hiliteRow(GuiTableRowCtrl* row, S32 clickCount);
    void unhiliteRow(GuiTableRowCtrl* row);
    void moveHilite(S32 delta);
    void saveHilitedRow();
    void scrollRowIntoView(GuiTableRowCtrl* row);
    // Sorts the table by the column (an empty name clears the sort column) and refreshes
    // every listener.
    void onHeaderClicked(const char* columnName);

    // ---- Parts ----
    GuiTableRowCtrl* getHeaderRow() const;
    GuiArray2Ctrl* getBody() const;
    GuiScrollCtrl* getScroll() const;
    GuiControl* getContainer() const { return mContainer.getObject(); }
    GuiTableRowCtrl* getHilitedRow() const;
    // The body row at that position, or null (logging nothing).
    GuiTableRowCtrl* bodyRowAt(S32 index) const;
    S32 bodyRowCount() const;
    // The header cell of the column, refreshing first when the header lacks it; null after
    // logging why.
    GuiTableHeaderCellCtrl* getHeaderCell(S32 index);
    GuiTableHeaderCellCtrl* getHeaderCell(const char* columnName);
    // The position in the body of the row bound to the table's row at that index, or -1.
    S32 getGuiRowIndexForDataRow(S32 dataRowIndex) const;

    // ---- State ----
    const Vector<S32>& getColumnWidths() const { return mColumnWidths; }
    S32 getRowHeight() const { return mRowHeight; }
    S32 getSpacing() const { return mSpacing; }
    void setHeaderHeight(S32 height) { mHeaderHeight = height; }
    S32 getHeaderTextTopMargin() const { return mHeaderTextTopMargin; }
    void setHeaderTextTopMargin(S32 margin);
    GuiControlProfile* getHeaderCellProfile() const { return mHeaderCellProfile.getObject(); }
    GuiControlProfile* getHeaderButtonProfile() const { return mHeaderButtonProfile.getObject(); }
    GuiControlProfile* getHeaderTextProfile() const { return mHeaderTextProfile.getObject(); }
    void setHeaderCellProfile(GuiControlProfile* profile);
    void setHeaderButtonProfile(GuiControlProfile* profile);
    void setHeaderTextProfile(GuiControlProfile* profile);
    GuiControlProfile* getHilitedRowProfile() const { return mHilitedRowProfile.getObject(); }
    GuiControlProfile* getUnhilitedRowProfile() const { return mUnhilitedRowProfile.getObject(); }

private:
    // The header's height: the row height when none is set.
    S32 headerHeight() const { return mHeaderHeight < 0 ? mRowHeight : mHeaderHeight; }
    // The three parts doGuiControlSetup makes; false when the part could not be made.
    bool buildHeaderRow();
    bool buildScroll();
    bool buildBody();
    // spacing + the sum over columns of (spacing + width).
    S32 totalWidth() const;
    // Spacing, cell class, table link, widths and one cell per column, each cell naming the
    // row as its "hiliteProxy".
    void fitRowToColumns(GuiTableRowCtrl* row);
    // Name, sortability, profiles and display name of each column's header cell.
    void labelHeaderCells();
    void raiseRowSelected(GuiTableRowCtrl* row, bool alreadyHilited, S32 clickCount);
    bool moveKey(const GuiEvent& event);

    // ---- Refresh steps (guiTableCtrlRefresh.cpp) ----
    struct RefreshPass;
    // The header from the table's columns; false when script deleted the table meanwhile.
    bool rebuildColumns(RefreshPass& pass);
    // Binds and writes the body rows of the shown data rows, in table order, and finds the
    // highlight again; false when script deleted the table or its model meanwhile.
    bool placeShownRows(RefreshPass& pass, S32 shown);
    // Body rows whose data row is no longer in the table (or was in another) show nothing.
    void unbindRows(bool all);
    // The body row that shows the data row at that position among the shown rows: the row
    // there, or one moved there from further down; null when the body's child there is not
    // a row.
    GuiTableRowCtrl* placeRowFor(RefreshPass& pass, DataTable::DataRow* dataRow, S32 position);
    // Writes the cells whose data changed since the row last showed them (every cell of a
    // row just bound); false when script deleted the table or its model meanwhile.
    bool writeCells(const RefreshPass& pass, GuiTableRowCtrl* row, bool rebound);

    bool mTearingDown = false;
    S32 mSpacing = 2;
    Vector<S32> mColumnWidths;
    S32 mRowHeight = 20;
    S32 mHeaderHeight = -1;
    SimObjectPtr<GuiTableRowCtrl> mHeaderRow;
    SimObjectPtr<GuiArray2Ctrl> mBody;
    SimObjectPtr<GuiScrollCtrl> mScroll;
    SimObjectPtr<GuiControl> mContainer;
    SimObjectPtr<GuiTableRowCtrl> mHilitedRow;
    StringTableEntry mBodyCellClassName;
    S32 mHeaderTextTopMargin = 0;
    SimObjectPtr<GuiControlProfile> mDataRowCellProfile;
    SimObjectPtr<GuiControlProfile> mHilitedRowProfile;
    SimObjectPtr<GuiControlProfile> mUnhilitedRowProfile;
    SimObjectPtr<GuiControlProfile> mHeaderCellProfile;
    SimObjectPtr<GuiControlProfile> mHeaderButtonProfile;
    SimObjectPtr<GuiControlProfile> mHeaderTextProfile;
};
