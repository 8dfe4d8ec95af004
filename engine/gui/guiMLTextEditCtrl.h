// GuiMLTextEditCtrl: the editable mark-up text control. The text, tags included, is typed,
// deleted, pasted and moved through with the keyboard while GuiMLTextCtrl lays it out and
// draws it as mark-up; a blinking cursor, a 500-step undo history and a script text run on
// Escape come on top. Files: guiMLTextEditCtrl.cpp (fields, life, blink, drawing, the
// history), guiMLTextEditKeys.cpp (the key table, cursor movement, selection repair).
//
// The history holds snapshots of the state after recorded edits. Slot 0 holds the state
// before the oldest kept edit: it is taken from the control while nothing is recorded after
// it, so undoing the first edit gives back the text the control had (a text set by script
// included), not an empty one.
#pragma once

#include "gui/guiMLTextCtrl.h"

#include <optional>
#include <string>

class GuiMLTextEditCtrl : public GuiMLTextCtrl {
public:
    DECLARE_CONOBJECT(GuiMLTextEditCtrl, GuiMLTextCtrl);
    static void registerFields();

    static constexpr S32 UndoSlots = 500;
    static constexpr U32 BlinkPeriodMs = 500;

    struct UndoState {
        std::optional<std::string> text; // none: an empty slot
        S32 cursor = 0;
        S32 selectionStart = 0;
        S32 selectionEnd = 0;
        S32 selectionAnchor = 0;
        bool selectionActive = false;
    };

    GuiMLTextEditCtrl();
    ~GuiMLTextEditCtrl() override;

    void resize(const Point2I& position, const Point2I& extent) override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void frameUpdate() override;
    bool onKeyDown(const GuiEvent& event) override;

    S32 getUndoIndex() const { return mUndoIndex; }
    const UndoState& getUndoSlot(S32 slot) const { return mUndo[slot]; }
    bool isCursorShown() const { return mCursorShown; }
    // Logs every slot that holds a text, and slot 0 always, newest first.
    void dumpHistory() const;

private:
    // The key table; true when the key was consumed. Sets mRecordUndo for edits.
    bool runKey(const GuiEvent& event);
    bool moveCursor(const GuiEvent& event);
    // False when the cursor stays (Up on the first line, Down on the last).
    bool moveToLine(bool up);
    const LayoutLine* cursorLine();
    void applySelectionRule(bool shift);
    // Each edit below sets mRecordUndo when it changed the text.
    void deleteSelection();
    void deleteCharacter(bool before);
    void insertAtCursor(const char* text, U32 count);
    void paste();
    void cut();
    void copy();
    void repairSelection();
    void reportBadSelection(const char* problem, S32 first, S32 second);

    UndoState snapshot() const;
    void restore(const UndoState& state);
    void pushUndo();
    void undo();
    void redo();

    StringTableEntry mEscapeCommand;
    UndoState mUndo[UndoSlots];
    S32 mUndoIndex = 0;
    bool mRecordUndo = false;
    bool mCursorShown = false;
    U32 mLastBlinkMs = 0;
};
