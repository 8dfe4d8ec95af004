// GuiPopUpMenuCtrl: entries and schemes, the closed control, opening and placing the
// drop-down, closing it; the drop-down's text list and background.
#include "gui/guiPopUpMenuCtrl.h"

#include "console/consoleCall.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiBorders.h"
#include "gui/guiCanvas.h"
#include "gui/guiScrollCtrl.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CONOBJECT(GuiPopUpMenuCtrl);
IMPLEMENT_CONOBJECT(GuiPopUpTextListCtrl);
IMPLEMENT_CONOBJECT(GuiPopUpBackgroundCtrl);

namespace {

// Up to four integers "r g b a", each modulo 256; alpha 255 when missing.
ColorI parseSchemeColor(const char* text) {
    char copy[64];
    formatBuffer(copy, sizeof(copy), "%s", text ? text : "");
    S32 channels[4] = {0, 0, 0, 255};
    std::sscanf(copy, "%d %d %d %d", &channels[0], &channels[1], &channels[2], &channels[3]);
    return ColorI(U8(channels[0] & 0xff), U8(channels[1] & 0xff), U8(channels[2] & 0xff),
                  U8(channels[3] & 0xff));
}

} // namespace

// ---- The drop-down's list and background ---------------------------------------------------

ColorI GuiPopUpMenuCtrl::rowColor(U32 id, bool selected, bool mouseOver) const {
    for (const PopUpEntry& entry : mEntries) {
        if (U32(entry.id) != id) {
            continue;
        }
        for (const PopUpScheme& scheme : mSchemes) {
            if (entry.scheme != 0 && scheme.id == entry.scheme) {
                return selected ? scheme.fontColorSEL
                                : (mouseOver ? scheme.fontColorHL : scheme.fontColor);
            }
        }
        const GuiControlProfile* profile = getProfile();
        if (!profile) {
            break;
        }
        return profile->fontColors[selected    ? GuiControlProfile::ColorSEL
                                   : mouseOver ? GuiControlProfile::ColorHL
                                               : GuiControlProfile::BaseColor];
    }
    return ColorI(0, 0, 0, 1);
}

void GuiPopUpTextListCtrl::renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                                      bool mouseOver) {
    GFont* font = getFont();
    if (!mPopUp || !font || cell.y < 0 || cell.y >= S32(rowCount())) {
        return;
    }
    const Entry& row = entryAt(U32(cell.y));
    Draw2D::setTint(mPopUp->rowColor(row.id, selected, mouseOver).toColorF());
    GuiControlProfile* profile = mPopUp->getProfile();
    Draw2D::text(font, Point2I(offset.x + 4, offset.y), row.text.c_str(), nullptr, 0,
                 profile && profile->drawShadow);
}

bool GuiPopUpTextListCtrl::onKeyDown(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake || !mPopUp) {
        return true;
    }
    GuiPopUpMenuCtrl* popUp = mPopUp;
    const bool shift = (event.modifier & InputEvent::Shift) != 0;
    if (event.modifier == 0 || (shift && event.keyCode == InputEvent::KeyTab)) {
        switch (event.keyCode) {
        case InputEvent::KeyReturn:
        case InputEvent::KeySpace:
            popUp->closeDropDown(); // deletes this list
            return true;
        case InputEvent::KeyEscape:
            setSelectedCell(-1, -1);
            popUp->closeDropDown();
            return true;
        case InputEvent::KeyTab:
            // Closed; the canvas then moves the focus on from the pop-up.
            popUp->closeDropDown();
            return false;
        default:
            break;
        }
    }
    if (Parent::onKeyDown(event)) {
        return true;
    }
    GuiControlProfile* profile = popUp->getProfile();
    return !profile || profile->consumeKeyEvents;
}

void GuiPopUpTextListCtrl::onMouseDown(const GuiEvent& event) {
    SimObjectPtr<GuiPopUpTextListCtrl> self(this);
    Parent::onMouseDown(event);
    if (self && mPopUp) {
        mPopUp->closeDropDown();
    }
}

void GuiPopUpBackgroundCtrl::cancel() {
    if (mTextList) {
        mTextList->setSelectedCell(-1, -1);
    }
    if (mPopUp) {
        mPopUp->closeDropDown(); // deletes this background
    }
}

