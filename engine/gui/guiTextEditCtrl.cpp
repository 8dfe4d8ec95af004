// GuiTextEditCtrl's fields, life, focus and editing operations.
#include "gui/guiTextEditCtrl.h"

#include "audio/audio.h"
#include "audio/audioProfile.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "gui/guiCanvas.h"
#include "gui/guiMLTags.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstring>

// Holds the editing state of a text entry (cursor, selection and one saved copy of the text) and
// the operations that change it. An edit such as paste refuses when read-only, saves the undo
// copy, changes the buffer through removeRange and insertAt, moves cursor and selection to match,
// and ends in notifyChange, which updates the bound variable and runs the change script. Positions
// are character indexes from 0 to the text length, and an empty selection is stored as 0,0.
// Scripts may delete the control, so SimObjectPtr guards members used after them.
IMPLEMENT_CONOBJECT(GuiTextEditCtrl);

GuiTextEditCtrl::GuiTextEditCtrl()
    : mValidateCommand(internString("")), mEscapeCommand(internString("")),
      mFocusedCommand(internString("")), mValidInputChars(internString("", true)),
      mCtrlEnterCommand(internString("")) {
    mDeniedSound = dynamic_cast<AudioProfile*>(Sim::lookupObject("InputDeniedSound"));
    mUndoText[0] = '\0';
    mActive = true;
}

GuiTextEditCtrl::~GuiTextEditCtrl() = default;

void GuiTextEditCtrl::registerFields() {
    typedef GuiTextEditCtrl C;
    Parent::registerFields();
    declareScalarField("validate", TypeString, Offset(mValidateCommand, C));
    declareScalarField("escapeCommand", TypeString, Offset(mEscapeCommand, C));
    declareScalarField("focusedCommand", TypeString, Offset(mFocusedCommand, C));
    declareScalarField("historySize", TypeS32, Offset(mHistorySize, C));
    declareScalarField("password", TypeBool, Offset(mPasswordText, C));
    declareScalarField("tabComplete", TypeBool, Offset(mTabComplete, C));
    declareScalarField("deniedSound", TypeAudioProfilePtr, Offset(mDeniedSound, C));
    declareScalarField("sinkAllKeyEvents", TypeBool, Offset(mSinkAllKeyEvents, C));
    declareScalarField("cursorType", TypeS32, Offset(mCursorType, C));
    declareScalarField("doubleClickTimeout", TypeS32, Offset(mDoubleClickTimeoutMs, C));
    declareScalarField("readOnly", TypeBool, Offset(mReadOnly, C));
    declareScalarField("showCursor", TypeBool, Offset(mShowCursor, C));
    // Kept in its own case: the filter compares characters exactly.
    declareScalarField("validInputChars", TypeCaseString, Offset(mValidInputChars, C));
    declareScalarField("ctrlEnterCommand", TypeString, Offset(mCtrlEnterCommand, C));
}

bool GuiTextEditCtrl::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The number of history slots is fixed here; a later change of historySize does not resize
    // them. With 0 or less the vector stays empty, and addHistory then stores nothing.
    if (mHistorySize > 0) {
        mHistory.clear();
        mHistory.setSize(U32(mHistorySize));
    }
    return true;
}

void GuiTextEditCtrl::onParentResized(const Point2I& oldParentExtent,
                                      const Point2I& newParentExtent) {
    Parent::onParentResized(oldParentExtent, newParentExtent);
    mTextOffsetX = RecomputeOffset;
}

bool GuiTextEditCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    mTextOffsetX = RecomputeOffset;
    return true;
}

void GuiTextEditCtrl::onSleep() {
    Parent::onSleep();
    mDragging = false;
}

void GuiTextEditCtrl::setText(const char* text) {
    // The base class fills the buffer first, since cursor and selection are fitted to the
    // resulting length. A selection of 2 to 8 becomes 2 to 5 when the text now has 5 characters;
    // with 1 character it shrinks to nothing and is reset to 0,0.
    Parent::setText(text);
    const S32 length = textLength();
    mCursorPos = length;
    mSelectionEnd = std::min(mSelectionEnd, length);
    mSelectionStart = std::min(mSelectionStart, mSelectionEnd);
    if (!hasSelection()) {
        clearSelection();
    }
}

// ---- Focus ---------------------------------------------------------------------------------

void GuiTextEditCtrl::becomeFirstResponder(bool automatic) {
    // Taking focus may lead to this control's deletion; the pointer then turns null and the member
    // command is not read.
    SimObjectPtr<GuiTextEditCtrl> self(this);
    Parent::becomeFirstResponder(automatic);
    if (self) {
        runScript(mFocusedCommand);
    }
}

void GuiTextEditCtrl::onFocusLost() {
    // The line is stored before the validate script runs, so the history keeps the text as entered
    // even if the script rewrites it.
    addHistory(mText, true);
    SimObjectPtr<GuiTextEditCtrl> self(this);
    runScript(mValidateCommand);
    if (self) {
        markDirty();
    }
}

void GuiTextEditCtrl::onFocusGained() {
    selectAll();
}

// ---- Helpers -------------------------------------------------------------------------------

S32 GuiTextEditCtrl::textLength() const {
    return S32(stringLength(mText));
}

S32 GuiTextEditCtrl::lengthLimit() const {
    return std::clamp(mMaxLength, 0, S32(MaxTextLength));
}

void GuiTextEditCtrl::runScript(StringTableEntry text) {
    if (text && *text) {
        Con::evaluateScript(text, false, nullptr);
    }
}

void GuiTextEditCtrl::playDeniedSound() {
    if (mDeniedSound) {
        alxPlay(alxCreateSource(mDeniedSound));
    }
}

