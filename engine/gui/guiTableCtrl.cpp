// GuiTableCtrl's fields, children and their layout, highlight, keys and header cells.
#include "gui/guiTableCtrl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "gui/guiArray2Ctrl.h"
#include "gui/guiMLTextCtrl.h"
#include "gui/guiScrollCtrl.h"
#include "gui/guiTableCells.h"
#include "gui/guiTableRowCtrl.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstring>

// Builds and drives a table's view: a header row on top and, below it, a scroll that holds a
// container, which holds the body array of rows. setChildrenExtents takes the sizes; it builds
// those parts on first use, then passes widths, heights and spacing to the header and the rows.
// Arrow keys go through hiliteRow, which moves the highlight, scrolls to the row and tells script.
// A header click sorts the bound data table and has its listeners updated. Script callbacks may
// delete the table, so code that goes on afterwards holds a SimObjectPtr to it.
IMPLEMENT_CONOBJECT(GuiTableCtrl);

namespace {

constexpr const char* HeaderCellClass = "GuiTableHeaderCellCtrl";
constexpr const char* RowClass = "GuiTableRowCtrl";
// Room beside the header for the body's vertical scroll bar.
constexpr S32 ScrollBarAllowance = 15;
// The table is never shorter than its header and this much of the body.
constexpr S32 MinBodyHeight = 8;

} // namespace

GuiTableCtrl::GuiTableCtrl() : mBodyCellClassName(internString("GuiTableBodyCellCtrl")) {
    mCanHilite = 0;
}

GuiTableCtrl::~GuiTableCtrl() {
    // Covers a table destroyed without onRemove having run. The flag goes up before unbinding, and
    // the qualified call runs the listener's own version rather than an override.
    mTearingDown = true;
    DataTableListener::setDataTable(nullptr);
}

void GuiTableCtrl::registerFields() {
    typedef GuiTableCtrl C;
    Parent::registerFields();
    beginFieldGroup("GuiTable");
    declareScalarField("dataRowCellProfile", TypeGuiProfile, Offset(mDataRowCellProfile, C));
    declareScalarField("dataRowHilitedProfile", TypeGuiProfile, Offset(mHilitedRowProfile, C));
    declareScalarField("dataRowUnhilitedProfile", TypeGuiProfile, Offset(mUnhilitedRowProfile, C));
    declareScalarField("spacing", TypeS32, Offset(mSpacing, C));
    endFieldGroup("GuiTable");
}

void GuiTableCtrl::onRemove() {
    // Only the binding goes: the children are being deleted, not rebuilt for no columns.
    mTearingDown = true;
    DataTableListener::setDataTable(nullptr);
    Parent::onRemove();
}

// ---- Parts ---------------------------------------------------------------------------------

GuiTableRowCtrl* GuiTableCtrl::getHeaderRow() const {
    return mHeaderRow.getObject();
}

GuiArray2Ctrl* GuiTableCtrl::getBody() const {
    return mBody.getObject();
}

GuiScrollCtrl* GuiTableCtrl::getScroll() const {
    return mScroll.getObject();
}

GuiTableRowCtrl* GuiTableCtrl::getHilitedRow() const {
    return mHilitedRow.getObject();
}

S32 GuiTableCtrl::bodyRowCount() const {
    return mBody ? S32(mBody->size()) : 0;
}

GuiTableRowCtrl* GuiTableCtrl::bodyRowAt(S32 index) const {
    // The range is tested while the index is signed: -1 cast to U32 would become a huge position.
    // Callers may thus pass an unchecked index and get null.
    if (!mBody || index < 0 || index >= S32(mBody->size())) {
        return nullptr;
    }
    return dynamic_cast<GuiTableRowCtrl*>(mBody->at(U32(index)));
}

