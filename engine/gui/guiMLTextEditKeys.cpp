// GuiMLTextEditCtrl's keys: the key table, cursor movement over the laid-out lines, the
// clipboard and the repair of a selection left outside the text.
#include "gui/guiMLTextEditCtrl.h"

#include "console/consoleCall.h"
#include "console/simObjectPtr.h"
#include "core/log.h"
#include "platform/inputEvent.h"
#include "platform/platformInput.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr const char* KeyOperation = "GuiMLTextEditCtrl::onKeyDown";

// Turns a capital letter into its key code by its distance from A, so 'C' gives KeyA + 2. It
// relies on consecutive letter codes, and must stay constexpr because runKey uses the results as
// case labels.
constexpr U8 letterKey(char letter) {
    return U8(InputEvent::KeyA + (letter - 'A'));
}

} // namespace

// runKey does the work and the editing helpers raise mRecordUndo; the undo step and the selection
// repair then happen once here, whichever row handled the key.
bool GuiMLTextEditCtrl::onKeyDown(const GuiEvent& event) {
    // Slot 0 follows the control until an edit is recorded after it.
    if (mUndoIndex == 0) {
        mUndo[0] = snapshot();
    }
    markDirty();
    mRecordUndo = false;
    // Escape's script may delete the control.
    SimObjectPtr<GuiMLTextEditCtrl> self(this);
    const bool consumed = runKey(event);
    // Once the control is gone no member may be touched, so only the local result is returned.
    if (!self) {
        return consumed;
    }
    if (mRecordUndo) {
        pushUndo();
    }
    mCursorShown = false;
    mLastBlinkMs = 0;
    repairSelection();
    return consumed;
}

// The first row that matches decides.
bool GuiMLTextEditCtrl::runKey(const GuiEvent& event) {
    const bool ctrl = (event.modifier & InputEvent::Ctrl) != 0;
    const bool shift = (event.modifier & InputEvent::Shift) != 0;
    switch (event.keyCode) {
    case InputEvent::KeyBackspace:
    case InputEvent::KeyDelete:
        // An active selection is removed whole by either key; the direction matters only for a
        // single character.
        if (mSelectionActive) {
            deleteSelection();
        } else {
            deleteCharacter(event.keyCode == InputEvent::KeyBackspace);
        }
        return true;
    case InputEvent::KeyReturn:
        if (mSelectionActive) {
            deleteSelection();
        }
        insertAtCursor("\n", 1);
        return true;
    case InputEvent::KeyEscape:
        if (mEscapeCommand && *mEscapeCommand) {
            Con::evaluateScript(mEscapeCommand, false, nullptr);
            return true;
        }
        return Parent::onKeyDown(event);
    // Tab goes to the parent before the character row below can insert it as text.
    case InputEvent::KeyTab:
        return Parent::onKeyDown(event);
    case InputEvent::KeyHome:
    case InputEvent::KeyEnd:
    case InputEvent::KeyLeft:
    case InputEvent::KeyRight:
    case InputEvent::KeyUp:
    case InputEvent::KeyDown:
        return moveCursor(event);
    // Ctrl is tested first, so Ctrl+Shift+Insert copies. Insert with neither modifier leaves the
    // switch and is tried against the later rows.
    case InputEvent::KeyInsert:
        if (ctrl) {
            copy();
            return true;
        }
        if (shift) {
            paste();
            return true;
        }
        break;
    default:
        break;
    }
    // A Ctrl combination not listed here still falls through to the character row, which inserts
    // it if the event carries a character.
    if (ctrl) {
        switch (event.keyCode) {
        case letterKey('A'):
            selectAll();
            return true;
        case letterKey('C'):
            copy();
            return true;
        case letterKey('V'):
            paste();
            return true;
        case letterKey('X'):
            cut();
            return true;
        case letterKey('Y'):
            redo();
            return true;
        case letterKey('Z'):
            undo();
            return true;
        default:
            break;
        }
    }
    if (event.ascii != 0) {
        const char character = char(event.ascii & 0xFF);
        if (mSelectionActive) {
            deleteSelection();
        }
        insertAtCursor(&character, 1);
        // The collapsed selection puts the anchor at the cursor, so a following Shift+arrow
        // extends from the typed character and not from an older anchor.
        mSelectionAnchor = mSelectionStart = mSelectionEnd = mCursorPosition;
        mRememberedColumnValid = false;
        return true;
    }
    return Parent::onKeyDown(event);
}

