// GuiMLTextEditCtrl's fields, life, blink, drawing and the undo history with its dump.
#include "gui/guiMLTextEditCtrl.h"

#include "console/consoleTypes.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "platform/platformTime.h"

#include <algorithm>
#include <cstdio>

// Adds a blinking cursor and a linear undo history to the mark-up text control. Frame updates
// toggle the cursor while the control has the keyboard focus, and render draws it over the
// parent's output. The history is an array of whole-state snapshots in which mUndoIndex marks the
// current one; pushUndo writes after it, while undo and redo move the index and restore that slot.
IMPLEMENT_CONOBJECT(GuiMLTextEditCtrl);

GuiMLTextEditCtrl::GuiMLTextEditCtrl() : mEscapeCommand(gInternedEmpty) {
    mEditable = true;
    mActive = true;
    mRememberedColumnValid = false;
}

GuiMLTextEditCtrl::~GuiMLTextEditCtrl() = default;

void GuiMLTextEditCtrl::registerFields() {
    typedef GuiMLTextEditCtrl C;
    Parent::registerFields();
    declareScalarField("escapeCommand", TypeString, Offset(mEscapeCommand, C));
}

// The edit area always covers its parent's height, so a click below the text still lands.
void GuiMLTextEditCtrl::resize(const Point2I& position, const Point2I& extent) {
    Point2I raised = extent;
    if (GuiControl* parent = getParent()) {
        // Only ever raises the height: a text taller than the parent keeps its own.
        raised.y = std::max(raised.y, parent->getExtent().y);
    }
    Parent::resize(position, raised);
}

void GuiMLTextEditCtrl::frameUpdate() {
    if (isFirstResponder()) {
        const U32 now = getAccumulatedTimeMs();
        // The unsigned difference stays right when the millisecond counter wraps.
        if (now - mLastBlinkMs > BlinkPeriodMs) {
            mCursorShown = !mCursorShown;
            mLastBlinkMs = now;
            markDirty();
        }
    } else {
        mCursorShown = false;
        // With zero here, the first update after regaining focus normally exceeds the period and
        // shows the cursor at once.
        mLastBlinkMs = 0;
    }
    Parent::frameUpdate();
}

void GuiMLTextEditCtrl::render(const Point2I& offset, const RectI& updateRect) {
    Parent::render(offset, updateRect);
    GuiControlProfile* profile = getProfile();
    if (!mCursorShown || !profile) {
        return;
    }
    const CursorGeometry cursor = cursorGeometry();
    // Drawn one pixel left of the text position, 12 becoming 11, except at 0, where it would leave
    // the control.
    const S32 x = cursor.top.x > 0 ? cursor.top.x - 1 : cursor.top.x;
    Draw2D::line(offset.x + x, offset.y + cursor.top.y, offset.x + x, offset.y + cursor.bottom.y,
                 profile->cursorColor);
}

// ---- The undo history ------------------------------------------------------------------------

GuiMLTextEditCtrl::UndoState GuiMLTextEditCtrl::snapshot() const {
    UndoState state;
    state.text = std::string(mText, mTextLength);
    state.cursor = mCursorPosition;
    state.selectionStart = mSelectionStart;
    state.selectionEnd = mSelectionEnd;
    state.selectionAnchor = mSelectionAnchor;
    state.selectionActive = mSelectionActive != 0;
    return state;
}

void GuiMLTextEditCtrl::restore(const UndoState& state) {
    // The conditional yields a temporary that the reference keeps alive, so the text passed on is
    // a copy, independent of the slot.
    const std::string& text = state.text ? *state.text : std::string();
    setText(text.data(), U32(text.size()), true);
    // Cursor and selection are written after setText so that the saved values stand whatever it
    // does to them.
    mCursorPosition = state.cursor;
    mSelectionStart = state.selectionStart;
    mSelectionEnd = state.selectionEnd;
    mSelectionAnchor = state.selectionAnchor;
    mSelectionActive = state.selectionActive ? 1 : 0;
}

void GuiMLTextEditCtrl::pushUndo() {
    if (mUndoIndex == UndoSlots - 1) {
        // When full, slots 1 to 499 move down to 0 to 498, dropping the oldest state, and the
        // index stays at 499.
        std::move(mUndo + 1, mUndo + UndoSlots, mUndo);
        mUndo[UndoSlots - 1] = UndoState();
    } else {
        ++mUndoIndex;
    }
    mUndo[mUndoIndex] = snapshot();
    if (mUndoIndex < UndoSlots - 1) {
        // Emptying one slot is enough to end redo. After undoing from 8 to 5, a new edit fills 6
        // and empties 7; slot 8 keeps its old text, but redo stops at 7.
        mUndo[mUndoIndex + 1] = UndoState();
    }
}

void GuiMLTextEditCtrl::undo() {
    if (mUndoIndex > 0) {
        --mUndoIndex;
        restore(mUndo[mUndoIndex]);
    }
}

void GuiMLTextEditCtrl::redo() {
    if (mUndoIndex < UndoSlots - 1 && mUndo[mUndoIndex + 1].text) {
        ++mUndoIndex;
        restore(mUndo[mUndoIndex]);
    }
}

void GuiMLTextEditCtrl::dumpHistory() const {
    for (S32 slot = UndoSlots - 1; slot >= 0; --slot) {
        const UndoState& state = mUndo[slot];
        // Slot 0 is listed even without a text, as "<empty>".
        if (!state.text && slot != 0) {
            continue;
        }
        // The label is cut to its column of 10 characters.
        char label[32];
        std::snprintf(label, sizeof(label), "%2d %s", slot, slot == mUndoIndex ? "-->" : "   ");
        Con::logInfo("%-10.10s%s", label, state.text ? state.text->c_str() : "<empty>");
        const S32 values[] = {state.cursor, state.selectionStart, state.selectionEnd,
                              state.selectionAnchor, state.selectionActive ? 1 : 0};
        for (S32 value : values) {
            Con::logInfo("%-10.10s%d", label, value);
        }
    }
}
