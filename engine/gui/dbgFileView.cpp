// DbgFileView: loading a file into lines, the breakpoint flags, the stopped line, finding,
// text selection with the mouse, the watch under the pointer, drawing and the script methods.
#include "gui/dbgFileView.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "core/log.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiCanvas.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

// Shows a script source file as rows of cleaned text and lets debugger scripts drive it. Loading
// fills mLines and lays out one row per line; scripts then set the flags and the stopped line. A
// margin click only calls script, which has to set the flag itself. Finding, dragging and
// double-clicking share one highlighted block, kept as a start column and an exclusive end column
// on the selected row. On each frame update the name under the pointer is looked up anew and
// reported, as empty text while no stopped line is set. Scripts count lines from 1, rows and
// mLines from 0.
IMPLEMENT_CONOBJECT(DbgFileView);

namespace {

// The cast is needed because isalnum is undefined for negative char values. A colon counts as part
// of a name, so $Game::score is one name; a dot does not, so a name ends at a field access.
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':';
}

// A line as the view shows it: without carriage returns, each tab three spaces.
std::string cleanLine(const char* begin, const char* end) {
    std::string line;
    for (const char* c = begin; c < end; ++c) {
        if (*c == '\t') {
            line += "   ";
        } else if (*c != '\r') {
            line += *c;
        }
    }
    return line;
}

// Reads the whole file; false when it is missing, empty or cannot be opened.
bool readWholeFile(const char* fileName, std::string& contents) {
    ResManager* resources = ResManager::get();
    // Without a resource manager the size is 0, so the test below also keeps the null pointer from
    // being used.
    const U32 size = resources ? resources->fileSizeOf(fileName) : 0;
    if (size == 0) {
        return false;
    }
    Stream* stream = resources->openFile(fileName);
    if (!stream) {
        return false;
    }
    contents.resize(size);
    // The result is held until after closeFile, so the stream is given back whether or not the
    // read worked.
    const bool ok = stream->readBytes(size, &contents[0]);
    resources->closeFile(stream);
    return ok;
}

} // namespace

// The interned empty name gives getCurrentLineText a valid string to format before anything has
// stopped.
DbgFileView::DbgFileView() : mCurrentFile(internString("", false)) {
    mSize.set(1, 0);
}

// ---- Loading and lines ---------------------------------------------------------------------

bool DbgFileView::openFile(const char* fileName) {
    if (!fileName || !*fileName) {
        return false;
    }
    StringTableEntry name = internString(fileName, false);
    // Interned names can be compared by pointer. Asking for the loaded file again reads nothing
    // and keeps its lines and flags.
    if (name == mFileName) {
        return true;
    }
    std::string contents;
    // The read comes before any member changes, so a failed load leaves the previous file on view.
    if (!readWholeFile(fileName, contents)) {
        Con::logInfo("DbgFileView: unable to open file %s.", fileName);
        return false;
    }
    mFileName = name;
    mLines.clear();
    setSize(Point2I(1, 0));
    const char* begin = contents.data();
    const char* end = begin + contents.size();
    // A newline ends a line and does not begin another, so "a\nb\n" and "a\nb" both give two rows.
    // Without a final newline lineEnd equals end, and the step past it ends the loop.
    while (begin < end) {
        const char* lineEnd = std::find(begin, end, '\n');
        mLines.pushBack({0, 0, cleanLine(begin, lineEnd)});
        begin = lineEnd + 1;
    }
    computeCellLayout();
    return true;
}

// Makes the single column as wide as the widest line plus the mark margin, and keeps the row count
// equal to mLines.size(). Without a font the cell size stays as it was but the rows are still
// counted; onWake runs this again, so the widths are measured once there is a font.
void DbgFileView::computeCellLayout() {
    GFont* font = getFont();
    if (font) {
        S32 widest = 0;
        for (const FileLine& line : mLines) {
            widest = std::max(widest, S32(font->widthOf(line.text.c_str())) + TextMargin);
        }
        mCellSize.set(std::max(1, widest), S32(font->fontHeight) + 2);
    }
    setSize(Point2I(1, S32(mLines.size())));
}

bool DbgFileView::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    mWatchText.clear();
    mDragging = false;
    computeCellLayout();
    return true;
}

const char* DbgFileView::getCellText(const Point2I& cell) {
    if (cell.y < 0 || U32(cell.y) >= mLines.size()) {
        return "";
    }
    return mLines[U32(cell.y)].text.c_str();
}

// Drops the breakpoints together with the breakable marks; the stopped line is left alone.
void DbgFileView::clearBreakPositions() {
    for (FileLine& line : mLines) {
        line.breakable = 0;
        line.breakpoint = 0;
    }
}

