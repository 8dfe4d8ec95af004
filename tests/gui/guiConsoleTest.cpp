// The console views: GuiConsole growing with the console logger's lines, following the end
// only from the bottom, colouring lines by level, copying a dragged range; the input line's
// completion and page keys; GuiConsoleTextCtrl's expression evaluated, sized and drawn.
#include "guiGLSupport.h"

#include "console/consoleLogger.h"
#include "console/namespace.h"
#include "console/logFile.h"
#include "console/sim.h"
#include "core/log.h"
#include "gui/guiConsole.h"
#include "gui/guiConsoleEditCtrl.h"
#include "gui/guiConsoleTextCtrl.h"
#include "gui/guiScrollCtrl.h"
#include "platform/inputEvent.h"
#include "platform/platformInput.h"

#include <string>

namespace {

// Feeds lines to the console logger and checks what the log view, the input line and the
// expression label make of them on a real canvas. A test logs, calls frameUpdate so that the
// control takes in the change, then compares grid size, scroll position, text or window pixels.
// The logger is global state shared by all these tests: the fixture owns the one installed and
// deletes it at the end. Stamp mode 0 keeps time stamps out of the lines, since the expected texts
// and widths count characters.
class ConsoleViewTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mSavedStampMode = Con::getLogTimeStampMode();
        Con::setLogTimeStampMode(0);
        Con::setConsoleLogger(new ConsoleLogger());
        mCanvas = makeCanvas();
        // Entries 5 and 8 of fontColors are the green and red that the pixel test expects for info
        // and error lines. The plain fontColor is blue, so a line that ignored its level would
        // show up.
        eval("new GuiControlProfile(ConsoleLook) { fontType = \"Test\"; fontSize = 12;"
             "canKeyFocus = true; fontColors[5] = \"0 200 0 255\";"
             "fontColors[8] = \"200 0 0 255\"; fontColor = \"0 0 200 255\"; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
    }
    void TearDown() override {
        GuiGLTest::TearDown();
        delete Con::getConsoleLogger();
        Con::setLogTimeStampMode(mSavedStampMode);
    }

    // A console view inside a 300 x 120 scroll container (no bars) in "Holder".
    GuiConsole* makeConsole() {
        // At 12 pixels a row the 120-pixel height holds at most ten rows, so twenty lines need
        // scrolling. With the bars off, none of the width or height goes to them.
        eval("new GuiScrollCtrl(LogScroll) { profile = ConsoleLook; extent = \"300 120\";"
             "hScrollBar = alwaysOff; vScrollBar = alwaysOff; };"
             "new GuiConsole(LogView) { profile = ConsoleLook; };"
             "LogScroll.add(LogView); Holder.add(LogScroll);");
        return dynamic_cast<GuiConsole*>(Sim::lookupObject("LogView"));
    }
    // A new, empty console log, so that the lines of the set-up are not in it.
    static void freshLog() {
        // The tests call this after makeConsole, so the view meets a different logger from the one
        // it was created under. TearDown later frees the replacement through the same getter.
        delete Con::getConsoleLogger();
        Con::setConsoleLogger(new ConsoleLogger());
    }
    static GuiScrollCtrl* scroll() {
        // Looked up by name on each call: null until makeConsole has run, and the tests use the
        // result without checking it.
        return dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("LogScroll"));
    }
    static void logLines(U32 count, const char* prefix) {
        // Numbering restarts at 0 on each call, so only the prefix tells one batch from the next.
        for (U32 i = 0; i < count; ++i) {
            Con::logInfo("%s%u", prefix, i);
        }
    }

    GuiCanvas* mCanvas = nullptr;
    S32 mSavedStampMode = 0;
};

} // namespace

