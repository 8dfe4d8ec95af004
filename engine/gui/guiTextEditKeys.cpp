// GuiTextEditCtrl's keys: the Shift, Ctrl and plain tables, then the common path of Tab,
// Escape, Up, Down and typed characters.
#include "gui/guiTextEditCtrl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "dgl/gFont.h"
#include "gui/guiCanvas.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns key events into edits. onKeyDown picks one table by modifier; a table returns a result
// when it has dealt with the key and nullopt when it does not list it, and then commonKey takes
// over and sends ordinary characters on to typeCharacter. Several shortcuts are replayed through
// redispatch as the key they stand for, so each such edit lives in one place. Edits that change
// the text save the undo copy first and call notifyChange afterwards, whose script may delete the
// control.
constexpr U8 GuiTextEditKeysShiftBits = InputEvent::Shift;
constexpr U8 GuiTextEditKeysCtrlBits = InputEvent::Ctrl;

} // namespace

bool GuiTextEditCtrl::onKeyDown(const GuiEvent& event) {
    markDirty();
    mCursorOn = true;
    mBlinkFrames = 0;
    mBlinkTimeMs = Sim::currentTime();
    std::optional<bool> handled;
    // Shift is tested first, so a key with both Shift and Ctrl is looked up in the Shift table
    // alone; if it is not listed there it goes to commonKey and not to ctrlKey.
    if (event.modifier & GuiTextEditKeysShiftBits) {
        handled = shiftKey(event);
    } else if (event.modifier & GuiTextEditKeysCtrlBits) {
        handled = ctrlKey(event);
    } else {
        handled = plainKey(event);
    }
    return handled ? *handled : commonKey(event);
}

// The new event is given just a key code and a modifier, and the modifier decides the table: 0
// leads to plainKey, LControl to ctrlKey.
bool GuiTextEditCtrl::redispatch(U8 keyCode, U8 modifier) {
    GuiEvent event;
    event.keyCode = keyCode;
    event.modifier = modifier;
    return onKeyDown(event);
}

std::optional<bool> GuiTextEditCtrl::shiftKey(const GuiEvent& event) {
    const S32 length = textLength();
    switch (event.keyCode) {
    case InputEvent::KeyBackspace:
    case InputEvent::KeyDelete:
        return redispatch(InputEvent::KeyBackspace);
    case InputEvent::KeyHome:
        mSelectionStart = 0;
        mSelectionEnd = mCursorPos;
        mCursorPos = 0;
        break;
    case InputEvent::KeyEnd:
        mSelectionStart = mCursorPos;
        mSelectionEnd = length;
        mCursorPos = length;
        break;
    case InputEvent::KeyLeft:
        if (mCursorPos > 0 && length > 0) {
            // The edge of the selection at which the cursor sits is the one that moves. In "hello"
            // with 1 to 3 selected, a cursor at 3 shrinks the selection to 1 to 2, while a cursor
            // at 1 grows it to 0 to 3. With nothing selected and the cursor at 4, it becomes 3 to
            // 4.
            if (mCursorPos == mSelectionEnd) {
                --mCursorPos;
                --mSelectionEnd;
            } else {
                const S32 oldCursor = mCursorPos--;
                const bool hadSelection = hasSelection();
                mSelectionStart = mCursorPos;
                if (!hadSelection) {
                    mSelectionEnd = oldCursor;
                }
            }
        }
        break;
    case InputEvent::KeyRight:
        if (mCursorPos < length) {
            // The hasSelection test matters at index 0, where the start of an empty selection
            // equals the cursor; without it the start would move to 1 and the end stay at 0.
            if (mCursorPos == mSelectionStart && hasSelection()) {
                ++mCursorPos;
                ++mSelectionStart;
            } else {
                if (!hasSelection()) {
                    mSelectionStart = mCursorPos;
                }
                ++mCursorPos;
                mSelectionEnd = mCursorPos;
            }
        }
        break;
    case InputEvent::KeyInsert:
        return redispatch(InputEvent::KeyA + ('V' - 'A'), InputEvent::LControl);
    default:
        return std::nullopt;
    }
    // Shrinking can close the selection, say from 2 to 3 down to 2 to 2; it is then stored as 0,0.
    if (!hasSelection()) {
        clearSelection();
    }
    return true;
}

