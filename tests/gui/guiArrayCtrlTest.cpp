// GuiArrayCtrl, the cell grid under the console view: sizing with headers, picking cells by
// the mouse with the select callback and the double-click command, the cell under the mouse,
// keyboard moves and right clicks through the canvas, and the cell backgrounds drawn on Mesa.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiArrayCtrl.h"
#include "platform/inputEvent.h"

#include <string>

namespace {

// A grid that exposes its header and cell sizes to the test.
class TestGrid : public GuiArrayCtrl {
public:
    DECLARE_CONOBJECT(TestGrid, GuiArrayCtrl);
    void setHeaderDim(const Point2I& dim) { mHeaderDim = dim; }
    void setRangeSelection(bool on) { mRangeSelection = on; }
};
IMPLEMENT_CONOBJECT(TestGrid);

class ArrayTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        eval("new GuiControl(Holder) { extent = \"640 480\"; };"
             "new TestGrid(Grid) { position = \"10 10\"; }; Holder.add(Grid);"
             "$picks = \"\"; function Grid::onSelect(%this, %column, %row) {"
             "  $picks = $picks @ %column @ \",\" @ %row @ \" \"; }");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mGrid = dynamic_cast<TestGrid*>(Sim::lookupObject("Grid"));
    }
    // A press and release in the grid's own coordinates.
    void click(S32 x, S32 y, U8 count = 1) {
        GuiEvent event;
        event.mousePoint = mGrid->toCanvasPoint(Point2I(x, y));
        event.mouseClickCount = count;
        mGrid->onMouseDown(event);
        mGrid->onMouseUp(event);
    }

    GuiCanvas* mCanvas = nullptr;
    TestGrid* mGrid = nullptr;
};

} // namespace

TEST_F(ArrayTest, SizingCountsTheHeaders) {
    mGrid->setHeaderDim(Point2I(10, 20));
    mGrid->setSize(Point2I(3, 4));
    EXPECT_EQ(mGrid->getExtent(), Point2I(250, 140));
}

TEST_F(ArrayTest, ClicksPickCellsAndADoubleClickOnTheSameCellRunsTheAltCommand) {
    mGrid->setHeaderDim(Point2I(10, 20));
    mGrid->setSize(Point2I(3, 4));
    eval("$alt = 0; Grid.altCommand = \"$alt++;\";");
    click(5, 50);   // the row header
    click(50, 10);  // the column header
    EXPECT_EQ(eval("return $picks;"), "");
    click(10 + 85, 20 + 35);
    EXPECT_EQ(mGrid->getSelectedCell(), Point2I(1, 1));
    click(10 + 5, 20 + 5, 2); // a double click on another cell only selects it
    EXPECT_EQ(eval("return $alt;"), "0");
    click(10 + 5, 20 + 5, 2);
    EXPECT_EQ(eval("return $alt;"), "1");
    EXPECT_EQ(eval("return $picks;"), "1,1 0,0 0,0 ");
    EXPECT_FALSE(mGrid->setSelectedCell(3, 0));
    EXPECT_EQ(mGrid->getSelectedCell(), Point2I(-1, -1));
}

TEST_F(ArrayTest, CellBackgroundsShowOddRowsTheRangeAndTheMouse) {
    mGrid->setSize(Point2I(2, 4));
    mGrid->setRangeSelection(true);
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels plain;
    EXPECT_EQ(plain.at(10 + 5, 10 + 5), ColorI(255, 255, 255, 255));
    EXPECT_EQ(plain.at(10 + 5, 10 + 35), ColorI(250, 250, 250, 255));
    GuiEvent event;
    event.mousePoint = mGrid->toCanvasPoint(Point2I(90, 65));
    mGrid->onMouseMove(event);
    EXPECT_EQ(mGrid->getMouseOverCell(), Point2I(1, 2));
    click(5, 5); // a range of row 0
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels marked;
    EXPECT_EQ(marked.at(10 + 5, 10 + 5), ColorI(50, 50, 50, 255));
    EXPECT_EQ(marked.at(10 + 85, 10 + 5), ColorI(50, 50, 50, 255));
    // The cell under the mouse, outside the range.
    EXPECT_EQ(marked.at(10 + 85, 10 + 65), ColorI(50, 50, 255, 255));
    EXPECT_EQ(marked.at(10 + 5, 10 + 65), ColorI(255, 255, 255, 255));
}

