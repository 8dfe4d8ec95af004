// DbgFileView: files cut into cleaned lines and not reread, failures keeping the content, the
// flags and their bounds, margin clicks asking for breakpoints, the stopped line and the
// scrolling to it, finding through every match, text dragged into the highlight, the watch
// under the pointer reported to the scripts, double-clicked names watched, and the marks,
// fills and text colours drawn on Mesa.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "core/resManager.h"
#include "gui/dbgFileView.h"
#include "platform/platformTime.h"
#include "support/capturedLog.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The test font: every character 10 pixels wide; cells are 14 pixels high.
constexpr S32 CharWidth = 10;
constexpr S32 RowHeight = 14;

const char* const Sample = "function f(%a)\n"
                           "{\n"
                           "\t$Pref::x = %a + $g_y;\n"
                           "\techo(%a);\n"
                           "}\n";

// Binary mode keeps "\r\n" as given. The temporary stream is closed at the end of its statement,
// so the contents are on disk before the file is registered with the resource manager. A failure
// to create the directory is ignored here and would show up in the test's open.
void writeFile(const std::string& path, const std::string& contents) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream(path, std::ios::binary) << contents;
    ResManager::get()->addFile(path.c_str());
}

// Sets up a view named Src inside a canvas and replaces its script callbacks with recorders.
// $calls collects breakpoint and watch requests, and $watches collects the variable reported under
// the pointer.
class DbgFileViewTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mCanvas = makeCanvas();
        writeFile("scripts/sample.cs", Sample);
        // The brackets around a watched name make a report of an empty name, "[]", differ from no
        // report at all, "". The variable test depends on this difference.
        eval("new GuiControlProfile(DbgLook) { fontType = \"Test\"; fontSize = 12;"
             "  canKeyFocus = true; fontColor = \"255 255 255 255\";"
             "  fontColorHL = \"0 255 0 255\"; fillColorHL = \"0 0 200 255\"; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };"
             "new DbgFileView(Src) { profile = DbgLook; }; Holder.add(Src);"
             "$calls = \"\";"
             "function Src::onSetBreakPoint(%this, %line) { $calls = $calls @ \"set\" @ %line @ \" \"; }"
             "function Src::onRemoveBreakPoint(%this, %line) { $calls = $calls @ \"rm\" @ %line @ \" \"; }"
             "function Src::onSetWatch(%this, %name) { $calls = $calls @ \"watch:\" @ %name @ \" \"; }"
             "$watches = \"\";"
             "function DbgSetCursorWatch(%name) { $watches = $watches @ \"[\" @ %name @ \"]\"; }");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mView = dynamic_cast<DbgFileView*>(Sim::lookupObject("Src"));
        // Far from the last click, so the next one counts as single.
        advanceAccumulatedTime(5000);
    }
    // Besides drawing, a rendered frame makes the view report the variable under the pointer, so
    // tests move the pointer first and call this afterwards.
    void frame() {
        clearWindow();
        mCanvas->renderScreen(false);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const DbgFileView::FileLine& line : mView->lines()) {
            out.push_back(line.text);
        }
        return out;
    }
    // The canvas point of a text column on a 1-based line, a few pixels into the character.
    Point2I textPoint(S32 line, S32 column) const {
        return mView->toCanvasPoint(Point2I(DbgFileView::TextMargin + column * CharWidth + 3,
                                            (line - 1) * RowHeight + 5));
    }

    GuiCanvas* mCanvas = nullptr;
    DbgFileView* mView = nullptr;
};

} // namespace