// Each line starts with its level and system, "[Inf][General] ": 15 characters.
TEST_F(ConsoleViewTest, TheLogViewGrowsAndFollowsTheEndOnlyFromTheBottom) {
    GuiConsole* view = makeConsole();
    freshLog();
    EXPECT_EQ(eval("return LogView.getValue();"), "");
    logLines(10, "line");
    view->frameUpdate();
    EXPECT_EQ(view->getSize(), Point2I(1, 10));
    // 20 characters of 10 pixels, plus 3 on each side.
    EXPECT_EQ(view->getCellSize(), Point2I(206, 12));
    // One column of 206 pixels and ten rows of 12 give 206 x 120.
    EXPECT_EQ(view->getExtent(), Point2I(206, 120));
    logLines(10, "more");
    view->frameUpdate();
    EXPECT_EQ(view->getSize(), Point2I(1, 20));
    // Twenty rows of 12 are 240 pixels; less the visible height, that is the lowest scroll
    // position, so the view has followed the end.
    EXPECT_EQ(scroll()->getScrollPosition().y, 240 - scroll()->getContentExtent().y);
    // Scrolled up, new lines do not move the view.
    eval("LogScroll.scrollTo(0, 0);");
    logLines(5, "late");
    view->frameUpdate();
    EXPECT_EQ(view->getSize(), Point2I(1, 25));
    EXPECT_EQ(scroll()->getScrollPosition().y, 0);
    // Rows 0 to 9 hold "line", 10 to 19 "more" and 20 to 24 "late", so row 20 is the first late
    // line even though the view stayed at the top.
    EXPECT_EQ(view->getCellText(Point2I(0, 20)), std::string("[Inf][General] late0"));
}

TEST_F(ConsoleViewTest, ALongLineWidensTheCellsForGood) {
    GuiConsole* view = makeConsole();
    freshLog();
    Con::logInfo("a much longer line");
    view->frameUpdate();
    // The 15-character prefix and 18 characters of message make 33, at 10 pixels each, plus 3 on
    // either side: 336.
    EXPECT_EQ(view->getCellSize().x, 33 * 10 + 6);
    Con::logInfo("short");
    view->frameUpdate();
    // "short" alone would need only 206 pixels; the width keeps the widest line seen.
    EXPECT_EQ(view->getCellSize().x, 33 * 10 + 6);
    EXPECT_EQ(eval("return LogView.getValue();"),
              "[Inf][General] a much longer line\n[Inf][General] short\n");
}

TEST_F(ConsoleViewTest, LinesAreColouredByLevelAndADraggedRangeIsCopied) {
    GuiConsole* view = makeConsole();
    freshLog();
    Con::logInfo("info");
    Con::logError("error");
    // With the info and error lines in rows 0 and 1, adding 2 makes the number in each text equal
    // its grid row, so the copied text names the rows directly.
    for (U32 i = 0; i < 6; ++i) {
        Con::logInfo("row%u", i + 2);
    }
    view->frameUpdate();
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels pixels;
    // Text starts 3 pixels into each 12-pixel row; the glyph boxes are 9 high.
    EXPECT_EQ(pixels.at(3 + 5, 4), ColorI(0, 200, 0, 255));
    EXPECT_EQ(pixels.at(3 + 5, 12 + 4), ColorI(200, 0, 0, 255));
    // The cell background of the drag-selection grid.
    EXPECT_EQ(pixels.at(view->getCellSize().x - 1, 4), ColorI(255, 255, 255, 255));

    const auto rowPoint = [view](S32 row) {
        // Five pixels down lies well inside a 12-pixel row. The handlers take canvas coordinates,
        // hence the conversion.
        return view->toCanvasPoint(Point2I(10, row * 12 + 5));
    };
    GuiEvent event;
    event.mousePoint = rowPoint(5);
    event.mouseClickCount = 1;
    view->onMouseDown(event);
    EXPECT_TRUE(view->isRangeSelecting());
    event.mousePoint = rowPoint(2);
    view->onMouseDragged(event);
    view->onMouseUp(event);
    // The drag runs upwards from row 5 to row 2, yet both end rows are included and the text is in
    // log order. Lines end in CR LF here, where getValue uses a bare newline.
    EXPECT_EQ(std::string(getClipboardText()), "[Inf][General] row2\r\n[Inf][General] row3\r\n"
                                               "[Inf][General] row4\r\n[Inf][General] row5\r\n");
}