S32 GuiTableCtrl::totalWidth() const {
    // Spacing stands before, between and after the columns: widths 100 and 50 with spacing 2 give
    // 2 + 102 + 52 = 156.
    S32 total = mSpacing;
    for (S32 width : mColumnWidths) {
        total += mSpacing + width;
    }
    return total;
}

// ---- Children ------------------------------------------------------------------------------

GuiControl* GuiTableCtrl::createBasicChild(const char* className, GuiControlProfile* profile,
                                           const char* callbackName, SimObject* callbackTarget) {
    // The control comes back registered but not yet added to a parent, so the caller must add it
    // to one or delete it. Null means a failure, already logged, or that the callback deleted the
    // control.
    ConsoleObject* made = AbstractClassRep::createByName(className);
    if (!made) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::createBasicChild() - unable to instantiate \"%s\".",
                        className);
        return nullptr;
    }
    auto* control = dynamic_cast<GuiControl*>(made);
    if (!control) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::createBasicChild() - object is not GuiControl: \"%s\".",
                        className);
        // Not registered yet, so a plain delete will do; buildBody uses deleteSelf because its
        // controls are registered.
        delete made;
        return nullptr;
    }
    if (!control->addToSim()) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::createBasicChild() - Filed to register child object: "
                        "\"%s\".",
                        className);
        delete control;
        return nullptr;
    }
    control->setModStaticFields(true);
    control->setModDynamicFields(true);
    if (!profile) {
        profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiDefaultProfile"));
    }
    if (profile) {
        control->setProfile(profile);
    }
    // Script gets the new control's id, on the given target or on the control itself. An empty
    // name, as the builders below pass, skips the call.
    if (callbackName && *callbackName) {
        SimObject* target = callbackTarget ? callbackTarget : control;
        const Con::NumberText id{U32(control->getId())};
        SimObjectPtr<GuiControl> alive(control);
        Con::executeObjectMethod(target, 2, callbackName, id.text);
        return alive.getObject();
    }
    return control;
}

void GuiTableCtrl::doGuiControlSetup() {
    if (mHeaderRow) {
        Con::logWarningIn(Con::LogSystem::Gui, "GuiTableCtrl::doGuiControlSetup() - header "
                                               "array exists, not running setup");
        return;
    }
    // The order is fixed: the scroll is placed by the header's bottom edge, and the body is added
    // inside the scroll.
    if (!buildHeaderRow()) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTableCtrl::doGuiControlSetup() - could not "
                                             "instantiate header array");
        return;
    }
    if (!buildScroll()) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTableCtrl::doGuiControlSetup() - could not "
                                             "instantiate scroll");
        return;
    }
    if (!buildBody()) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTableCtrl::doGuiControlSetup() - could not "
                                             "instantiate body array");
        return;
    }
    // Called last so script finds the parts in place. It may delete the table, which
    // setChildrenExtents checks for after this returns.
    Con::executeObjectMethod(this, 1, "initialize");
}

bool GuiTableCtrl::buildHeaderRow() {
    auto* header = dynamic_cast<GuiTableRowCtrl*>(createBasicChild(RowClass, nullptr, "", this));
    if (!header) {
        return false;
    }
    mHeaderRow = header;
    header->setTable(this);
    header->setSpacing(mSpacing);
    header->setSizing(HorizResizeRight, VertResizeBottom);
    header->setChildrenClassName(HeaderCellClass);
    addObject(header);
    // The x of 1 equals the container's offset inside the scroll, which keeps header and body
    // columns in line; reseatChildren uses the same values.
    header->resize(Point2I(1, 0), header->getExtent());
    header->setChildrenExtents(mColumnWidths, headerHeight());
    header->setNumChildren(S32(mColumnWidths.size()), HeaderCellClass, getHeaderCellProfile());
    return true;
}