void DbgFileView::setLineFlag(S32 line, U8 FileLine::*flag, U8 value) {
    if (line < 1 || U32(line) > mLines.size()) {
        return;
    }
    mLines[U32(line - 1)].*flag = value;
}

// ---- Stopped line and scrolling ------------------------------------------------------------

void DbgFileView::setCurrentLine(S32 line, bool selected) {
    // Only a selected call moves the stopped line; any other call just scrolls to and selects the
    // row. A new stop drops the highlighted block, so the whole row is lit. A negative line means
    // that nothing is stopped, and there is then no row to scroll to.
    if (selected) {
        mCurrentFile = mFileName ? mFileName : internString("", false);
        mCurrentLine = line;
        mBlockStart = -1;
        mBlockEnd = -1;
        if (line < 0) {
            return;
        }
    }
    scrollToLine(line);
}

const char* DbgFileView::getCurrentLineText() const {
    return Con::formatReturnText(256, "%s\t%d", mCurrentFile, mCurrentLine);
}

void DbgFileView::scrollToLine(S32 line) {
    GuiControl* parent = getParent();
    if (parent) {
        const S32 cellHeight = mCellSize.y;
        const S32 parentHeight = parent->getExtent().y;
        const S32 y = mBounds.point.y + cellHeight * (line - 1);
        if (y < 0 || y >= parentHeight - cellHeight) {
            // The line comes to rest four lines below the top when it can.
            const S32 top = std::min(0, std::max(-(cellHeight * (line - 5)),
                                                 parentHeight - mBounds.extent.y));
            movePositionQuiet(Point2I(mBounds.point.x, top));
        }
    }
    setSelectedCell(0, line - 1);
}

// ---- Finding -------------------------------------------------------------------------------

bool DbgFileView::findString(const char* text) {
    if (!text || !*text) {
        return false;
    }
    U32 line = 0;
    U32 column = 0;
    // The same text again, ignoring case, goes on one column after the start of the block, so
    // overlapping matches are found: "aa" in "aaa" matches at 0 and then at 1. With no block the
    // search resumes at the start of the last found line. Other text starts at the first line.
    if (mFindLine >= 0 && stringCompareNoCase(text, mFindText.c_str()) == 0) {
        line = U32(mFindLine);
        column = mBlockStart >= 0 ? U32(mBlockStart + 1) : 0;
    } else {
        mFindLine = -1;
    }
    mFindText.assign(text, std::min<size_t>(std::strlen(text), MaxFindText));
    const U32 length = U32(mFindText.size());
    for (; line < mLines.size(); ++line, column = 0) {
        const std::string& lineText = mLines[line].text;
        for (; column + length <= lineText.size(); ++column) {
            if (stringCompareNoCaseN(lineText.c_str() + column, mFindText.c_str(), length) != 0) {
                continue;
            }
            mFindLine = S32(line);
            scrollToLine(S32(line) + 1);
            mBlockStart = S32(column);
            mBlockEnd = S32(column + length);
            return true;
        }
    }
    // The search does not wrap within a call. Forgetting the place makes the next call with the
    // same text start from the top.
    mBlockStart = -1;
    mBlockEnd = -1;
    mFindLine = -1;
    setSelectedCell(-1, -1);
    return false;
}

// ---- Mouse ---------------------------------------------------------------------------------

S32 DbgFileView::columnAt(const std::string& text, S32 x) const {
    GFont* font = getFont();
    if (!font || text.empty()) {
        return -1;
    }
    // With 8-pixel characters x = 20 gives column 2, since the prefixes of 8 and 16 do not pass it
    // and 24 does. A negative x gives 0, so a drag may run off the left of the text. An x beyond
    // the measured part, at most 511 characters, gives -1.
    const U32 measured = std::min<U32>(U32(text.size()), 511);
    for (U32 i = 0; i < measured; ++i) {
        if (S32(font->widthOfChars(text.c_str(), i + 1)) > x) {
            return S32(i);
        }
    }
    return -1;
}

void DbgFileView::onMouseDown(const GuiEvent& event) {
    const Point2I cell = cellAt(event.mousePoint);
    if (!mActive || cell.x < 0) {
        Parent::onMouseDown(event);
        return;
    }
    const S32 localX = toLocalPoint(event.mousePoint).x - cell.x * mCellSize.x;
    if (localX <= CurrentLineMarkX) {
        clickMargin(cell.y);
        return;
    }
    // The selection is saved before the parent handles the click, so that clickText can tell
    // whether the same cell was already selected. Handling the click may run script that deletes
    // this view; self is then null and no member may be touched.
    const Point2I previous = mSelectedCell;
    SimObjectPtr<DbgFileView> self(this);
    Parent::onMouseDown(event);
    if (self) {
        clickText(event, cell.y, localX, previous);
    }
}

