// GuiArrayCtrl, the cell grid under the console view: sizing with headers, picking cells by
// the mouse with the select callback and the double-click command, the cell under the mouse,
// and the cell backgrounds drawn on Mesa.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiArrayCtrl.h"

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