bool GuiTableCtrl::buildScroll() {
    auto* scroll =
        dynamic_cast<GuiScrollCtrl*>(createBasicChild("GuiScrollCtrl", nullptr, "", this));
    if (!scroll) {
        return false;
    }
    mScroll = scroll;
    // For a header 156 wide and 24 high at y 0, the scroll starts at y 24 and is 171 wide, and the
    // table's minimum height becomes 32.
    const S32 headerBottom = mHeaderRow->getPosition().y + mHeaderRow->getExtent().y;
    scroll->setSizing(HorizResizeWidth, VertResizeHeight);
    scroll->setFieldByName(internString("hScrollBar", false), nullptr, "alwaysOff");
    scroll->setFieldByName(internString("vScrollBar", false), nullptr, "dynamic");
    addObject(scroll);
    scroll->resize(Point2I(0, headerBottom), Point2I(mHeaderRow->getExtent().x + ScrollBarAllowance,
                                                     mBounds.extent.y - headerBottom));
    mMinExtent.set(1, headerBottom + MinBodyHeight);
    if (mBounds.extent.y < mMinExtent.y) {
        changeHeight(mMinExtent.y);
    }
    return true;
}

bool GuiTableCtrl::buildBody() {
    GuiControl* container = createBasicChild("GuiControl", nullptr, "", this);
    auto* body = dynamic_cast<GuiArray2Ctrl*>(createBasicChild("GuiArray2Ctrl", nullptr, "", this));
    // Both are made before either is attached, so if one fails the other can be deleted with
    // nothing left behind in the scroll.
    if (!container || !body) {
        for (GuiControl* made : {container, static_cast<GuiControl*>(body)}) {
            if (made) {
                made->deleteSelf();
            }
        }
        return false;
    }
    mContainer = container;
    mBody = body;
    // Both shrink to nothing when no row is shown.
    container->setMinExtent(Point2I(0, 0));
    body->setMinExtent(Point2I(0, 0));
    mScroll->addObject(container);
    container->resize(Point2I(1, 1), container->getExtent());
    body->setChildrenClassName(RowClass);
    // No array spacing, because the gap is counted in the row height below: height 20 with spacing
    // 2 gives rows 22 apart.
    body->setSpacing(0);
    body->setChildrenExtent(1, Point2I(totalWidth(), mSpacing + mRowHeight));
    container->addObject(body);
    body->resize(Point2I(0, 0), body->getExtent());
    body->setNumChildren(0, RowClass, nullptr);
    return true;
}

void GuiTableCtrl::fitRowToColumns(GuiTableRowCtrl* row) {
    // The cell class, spacing and sizes go to the row before setNumChildren, which may create
    // cells and so needs them in place.
    row->setSpacing(mSpacing);
    row->setChildrenClassName(mBodyCellClassName);
    row->setTable(this);
    row->setChildrenExtents(mColumnWidths, mRowHeight);
    row->setNumChildren(S32(mColumnWidths.size()), mBodyCellClassName, mDataRowCellProfile);
    const Con::NumberText id{U32(row->getId())};
    const StringTableEntry proxy = internString("hiliteProxy", false);
    for (U32 i = 0; i < mColumnWidths.size(); ++i) {
        if (i >= row->size()) {
            Con::logErrorIn(Con::LogSystem::Gui,
                            "GuiTableCtrl::ensureNumberOfChildGroupingsInBody() - a gui cell "
                            "has been unexpectedly deleted");
            continue;
        }
        row->at(i)->setFieldByName(proxy, nullptr, id.text);
    }
}

