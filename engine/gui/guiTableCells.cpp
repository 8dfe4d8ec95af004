// The table's header cells with their buttons, and its text and picture body cells.
#include "gui/guiTableCells.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/consoleTypes.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "gui/dataTable.h"
#include "gui/guiBitmapCtrl.h"
#include "gui/guiMLTextCtrl.h"
#include "gui/guiTableCtrl.h"
#include "gui/guiTableRowCtrl.h"
#include "platform/platformString.h"

#include <cstring>

// Makes, places and fills the controls inside a table's header and body cells. A header cell
// creates its button and text control when it is added; a completed click runs from the button to
// the cell, then to the row with the column's name. A body cell works in two steps: initialize
// creates or shows the control for the stored type, and setValue then fills that control, doing
// nothing while it is missing. Type names are interned strings compared by pointer, so both sides
// of a comparison must come from internString. Child controls are held through SimObjectPtr, as
// script may delete them.
IMPLEMENT_CONOBJECT(GuiTableHeaderCellButtonCtrl);
IMPLEMENT_CONOBJECT(GuiTableHeaderCellCtrl);
IMPLEMENT_CONOBJECT(GuiTableBodyCellCtrl);

namespace {

// Shown in an image cell while script fetches the picture of a web address.
constexpr const char* PlaceholderBitmap = "platform/client/ui/wlp/wlp_profile_default";
// fitInParent's mode for pictures: kept whole, against the cell's far edges.
constexpr S32 FitAlign = 1;

const char* guiTableCellsIdText(const SimObject* object) {
    return object ? Con::formatReturnText(16, "%u", U32(object->getId())) : "";
}

// The count handed to executeObjectMethod includes the method name, hence 2 for one argument. A
// null argument is sent as id 0.
void raise(SimObject* object, const char* method, const SimObject* argument) {
    const Con::NumberText id{argument ? U32(argument->getId()) : 0u};
    Con::executeObjectMethod(object, 2, method, id.text);
}

} // namespace

// ---- Header cell button --------------------------------------------------------------------

void GuiTableHeaderCellButtonCtrl::setHeaderCell(GuiTableHeaderCellCtrl* cell) {
    mHeaderCell = cell;
}

void GuiTableHeaderCellButtonCtrl::onMouseUp(const GuiEvent& event) {
    // Read before the parent's handler runs, since that may clear the pressed state. A menu button
    // is left out, so its release does not reach the header cell.
    const bool completesClick = mActive && mDepressed && mButtonType != MenuButton;
    SimObjectPtr<GuiTableHeaderCellButtonCtrl> self(this);
    Parent::onMouseUp(event);
    // The parent's handler may run script that deletes the button, so members are out of reach
    // until self has been tested.
    if (!self || !completesClick) {
        return;
    }
    // A button without an assigned cell falls back on its parent, and the cast drops the click
    // when that is no header cell.
    GuiControl* holder = mHeaderCell ? mHeaderCell.getObject() : getParent();
    if (auto* cell = dynamic_cast<GuiTableHeaderCellCtrl*>(holder)) {
        cell->onButtonClicked(event);
    }
}

// ---- Header cell ---------------------------------------------------------------------------

void GuiTableHeaderCellCtrl::registerFields() {
    typedef GuiTableHeaderCellCtrl C;
    Parent::registerFields();
    beginFieldGroup("GuiTableHeaderCell");
    declareScalarField("MLTextBoxTopMargin", TypeS32, Offset(mMLTextBoxTopMargin, C));
    endFieldGroup("GuiTableHeaderCell");
}

GuiTableHeaderCellCtrl::GuiTableHeaderCellCtrl() : mColumnName(internString("", false)) {}