// ---- Editing ---------------------------------------------------------------------------------

void GuiMLTextEditCtrl::deleteSelection() {
    mSelectionActive = 0;
    mSelectionStart = std::max(mSelectionStart, 0);
    const U32 lengthBefore = mTextLength;
    // Both ends are inclusive: a selection from 3 to 5 removes three characters. Negative ends are
    // raised to 0 first, because the casts would turn them into huge offsets.
    deleteChars(U32(mSelectionStart), U32(std::max(mSelectionEnd, 0)));
    mCursorPosition = mSelectionAnchor = mSelectionEnd = mSelectionStart;
    // The flag is only ever raised here, since one key may both delete and insert. Each step
    // compares its own length, so typing over a single selected character is recorded although the
    // total length ends up the same.
    mRecordUndo = mRecordUndo || mTextLength != lengthBefore;
}

// Deletes the character before the cursor or the one at it. Backspace at position 0 gives -1 and
// Delete at the end gives mTextLength; both leave the text and the undo flag alone.
void GuiMLTextEditCtrl::deleteCharacter(bool before) {
    const S32 position = before ? mCursorPosition - 1 : mCursorPosition;
    if (position < 0 || position >= S32(mTextLength)) {
        return;
    }
    deleteChars(U32(position), U32(position));
    mRecordUndo = true;
}

// Takes an explicit count, so the text needs no terminator: runKey passes the address of a single
// char. A call that leaves the length unchanged records no undo step.
void GuiMLTextEditCtrl::insertAtCursor(const char* text, U32 count) {
    const U32 lengthBefore = mTextLength;
    insertChars(text, count, U32(std::max(mCursorPosition, 0)));
    mRecordUndo = mRecordUndo || mTextLength != lengthBefore;
}

// Without a selection the clipboard keeps what it held.
void GuiMLTextEditCtrl::copy() {
    if (mSelectionActive) {
        copySelectionToClipboard(mSelectionStart, mSelectionEnd);
    }
}

void GuiMLTextEditCtrl::paste() {
    const char* text = getClipboardText();
    // This test comes before the selection is deleted, so pasting from an empty clipboard does not
    // wipe the selected text.
    if (!text || !text[0]) {
        return;
    }
    // The clipboard's text may change under a later call: keep it while it goes in.
    const std::string pasted(text);
    if (mSelectionActive) {
        deleteSelection();
    }
    insertAtCursor(pasted.data(), U32(pasted.size()));
    mSelectionAnchor = mSelectionStart = mSelectionEnd = mCursorPosition;
}

// The copy must come first: deleteSelection removes the text and clears mSelectionActive, which
// copy checks.
void GuiMLTextEditCtrl::cut() {
    if (mSelectionActive) {
        copy();
        deleteSelection();
    }
}

// ---- Cursor movement -------------------------------------------------------------------------

// The first line whose text reaches the cursor, else the last; null before any layout.
const GuiMLTextCtrl::LayoutLine* GuiMLTextEditCtrl::cursorLine() {
    // layoutText frees the old line records, so the pointer returned here is good only until the
    // next layout.
    if (mLayoutDirty) {
        layoutText();
    }
    const LayoutLine* line = mLines;
    // The strict comparison keeps a cursor at a line's end on that line: with a line covering 0 to
    // 5, position 5 stays and 6 moves on. cursorGeometry uses the same test, so both agree on the
    // line.
    while (line && line->next && S32(line->textStart + line->textLength) < mCursorPosition) {
        line = line->next;
    }
    return line;
}