void GuiTableCtrl::setChildrenExtents(const Vector<S32>* widths, S32 rowHeight) {
    // Negative sizes are raised to 0. Null widths keep the present columns, so a caller can change
    // the row height alone.
    mRowHeight = std::max(rowHeight, 0);
    if (widths) {
        // Built apart from mColumnWidths so that widths may point at that very vector without it
        // being changed while it is read.
        Vector<S32> copy;
        for (S32 width : *widths) {
            copy.pushBack(std::max(width, 0));
        }
        mColumnWidths = copy;
    }
    if (!mHeaderRow) {
        SimObjectPtr<GuiTableCtrl> self(this);
        // Set-up ends by calling script, so self must be tested before a member is touched.
        doGuiControlSetup();
        if (!self) {
            return; // deleted by its "initialize"
        }
    }
    if (GuiTableRowCtrl* header = getHeaderRow()) {
        header->setSpacing(mSpacing);
        header->setChildrenExtents(mColumnWidths, headerHeight());
        header->setNumChildren(S32(mColumnWidths.size()), HeaderCellClass, getHeaderCellProfile());
    }
    GuiArray2Ctrl* body = getBody();
    if (!body) {
        return;
    }
    for (S32 i = 0; i < S32(body->size()); ++i) {
        GuiTableRowCtrl* row = bodyRowAt(i);
        if (!row) {
            Con::logErrorIn(Con::LogSystem::Gui,
                            "GuiTableCtrl::setChildrenExtents() - invalid guiRow object");
            continue;
        }
        fitRowToColumns(row);
    }
    body->setSpacing(0);
    body->setChildrenExtent(1, Point2I(totalWidth(), mSpacing + mRowHeight));
    body->reseatChildren();
}

void GuiTableCtrl::reseatChildren() {
    // Works from top to bottom: the header's bottom edge sets the minimum height and the scroll's
    // top. A missing header is logged and its bottom taken as 0, while a missing body, container
    // or scroll ends the layout there.
    S32 headerBottom = 0;
    if (GuiTableRowCtrl* header = getHeaderRow()) {
        header->resize(Point2I(1, 0), header->getExtent());
        headerBottom = header->getPosition().y + header->getExtent().y;
    } else {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::reseatChildren() - header array doesn't exist");
    }
    if (!mBody) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::reseatChildren() - body array doesn't exist");
        return;
    }
    mBody->resize(Point2I(0, 0), mBody->getExtent());
    if (!mContainer) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::reseatChildren() - container doesn't exist");
        return;
    }
    const S32 headerWidth = mHeaderRow ? mHeaderRow->getExtent().x : 0;
    mContainer->resize(Point2I(1, 1), Point2I(headerWidth, mContainer->getExtent().y));
    mMinExtent.set(1, headerBottom + MinBodyHeight);
    // Must come before the scroll is sized, because the scroll's height is worked out from
    // mBounds.
    if (mBounds.extent.y < mMinExtent.y) {
        changeHeight(mMinExtent.y);
    }
    if (!mScroll) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::reseatChildren() - scroll doesn't exist");
        return;
    }
    // Takes the rest of the table: at 300 by 200 with the header ending at 24, that is 300 by 176
    // from y 24.
    mScroll->resize(Point2I(0, headerBottom),
                    Point2I(mBounds.extent.x, mBounds.extent.y - headerBottom));
}

// ---- Highlight -----------------------------------------------------------------------------

void GuiTableCtrl::raiseRowSelected(GuiTableRowCtrl* row, bool alreadyHilited, S32 clickCount) {
    // Script receives the row's id, its data index, whether it was highlighted already, and the
    // click count. Moving by arrow key to a new row that shows data index 7 sends the id, 7, 0 and
    // -1. A row without data sends -1 as its index.
    const DataTable::DataRow* data = row->getDataRow();
    const Con::NumberText rowId{U32(row->getId())};
    const Con::NumberText dataId{S32(data ? data->index : -1)};
    const Con::NumberText already{S32(alreadyHilited ? 1 : 0)};
    const Con::NumberText clicks{clickCount};
    Con::executeObjectMethod(this, 5, "onRowSelected", rowId.text, dataId.text, already.text,
                             clicks.text);
}

