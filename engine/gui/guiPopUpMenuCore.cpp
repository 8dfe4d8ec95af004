// PopUpMenuCore: entries and schemes, opening and placing the drop-down, closing it.
#include "gui/guiPopUpMenuCore.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "core/log.h"
#include "dgl/gFont.h"
#include "gui/guiCanvas.h"
#include "gui/guiPopUpMenuCtrl.h"
#include "gui/guiScrollCtrl.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstdio>

namespace {

// Up to four integers "r g b a", each modulo 256; alpha 255 when missing.
ColorI parseSchemeColor(const char* text) {
    char copy[64];
    formatBuffer(copy, sizeof(copy), "%s", text ? text : "");
    // Channels that sscanf can't read keep these defaults, so "255 128" gives 255, 128, 0, 255,
    // and null or empty text gives opaque black.
    S32 channels[4] = {0, 0, 0, 255};
    std::sscanf(copy, "%d %d %d %d", &channels[0], &channels[1], &channels[2], &channels[3]);
    // The mask wraps values instead of clamping them: 300 becomes 44 and -1 becomes 255.
    return ColorI(U8(channels[0] & 0xff), U8(channels[1] & 0xff), U8(channels[2] & 0xff),
                  U8(channels[3] & 0xff));
}

} // namespace

GuiControlProfile* PopUpMenuCore::popUpProfile() const {
    return mHost.getProfile();
}

ColorI PopUpMenuCore::rowColor(U32 id, bool selected, bool mouseOver) const {
    // The row is looked up by id, not by position, so the colours hold in a reversed list too.
    // Entries sharing an id all take the colours of the first one.
    for (const PopUpEntry& entry : mEntries) {
        if (U32(entry.id) != id) {
            continue;
        }
        for (const PopUpScheme& scheme : mSchemes) {
            // Scheme 0 on an entry means no scheme. An entry whose scheme id was never added falls
            // through to the profile's colours.
            if (entry.scheme != 0 && scheme.id == entry.scheme) {
                return selected ? scheme.fontColorSEL
                                : (mouseOver ? scheme.fontColorHL : scheme.fontColor);
            }
        }
        const GuiControlProfile* profile = popUpProfile();
        if (!profile) {
            break;
        }
        return profile->fontColors[selected    ? GuiControlProfile::ColorSEL
                                   : mouseOver ? GuiControlProfile::ColorHL
                                               : GuiControlProfile::BaseColor];
    }
    // Reached when no entry has the id, or when the host has no profile.
    return ColorI(0, 0, 0, 1);
}

// ---- Entries -------------------------------------------------------------------------------

void PopUpMenuCore::addEntry(const char* text, S32 id, U16 scheme) {
    PopUpEntry entry;
    // The text is cut to 255 bytes before it is stored, so the entry and its row in an open list
    // show the same string. Null becomes empty text.
    entry.text = std::string(text ? text : "").substr(0, MaxEntryText);
    entry.id = id;
    entry.scheme = scheme;
    mEntries.pushBack(entry);
    // An open list gets the row at its end, even when it is reversed; closeDropDown allows for
    // that when it turns the row back into an index.
    if (mIsOpen && mTextList) {
        mTextList->addEntry(U32(id), entry.text.c_str());
        onRowAdded();
    }
}

void PopUpMenuCore::addScheme(S32 id, const char* fontColor, const char* fontColorHL,
                              const char* fontColorSEL) {
    // Id 0 can't be used, since rowColor reads a 0 on an entry as having no scheme.
    if (id == 0) {
        return;
    }
    // Removing the old scheme first keeps ids unique, which lets this loop stop at the first
    // match.
    for (U32 i = 0; i < mSchemes.size(); ++i) {
        if (mSchemes[i].id == id) {
            mSchemes.eraseAt(i);
            break;
        }
    }
    mSchemes.pushBack(PopUpScheme{id, parseSchemeColor(fontColor), parseSchemeColor(fontColorHL),
                                  parseSchemeColor(fontColorSEL)});
}

void PopUpMenuCore::clear() {
    // Only the entries and the pick go; the schemes stay for entries added later.
    mEntries.clear();
    setPopUpText("");
    mSelectedIndex = -1;
    mReverseBase = 0;
}