TEST_F(ConsoleViewTest, TheInputLineCompletesAndHandsPageKeysToTheLogScroller) {
    // This switch outlives the test, so its old value is kept and put back by the last statement.
    const bool tablesWere = Namespace::tablesEnabled();
    Namespace::setTablesEnabled(true);
    eval("function completeMeNow() {}"
         "new GuiConsoleEditCtrl(Input) { profile = ConsoleLook; extent = \"200 20\"; };"
         "Holder.add(Input);");
    auto* input = dynamic_cast<GuiConsoleEditCtrl*>(Sim::lookupObject("Input"));
    // Keys sent to the canvas go to the first responder, so the input line must have the focus
    // before the first one.
    input->becomeFirstResponder(false);
    const auto key = [this](U16 code, U16 character = 0) {
        return mCanvas->dispatchInputEvent(makeKeyEvent(code, InputEvent::Make, 0, character));
    };
    for (char c : std::string("completeMe")) {
        // The same key code serves for every letter: the text typed comes from the character
        // argument.
        key(U16(InputEvent::KeyA), U16(c));
    }
    EXPECT_TRUE(key(InputEvent::KeyTab));
    EXPECT_EQ(std::string(input->getText()), "completeMeNow");
    EXPECT_EQ(input->getCursorPos(), 13);

    // No scroll container beside it: the flag goes and the key reaches the edit control.
    EXPECT_TRUE(input->usesSiblingScroller());
    EXPECT_TRUE(key(InputEvent::KeyPageDown));
    EXPECT_FALSE(input->usesSiblingScroller());

    // The failed page key above cleared the flag, so it must be set again before a scroller is
    // tried.
    eval("Input.useSiblingScroller = true;");
    GuiConsole* view = makeConsole();
    logLines(30, "line");
    view->frameUpdate();
    // Thirty rows take 360 pixels and the view has followed them to the end. Going back to the top
    // gives Page Down room to move.
    eval("LogScroll.scrollTo(0, 0);");
    EXPECT_TRUE(key(InputEvent::KeyPageDown));
    EXPECT_TRUE(input->usesSiblingScroller());
    EXPECT_GT(scroll()->getScrollPosition().y, 0);
    Namespace::setTablesEnabled(tablesWere);
}

TEST_F(ConsoleViewTest, AnExpressionIsShownAndSizedEveryFrame) {
    eval("new GuiControlProfile(SizedLook : ConsoleLook) { autoSizeWidth = true;"
         "autoSizeHeight = true; fontColor = \"200 0 0 255\"; justify = right; };"
         "new GuiConsoleTextCtrl(Shown) { profile = SizedLook; position = \"10 10\";"
         "expression = \"1+2\"; }; Holder.add(Shown);");
    auto* shown = dynamic_cast<GuiConsoleTextCtrl*>(Sim::lookupObject("Shown"));
    shown->frameUpdate();
    EXPECT_EQ(shown->getResult(), "3");
    // One character is 10 wide and 12 high, and the box adds 4 each way: 14 x 16.
    EXPECT_EQ(shown->getExtent(), Point2I(10 + 4, 12 + 4));
    EXPECT_EQ(eval("return Shown.getValue();"), "1+2");
    // After the C++ and script quoting are removed the expression is "abc" @ 4, where @ joins
    // strings, giving abc4.
    eval("Shown.setValue(\"\\\"abc\\\" @ 4\");");
    shown->frameUpdate();
    EXPECT_EQ(shown->getResult(), "abc4");
    EXPECT_EQ(shown->getExtent(), Point2I(40 + 4, 16));
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels pixels;
    // White box; the text right-justified: x = 44 - 40 - 2 = 2, at the top edge.
    EXPECT_EQ(pixels.at(10 + 1, 10 + 14), ColorI(255, 255, 255, 255));
    EXPECT_EQ(pixels.at(10 + 2 + 5, 10 + 4), ColorI(200, 0, 0, 255));
    EXPECT_EQ(pixels.at(10 + 1, 10 + 4), ColorI(255, 255, 255, 255));
}
