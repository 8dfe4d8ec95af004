// GuiTableRowCtrl's clicks, highlight and script methods.
#include "gui/guiTableRowCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "gui/guiTableCtrl.h"
#include "platform/platformString.h"

// Turns clicks on a row or its cells into a sort or a highlight, and swaps the row's profile as
// its state changes. Clicks go up to the table, while onHilite and onUnhilite change this row
// alone, both through applyHilite. mChanging keeps an unforced call from starting a second change
// inside one under way.
IMPLEMENT_CONOBJECT(GuiTableRowCtrl);

GuiTableCtrl* GuiTableRowCtrl::getTable() const {
    return mTable.getObject();
}

// The profiles are taken once, at linking; a later change on the table arrives through
// setRowProfiles.
void GuiTableRowCtrl::setTable(GuiTableCtrl* table) {
    mTable = table;
    if (table) {
        setRowProfiles(table->getHilitedRowProfile(), table->getUnhilitedRowProfile());
    }
}

void GuiTableRowCtrl::setRowProfiles(GuiControlProfile* hilited, GuiControlProfile* unhilited) {
    mHilitedProfile = hilited;
    mUnhilitedProfile = unhilited;
}

void GuiTableRowCtrl::onMouseDown(const GuiEvent& event) {
    // Only a press on the row itself, between its cells, lands here.
    onCellClicked(event, "");
}

void GuiTableRowCtrl::onCellClicked(const GuiEvent& event, const char* columnName) {
    GuiTableCtrl* table = getTable();
    if (!table) {
        onHilite(false);
        return;
    }
    if (table->getHeaderRow() == this) {
        // A press between header cells arrives with an empty name, which clears the sort column.
        table->onHeaderClicked(columnName);
        return;
    }
    table->hiliteRow(this, event.mouseClickCount);
}

void GuiTableRowCtrl::applyHilite(bool hilited, bool force) {
    const bool wasChanging = mChanging;
    mChanging = true;
    GuiControlProfile* profile = hilited ? getHilitedProfile() : getUnhilitedProfile();
    // Without a profile the row keeps its look, but its state still changes below.
    if (profile) {
        // A profile set here takes effect at once: a woken control swaps its reference.
        setProfile(profile);
        markDirty();
    }
    mHilited = hilited;
    // A forced call can be nested in another change, so it puts back the flag it found. An
    // unforced one only starts with the flag clear.
    mChanging = force ? wasChanging : false;
}

void GuiTableRowCtrl::onHilite(bool force) {
    if (!force && (mHilited || mChanging)) {
        return;
    }
    applyHilite(true, force);
}

void GuiTableRowCtrl::onUnhilite(bool force) {
    if (!force && (!mHilited || mChanging)) {
        return;
    }
    applyHilite(false, force);
}

// ---- Script methods ------------------------------------------------------------------------

namespace {

const char* profileId(GuiControlProfile* profile) {
    return profile ? Con::formatReturnText(16, "%u", U32(profile->getId())) : "";
}

} // namespace

ConsoleMethod(GuiTableRowCtrl, getRowHilitedProfile, const char*, 2, 2, "") {
    return profileId(object->getHilitedProfile());
}

ConsoleMethod(GuiTableRowCtrl, getRowUnhilitedProfile, const char*, 2, 2, "") {
    return profileId(object->getUnhilitedProfile());
}

ConsoleMethod(GuiTableRowCtrl, onHilite, void, 2, 3, "") {
    object->onHilite(argc > 2 && stringToBool(argv[2]));
}

ConsoleMethod(GuiTableRowCtrl, onUnhilite, void, 2, 3, "") {
    object->onUnhilite(argc > 2 && stringToBool(argv[2]));
}

ConsoleMethod(GuiTableRowCtrl, isHilited, bool, 2, 2, "") {
    return object->isHilited();
}