void PopUpMenuCore::sort() {
    std::sort(mEntries.begin(), mEntries.end(), [](const PopUpEntry& a, const PopUpEntry& b) {
        // Texts that differ only in case compare equal, and std::sort leaves the order among them
        // unspecified.
        return stringCompareNoCase(a.text.c_str(), b.text.c_str()) < 0;
    });
}

S32 PopUpMenuCore::getSelected() const {
    // The bounds check covers an index left over from a longer list. The 0 returned for no pick is
    // also a valid entry id.
    return mSelectedIndex >= 0 && mSelectedIndex < S32(mEntries.size())
               ? mEntries[U32(mSelectedIndex)].id
               : 0;
}

S32 PopUpMenuCore::findText(const char* text) const {
    for (const PopUpEntry& entry : mEntries) {
        // The match is exact, including case, unlike the comparison in sort. The result is the
        // first match's id, not its position.
        if (entry.text == (text ? text : "")) {
            return entry.id;
        }
    }
    return -1;
}

const char* PopUpMenuCore::getTextById(S32 id) const {
    // The pointer leads into the entry's own string, so it holds only until the entries are next
    // changed.
    for (const PopUpEntry& entry : mEntries) {
        if (entry.id == id) {
            return entry.text.c_str();
        }
    }
    return "";
}

void PopUpMenuCore::reportPick(S32 index, bool runCommand) {
    // The callback may delete the host. The guarded pointer then turns null, and the command is
    // skipped instead of being read from a dead control.
    SimObjectPtr<GuiControl> host(&mHost);
    if (index < 0) {
        Con::executeObjectMethod(&mHost, 1, "onCancel");
    } else {
        // Id and text are copied before the call, because the script may clear or reorder mEntries
        // while it runs.
        const Con::NumberText id{S32(mEntries[U32(index)].id)};
        const std::string text = mEntries[U32(index)].text;
        Con::executeObjectMethod(&mHost, 3, "onSelect", id.text, text.c_str());
    }
    const char* command = host ? mHost.getCommand() : nullptr;
    if (runCommand && command && *command) {
        Con::evaluateScript(command, false, nullptr);
    }
}

void PopUpMenuCore::setSelected(S32 id) {
    // With duplicate ids the first entry is picked. A match reports onSelect without running the
    // host's command, while an unknown id empties the text, reports onCancel and does run it.
    for (U32 i = 0; i < mEntries.size(); ++i) {
        if (mEntries[i].id == id) {
            mSelectedIndex = S32(i);
            setPopUpText(mEntries[i].text.c_str());
            reportPick(S32(i), false);
            return;
        }
    }
    setPopUpText("");
    mSelectedIndex = -1;
    reportPick(-1, true);
}

void PopUpMenuCore::setEnumContent(const char* className, const char* fieldName) {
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
    // The type alone isn't enough: the loop below needs a table to read.
    if (field->type != TypeEnum || !field->enumTable) {
        Con::logWarning("field '%s' is not an enumeration for class '%s'", fieldName, className);
        return;
    }
    // Labels join the entries already there. Each id is the value stored in the enum table, not
    // the position, so setSelected and getSelected work in enum values.
    for (S32 i = 0; i < field->enumTable->count; ++i) {
        addEntry(field->enumTable->table[i].label, field->enumTable->table[i].index, 0);
    }
}

// ---- Opening and closing -------------------------------------------------------------------

void PopUpMenuCore::buildDropDown() {
    // No outer frame is made here, so the scroll control stays the placed frame, and list and
    // scroll control share the host's profile.
    buildDropDownWith(new GuiPopUpTextListCtrl(), new GuiPopUpBackgroundCtrl(), popUpProfile());
}

void PopUpMenuCore::buildDropDownWith(GuiPopUpTextListCtrl* list,
                                      GuiPopUpBackgroundCtrl* background,
                                      GuiControlProfile* scrollProfile) {
    mTextList = list;
    mTextList->setPopUp(this);
    mTextList->setProfile(popUpProfile());
    // Entries with equal text must each keep a row, because closeDropDown turns a row number
    // straight into an entry index.
    mTextList->assignFieldByName("noDuplicates", "false");
    mScroll = new GuiScrollCtrl();
    mScroll->setProfile(scrollProfile);
    mScroll->assignFieldByName("hScrollBar", "AlwaysOff");
    mScroll->assignFieldByName("vScrollBar", "dynamic");
    mFrame = mScroll;
    mBackground = background;
    mBackground->setPopUp(this, mTextList);
    GuiCanvas* root = mHost.getRoot();
    // The background spans the whole canvas so that a press beside the list lands on it and
    // cancels.
    mBackground->resize(Point2I(0, 0), root ? root->getExtent() : Point2I(0, 0));
}