void GuiPopUpBackgroundCtrl::onMouseDown(const GuiEvent&) {
    cancel();
}

void GuiPopUpBackgroundCtrl::onRightMouseDown(const GuiEvent&) {
    cancel();
}

// ---- Entries -------------------------------------------------------------------------------

GuiPopUpMenuCtrl::GuiPopUpMenuCtrl() {
    mActive = true;
}

void GuiPopUpMenuCtrl::registerFields() {
    typedef GuiPopUpMenuCtrl C;
    Parent::registerFields();
    declareScalarField("maxPopupHeight", TypeS32, Offset(mMaxPopupHeight, C));
    declareScalarField("allowReverse", TypeBool, Offset(mAllowReverse, C));
}

bool GuiPopUpMenuCtrl::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    mSelectedIndex = -1;
    mReplaceText = true;
    return true;
}

void GuiPopUpMenuCtrl::addEntry(const char* text, S32 id, U16 scheme) {
    PopUpEntry entry;
    entry.text = std::string(text ? text : "").substr(0, MaxEntryText);
    entry.id = id;
    entry.scheme = scheme;
    mEntries.pushBack(entry);
    if (mIsOpen && mTextList) {
        mTextList->addEntry(U32(id), entry.text.c_str());
        onRowAdded();
    }
}

void GuiPopUpMenuCtrl::addScheme(S32 id, const char* fontColor, const char* fontColorHL,
                                 const char* fontColorSEL) {
    if (id == 0) {
        return;
    }
    for (U32 i = 0; i < mSchemes.size(); ++i) {
        if (mSchemes[i].id == id) {
            mSchemes.eraseAt(i);
            break;
        }
    }
    mSchemes.pushBack(PopUpScheme{id, parseSchemeColor(fontColor), parseSchemeColor(fontColorHL),
                                  parseSchemeColor(fontColorSEL)});
}

void GuiPopUpMenuCtrl::clear() {
    mEntries.clear();
    setText("");
    mSelectedIndex = -1;
    mReverseBase = 0;
}

void GuiPopUpMenuCtrl::sort() {
    std::sort(mEntries.begin(), mEntries.end(), [](const PopUpEntry& a, const PopUpEntry& b) {
        return stringCompareNoCase(a.text.c_str(), b.text.c_str()) < 0;
    });
}

S32 GuiPopUpMenuCtrl::getSelected() const {
    return mSelectedIndex >= 0 && mSelectedIndex < S32(mEntries.size())
               ? mEntries[U32(mSelectedIndex)].id
               : 0;
}

S32 GuiPopUpMenuCtrl::findText(const char* text) const {
    for (const PopUpEntry& entry : mEntries) {
        if (entry.text == (text ? text : "")) {
            return entry.id;
        }
    }
    return -1;
}

const char* GuiPopUpMenuCtrl::getTextById(S32 id) const {
    for (const PopUpEntry& entry : mEntries) {
        if (entry.id == id) {
            return entry.text.c_str();
        }
    }
    return "";
}

void GuiPopUpMenuCtrl::reportPick(S32 index, bool runCommand) {
    SimObjectPtr<GuiPopUpMenuCtrl> self(this);
    if (index < 0) {
        Con::executeObjectMethod(this, 1, "onCancel");
    } else {
        char id[16];
        formatBuffer(id, sizeof(id), "%d", mEntries[U32(index)].id);
        const std::string text = mEntries[U32(index)].text;
        Con::executeObjectMethod(this, 3, "onSelect", id, text.c_str());
    }
    if (self && runCommand && mConsoleCommand && *mConsoleCommand) {
        Con::evaluateScript(mConsoleCommand, false, nullptr);
    }
}

void GuiPopUpMenuCtrl::setSelected(S32 id) {
    for (U32 i = 0; i < mEntries.size(); ++i) {
        if (mEntries[i].id == id) {
            mSelectedIndex = S32(i);
            setText(mEntries[i].text.c_str());
            reportPick(S32(i), false);
            return;
        }
    }
    setText("");
    mSelectedIndex = -1;
    reportPick(-1, true);
}

