// DbgFileView: one script source file as a one-column list of lines for a debugger written in
// script. It marks breakable lines and breakpoints, points at the line where execution
// stopped, finds text, selects text with the mouse, and tells the scripts which variable
// lies under the pointer ("DbgSetCursorWatch") and which margin marks and names are clicked.
#pragma once

#include "core/vector.h"
#include "gui/guiArrayCtrl.h"

#include <string>

class DbgFileView : public GuiArrayCtrl {
public:
    DECLARE_CONOBJECT(DbgFileView, GuiArrayCtrl);

    // The text column starts this far right of the cell; the marks stand before it.
    static constexpr S32 TextMargin = 44;
    static constexpr S32 BreakMarkX = 4;
    static constexpr S32 CurrentLineMarkX = 12;
    static constexpr U32 MaxWatchText = 255;
    static constexpr U32 MaxFindText = 255;

    struct FileLine {
        U8 breakable = 0;
        U8 breakpoint = 0;
        std::string text;
    };

    DbgFileView();

    bool onWake() override;
    void frameUpdate() override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                    bool mouseOver) override;
    const char* getCellText(const Point2I& cell) override;

    // Loads the file through the resource manager; true at once when it is the loaded one.
    bool openFile(const char* fileName);
    // Lines are 1-based; numbers outside the file are ignored.
    void clearBreakPositions();
    void setBreakPosition(S32 line) { setLineFlag(line, &FileLine::breakable, 1); }
    void setBreakPointFlag(S32 line, bool on) { setLineFlag(line, &FileLine::breakpoint, on); }
    void setCurrentLine(S32 line, bool selected);
    const char* getCurrentLineText() const;
    bool findString(const char* text);
    // Moves the view so that the line shows, then selects it.
    void scrollToLine(S32 line);

    const Vector<FileLine>& lines() const { return mLines; }
    S32 highlightStart() const { return mBlockStart; }
    S32 highlightEnd() const { return mBlockEnd; }
    const char* watchText() const { return mWatchText.c_str(); }

private:
    void setLineFlag(S32 line, U8 FileLine::*flag, U8 value);
    void computeCellLayout();
    // The column of the first character whose prefix is wider than x; -1 for none.
    S32 columnAt(const std::string& text, S32 x) const;
    // The watch text under the pointer, empty when there is none.
    void findWatchUnderPointer();
    void reportWatch();
    void startWatch(const std::string& text, S32 column);
    void clickMargin(S32 row);
    void clickText(const GuiEvent& event, S32 row, S32 localX, const Point2I& previous);

    Vector<FileLine> mLines;
    StringTableEntry mFileName = nullptr;
    StringTableEntry mCurrentFile;
    S32 mCurrentLine = -1;
    S32 mBlockStart = -1;
    S32 mBlockEnd = -1;
    bool mDragging = false;
    S32 mDragAnchor = 0;
    std::string mWatchText;
    S32 mWatchStart = -1;
    S32 mWatchEnd = -1;
    // What "DbgSetCursorWatch" was last told, so a steady pointer calls it only once.
    std::string mReportedWatch;
    std::string mFindText;
    S32 mFindLine = -1;
};