bool GuiTableHeaderCellCtrl::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    GuiControl* button =
        GuiTableCtrl::createBasicChild("GuiTableHeaderCellButtonCtrl", nullptr, nullptr, nullptr);
    mButton = dynamic_cast<GuiTableHeaderCellButtonCtrl*>(button);
    if (mButton) {
        mButton->resize(Point2I(0, 0), mBounds.extent);
        mButton->setSizing(HorizResizeWidth, VertResizeHeight);
        mButton->setText("");
        mButton->setHeaderCell(this);
        addObject(mButton);
    }
    mText = GuiTableCtrl::createBasicChild("GuiMLTextCtrl", nullptr, nullptr, nullptr);
    if (mText) {
        mText->setSizing(HorizResizeWidth, VertResizeHeight);
        addObject(mText);
        placeText();
    }
    // A missing button or text control does not fail the add; getButton and getText then return
    // null, and their callers test for it.
    return true;
}

GuiMLTextCtrl* GuiTableHeaderCellCtrl::getText() const {
    return dynamic_cast<GuiMLTextCtrl*>(mText.getObject());
}

void GuiTableHeaderCellCtrl::placeText() {
    if (mText) {
        // With a 120 by 24 cell and a margin of 4, the text sits at (0, 4) and measures 120 by 20.
        mText->resize(Point2I(0, mMLTextBoxTopMargin),
                      Point2I(mBounds.extent.x, mBounds.extent.y - mMLTextBoxTopMargin));
    }
}

void GuiTableHeaderCellCtrl::setMLTextBoxTopMargin(S32 margin) {
    mMLTextBoxTopMargin = margin;
    placeText();
}

void GuiTableHeaderCellCtrl::onButtonClicked(const GuiEvent& event) {
    if (auto* row = dynamic_cast<GuiTableRowCtrl*>(getParent())) {
        row->onCellClicked(event, mColumnName);
    }
}

// ---- Body cell -----------------------------------------------------------------------------

GuiTableBodyCellCtrl::GuiTableBodyCellCtrl() : mCellType(internString("", false)) {}

GuiBitmapCtrl* GuiTableBodyCellCtrl::getBitmapCtrl() const {
    return dynamic_cast<GuiBitmapCtrl*>(mBitmap.getObject());
}

GuiMLTextCtrl* GuiTableBodyCellCtrl::getMLTextCtrl() const {
    return dynamic_cast<GuiMLTextCtrl*>(mText.getObject());
}

void GuiTableBodyCellCtrl::setCellTypeForColumn(S32 columnType) {
    mCellType = internString(columnType == DataTable::ImageColumn ? "image" : "text", false);
}

bool GuiTableBodyCellCtrl::showsColumnType(S32 columnType) const {
    return mCellType ==
           internString(columnType == DataTable::ImageColumn ? "image" : "text", false);
}

// A null type keeps the one already stored, for instance by setCellTypeForColumn. An empty or
// unknown type leaves mNeedsInitialization as it was, so a new cell still reports that it needs
// set-up.
void GuiTableBodyCellCtrl::initialize(const char* type) {
    if (type) {
        mCellType = internString(type, false);
    }
    if (!*mCellType) {
        Con::logWarningIn(Con::LogSystem::Gui,
                          "GuiTableBodyCellCtrl::initialize() - null or empty cell type");
        return;
    }
    const bool text = mCellType == internString("text", false);
    if (!text && mCellType != internString("image", false)) {
        Con::logWarningIn(Con::LogSystem::Gui,
                          "GuiTableBodyCellCtrl::initialize() - unknown cell type %s", mCellType);
        return;
    }
    // Cleared first: the set-up's script callback may delete the cell.
    mNeedsInitialization = false;
    if (text) {
        initializeForTextCell();
    } else {
        initializeForImageCell();
    }
}

// The unused control is hidden rather than deleted, so a cell that switches type and back reuses
// it, and script's set-up call runs once per control created.
void GuiTableBodyCellCtrl::initializeForTextCell() {
    if (mBitmap) {
        mBitmap->setVisible(false);
    }
    if (mText) {
        mText->setVisible(true);
        return;
    }
    auto* text = dynamic_cast<GuiMLTextCtrl*>(
        GuiTableCtrl::createBasicChild("GuiMLTextCtrl", nullptr, nullptr, nullptr));
    if (!text) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTableBodyCellCtrl::initializeForTextCell() - "
                                             "could not instantiate GuiMLTextCtrl");
        return;
    }
    // Stored before the script call, so that a handler asking for getMLTextCtrl already finds it.
    mText = text;
    text->resize(Point2I(0, 0), mBounds.extent);
    text->setSizing(HorizResizeWidth, VertResizeHeight);
    text->setAutoDetectLinks(false);
    addObject(text);
    // Kept last because the handler may delete this cell; nothing here touches a member
    // afterwards.
    raise(this, "doSetupBodyCellForText", text);
}