void PopUpMenuCore::reverseList() {
    mTextList->clear();
    for (S32 i = S32(mEntries.size()) - 1; i >= 0; --i) {
        mTextList->addEntry(U32(mEntries[U32(i)].id), mEntries[U32(i)].text.c_str());
    }
    const S32 count = S32(mEntries.size());
    if (mSelectedIndex >= 0) {
        // The pick moves with its entry: with five entries, index 1 is now at row 3.
        mTextList->setSelectedCell(0, count - 1 - mSelectedIndex);
    }
    // A row maps back to an entry as base minus row; five entries give a base of 4.
    mReverseBase = count - 1;
}

void PopUpMenuCore::openDropDown() {
    GuiCanvas* root = mHost.getRoot();
    GuiControlProfile* profile = popUpProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    // A second open is ignored, and without a canvas or a font there is nothing to place or
    // measure. Returning before buildDropDown means no controls have been made yet.
    if (mIsOpen || !root || !font) {
        return;
    }
    buildDropDown();
    // Drops the base left by an earlier reversed opening; reverseList sets it again if this one is
    // reversed.
    mReverseBase = 0;
    const S32 width = mHost.getExtent().x;
    const S32 height = mHost.getExtent().y;
    S32 widest = 0;
    for (const PopUpEntry& entry : mEntries) {
        widest = std::max(widest, S32(font->widthOf(entry.text.c_str())));
    }
    S32 listWidth = width;
    // The list is at least as wide as the host and grows for longer text: a 100 pixel host with
    // 130 pixel text gets a 140 pixel list.
    if (widest > width) {
        widest += 10;
        listWidth = widest;
    }
    const S32 fontHeight = S32(font->fontHeight);
    mTextList->setCellSize(Point2I(listWidth, fontHeight + 3));
    for (const PopUpEntry& entry : mEntries) {
        mTextList->addEntry(U32(entry.id), entry.text.c_str());
    }
    const Point2I corner = mHost.toCanvasPoint(Point2I(0, 0));
    const S32 canvasHeight = root->getExtent().y;
    // On a 600 pixel canvas, a 20 pixel high host at y 100 has 600 - 120 - 5 = 475 pixels below
    // it. With mAllowOffscreen its position is left out, giving 575, so the list may run past the
    // bottom edge.
    const S32 below = mAllowOffscreen ? canvasHeight - height - 5
                                      : canvasHeight - (corner.y + height) - 5;
    const auto listHeight = [&] {
        return S32(mTextList->rowCount()) * mTextList->getCellSize().y + 2;
    };
    // A list too tall for the room it gets is cut to that room and scrolls to the pick.
    const auto shrinkTo = [&](S32 room) {
        // True after the widening above, where both are equal, or when the text exactly fills the
        // host: 140 becomes 160. The change reaches the final placement because listWidth is
        // captured by reference.
        if (widest >= listWidth) {
            listWidth += 20;
        }
        mTextList->setCellSize(Point2I(listWidth, fontHeight + 2));
        return room;
    };
    S32 frameHeight = listHeight();
    Point2I frameAt(corner.x, corner.y + height);
    bool scrollToPick = false;
    if (below >= frameHeight) {
        // fits below
    } else if (mAllowOffscreen || below >= corner.y - 5) {
        // Below is kept when it has at least as much room as above. With a 600 pixel canvas and a
        // 20 pixel host at y 250 there are 325 pixels below and 245 above, so a 400 pixel list is
        // cut to 325.
        frameHeight = shrinkTo(below);
        scrollToPick = true;
    } else {
        if (mAllowReverse) {
            // Reversing puts the first entry at the bottom, next to the host.
            reverseList();
        }
        const S32 above = corner.y - 5;
        frameHeight = listHeight();
        if (above >= frameHeight) {
            // One pixel is left between list and host: a 172 pixel list over a host at y 500
            // starts at 327 and ends at 499.
            frameAt.set(corner.x, corner.y - frameHeight - 1);
        } else {
            frameHeight = shrinkTo(above);
            // The cut list runs from y 4 down to one pixel above the host: at y 500 it is 495 high
            // and ends at 499.
            frameAt.set(corner.x, 4);
            scrollToPick = true;
        }
    }
    // Only a list wider than its host is moved, so that their right edges line up: a 140 pixel
    // list for a 100 pixel host at x 700 on an 800 pixel canvas moves to 660.
    if (frameAt.x + listWidth > root->getExtent().x && listWidth > width) {
        frameAt.x -= listWidth - width;
    }
    mFrame->resize(frameAt, Point2I(listWidth, frameHeight));
    // Each control is registered before it is put into its parent, and the finished tree is pushed
    // as one dialog.
    mTextList->addToSim();
    mScroll->addToSim();
    if (mFrame != mScroll) {
        // The scroll control is inset by the frame's margin: a 200 by 100 frame holds one of 196
        // by 96.
        mScroll->resize(Point2I(2, 2), Point2I(listWidth - 4, frameHeight - 4));
        mFrame->addToSim();
        mFrame->addObject(mScroll);
    }
    mBackground->addToSim();
    mScroll->addObject(mTextList);
    mBackground->addObject(mFrame);
    GuiControl* parent = mHost.getParent();
    SimObjectPtr<GuiPopUpTextListCtrl> list(mTextList);
    root->pushDialog(mBackground, parent ? parent->getLayer() : 0);
    if (!list) {
        // A frame that failed to wake was deleted with the list: nothing to open.
        root->popDialog(mBackground);
        mBackground->deleteSelf();
        mTextList = nullptr;
        mScroll = nullptr;
        mFrame = nullptr;
        mBackground = nullptr;
        return;
    }
    if (scrollToPick && mSelectedIndex >= 0) {
        // A base above 0 means a reversed list of two or more; with a single entry both formulas
        // give row 0.
        const S32 row = mReverseBase > 0 ? S32(mEntries.size()) - 1 - mSelectedIndex
                                         : mSelectedIndex;
        mTextList->scrollCellVisible(0, row);
    }
    // The list takes the focus so that Return, Escape and Tab reach its onKeyDown.
    mTextList->becomeFirstResponder(false);
    // Set last: until here closeDropDown returns at once, so it can't tear down a half-built
    // drop-down.
    mIsOpen = true;
}