void DbgFileView::clickMargin(S32 row) {
    const FileLine& line = mLines[U32(row)];
    if (!line.breakable) {
        return;
    }
    const Con::NumberText number{S32(row + 1)};
    Con::executeObjectMethod(this, 2, line.breakpoint ? "onRemoveBreakPoint" : "onSetBreakPoint",
                             number.text);
}

// A repeated click on the cell that was already selected, with a watch under the pointer, sends
// that name to script. Other clicks clear the block and start a drag, unless they land right of
// the text, where columnAt gives -1.
void DbgFileView::clickText(const GuiEvent& event, S32 row, S32 localX, const Point2I& previous) {
    mBlockStart = -1;
    mBlockEnd = -1;
    if (event.mouseClickCount > 1 && previous == mSelectedCell && !mWatchText.empty()) {
        // These are copies because the script may change the watch members or delete the view
        // during the call.
        const std::string watched = mWatchText;
        const S32 start = mWatchStart;
        const S32 end = mWatchEnd;
        SimObjectPtr<DbgFileView> self(this);
        Con::executeObjectMethod(this, 2, "onSetWatch", watched.c_str());
        if (self) {
            mBlockStart = start;
            mBlockEnd = end;
        }
        return;
    }
    const S32 column = columnAt(mLines[U32(row)].text, localX - TextMargin);
    if (column < 0) {
        return;
    }
    captureMouse();
    becomeFirstResponder(false);
    mDragAnchor = column;
    mDragging = true;
}

void DbgFileView::onMouseDragged(const GuiEvent& event) {
    Parent::onMouseDragged(event);
    const S32 row = mSelectedCell.y;
    if (!mDragging || row < 0 || U32(row) >= mLines.size()) {
        return;
    }
    const std::string& text = mLines[U32(row)].text;
    const S32 localX = toLocalPoint(event.mousePoint).x - mSelectedCell.x * mCellSize.x;
    const S32 column = columnAt(text, localX - TextMargin);
    // The end column is exclusive and the anchor character stays in the block in both directions:
    // from anchor 5, column 2 gives 2 to 6 and column 8 gives 5 to 9. Past the text the end is one
    // beyond its length, which renderCell accepts and clamps.
    if (column < 0) {
        mBlockStart = mDragAnchor;
        mBlockEnd = S32(text.size()) + 1;
    } else if (column < mDragAnchor) {
        mBlockStart = column;
        mBlockEnd = mDragAnchor + 1;
    } else {
        mBlockStart = mDragAnchor;
        mBlockEnd = column + 1;
    }
    markDirty();
}

void DbgFileView::onMouseUp(const GuiEvent& event) {
    Parent::onMouseUp(event);
    releaseMouse();
    mDragging = false;
}

// ---- Watch under the pointer ---------------------------------------------------------------

void DbgFileView::startWatch(const std::string& text, S32 column) {
    // Walks left to the leading $ or %, then right to the end of the name. In "x = $Game::score;"
    // column 11 leads back to 4, and the name ends at 16. A word without that leading sign gives
    // no watch.
    S32 scan = column;
    while (scan >= 0 && isNameChar(text[U32(scan)])) {
        --scan;
    }
    if (scan < 0 || (text[U32(scan)] != '$' && text[U32(scan)] != '%')) {
        return;
    }
    S32 end = scan + 1;
    while (U32(end) < text.size() && isNameChar(text[U32(end)])) {
        ++end;
    }
    mWatchStart = scan;
    mWatchEnd = end;
    // Only the text is cut to MaxWatchText; the two columns still span the whole name.
    mWatchText = text.substr(U32(scan), std::min<U32>(U32(end - scan), MaxWatchText));
}

void DbgFileView::findWatchUnderPointer() {
    // Clearing first makes every early return below mean that there is no watch.
    mWatchText.clear();
    mWatchStart = -1;
    mWatchEnd = -1;
    GuiCanvas* root = getRoot();
    if (!root || mCellSize.x < 1 || mCellSize.y < 1) {
        return;
    }
    const Point2I local = toLocalPoint(root->getCursorPoint());
    // This has to come before the division, which truncates toward zero: -5 / 16 is 0 and would
    // pass for the first row.
    if (local.x < 0 || local.y < 0) {
        return;
    }
    const S32 row = local.y / mCellSize.y;
    const S32 cellColumn = local.x / mCellSize.x;
    if (row >= mSize.y || cellColumn >= mSize.x || U32(row) >= mLines.size()) {
        return;
    }
    const std::string& text = mLines[U32(row)].text;
    const S32 column = columnAt(text, local.x - cellColumn * mCellSize.x - TextMargin);
    if (column >= 0) {
        startWatch(text, column);
    }
}