TEST_F(ArrayTest, KeysMoveTheSelectionWithinTheGrid) {
    // Grid moves into a pane 95 pixels high: a page of 30-pixel cells is two rows.
    eval("new GuiControlProfile(KeyLook) { canKeyFocus = true; };"
         "new GuiControl(Pane) { extent = \"300 95\"; }; Holder.add(Pane); Pane.add(Grid);"
         "Grid.profile = KeyLook;");
    struct Case {
        const char* name;
        Point2I size;
        Point2I start;
        U16 key;
        Point2I selected;
        const char* picks;
    };
    const Case cases[] = {
        {"no cells", Point2I(0, 0), Point2I(-1, -1), InputEvent::KeyDown, Point2I(-1, -1), ""},
        {"first arrow", Point2I(3, 6), Point2I(-1, -1), InputEvent::KeyRight, Point2I(0, 0),
         "0,0 "},
        {"end keeps column 0", Point2I(3, 6), Point2I(2, 1), InputEvent::KeyEnd, Point2I(0, 5),
         "0,5 "},
        {"home", Point2I(3, 6), Point2I(2, 4), InputEvent::KeyHome, Point2I(0, 0), "0,0 "},
        {"up on row 0 picks again", Point2I(3, 6), Point2I(1, 0), InputEvent::KeyUp,
         Point2I(1, 0), "1,0 "},
        {"right clamps", Point2I(3, 6), Point2I(2, 3), InputEvent::KeyRight, Point2I(2, 3),
         "2,3 "},
        {"left", Point2I(3, 6), Point2I(2, 3), InputEvent::KeyLeft, Point2I(1, 3), "1,3 "},
        {"page down", Point2I(3, 6), Point2I(1, 1), InputEvent::KeyPageDown, Point2I(1, 3),
         "1,3 "},
        {"page down clamps", Point2I(3, 6), Point2I(1, 4), InputEvent::KeyPageDown,
         Point2I(1, 5), "1,5 "},
        {"page up", Point2I(3, 6), Point2I(1, 3), InputEvent::KeyPageUp, Point2I(1, 1),
         "1,1 "},
    };
    CanvasInput input(mCanvas);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mGrid->setSize(c.size);
        mGrid->setSelectedCell(c.start.x, c.start.y);
        mGrid->becomeFirstResponder(false);
        eval("$picks = \"\";");
        EXPECT_TRUE(input.key(c.key));
        EXPECT_EQ(mGrid->getSelectedCell(), c.selected);
        EXPECT_EQ(eval("return $picks;"), c.picks);
    }
    // Another key goes on to the control's own handling and is not taken.
    EXPECT_FALSE(input.key(InputEvent::KeyA));
    // An inactive grid (no longer the focus) takes the arrows without moving.
    mGrid->setSelectedCell(1, 1);
    mGrid->setActive(false);
    GuiEvent down;
    down.keyCode = InputEvent::KeyDown;
    EXPECT_TRUE(mGrid->onKeyDown(down));
    EXPECT_EQ(mGrid->getSelectedCell(), Point2I(1, 1));
}

TEST_F(ArrayTest, ARightClickReportsTheCellAndTheCanvasPoint) {
    mGrid->setHeaderDim(Point2I(10, 20));
    mGrid->setSize(Point2I(3, 4));
    eval("$right = \"\"; function Grid::onRightMouseDown(%this, %column, %row, %point) {"
         "  $right = %column @ \",\" @ %row @ \" at \" @ %point; }");
    CanvasInput input(mCanvas);
    const Point2I onCell = mGrid->toCanvasPoint(Point2I(10 + 170, 20 + 95));
    input.click(onCell, 1);
    EXPECT_EQ(eval("return $right;"), "2,3 at 190 125");
    input.click(mGrid->toCanvasPoint(Point2I(50, 5)), 1);
    EXPECT_EQ(eval("return $right;"), "-1,-1 at 60 15");
    EXPECT_EQ(mGrid->getSelectedCell(), Point2I(-1, -1));
}