void PopUpMenuCore::closeDropDown() {
    if (!mIsOpen) {
        return;
    }
    const S32 row = mTextList ? mTextList->getSelectedCell().y : -1;
    S32 index = row;
    // In a reversed list of five (base 4), row 3 is entry 1, while a row added since opening, such
    // as row 5, lies past the base and keeps its number. Unreversed, the base is 0 and only row 0
    // passes, giving 0 again.
    if (row != -1 && mReverseBase >= row) {
        index = mReverseBase - row;
    }
    // Script may have cleared the entries while the list was open; a row with no entry left counts
    // as a cancel.
    if (index >= S32(mEntries.size())) {
        index = -1;
    }
    mSelectedIndex = index;
    if (index >= 0) {
        // With mReplaceText off the shown text stays, but the pick and the host's variable still
        // change.
        if (mReplaceText) {
            setPopUpText(mEntries[U32(index)].text.c_str());
        }
        mHost.setIntVariable(mEntries[U32(index)].id);
    }
    if (mTextList) {
        mTextList->releaseMouse();
    }
    // Cleared before the dialog is popped, so a nested closeDropDown returns at once instead of
    // deleting twice.
    mIsOpen = false;
    if (GuiCanvas* root = mHost.getRoot()) {
        root->popDialog(mBackground);
    }
    if (mBackground) {
        mBackground->deleteSelf(); // the frame, scroll control and list go with it
    }
    mTextList = nullptr;
    mScroll = nullptr;
    mFrame = nullptr;
    mBackground = nullptr;
    mHost.becomeFirstResponder(false);
    // Last on purpose: the script may reopen the drop-down or delete the host, so the state must
    // be settled and no member may be touched afterwards.
    reportPick(index, true);
}