void GuiTableBodyCellCtrl::initializeForImageCell() {
    if (mText) {
        mText->setVisible(false);
    }
    if (mBitmap) {
        mBitmap->setVisible(true);
        return;
    }
    auto* bitmap = dynamic_cast<GuiBitmapCtrl*>(
        GuiTableCtrl::createBasicChild("GuiBitmapCtrl", nullptr, nullptr, nullptr));
    if (!bitmap) {
        Con::logErrorIn(Con::LogSystem::Gui, "GuiTableBodyCellCtrl::initializeForImageCell() - "
                                             "could not instantiate GuiBitmapCtrl");
        return;
    }
    mBitmap = bitmap;
    bitmap->resize(Point2I(0, 0), mBounds.extent);
    bitmap->setSizing(HorizResizeWidth, VertResizeHeight);
    // Same value as FitAlign, given as field text; change both together so later fits agree with
    // the field.
    bitmap->setFieldByName(internString("fitInParentAlign", false), nullptr, "1");
    addObject(bitmap);
    raise(this, "doSetupBodyCellForImage", bitmap);
}

void GuiTableBodyCellCtrl::setValue(const char* value) {
    if (!value) {
        value = "";
    }
    if (mCellType == internString("text", false)) {
        if (GuiMLTextCtrl* text = getMLTextCtrl()) {
            text->setText(value, U32(std::strlen(value)), true);
        }
    } else if (mCellType == internString("image", false)) {
        setImageValue(value);
    }
}

void GuiTableBodyCellCtrl::setImageValue(const char* value) {
    GuiBitmapCtrl* bitmap = getBitmapCtrl();
    if (!bitmap) {
        return;
    }
    SimObjectPtr<GuiBitmapCtrl> alive(bitmap);
    // The text may not outlive a script call.
    const bool empty = !*value;
    // The test covers four letters without regard to case, so "HTTPS" addresses take the script
    // path, and so does a bitmap name that begins with "http".
    if (stringCompareNoCaseN(value, "http", 4) != 0) {
        bitmap->setBitmap(value, true);
        bitmap->fitInParent(FitAlign);
    } else {
        // The placeholder goes in just when no bitmap is set, so a cell that already has a picture
        // keeps it while the new one is fetched.
        if (!*bitmap->getBitmap()) {
            bitmap->setBitmap(PlaceholderBitmap, true);
            bitmap->fitInParent(FitAlign);
        }
        // Script fetches the picture and applies it to the control.
        Con::executeObjectMethod(bitmap, 2, "downloadAndApplyBitmap", value);
    }
    // Fits once more because script may have applied a picture of another size during the call;
    // alive covers a control deleted by that script.
    if (alive && !empty) {
        bitmap->fitInParent(FitAlign);
    }
}

// ---- Script methods ------------------------------------------------------------------------

ConsoleMethod(GuiTableHeaderCellCtrl, getButtonCtrl, const char*, 2, 2, "") {
    return guiTableCellsIdText(object->getButton());
}

ConsoleMethod(GuiTableHeaderCellCtrl, getMLTextCtrl, const char*, 2, 2, "") {
    return guiTableCellsIdText(object->getText());
}

ConsoleMethod(GuiTableBodyCellCtrl, getBitmapCtrl, const char*, 2, 2, "") {
    // Returns an id also while the picture control is hidden behind text; the result is empty
    // until an image set-up has created it.
    return guiTableCellsIdText(object->getBitmapCtrl());
}

ConsoleMethod(GuiTableBodyCellCtrl, getMLTextCtrl, const char*, 2, 2, "") {
    return guiTableCellsIdText(object->getMLTextCtrl());
}