void DbgFileView::reportWatch() {
    const bool stopped = mCurrentLine >= 0;
    const std::string report = stopped ? mWatchText : std::string();
    // Only a non-empty text is held back when it repeats, ignoring case; an empty one is sent on
    // each call.
    if (!report.empty() && stringCompareNoCase(report.c_str(), mReportedWatch.c_str()) == 0) {
        return;
    }
    mReportedWatch = report;
    Con::executeFunction(2, "DbgSetCursorWatch", report.c_str());
}

// Looking again on each update catches text that scrolls under a resting pointer. reportWatch
// comes last because it runs script, and nothing here touches the view after it.
void DbgFileView::frameUpdate() {
    markDirty();
    findWatchUnderPointer();
    reportWatch();
}

// ---- Drawing -------------------------------------------------------------------------------

void DbgFileView::renderCell(const Point2I& offset, const Point2I& cell, bool selected, bool) {
    GuiControlProfile* profile = getProfile();
    GFont* font = getFont();
    if (!profile || !font || cell.y < 0 || U32(cell.y) >= mLines.size()) {
        return;
    }
    const FileLine& line = mLines[U32(cell.y)];
    const ColorI& fontColor = profile->fontColors[GuiControlProfile::BaseColor];
    const ColorI& fontColorHL = profile->fontColors[GuiControlProfile::ColorHL];
    auto drawText = [&](S32 x, const char* text, const ColorI& color) {
        Draw2D::setTint(color.toColorF());
        Draw2D::text(font, Point2I(offset.x + x, offset.y), text);
    };
    // A breakpoint takes precedence, so its mark shows even on a line that is not flagged
    // breakable.
    if (line.breakpoint) {
        drawText(BreakMarkX, "#", fontColorHL);
    } else if (line.breakable) {
        drawText(BreakMarkX, "-", fontColor);
    }
    // The arrow needs the file on view to be the one that was loaded when the stop was set; a
    // matching line number alone is not enough.
    if (mFileName && mFileName == mCurrentFile && cell.y + 1 == mCurrentLine) {
        drawText(CurrentLineMarkX, "=>", fontColorHL);
    }
    // The fill is drawn before the line's text so that the text stays readable on top of it.
    if (selected) {
        const S32 length = S32(line.text.size());
        const S32 top = offset.y - 3;
        const S32 height = mCellSize.y + 6;
        if (mBlockStart < 0) {
            Draw2D::solidRect(RectI(offset.x + TextMargin - 2, top, mCellSize.x + 4, height),
                              profile->fillColorHL);
        } else if (mBlockEnd <= length + 1) {
            // With 8-pixel characters a block from 5 to 9 gives from = 40 and to = 72, a fill 34
            // pixels wide. A block reaching further than one past this text draws no fill.
            const S32 from = S32(font->widthOfChars(line.text.c_str(),
                                                    U32(std::min(mBlockStart, length))));
            const S32 to = S32(font->widthOfChars(line.text.c_str(),
                                                  U32(std::min(mBlockEnd, length))));
            Draw2D::solidRect(RectI(offset.x + TextMargin + from, top, to - from + 2, height),
                              profile->fillColorHL);
        }
    }
    drawText(TextMargin, line.text.c_str(), line.breakpoint ? fontColorHL : fontColor);
}

// ---- Script methods ------------------------------------------------------------------------

ConsoleMethod(DbgFileView, open, bool, 3, 3, "(file)") {
    return object->openFile(argv[2]);
}

ConsoleMethod(DbgFileView, clearBreakPositions, void, 2, 2, "()") {
    object->clearBreakPositions();
}

ConsoleMethod(DbgFileView, setBreakPosition, void, 3, 3, "(line)") {
    object->setBreakPosition(std::atoi(argv[2]));
}

// Works on lines not flagged breakable too, but clickMargin ignores those, so only script can
// remove such a breakpoint.
ConsoleMethod(DbgFileView, setBreak, void, 3, 3, "(line)") {
    object->setBreakPointFlag(std::atoi(argv[2]), true);
}

ConsoleMethod(DbgFileView, removeBreak, void, 3, 3, "(line)") {
    object->setBreakPointFlag(std::atoi(argv[2]), false);
}

// A line of -1 with selected true clears the stop, which hides the arrow and makes the reported
// watch empty.
ConsoleMethod(DbgFileView, setCurrentLine, void, 4, 4, "(line, selected)") {
    object->setCurrentLine(std::atoi(argv[2]), stringToBool(argv[3]));
}

ConsoleMethod(DbgFileView, getCurrentLine, const char*, 2, 2, "()") {
    return object->getCurrentLineText();
}

ConsoleMethod(DbgFileView, findString, bool, 3, 3, "(text)") {
    return object->findString(argv[2]);
}