// Each case is a small file with the lines expected from it, and the cell and view sizes are then
// derived from those lines.
TEST_F(DbgFileViewTest, FilesAreCutIntoCleanedLinesAndSizeTheCells) {
    struct Case {
        const char* name;
        const char* contents;
        std::vector<std::string> lines;
    };
    // A final newline ends the last line without opening another, carriage returns are dropped and
    // a tab becomes three blanks. Thus "\tb\tc" turns into eight characters, while "\n\n" gives
    // two empty lines.
    const Case cases[] = {
        {"a.cs", "one\ntwo\n", {"one", "two"}},
        {"b.cs", "one\ntwo", {"one", "two"}},
        {"c.cs", "a\r\n\r\n\tb\tc\r\n", {"a", "", "   b   c"}},
        {"d.cs", "\n\n", {"", ""}},
        {"e.cs", "x\r", {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(std::string("scripts/") + c.name, c.contents);
        EXPECT_EQ(eval(std::string("return Src.open(\"scripts/") + c.name + "\");"), "1");
        EXPECT_EQ(texts(), c.lines);
        size_t widest = 0;
        for (const std::string& line : c.lines) {
            widest = std::max(widest, line.size());
        }
        // The longest line sets the width for all cells: three characters in a.cs give 30 pixels
        // plus the margin. With empty lines alone the margin remains.
        const Point2I cell(std::max(1, S32(widest) * CharWidth + DbgFileView::TextMargin),
                           RowHeight);
        EXPECT_EQ(mView->getCellSize(), cell);
        // The view is an array of one column with a row for each line, which is why selected cells
        // appear as (0, line - 1).
        EXPECT_EQ(mView->getSize(), Point2I(1, S32(c.lines.size())));
        EXPECT_EQ(mView->getExtent().y, RowHeight * S32(c.lines.size()));
    }
}

// Opening the name that is already loaded succeeds without reading the disk, and a failed open
// leaves the old lines in place.
TEST_F(DbgFileViewTest, TheLoadedFileIsNotRereadAndFailuresKeepTheContent) {
    ASSERT_EQ(eval("return Src.open(\"scripts/sample.cs\");"), "1");
    // The file now has one line on disk, so five lines after the second open prove that it was not
    // read again.
    writeFile("scripts/sample.cs", "changed\n");
    EXPECT_EQ(eval("return Src.open(\"scripts/sample.cs\");"), "1");
    EXPECT_EQ(texts().size(), 5u);
    writeFile("scripts/empty.cs", "");
    struct Case {
        const char* script;
        const char* message;
    };
    // An existing but empty file fails with the same message as a missing one. For the empty name
    // just the result 0 is checked, marked by the null message.
    const Case cases[] = {
        {"return Src.open(\"scripts/missing.cs\");", "DbgFileView: unable to open file scripts/missing.cs."},
        {"return Src.open(\"scripts/empty.cs\");", "DbgFileView: unable to open file scripts/empty.cs."},
        {"return Src.open(\"\");", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CapturedLog log;
        EXPECT_EQ(eval(c.script), "0");
        if (c.message) {
            EXPECT_EQ(log.containing(c.message).size(), 1u);
        }
        EXPECT_EQ(texts().size(), 5u);
        EXPECT_EQ(texts()[0], "function f(%a)");
    }
}

// Lines count from 1 and the sample has five, so 0, 6, -1 and 9 must change nothing.
TEST_F(DbgFileViewTest, FlagSettersIgnoreLinesOutsideTheFile) {
    eval("Src.open(\"scripts/sample.cs\");"
         "Src.setBreakPosition(0); Src.setBreakPosition(6); Src.setBreak(-1); Src.setBreak(9);"
         "Src.setBreakPosition(1); Src.setBreakPosition(5); Src.setBreak(5); Src.setBreak(3);");
    // Writes two digits per line, breakable and then breakpoint, so "10" is a breakable line
    // without a breakpoint.
    auto flags = [this] {
        std::string out;
        for (const DbgFileView::FileLine& line : mView->lines()) {
            out += char('0' + line.breakable);
            out += char('0' + line.breakpoint);
            out += ' ';
        }
        return out;
    };
    EXPECT_EQ(flags(), "10 00 01 00 11 ");
    eval("Src.removeBreak(5); Src.removeBreak(6);");
    EXPECT_EQ(flags(), "10 00 01 00 10 ");
    eval("Src.clearBreakPositions();");
    EXPECT_EQ(flags(), "00 00 00 00 00 ");
}

TEST_F(DbgFileViewTest, MarginClicksAskToSetOrRemoveBreakpointsOnBreakableLines) {
    eval("Src.open(\"scripts/sample.cs\"); Src.setBreakPosition(1); Src.setBreakPosition(3);"
         "Src.setBreak(3);");
    frame();
    CanvasInput input(mCanvas);
    for (S32 line : {1, 2, 3}) {
        // Enough time passes for each press to count as a single click and not as part of a double
        // click.
        advanceAccumulatedTime(5000);
        input.click(mView->toCanvasPoint(Point2I(6, (line - 1) * RowHeight + 4)));
    }
    EXPECT_EQ(eval("return $calls;"), "set1 rm3 ");
    // The margin selects nothing.
    EXPECT_EQ(mView->getSelectedCell(), Point2I(-1, -1));
}

// The port is 140 pixels high and shows ten rows, while 100 lines take 1400 pixels. The lowest
// possible position is therefore 140 - 1400 = -1260.
TEST_F(DbgFileViewTest, TheStoppedLineIsReportedAndScrolledIntoView) {
    std::string many;
    for (S32 i = 1; i <= 100; ++i) {
        many += "line " + std::to_string(i) + "\n";
    }
    writeFile("scripts/many.cs", many);
    // Src moves from Holder into the smaller Port, where its vertical position becomes the scroll
    // offset.
    eval("new GuiControl(Port) { position = \"0 0\"; extent = \"300 140\"; };"
         "Holder.add(Port); Port.add(Src); Src.open(\"scripts/many.cs\");");
    // No stop has been set yet, so the file name is empty although a file is loaded.
    EXPECT_EQ(eval("return Src.getCurrentLine();"), "\t-1");
    struct Case {
        S32 line;
        S32 top;
    };
    // Four lines above the target when possible, never past either end.
    const Case cases[] = {{50, -630}, {54, -630}, {56, -714}, {3, 0}, {100, -1260}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        eval("Src.setCurrentLine(" + std::to_string(c.line) + ", true);");
        EXPECT_EQ(mView->getPosition().y, c.top);
        EXPECT_EQ(mView->getSelectedCell(), Point2I(0, c.line - 1));
        EXPECT_EQ(eval("return Src.getCurrentLine();"), "scripts/many.cs\t" + std::to_string(c.line));
    }
    // A line already in view only selects; an unselected stop moves nothing else.
    eval("Src.setCurrentLine(98, false);");
    EXPECT_EQ(mView->getPosition().y, -1260);
    EXPECT_EQ(mView->getSelectedCell(), Point2I(0, 97));
    // With false the line is selected, but the stopped line remains 100.
    EXPECT_EQ(eval("return Src.getCurrentLine();"), "scripts/many.cs\t100");
    // A line of -1 clears the stop while the file name and the selection stay as they were.
    eval("Src.setCurrentLine(-1, true);");
    EXPECT_EQ(eval("return Src.getCurrentLine();"), "scripts/many.cs\t-1");
    EXPECT_EQ(mView->getSelectedCell(), Point2I(0, 97));
}

// The search text is compared without case and the position is kept between calls, so the steps
// must run in this order.
TEST_F(DbgFileViewTest, FindingWalksThroughEveryMatchThenFailsOnceAndStartsOver) {
    writeFile("scripts/find.cs", "ab xAB\nnone\n  aB\n");
    eval("Src.open(\"scripts/find.cs\");");
    struct Step {
        const char* text;
        bool found;
        S32 row;
        S32 start;
    };
    // Repeating "ab" continues after the last match, and "AB" counts as the same text. After the
    // third match the search fails once and the next call starts at the top. A new text also
    // starts at the top: "ab" after "none" finds row 0, not row 2 below it.
    const Step steps[] = {
        {"ab", true, 0, 0}, {"AB", true, 0, 4}, {"ab", true, 2, 2}, {"ab", false, -1, -1},
        {"ab", true, 0, 0}, {"none", true, 1, 0}, {"ab", true, 0, 0}, {"zz", false, -1, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.text << " " << s.row << " " << s.start);
        EXPECT_EQ(eval(std::string("return Src.findString(\"") + s.text + "\");"),
                  s.found ? "1" : "0");
        EXPECT_EQ(mView->getSelectedCell(), Point2I(s.found ? 0 : -1, s.row));
        EXPECT_EQ(mView->highlightStart(), s.start);
        // The end is one past the last matched character, so "ab" found at 4 ends at 6.
        EXPECT_EQ(mView->highlightEnd(), s.found ? s.start + S32(strlen(s.text)) : -1);
    }
    eval("Src.findString(\"none\");");
    // An empty text fails too, but unlike a text that is not found it keeps the selection and the
    // highlight.
    EXPECT_EQ(eval("return Src.findString(\"\");"), "0");
    EXPECT_EQ(mView->getSelectedCell(), Point2I(0, 1));
    EXPECT_EQ(mView->highlightStart(), 0);
}

// The pressed character is the anchor, and the highlight spans from it to the character under the
// pointer, both included.
TEST_F(DbgFileViewTest, DraggingOverALineHighlightsFromTheAnchor) {
    eval("Src.open(\"scripts/sample.cs\");");
    frame();
    CanvasInput input(mCanvas);
    input.moveTo(textPoint(1, 4));
    input.press();
    // Capturing the mouse keeps drag moves coming to the view after the pointer leaves the line.
    // The press itself selects the line and highlights nothing yet.
    EXPECT_TRUE(mView->isMouseCaptured());
    EXPECT_EQ(mView->getSelectedCell(), Point2I(0, 0));
    EXPECT_EQ(mView->highlightStart(), -1);
    struct Case {
        Point2I point;
        S32 start, end;
    };
    const Case cases[] = {
        {textPoint(1, 7), 4, 8},
        {textPoint(1, 1), 1, 5},
        {textPoint(1, 4), 4, 5},
        // Past the end of the line: to the end and one beyond.
        {textPoint(1, 30), 4, 15},
        // Dragging onto another row still measures the selected line.
        {textPoint(2, 9), 4, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.end);
        input.moveTo(c.point);
        EXPECT_EQ(mView->highlightStart(), c.start);
        EXPECT_EQ(mView->highlightEnd(), c.end);
    }
    input.release();
    EXPECT_FALSE(mView->isMouseCaptured());
    // A new press clears the highlight; one past the text starts no drag.
    advanceAccumulatedTime(5000);
    input.click(textPoint(2, 5));
    EXPECT_EQ(mView->highlightStart(), -1);
    EXPECT_EQ(mView->getSelectedCell(), Point2I(0, 1));
}

// While nothing is stopped each frame reports an empty name, although the view already knows the
// variable under the pointer.
TEST_F(DbgFileViewTest, TheVariableUnderThePointerIsReportedOnlyWhileStopped) {
    eval("Src.open(\"scripts/sample.cs\");");
    CanvasInput input(mCanvas);
    // Line 3 is "   $Pref::x = %a + $g_y;".
    input.moveTo(textPoint(3, 9));
    frame();
    frame();
    EXPECT_EQ(eval("return $watches;"), "[][]");
    EXPECT_STREQ(mView->watchText(), "$Pref::x");
    eval("Src.setCurrentLine(1, true); $watches = \"\";");
    struct Step {
        Point2I point;
        const char* reported;
    };
    // The order matters, because a name is reported when it differs from the last one. Moving
    // within $Pref::x or $g_y therefore gives no report. Places without a variable report the
    // empty name each time, even twice in a row.
    const Step steps[] = {
        {textPoint(3, 9), "[$Pref::x]"}, // on the name, beyond the sign
        {textPoint(3, 3), ""},            // on the sign itself, the same name
        {textPoint(3, 14), "[%a]"},
        {textPoint(3, 21), "[$g_y]"},
        {textPoint(3, 22), ""},
        {textPoint(3, 23), "[]"},   // the semicolon
        {textPoint(3, 2), "[]"},    // the blanks before the name
        {textPoint(1, 12), "[%a]"}, // "(%a)" on line 1
        {mView->toCanvasPoint(Point2I(20, 2 * RowHeight + 3)), "[]"}, // the margin
        {Point2I(600, 400), "[]"},  // outside the lines
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.reported);
        // Cleared before each step, so that the comparison sees the report of one frame.
        eval("$watches = \"\";");
        input.moveTo(s.point);
        frame();
        EXPECT_EQ(eval("return $watches;"), s.reported);
    }
}

// The first press selects the line and the second, with no time passing between them, asks for the
// watch. It also highlights the name, columns 3 up to 11.
TEST_F(DbgFileViewTest, DoubleClickingAVariableOnTheSelectedLineAsksToWatchIt) {
    eval("Src.open(\"scripts/sample.cs\");");
    CanvasInput input(mCanvas);
    input.moveTo(textPoint(3, 6));
    frame();
    input.click(textPoint(3, 6));
    EXPECT_EQ(eval("return $calls;"), "");
    input.click(textPoint(3, 6));
    EXPECT_EQ(eval("return $calls;"), "watch:$Pref::x ");
    EXPECT_EQ(mView->highlightStart(), 3);
    EXPECT_EQ(mView->highlightEnd(), 11);
    // A double click whose second press lands on another line only selects that line.
    advanceAccumulatedTime(5000);
    input.moveTo(textPoint(4, 9));
    frame();
    input.click(textPoint(4, 9));
    input.click(textPoint(3, 14));
    EXPECT_EQ(eval("return $calls;"), "watch:$Pref::x ");
    EXPECT_EQ(mView->getSelectedCell(), Point2I(0, 2));
}

TEST_F(DbgFileViewTest, CellsDrawTheirMarksFillsAndTextInTheProfileColours) {
    eval("Src.open(\"scripts/sample.cs\"); Src.setBreakPosition(1); Src.setBreakPosition(3);"
         "Src.setBreak(3); Src.setCurrentLine(4, true);");
    frame();
    const ColorI white(255, 255, 255, 255);
    const ColorI green(0, 255, 0, 255);
    const ColorI fill(0, 0, 200, 255);
    const ColorI black(0, 0, 0, 255);
    auto rowY = [](S32 line) { return (line - 1) * RowHeight + 4; };
    {
        WindowPixels pixels;
        struct Case {
            const char* what;
            Point2I point;
            ColorI color;
        };
        const Case cases[] = {
            {"breakable mark", Point2I(6, rowY(1)), white},
            {"breakpoint mark", Point2I(6, rowY(3)), green},
            {"no mark", Point2I(6, rowY(2)), black},
            {"current-line arrow", Point2I(15, rowY(4)), green},
            {"no arrow", Point2I(15, rowY(3)), black},
            {"plain text", Point2I(47, rowY(1)), white},
            {"breakpoint text", Point2I(47 + 3 * CharWidth, rowY(3)), green},
            {"selected line fill beyond its text", Point2I(47 + 20 * CharWidth, rowY(4)), fill},
            {"selected line fill below its text", Point2I(43, rowY(4) + 8), fill},
            {"no fill on other lines", Point2I(47 + 20 * CharWidth, rowY(1)), black},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(pixels.at(c.point.x, c.point.y), c.color) << c.what;
        }
    }
    // With a highlight only the highlighted characters, plus two pixels, are filled.
    eval("Src.findString(\"echo\");");
    frame();
    WindowPixels pixels;
    // Twelve pixels into the row lies below the glyphs, so the fill is sampled without text over
    // it.
    const S32 below = rowY(4) + 8;
    // "echo" covers columns 3 to 6, from 74 up to 114. The fill reaches two pixels further, so 75
    // and 115 are filled, while 72 and 117 are background.
    EXPECT_EQ(pixels.at(44 + 3 * CharWidth + 1, below), fill);
    EXPECT_EQ(pixels.at(44 + 7 * CharWidth + 1, below), fill);
    EXPECT_EQ(pixels.at(44 + 3 * CharWidth - 2, below), black);
    EXPECT_EQ(pixels.at(44 + 7 * CharWidth + 3, below), black);
}
