// GuiTextEditCtrl: the single-line text entry. Keyboard editing in insert or overwrite mode,
// selection by keys and mouse (a double click takes a word, a triple click everything), the
// clipboard, one level of undo, a ring of earlier lines recalled with Up and Down and kept in
// a text file, password masking, character filters, horizontal scrolling that keeps the
// cursor in view and a blinking cursor. Script texts run on change, Return, Ctrl+Return,
// Escape, focus and loss of focus.
//
// Files: guiTextEditCtrl.cpp (fields, life, focus, editing operations), guiTextEditKeys.cpp
// (the key tables), guiTextEditMouse.cpp (clicks, drags, blink), guiTextEditRender.cpp,
// guiTextEditHistory.cpp (the ring and its file), guiTextEditMethods.cpp.
#pragma once

#include "core/vector.h"
#include "gui/guiTextCtrl.h"

#include <optional>
#include <string>

class AudioProfile;

class GuiTextEditCtrl : public GuiTextCtrl {
public:
    DECLARE_CONOBJECT(GuiTextEditCtrl, GuiTextCtrl);
    static void registerFields();

    enum CursorType : S32 {
        NoCursor = 0,
        BarCursor = 1,
        UnderlineCursor = 2,
    };
    // The text offset that asks the next draw to place the text again.
    static constexpr S32 RecomputeOffset = 65535;

    GuiTextEditCtrl();
    ~GuiTextEditCtrl() override;

    bool onAdd() override;
    void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    void frameUpdate() override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void becomeFirstResponder(bool automatic) override;
    void onFocusLost() override;
    void onFocusGained() override;
    bool onKeyDown(const GuiEvent& event) override;
    void setText(const char* text) override;

    // ---- Operation added here, after GuiTextCtrl's ----
    // Draws the text, the selection and the cursor inside the box (canvas coordinates).
    virtual void renderText(const RectI& box, bool focused);

    // ---- Editing ----
    S32 getCursorPos() const { return mCursorPos; }
    void setCursorPos(S32 position);
    S32 getSelectionStart() const { return mSelectionStart; }
    S32 getSelectionEnd() const { return mSelectionEnd; }
    bool hasSelection() const { return mSelectionEnd > mSelectionStart; }
    void selectAll();
    void setSelection(S32 start, S32 end);
    void clearSelection() { mSelectionStart = mSelectionEnd = 0; }
    void undo();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    // Replays the canvas's last key event into this control.
    void reinjectOpenEvent();
    bool isInsertMode() const { return mInsertOn; }
    S32 getTextOffsetX() const { return mTextOffsetX; }

    // ---- History ring (guiTextEditHistory.cpp) ----
    // Stores the text as the newest entry unless it equals the newest; moveIndex puts the
    // recall position past the newest entry.
    void addHistory(const char* text, bool moveIndex);
    void historyBack();
    void historyForward();
    // The entries, oldest first.
    Vector<std::string> historyEntries() const;
    bool dumpHistory(const char* path);
    bool loadHistory(const char* path);

protected:
    // Keys that a table lists are handled there; the others take the common path.
    std::optional<bool> shiftKey(const GuiEvent& event);
    std::optional<bool> ctrlKey(const GuiEvent& event);
    std::optional<bool> plainKey(const GuiEvent& event);
    bool commonKey(const GuiEvent& event);
    bool typeCharacter(const GuiEvent& event);
    bool redispatch(U8 keyCode, U8 modifier = 0);
    bool deleteBackOrForward(bool forward);
    bool clearAllText();
    bool enterPressed(StringTableEntry command);

    // Helpers of the edits.
    S32 textLength() const;
    // The most characters editing may leave: maxLength, at most 1,024.
    S32 lengthLimit() const;
    void saveUndo();
    void removeRange(S32 start, S32 end);
    void insertAt(S32 position, const char* text, S32 count);
    void notifyChange();
    void playDeniedSound();
    void runScript(StringTableEntry text);
    // The character index under a canvas point; Left and Right of the text mark the sides.
    S32 characterAt(const Point2I& canvasPoint);
    S32 wordStartBefore(S32 position) const;
    S32 wordEndAfter(S32 position) const;
    // The text as drawn: asterisks in password mode.
    std::string displayText() const;

    static constexpr S32 LeftOfText = -1;
    static constexpr S32 RightOfText = -2;

    // Fields.
    StringTableEntry mValidateCommand;
    StringTableEntry mEscapeCommand;
    StringTableEntry mFocusedCommand;
    S32 mHistorySize = 0;
    U8 mPasswordText = 0;
    U8 mTabComplete = 0;
    AudioProfile* mDeniedSound = nullptr;
    U8 mSinkAllKeyEvents = 0;
    S32 mCursorType = BarCursor;
    S32 mDoubleClickTimeoutMs = 500;
    U8 mReadOnly = 0;
    U8 mShowCursor = 0;
    StringTableEntry mValidInputChars;
    StringTableEntry mCtrlEnterCommand;

    S32 mCursorPos = 0;
    S32 mSelectionStart = 0;
    S32 mSelectionEnd = 0;
    bool mInsertOn = true;
    S32 mTextOffsetX = RecomputeOffset;
    S32 mTextY = 0;
    bool mCursorOn = false;
    S32 mBlinkFrames = 0;
    U32 mBlinkTimeMs = 0;
    bool mDragging = false;
    S32 mDragAnchorStart = 0;
    S32 mDragAnchorEnd = 0;
    S32 mDragScrollDirection = 0;
    S32 mClickCount = 0;
    U32 mLastClickTimeMs = 0;
    S32 mLastClickPosition = 0;
    char mUndoText[MaxTextLength + 1];
    S32 mUndoSelectionStart = 0;
    S32 mUndoSelectionEnd = 0;
    S32 mUndoCursor = 0;
    bool mTextChanged = false;
    // The ring: capacity fixed when the control is added.
    Vector<std::string> mHistory;
    S32 mHistoryLast = -1;
    S32 mHistoryIndex = 0;
    bool mStripMarkupOnPaste = true;
};