void GuiTableCtrl::hiliteRow(GuiTableRowCtrl* row, S32 clickCount) {
    if (!row) {
        return;
    }
    const bool already = row->isHilited();
    if (!already) {
        // The old row is released before mHilitedRow changes, so the table tracks one row at a
        // time.
        if (GuiTableRowCtrl* previous = getHilitedRow()) {
            unhiliteRow(previous);
        }
        mHilitedRow = row;
        if (GuiControlProfile* profile = getHilitedRowProfile()) {
            row->setProfile(profile);
        }
        scrollRowIntoView(row);
        row->onHilite(false);
    }
    // Once another row is chosen, the copy kept across a removal must not pull the
    // highlight back at the next refresh.
    if (mSavedRow && !(row->getDataRow() && row->getDataRow()->isEqual(mSavedRow.get()))) {
        mSavedRow.reset();
    }
    // Sent for a row that was highlighted before too, so script also sees a second click, with
    // already as 1. It stays last, as script may delete the row or the table.
    raiseRowSelected(row, already, clickCount);
}

void GuiTableCtrl::unhiliteRow(GuiTableRowCtrl* row) {
    if (!row || !row->isHilited()) {
        return;
    }
    if (GuiControlProfile* profile = getUnhilitedRowProfile()) {
        row->setProfile(profile);
    }
    // Cleared before onUnhilite, so code run from there finds no highlighted row. A different
    // tracked row is left alone, and mSavedRow is not touched.
    if (mHilitedRow.getObject() == row) {
        mHilitedRow = nullptr;
    }
    row->onUnhilite(false);
}

void GuiTableCtrl::moveHilite(S32 delta) {
    if (bodyRowCount() == 0) {
        return;
    }
    GuiTableRowCtrl* hilited = getHilitedRow();
    if (!hilited) {
        hiliteRow(bodyRowAt(0), -1);
        return;
    }
    // The limit is the data table's visible count, and a count of 0 must leave early because clamp
    // needs its lower bound no higher than its upper.
    const S32 shown = mDataTable ? mDataTable->getVisibleRowCount() : 0;
    if (shown <= 0) {
        return;
    }
    // With 10 visible rows, a step of 1 from index 9 stays at 9, and script is told again with
    // already as 1. If the body has no such row, bodyRowAt gives null and hiliteRow ignores it.
    const S32 index = std::clamp(hilited->getRowIndex() + delta, 0, shown - 1);
    hiliteRow(bodyRowAt(index), -1);
}

void GuiTableCtrl::saveHilitedRow() {
    GuiTableRowCtrl* hilited = getHilitedRow();
    const DataTable::DataRow* data = hilited ? hilited->getDataRow() : nullptr;
    // A highlight that is gone, or has no data, also clears the copy; a copy equal to the present
    // data is kept instead of being made again.
    if (!data) {
        mSavedRow.reset();
        return;
    }
    if (mSavedRow && data->isEqual(mSavedRow.get())) {
        return;
    }
    saveRow(*data);
}

void GuiTableCtrl::scrollRowIntoView(GuiTableRowCtrl* row) {
    GuiScrollCtrl* scroll = getScroll();
    if (!row || !scroll || !mBody) {
        return;
    }
    // The row's place in the container, which the scroll moves.
    const S32 top = mBody->getPosition().y + row->getPosition().y;
    // A view 100 high at scroll position 40 shows 40 to 140. A row from 130, 22 high with spacing
    // 2, ends at 154, so the scroll moves to 54.
    const S32 bottom = top + row->getExtent().y + mSpacing;
    const S32 viewTop = scroll->getScrollPosition().y;
    const S32 viewBottom = viewTop + scroll->getContentExtent().y;
    if (top < viewTop) {
        scroll->scrollTo(scroll->getScrollPosition().x, top);
    } else if (bottom > viewBottom) {
        scroll->scrollTo(scroll->getScrollPosition().x, bottom - scroll->getContentExtent().y);
    }
}

void GuiTableCtrl::onHeaderClicked(const char* columnName) {
    if (!mDataTable) {
        return;
    }
    // Sorting may run script that deletes the data table, hence the guard before the listeners are
    // updated, a separate step from the sort.
    SimObjectPtr<DataTable> table(mDataTable);
    table->doSort(columnName);
    if (table) {
        table->updateListeners();
    }
}