bool GuiMLTextEditCtrl::moveCursor(const GuiEvent& event) {
    const bool ctrl = (event.modifier & InputEvent::Ctrl) != 0;
    const LayoutLine* line = nullptr;
    switch (event.keyCode) {
    case InputEvent::KeyHome:
    case InputEvent::KeyEnd:
        line = ctrl ? nullptr : cursorLine();
        if (ctrl) {
            mCursorPosition = event.keyCode == InputEvent::KeyHome ? 0 : S32(mTextLength);
        } else if (line && event.keyCode == InputEvent::KeyHome) {
            // The first run may begin after the line's own start, so Home goes to the first
            // laid-out text and uses the line's start only when the line has no runs.
            mCursorPosition = S32(line->runs ? line->runs->textStart : line->textStart);
        } else if (line) {
            mCursorPosition = S32(line->textStart + line->textLength);
        }
        mRememberedColumnValid = false;
        break;
    case InputEvent::KeyLeft:
    case InputEvent::KeyRight:
        setCursorPosition(mCursorPosition + (event.keyCode == InputEvent::KeyLeft ? -1 : 1));
        mRememberedColumnValid = false;
        break;
    // runKey sends only six keys here, so this case is Up or Down. At the top or bottom line the
    // key is consumed, but the selection and its anchor stay as they were.
    default:
        if (!moveToLine(event.keyCode == InputEvent::KeyUp)) {
            return true;
        }
        break;
    }
    applySelectionRule((event.modifier & InputEvent::Shift) != 0);
    return true;
}

// The line above or below at the remembered column: line heights leave one pixel between
// lines, so one height and a pixel from the line's top lands on the next line's top.
bool GuiMLTextEditCtrl::moveToLine(bool up) {
    const LayoutLine* line = cursorLine();
    if (!line || (up && line == mLines) || (!up && !line->next)) {
        return false;
    }
    // The column is taken at the first vertical move and kept for the following ones, so passing
    // through a short line does not pull the cursor left for good.
    if (!mRememberedColumnValid) {
        mRememberedColumn = cursorGeometry().top.x;
        mRememberedColumnValid = true;
    }
    const S32 step = line->height + 1;
    const Point2I target(mRememberedColumn, up ? line->y - step : line->y + step);
    if (setCursorPosition(textPositionAt(target))) {
        mRememberedColumnValid = false;
    }
    return true;
}

// Runs after the cursor has moved. With Shift the selection spans anchor to cursor and its end is
// inclusive: anchor 4 and cursor 7 give 4 to 6, cursor 2 gives 2 to 3. A cursor back on the anchor
// selects nothing. Without Shift everything collapses onto the cursor.
void GuiMLTextEditCtrl::applySelectionRule(bool shift) {
    if (shift) {
        mSelectionActive = mCursorPosition != mSelectionAnchor ? 1 : 0;
        if (mSelectionActive) {
            mSelectionStart = std::min(mSelectionAnchor, mCursorPosition);
            mSelectionEnd = std::max(mSelectionAnchor, mCursorPosition) - 1;
        }
    } else {
        mSelectionAnchor = mSelectionStart = mSelectionEnd = mCursorPosition;
        mSelectionActive = 0;
    }
    scrollCursorIntoView();
}

// ---- Selection repair ------------------------------------------------------------------------

// Script sets the selection fields freely; after a key the selection must lie in the text.
void GuiMLTextEditCtrl::repairSelection() {
    const S32 length = S32(mTextLength);
    // The ends are clamped before their order is checked: in a text of 10, start 12 and end 4
    // become 9 and 4, then swap to 4 and 9. With an empty text both clamp to -1, which the last
    // test turns into no selection.
    if (mSelectionActive && mSelectionStart >= length) {
        reportBadSelection("mSelectionStart too large.", mSelectionStart, length);
        mSelectionStart = length - 1;
    }
    if (mSelectionActive && mSelectionEnd >= length) {
        reportBadSelection("mSelectionEnd   too large.", mSelectionEnd, length);
        mSelectionEnd = length - 1;
    }
    if (mSelectionActive && mSelectionEnd < mSelectionStart) {
        reportBadSelection("mSelectionStart larger than mSelectionEnd.", mSelectionStart,
                           mSelectionEnd);
        std::swap(mSelectionStart, mSelectionEnd);
    }
    // An empty text has nothing to select.
    if (mSelectionActive && mSelectionEnd < 0) {
        mSelectionActive = 0;
    }
}

// Called before each correction, so the log shows the bad values together with the history.
void GuiMLTextEditCtrl::reportBadSelection(const char* problem, S32 first, S32 second) {
    Con::logError("%s() - bad selection state: %s %d, %d", KeyOperation, problem, first, second);
    dumpHistory();
}