void GuiPopUpMenuCtrl::setEnumContent(const char* className, const char* fieldName) {
    AbstractClassRep* rep = AbstractClassRep::classList();
    while (rep && stringCompareNoCase(rep->className(), className) != 0) {
        rep = rep->nextClass();
    }
    if (!rep) {
        Con::logWarning("failed to locate class rep for '%s'", className);
        return;
    }
    const AbstractClassRep::Field* field = nullptr;
    for (const AbstractClassRep::Field& candidate : rep->fieldList()) {
        if (candidate.fieldName && stringCompareNoCase(candidate.fieldName, fieldName) == 0) {
            field = &candidate;
            break;
        }
    }
    if (!field) {
        Con::logWarning("failed to locate field '%s' for class '%s'", fieldName, className);
        return;
    }
    if (field->type != TypeEnum || !field->enumTable) {
        Con::logWarning("field '%s' is not an enumeration for class '%s'", fieldName, className);
        return;
    }
    for (S32 i = 0; i < field->enumTable->count; ++i) {
        addEntry(field->enumTable->table[i].label, field->enumTable->table[i].index, 0);
    }
}

// ---- The closed control --------------------------------------------------------------------

void GuiPopUpMenuCtrl::render(const Point2I& offset, const RectI& updateRect) {
    GuiControlProfile* profile = getProfile();
    if (!profile) {
        return;
    }
    const RectI bounds(offset, mBounds.extent);
    if (mIsOpen) {
        drawBevelIn(bounds, *profile);
    } else {
        drawBevelOut(bounds, *profile);
    }
    GFont* font = profile->getFont();
    if (!font) {
        return;
    }
    const S32 width = S32(font->widthOf(mText));
    S32 x = 0;
    if (profile->justify == GuiControlProfile::RightJustify) {
        x = mBounds.extent.x - width;
    } else if (profile->justify == GuiControlProfile::CenterJustify) {
        x = (mBounds.extent.x - width) / 2;
    }
    const S32 y = S32(U32(mBounds.extent.y - S32(font->fontHeight)) / 2);
    Draw2D::setTint(profile->fontColors[GuiControlProfile::BaseColor].toColorF());
    Draw2D::text(font, Point2I(offset.x + x, offset.y + y), mText, profile->fontColors,
                 GuiControlProfile::FontColorCount - 1, profile->drawShadow);
}

void GuiPopUpMenuCtrl::onSleep() {
    Parent::onSleep();
    closeDropDown();
}

bool GuiPopUpMenuCtrl::onKeyDown(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake) {
        return Parent::onKeyDown(event);
    }
    if (event.modifier == 0 &&
        (event.keyCode == InputEvent::KeyReturn || event.keyCode == InputEvent::KeySpace ||
         event.keyCode == InputEvent::KeyUp || event.keyCode == InputEvent::KeyDown)) {
        onAction();
        return true;
    }
    return Parent::onKeyDown(event);
}

// ---- Opening and closing -------------------------------------------------------------------

void GuiPopUpMenuCtrl::buildDropDown() {
    GuiControlProfile* profile = getProfile();
    mTextList = new GuiPopUpTextListCtrl();
    mTextList->setPopUp(this);
    mTextList->setProfile(profile);
    mTextList->assignFieldByName("noDuplicates", "false");
    mScroll = new GuiScrollCtrl();
    mScroll->setProfile(profile);
    mScroll->assignFieldByName("hScrollBar", "AlwaysOff");
    mScroll->assignFieldByName("vScrollBar", "dynamic");
    mBackground = new GuiPopUpBackgroundCtrl();
    mBackground->setPopUp(this, mTextList);
    GuiCanvas* root = getRoot();
    mBackground->resize(Point2I(0, 0), root ? root->getExtent() : Point2I(0, 0));
}

void GuiPopUpMenuCtrl::reverseList() {
    mTextList->clear();
    for (S32 i = S32(mEntries.size()) - 1; i >= 0; --i) {
        mTextList->addEntry(U32(mEntries[U32(i)].id), mEntries[U32(i)].text.c_str());
    }
    const S32 count = S32(mEntries.size());
    if (mSelectedIndex >= 0) {
        mTextList->setSelectedCell(0, count - 1 - mSelectedIndex);
    }
    mReverseBase = count - 1;
}