std::optional<bool> GuiTextEditCtrl::ctrlKey(const GuiEvent& event) {
    switch (event.keyCode) {
    case InputEvent::KeyBackspace:
    case InputEvent::KeyDelete:
        return clearAllText();
    case InputEvent::KeyReturn:
    case InputEvent::KeyNumpadEnter:
        return enterPressed(mCtrlEnterCommand);
    case InputEvent::KeyLeft:
        clearSelection();
        mCursorPos = wordStartBefore(mCursorPos - 1);
        return true;
    case InputEvent::KeyRight:
        clearSelection();
        mCursorPos = wordEndAfter(mCursorPos + 1);
        return true;
    case InputEvent::KeyUp:
    case InputEvent::KeyA + ('P' - 'A'):
        // Dropping the modifier sends the key to plainKey; with Ctrl kept it would come back to
        // this case without end.
        return redispatch(InputEvent::KeyUp);
    case InputEvent::KeyDown:
    case InputEvent::KeyA + ('N' - 'A'):
        return redispatch(InputEvent::KeyDown);
    case InputEvent::KeyInsert:
    case InputEvent::KeyA + ('C' - 'A'):
        copy();
        return true;
    case InputEvent::KeyA:
        selectAll();
        return true;
    case InputEvent::KeyA + ('B' - 'A'):
        return redispatch(InputEvent::KeyLeft);
    case InputEvent::KeyA + ('D' - 'A'):
        return redispatch(InputEvent::KeyDelete);
    case InputEvent::KeyA + ('E' - 'A'):
        return redispatch(InputEvent::KeyEnd);
    case InputEvent::KeyA + ('F' - 'A'):
        return redispatch(InputEvent::KeyRight);
    case InputEvent::KeyA + ('U' - 'A'):
        return redispatch(InputEvent::KeyDelete, InputEvent::LControl);
    case InputEvent::KeyA + ('V' - 'A'):
        paste();
        return true;
    case InputEvent::KeyA + ('X' - 'A'):
        cut();
        return true;
    case InputEvent::KeyA + ('Z' - 'A'):
        undo();
        return true;
    default:
        return std::nullopt;
    }
}

std::optional<bool> GuiTextEditCtrl::plainKey(const GuiEvent& event) {
    switch (event.keyCode) {
    case InputEvent::KeyBackspace:
        return deleteBackOrForward(false);
    case InputEvent::KeyDelete:
        return deleteBackOrForward(true);
    case InputEvent::KeyReturn:
    case InputEvent::KeyNumpadEnter:
        return enterPressed(mAltConsoleCommand);
    case InputEvent::KeyEscape:
        if (mEscapeCommand && *mEscapeCommand) {
            runScript(mEscapeCommand);
            return true;
        }
        return GuiControl::onKeyDown(event);
    case InputEvent::KeyUp:
        historyBack();
        return true;
    case InputEvent::KeyDown:
        historyForward();
        return true;
    case InputEvent::KeyLeft:
    case InputEvent::KeyRight:
        clearSelection();
        mCursorPos += event.keyCode == InputEvent::KeyLeft ? -1 : 1;
        mCursorPos = std::clamp(mCursorPos, 0, textLength());
        return true;
    case InputEvent::KeyHome:
    case InputEvent::KeyEnd:
        clearSelection();
        mCursorPos = event.keyCode == InputEvent::KeyHome ? 0 : textLength();
        return true;
    case InputEvent::KeyInsert:
        mInsertOn = !mInsertOn;
        return true;
    default:
        return std::nullopt;
    }
}

bool GuiTextEditCtrl::clearAllText() {
    if (mReadOnly) {
        playDeniedSound();
        return true;
    }
    saveUndo();
    mText[0] = '\0';
    mCursorPos = 0;
    clearSelection();
    notifyChange();
    return true;
}

bool GuiTextEditCtrl::deleteBackOrForward(bool forward) {
    if (mReadOnly) {
        playDeniedSound();
        return true;
    }
    saveUndo();
    const S32 length = textLength();
    bool deleted = false;
    // A selection goes first, whatever the direction. Otherwise, in "abc" with the cursor at 2,
    // Backspace leaves "ac" and cursor 1, and Delete leaves "ab" and cursor 2. At the text's edge
    // nothing is removed, yet the key counts as handled.
    if (hasSelection()) {
        removeRange(mSelectionStart, mSelectionEnd);
        mCursorPos = mSelectionStart;
        clearSelection();
        deleted = true;
    } else if (!forward && mCursorPos > 0) {
        removeRange(mCursorPos - 1, mCursorPos);
        --mCursorPos;
        deleted = true;
    } else if (forward && mCursorPos < length) {
        removeRange(mCursorPos, mCursorPos + 1);
        deleted = true;
    }
    if (deleted) {
        mTextChanged = true;
        notifyChange();
    }
    return true;
}