// ---- Input ---------------------------------------------------------------------------------

bool GuiTableCtrl::onWheelUp(const GuiEvent& event) {
    return mScroll ? mScroll->onWheelUp(event) : false;
}

bool GuiTableCtrl::onWheelDown(const GuiEvent& event) {
    return mScroll ? mScroll->onWheelDown(event) : false;
}

bool GuiTableCtrl::moveKey(const GuiEvent& event) {
    switch (event.keyCode) {
    case InputEvent::KeyLeft:
    case InputEvent::KeyUp:
        moveHilite(-1);
        return true;
    case InputEvent::KeyRight:
    case InputEvent::KeyDown:
        moveHilite(1);
        return true;
    default:
        return false;
    }
}

bool GuiTableCtrl::onKeyDown(const GuiEvent& event) {
    // Return reports the highlighted row again with a click count of 0, where arrow moves send -1.
    // The key is consumed even when no row is highlighted.
    if (event.keyCode == InputEvent::KeyReturn) {
        if (GuiTableRowCtrl* row = getHilitedRow()) {
            raiseRowSelected(row, row->isHilited(), 0);
        }
        return true;
    }
    if (moveKey(event)) {
        return true;
    }
    // Other keys go to script as modifier and key code. The table reports them as handled whatever
    // script does.
    const Con::NumberText modifier{S32(event.modifier)};
    const Con::NumberText key{S32(event.keyCode)};
    Con::executeObjectMethod(this, 3, "onKeyDown", modifier.text, key.text);
    return true;
}

bool GuiTableCtrl::onKeyUp(const GuiEvent&) {
    return true;
}

bool GuiTableCtrl::onKeyHeld(const GuiEvent& event) {
    // A held key repeats arrow moves but neither the Return report nor the script call.
    moveKey(event);
    return true;
}

// ---- Header cells --------------------------------------------------------------------------

void GuiTableCtrl::labelHeaderCells() {
    // Call this just while a data table is bound, as mDataTable is used directly. Column i belongs
    // to header child i; columns without a header cell are skipped.
    for (S32 i = 0; i < mDataTable->getColumnCount(); ++i) {
        const DataTable::ColumnRecord* column = mDataTable->getColumn(i);
        GuiTableHeaderCellCtrl* cell =
            mHeaderRow && i < S32(mHeaderRow->size())
                ? dynamic_cast<GuiTableHeaderCellCtrl*>(mHeaderRow->at(U32(i)))
                : nullptr;
        if (!cell) {
            continue;
        }
        // The internal name is what a click on the cell passes to the row; displayName serves as
        // the label.
        cell->setColumnName(column->internalName);
        if (GuiControlProfile* profile = getHeaderCellProfile()) {
            cell->setProfile(profile);
        }
        cell->setMLTextBoxTopMargin(mHeaderTextTopMargin);
        if (GuiTableHeaderCellButtonCtrl* button = cell->getButton()) {
            // An inactive button fails the mActive test in its onMouseUp, so columns that cannot
            // be sorted send no click.
            button->setActive(column->sortable != 0);
            if (GuiControlProfile* profile = getHeaderButtonProfile()) {
                button->setProfile(profile);
            }
        }
        if (GuiMLTextCtrl* text = cell->getText()) {
            if (GuiControlProfile* profile = getHeaderTextProfile()) {
                text->setProfile(profile);
            }
            const char* name = column->displayName ? column->displayName : "";
            text->setText(name, U32(std::strlen(name)), true);
        }
    }
}