void GuiPopUpMenuCtrl::onAction() {
    GuiCanvas* root = getRoot();
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    if (mIsOpen || !root || !font) {
        return;
    }
    buildDropDown();
    mReverseBase = 0;
    const S32 width = mBounds.extent.x;
    const S32 height = mBounds.extent.y;
    S32 widest = 0;
    for (const PopUpEntry& entry : mEntries) {
        widest = std::max(widest, S32(font->widthOf(entry.text.c_str())));
    }
    S32 listWidth = width;
    if (widest > width) {
        widest += 10;
        listWidth = widest;
    }
    const S32 fontHeight = S32(font->fontHeight);
    mTextList->setCellSize(Point2I(listWidth, fontHeight + 3));
    for (const PopUpEntry& entry : mEntries) {
        mTextList->addEntry(U32(entry.id), entry.text.c_str());
    }
    const Point2I corner = toCanvasPoint(Point2I(0, 0));
    const S32 canvasHeight = root->getExtent().y;
    const S32 below = canvasHeight - (corner.y + height) - 5;
    const auto listHeight = [&] {
        return S32(mTextList->rowCount()) * mTextList->getCellSize().y + 2;
    };
    S32 scrollHeight = listHeight();
    Point2I scrollAt(corner.x, corner.y + height);
    bool scrollToPick = false;
    if (below >= scrollHeight) {
        // fits below
    } else if (below >= corner.y - 5) {
        if (widest >= listWidth) {
            listWidth += 20;
        }
        mTextList->setCellSize(Point2I(listWidth, fontHeight + 2));
        scrollHeight = below;
        scrollToPick = true;
    } else {
        if (mAllowReverse) {
            reverseList();
        }
        const S32 above = corner.y - 5;
        scrollHeight = listHeight();
        if (above >= scrollHeight) {
            scrollAt.set(corner.x, corner.y - scrollHeight - 1);
        } else {
            if (widest >= listWidth) {
                listWidth += 20;
            }
            mTextList->setCellSize(Point2I(listWidth, fontHeight + 2));
            scrollAt.set(corner.x, 4);
            scrollHeight = above;
            scrollToPick = true;
        }
    }
    if (scrollAt.x + listWidth > root->getExtent().x && listWidth > width) {
        scrollAt.x -= listWidth - width;
    }
    mScroll->resize(scrollAt, Point2I(listWidth, scrollHeight));
    mTextList->addToSim();
    mScroll->addToSim();
    mBackground->addToSim();
    mScroll->addObject(mTextList);
    mBackground->addObject(mScroll);
    GuiControl* parent = getParent();
    root->pushDialog(mBackground, parent ? parent->getLayer() : 0);
    if (scrollToPick && mSelectedIndex >= 0) {
        const S32 row = mReverseBase > 0 ? S32(mEntries.size()) - 1 - mSelectedIndex
                                         : mSelectedIndex;
        mTextList->scrollCellVisible(0, row);
    }
    mTextList->becomeFirstResponder(false);
    mIsOpen = true;
}

void GuiPopUpMenuCtrl::closeDropDown() {
    if (!mIsOpen) {
        return;
    }
    const S32 row = mTextList ? mTextList->getSelectedCell().y : -1;
    S32 index = row;
    if (row != -1 && mReverseBase >= row) {
        index = mReverseBase - row;
    }
    if (index >= S32(mEntries.size())) {
        index = -1;
    }
    mSelectedIndex = index;
    if (index >= 0) {
        if (mReplaceText) {
            setText(mEntries[U32(index)].text.c_str());
        }
        setIntVariable(mEntries[U32(index)].id);
    }
    if (mTextList) {
        mTextList->releaseMouse();
    }
    mIsOpen = false;
    if (GuiCanvas* root = getRoot()) {
        root->popDialog(mBackground);
    }
    if (mBackground) {
        mBackground->deleteSelf(); // its scroll control and list go with it
    }
    mTextList = nullptr;
    mScroll = nullptr;
    mBackground = nullptr;
    becomeFirstResponder(false);
    reportPick(index, true);
}