void GuiTextEditCtrl::saveUndo() {
    std::memcpy(mUndoText, mText, sizeof(mUndoText));
    mUndoSelectionStart = mSelectionStart;
    mUndoSelectionEnd = mSelectionEnd;
    mUndoCursor = mCursorPos;
}

void GuiTextEditCtrl::removeRange(S32 start, S32 end) {
    const S32 length = textLength();
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    // The extra 1 carries the terminator along. Removing 1 to 3 from "hello" moves the 3 bytes of
    // "lo" and its terminator to index 1 and leaves "hlo".
    std::memmove(mText + start, mText + end, U32(length - end + 1));
}

// Nothing is checked here: the position must lie within the text, and length plus count must not
// pass 1,024. Inserting "X" at 1 in "ab" first moves "b" and the terminator up by one, giving
// "aXb".
void GuiTextEditCtrl::insertAt(S32 position, const char* text, S32 count) {
    const S32 length = textLength();
    std::memmove(mText + position + count, mText + position, U32(length - position + 1));
    std::memcpy(mText + position, text, U32(count));
}

void GuiTextEditCtrl::notifyChange() {
    // The variable is set before the command runs, so a script that reads it sees the new text.
    // The command may delete this control.
    setVariable(mText);
    if (mConsoleCommand && *mConsoleCommand) {
        evaluateWithThisControl(mConsoleCommand);
    }
}

std::string GuiTextEditCtrl::displayText() const {
    if (mPasswordText) {
        return std::string(U32(textLength()), '*');
    }
    return mText;
}

// ---- Selection and cursor ------------------------------------------------------------------

void GuiTextEditCtrl::setCursorPos(S32 position) {
    const S32 clamped = std::clamp(position, 0, textLength());
    if (clamped != mCursorPos) {
        mCursorPos = clamped;
        markDirty();
    }
}

void GuiTextEditCtrl::selectAll() {
    mSelectionStart = 0;
    mSelectionEnd = textLength();
    mCursorPos = mSelectionEnd;
    if (!hasSelection()) {
        clearSelection();
    }
}

void GuiTextEditCtrl::setSelection(S32 start, S32 end) {
    const S32 length = textLength();
    // The start is held to the last character: with 5 characters, 7 and 9 become 4 and 5. An end
    // before the start gives an empty selection, so 3 and 1 just place the cursor at 3.
    start = std::clamp(start, 0, std::max(length - 1, 0));
    end = std::clamp(end, start, length);
    mSelectionStart = start;
    mSelectionEnd = end;
    mCursorPos = end;
    if (!hasSelection()) {
        clearSelection();
    }
    markDirty();
}

// ---- Clipboard, undo and deletion ----------------------------------------------------------

void GuiTextEditCtrl::undo() {
    if (mReadOnly) {
        playDeniedSound();
        return;
    }
    if (mDragging) {
        return;
    }
    char current[MaxTextLength + 1];
    std::memcpy(current, mText, sizeof(current));
    // The two states trade places, so a second undo brings back what the first one took away.
    std::memcpy(mText, mUndoText, sizeof(current));
    std::memcpy(mUndoText, current, sizeof(current));
    std::swap(mSelectionStart, mUndoSelectionStart);
    std::swap(mSelectionEnd, mUndoSelectionEnd);
    std::swap(mCursorPos, mUndoCursor);
    markDirty();
}

void GuiTextEditCtrl::copy() {
    if (mPasswordText || !hasSelection()) {
        return;
    }
    const std::string selected(mText + mSelectionStart, U32(mSelectionEnd - mSelectionStart));
    setClipboardText(selected.c_str());
}

void GuiTextEditCtrl::cut() {
    if (mPasswordText) {
        return;
    }
    if (mReadOnly) {
        playDeniedSound();
        return;
    }
    // Copying comes first because deleteSelection clears the range that copy reads.
    copy();
    deleteSelection();
}

void GuiTextEditCtrl::deleteSelection() {
    if (mReadOnly) {
        playDeniedSound();
        return;
    }
    saveUndo();
    if (!hasSelection()) {
        return;
    }
    removeRange(mSelectionStart, mSelectionEnd);
    mCursorPos = mSelectionStart;
    clearSelection();
    mTextChanged = true;
    notifyChange();
}

void GuiTextEditCtrl::paste() {
    if (mReadOnly) {
        playDeniedSound();
        return;
    }
    const char* clipboard = getClipboardText();
    std::string pasted = clipboard ? clipboard : "";
    if (mStripMarkupOnPaste) {
        const char* stripped = stripMarkupTags(pasted.c_str(), false);
        pasted = stripped ? stripped : "";
    }
    if (mValidInputChars && *mValidInputChars) {
        std::string kept;
        for (char c : pasted) {
            if (std::strchr(mValidInputChars, c)) {
                kept.push_back(c);
            }
        }
        pasted.swap(kept);
    }
    if (pasted.empty()) {
        playDeniedSound();
        return;
    }
    saveUndo();
    if (hasSelection()) {
        removeRange(mSelectionStart, mSelectionEnd);
        mCursorPos = mSelectionStart;
        clearSelection();
    }
    // Room is measured after the selection is gone: with a limit of 10 and 3 of 8 characters
    // selected, 5 remain and 5 of 7 pasted characters fit. setText can leave more text than
    // maxLength, and without the max the room would then be negative.
    const S32 room = std::max(lengthLimit() - textLength(), 0);
    const S32 count = std::min(room, S32(pasted.size()));
    mCursorPos = std::clamp(mCursorPos, 0, textLength());
    insertAt(mCursorPos, pasted.data(), count);
    mCursorPos += count;
    notifyChange();
}

void GuiTextEditCtrl::reinjectOpenEvent() {
    if (GuiCanvas* root = getRoot()) {
        const GuiEvent event = root->getLastEvent();
        onKeyDown(event);
    }
}