GuiTableHeaderCellCtrl* GuiTableCtrl::getHeaderCell(S32 index) {
    if (!mDataTable) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTableCtrl::getHeaderCell() - must set data "
                                             "table prior to calling getHeaderCell");
        return nullptr;
    }
    // Asking for a cell before the header exists forces a refresh, with the columns marked as
    // changed so that they are set up. The refresh may run script, hence the guard.
    if (!mHeaderRow) {
        SimObjectPtr<GuiTableCtrl> self(this);
        mColumnsChanged = true;
        refreshFromTable();
        if (!self) {
            return nullptr;
        }
    }
    if (!mHeaderRow || index < 0 || index >= S32(mHeaderRow->size())) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::getHeaderCell() - index %d is out of bounds", index);
        return nullptr;
    }
    return dynamic_cast<GuiTableHeaderCellCtrl*>(mHeaderRow->at(U32(index)));
}

GuiTableHeaderCellCtrl* GuiTableCtrl::getHeaderCell(const char* columnName) {
    if (!mDataTable) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTableCtrl::getHeaderCell() - must set data "
                                             "table prior to calling getHeaderCell");
        return nullptr;
    }
    const S32 index = mDataTable->getColumnIndex(internString(columnName, false));
    if (index < 0) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "GuiTableCtrl::getHeaderCell() - column '%s' does not exist", columnName);
        return nullptr;
    }
    // The column exists in the data but may be newer than the header, so a refresh is run when the
    // header has too few cells. Both the table and its data binding are tested after that.
    if (!mHeaderRow || index >= S32(mHeaderRow->size())) {
        SimObjectPtr<GuiTableCtrl> self(this);
        mColumnsChanged = true;
        refreshFromTable();
        if (!self || !mDataTable) {
            return nullptr;
        }
    }
    return getHeaderCell(index);
}

void GuiTableCtrl::setHeaderTextTopMargin(S32 margin) {
    // Stored first, so labelHeaderCells can give the margin to header cells made later; existing
    // ones are updated here at once.
    mHeaderTextTopMargin = margin;
    if (!mHeaderRow) {
        return;
    }
    for (SimObject* member : *mHeaderRow) {
        auto* cell = dynamic_cast<GuiTableHeaderCellCtrl*>(member);
        if (!cell) {
            Con::logErrorIn(Con::LogSystem::Gui,
                            "GuiTableCtrl::getMLTextBoxTopMargin() - expecting object of type "
                            "GuiTableHeaderCellCtrl*");
            continue;
        }
        cell->setMLTextBoxTopMargin(margin);
    }
}

void GuiTableCtrl::setHeaderCellProfile(GuiControlProfile* profile) {
    // Null is ignored, so a set profile cannot be cleared this way. The value is kept for later
    // cells and applied now to those that exist.
    if (!profile) {
        return;
    }
    mHeaderCellProfile = profile;
    if (mHeaderRow) {
        for (SimObject* member : *mHeaderRow) {
            if (auto* cell = dynamic_cast<GuiTableHeaderCellCtrl*>(member)) {
                cell->setProfile(profile);
            }
        }
    }
}

void GuiTableCtrl::setHeaderButtonProfile(GuiControlProfile* profile) {
    if (!profile) {
        return;
    }
    mHeaderButtonProfile = profile;
    if (mHeaderRow) {
        for (SimObject* member : *mHeaderRow) {
            auto* cell = dynamic_cast<GuiTableHeaderCellCtrl*>(member);
            if (cell && cell->getButton()) {
                cell->getButton()->setProfile(profile);
            }
        }
    }
}

void GuiTableCtrl::setHeaderTextProfile(GuiControlProfile* profile) {
    if (!profile) {
        return;
    }
    // Works like the button profile: remembered for later labelling and set at once on the text
    // controls that exist.
    mHeaderTextProfile = profile;
    if (mHeaderRow) {
        for (SimObject* member : *mHeaderRow) {
            auto* cell = dynamic_cast<GuiTableHeaderCellCtrl*>(member);
            if (cell && cell->getText()) {
                cell->getText()->setProfile(profile);
            }
        }
    }
}