bool GuiTextEditCtrl::enterPressed(StringTableEntry command) {
    SimObjectPtr<GuiTextEditCtrl> self(this);
    // Called for its history entry and validate script; the focus itself is not moved by it. That
    // script and the command below may each delete the control, hence a check after both.
    onFocusLost();
    if (!self) {
        return true;
    }
    // The line has been offered to the history by now; a flag left set would make the next Up
    // offer it again.
    mTextChanged = false;
    if (command && *command) {
        evaluateWithThisControl(command);
    }
    if (!self) {
        return true;
    }
    GuiControlProfile* profile = getProfile();
    if (profile && profile->returnTab) {
        if (GuiCanvas* root = getRoot()) {
            root->tabNext();
        }
    }
    return true;
}

bool GuiTextEditCtrl::commonKey(const GuiEvent& event) {
    switch (event.keyCode) {
    case InputEvent::KeyTab:
        if (mTabComplete) {
            Con::executeObjectMethod(this, 2, "onTabComplete",
                                     (event.modifier & GuiTextEditKeysShiftBits) ? "1" : "0");
            return true;
        }
        return GuiControl::onKeyDown(event);
    // These arrive here with Shift, and Escape also with Ctrl, as the tables take the other cases.
    // Listing them keeps them out of typeCharacter.
    case InputEvent::KeyEscape:
    case InputEvent::KeyUp:
    case InputEvent::KeyDown:
        return GuiControl::onKeyDown(event);
    default:
        return typeCharacter(event);
    }
}

bool GuiTextEditCtrl::typeCharacter(const GuiEvent& event) {
    const U8 character = U8(event.ascii & 0xFF);
    if (mReadOnly) {
        playDeniedSound();
        return true;
    }
    GFont* font = getFont();
    // The held font decides what counts as a character: code 0, or one without a glyph, is not
    // typed and goes to GuiControl unless sinkAllKeyEvents swallows it.
    const GFont::Glyph* glyph = font && character ? font->glyphOf(character) : nullptr;
    if (!glyph) {
        return mSinkAllKeyEvents ? true : GuiControl::onKeyDown(event);
    }
    // strchr would also match the list's terminator, but code 0 has already been turned away
    // above.
    if (mValidInputChars && *mValidInputChars && !std::strchr(mValidInputChars, char(character))) {
        playDeniedSound();
        return true;
    }
    GuiControlProfile* profile = getProfile();
    if (profile && profile->numbersOnly) {
        // A minus is taken only at the start. With "-5" and the cursor at 0, insert mode refuses a
        // second one, while overwrite mode accepts it because it replaces the first.
        const bool minusOk = character == '-' && mCursorPos == 0 && !(mInsertOn && mText[0] == '-');
        if (!minusOk && !isDigitChar(character)) {
            playDeniedSound();
            return true;
        }
    }
    saveUndo();
    const S32 lengthBefore = textLength();
    if (hasSelection()) {
        removeRange(mSelectionStart, mSelectionEnd);
        mCursorPos = mSelectionStart;
        clearSelection();
    }
    const S32 limit = lengthLimit();
    if ((mInsertOn && lengthBefore >= limit) || (!mInsertOn && mCursorPos >= limit)) {
        playDeniedSound();
        return true;
    }
    const char typed = char(character);
    // At the end of the text (as it is now) the character is appended in either mode.
    if (mInsertOn || mCursorPos >= textLength()) {
        insertAt(mCursorPos, &typed, 1);
    } else {
        mText[mCursorPos] = typed;
    }
    ++mCursorPos;
    mTextChanged = true;
    SimObjectPtr<GuiTextEditCtrl> self(this);
    notifyChange();
    // self is tested before a member is used again, as the change script may have deleted the
    // control. The script's onKeyDown runs after the edit, so it finds the new text and cursor.
    if (self && hasMethod("onKeyDown")) {
        const Con::NumberText modifier{S32(event.modifier)};
        const Con::NumberText key{S32(event.keyCode)};
        Con::executeObjectMethod(this, 3, "onKeyDown", modifier.text, key.text);
    }
    return true;
}
