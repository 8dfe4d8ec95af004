// GuiArray2Ctrl: the layouts by columns and by rows, creating and trimming children, the
// highlight with its fall-back to the last child, arrow keys through the canvas with and
// without wrapping, picking the child under a point, and the laid-out children drawn on Mesa.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiArray2Ctrl.h"
#include "platform/inputEvent.h"
#include "support/capturedLog.h"

#include <string>

namespace {

// The children's class, so that their callbacks stay in a namespace of this test.
class LineCell : public GuiControl {
public:
    DECLARE_CONOBJECT(LineCell, GuiControl);
};
// Registers the class with the console, which lets the grid create children from the name in
// childrenClassName.
IMPLEMENT_CONOBJECT(LineCell);

// Fixture with the grid Lines at 10,10 in a holder. The cell callbacks append to $log a sign and
// the child's name, \"+\" for highlighted, \"-\" for no longer highlighted and \"!\" for selected,
// so one string shows both which calls came and in what order.
class Array2Test : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        eval("new GuiControlProfile(KeyLook) { canKeyFocus = true; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };"
             "new GuiArray2Ctrl(Lines) { position = \"10 10\"; profile = KeyLook;"
             "  childrenClassName = LineCell; };"
             "Holder.add(Lines);"
             "$log = \"\";"
             "function LineCell::onHilite(%this) { $log = $log @ \"+\" @ %this.getName(); }"
             "function LineCell::onUnHilite(%this) { $log = $log @ \"-\" @ %this.getName(); }"
             "function LineCell::onSelect(%this) { $log = $log @ \"!\" @ %this.getName(); }"
             "function nameOf(%id) { if (%id == 0) return \"\"; return %id.getName(); }");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mGrid = dynamic_cast<GuiArray2Ctrl*>(Sim::lookupObject("Lines"));
    }
    // Children named C0, C1, ... in member order.
    void makeChildren(S32 count) {
        EXPECT_EQ(evalInt("return Lines.setNumChildren(" + std::to_string(count) + ");"), count);
        nameChildren();
    }
    // Names go by the order at the time of the call. Later trimming or reordering leaves them
    // alone, which is how the tests tell where a child has gone.
    void nameChildren() {
        for (U32 i = 0; i < mGrid->size(); ++i) {
            mGrid->at(i)->setObjectName(("C" + std::to_string(i)).c_str());
        }
    }
    // The name must belong to a living control, since the cast's result is used directly.
    Point2I positionOf(const char* name) {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name))->getPosition();
    }
    std::string hilited() {
        return eval("return nameOf(Lines.getHilitedCell());");
    }

    GuiCanvas* mCanvas = nullptr;
    GuiArray2Ctrl* mGrid = nullptr;
};

} // namespace

TEST_F(Array2Test, ColumnsLayoutPlacesChildrenRowByRowAndFitsTheGrid) {
    // The widths of the columns come before the tab and the row height after it. The defaults are
    // three columns of 20 and a height of 20, reported even without children.
    EXPECT_EQ(eval("return Lines.getChildrenExtents();"), "20 20 20\t20");
    // The handlers have to exist before makeChildren, which is what triggers them.
    eval("$made = \"\"; $sat = \"\";"
         "function Lines::onCreatedChild(%this, %child, %column, %row) {"
         "  $made = $made @ %column @ \",\" @ %row @ \" \"; }"
         "function Lines::onSatChild(%this, %child, %index) { $sat = $sat @ %index; }"
         "Lines.numRowsOrCols = 4; Lines.childrenExtent = \"30 10\";");
    makeChildren(5);
    // Each pair is column, then row; with four columns the fifth child starts row 1.
    EXPECT_EQ(eval("return $made;"), "0,0 1,0 2,0 3,0 0,1 ");
    EXPECT_EQ(eval("return $sat;"), "01234");
    // Cells start 2 pixels in and have 2 between them, so x is 2 + 32 * column and y is 2 + 12 *
    // row. The grid's extent follows as 4 * 32 + 2 = 130 by 2 * 12 + 2 = 26.
    const Point2I expected[] = {Point2I(2, 2), Point2I(34, 2), Point2I(66, 2), Point2I(98, 2),
                                Point2I(2, 14)};
    for (S32 i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(positionOf(("C" + std::to_string(i)).c_str()), expected[i]);
    }
    EXPECT_EQ(mGrid->getExtent(), Point2I(130, 26));
    EXPECT_EQ(mGrid->getPosition(), Point2I(10, 10));
    EXPECT_EQ(eval("return Lines.getChildrenExtents();"), "30 30 30 30\t10");
    EXPECT_EQ(evalInt("return Lines.getNumRowsOrCols();"), 4);
    // The fixed extent wins over sizes set by hand while all three numbers are set.
    eval("Lines.setChildrenExtents(\"5 -3\", 7);");
    EXPECT_EQ(eval("return Lines.getChildrenExtents();"), "30 30 30 30\t10");
    // With the count at -1 the sizes set by hand hold, and the negative width is raised to 0.
    eval("Lines.numRowsOrCols = -1; Lines.setChildrenExtents(\"5 -3\", 7);");
    EXPECT_EQ(eval("return Lines.getChildrenExtents();"), "5 0\t7");
}

TEST_F(Array2Test, RowsLayoutFillsColumnsTopToBottom) {
    // The count of three now limits the rows: C0 to C2 stand at y 2, 24 and 46, and C3 opens the
    // second column at x 24. That gives 2 * 22 + 2 = 46 by 3 * 22 + 2 = 68.
    eval("Lines.inRows = true;");
    makeChildren(4);
    EXPECT_EQ(positionOf("C2"), Point2I(2, 46));
    EXPECT_EQ(positionOf("C3"), Point2I(24, 2));
    EXPECT_EQ(mGrid->getExtent(), Point2I(46, 68));
    // getChild takes the column first; an empty cell gives 0.
    EXPECT_EQ(eval("return Lines.getChild(1, 0) == C3.getId();"), "1");
    EXPECT_EQ(evalInt("return Lines.getChild(1, 1);"), 0);
}

TEST_F(Array2Test, SettingTheCountTrimsFromTheFrontAndCountsOnlyChildrenMade) {
    makeChildren(5);
    EXPECT_EQ(evalInt("return Lines.setNumChildren(2);"), 2);
    EXPECT_EQ(eval("return Lines.getObject(0).getName() SPC Lines.getObject(1).getName();"),
              "C3 C4");
    EXPECT_EQ(evalInt("return Lines.getNumChildren();"), 2);
    {
        CapturedLog log;
        // Each of the two children still wanted is tried and logged separately, and the result is
        // the count reached, not the count asked for.
        EXPECT_EQ(evalInt("return Lines.setNumChildren(4, NoSuchClass);"), 2);
        EXPECT_EQ(log.containing("unable to instantiate \"NoSuchClass\"").size(), 2u);
        // SimObject can be created but is not a control, so it is turned down with a message of
        // its own.
        EXPECT_EQ(evalInt("return Lines.addChild(SimObject);"), 0);
        EXPECT_EQ(log.containing("object is not GuiControl: \"SimObject\"").size(), 1u);
    }
    EXPECT_EQ(evalInt("return Lines.getNumChildren();"), 2);
    // A child made with a profile name takes that profile.
    EXPECT_EQ(evalInt("return Lines.setNumChildren(3, LineCell, KeyLook);"), 3);
    EXPECT_EQ(eval("return Lines.getObject(2).profile.getName();"), "KeyLook");
    // Deleting a child lowers the count; taking one out leaves it alive, parked.
    eval("C3.delete();");
    EXPECT_EQ(evalInt("return Lines.getNumChildren();"), 2);
    EXPECT_EQ(evalInt("return Lines.removeChild(C4);"), 1);
    EXPECT_EQ(eval("return isObject(C4) && C4.getGroup() == GuiGroup.getId();"), "1");
    EXPECT_EQ(evalInt("return Lines.getNumChildren();"), 1);
    // C4 is still alive but no longer a child, so removing it again reports 0.
    EXPECT_EQ(evalInt("return Lines.removeChild(C4);"), 0);
}

TEST_F(Array2Test, TheHighlightFallsBackToTheLastChildAndCallsBothSides) {
    makeChildren(4);
    eval("Lines.hiliteCell(1, 0);");
    EXPECT_EQ(hilited(), "C1");
    // The cells are C0 C1 C2 / C3. A cell past the end falls back to C3 at column 0, row 1, and
    // the old child is told before the new one.
    eval("$log = \"\"; Lines.hiliteCell(9, 9);");
    EXPECT_EQ(hilited(), "C3");
    EXPECT_EQ(mGrid->getHilitedCell(), Point2I(0, 1));
    EXPECT_EQ(eval("return $log;"), "-C1+C3");
    // This falls back to C3 again; as the highlight does not change, no callback runs.
    eval("$log = \"\"; Lines.hiliteCell(-1, 5);");
    EXPECT_EQ(hilited(), "C3");
    EXPECT_EQ(eval("return $log;"), "");
    eval("Lines.hiliteCell(C2);");
    EXPECT_EQ(hilited(), "C2");
    {
        CapturedLog log;
        // Holder exists but is not one of the grid's children. The highlight stays on C2, as the
        // \"-C2\" below confirms.
        eval("Lines.hiliteCell(Holder);");
        EXPECT_EQ(log.containing("GuiArray2Ctrl::hiliteCell() - Cannot find object Holder")
                      .size(),
                  1u);
    }
    // A single -1 clears the highlight.
    eval("$log = \"\"; Lines.hiliteCell(-1);");
    EXPECT_EQ(hilited(), "");
    EXPECT_EQ(eval("return $log;"), "-C2");
}

TEST_F(Array2Test, ArrowKeysMoveTheHighlightAndReturnSelects) {
    makeChildren(5); // three columns: C0 C1 C2 / C3 C4
    // The canvas sends keys to the first responder, a role that needs the canKeyFocus of KeyLook.
    mGrid->becomeFirstResponder(false);
    CanvasInput input(mCanvas);
    EXPECT_FALSE(input.key(InputEvent::KeyReturn)); // nothing highlighted yet
    struct Step {
        U16 key;
        const char* hilited;
    };
    // Right from C2 wraps to C3 and left goes back. Down from C2 meets the empty cell below it and
    // ends on the last child, C4. Right on C4 and up on C1 have nowhere to go, but the key is
    // still taken.
    const Step wrapping[] = {
        {InputEvent::KeyDown, "C0"},  {InputEvent::KeyRight, "C1"}, {InputEvent::KeyRight, "C2"},
        {InputEvent::KeyRight, "C3"}, {InputEvent::KeyLeft, "C2"},  {InputEvent::KeyDown, "C4"},
        {InputEvent::KeyRight, "C4"}, {InputEvent::KeyUp, "C1"},    {InputEvent::KeyUp, "C1"},
    };
    for (const Step& step : wrapping) {
        SCOPED_TRACE(step.hilited);
        EXPECT_TRUE(input.key(step.key));
        EXPECT_EQ(hilited(), step.hilited);
    }
    eval("$log = \"\";");
    EXPECT_TRUE(input.key(InputEvent::KeySpace));
    EXPECT_EQ(eval("return $log;"), "!C1");
    // The last column of the last row: a step right goes past the end, to the last child.
    eval("Lines.hiliteCell(2, 1);");
    EXPECT_EQ(hilited(), "C4");
    // Starts on C3, in the bottom row of column 0. With only vertical wrapping on, down goes to
    // the top of the next column, C1, and left stops at C0.
    eval("Lines.keyWrapX = false; Lines.keyWrapY = true; Lines.hiliteCell(0, 1);");
    EXPECT_TRUE(input.key(InputEvent::KeyDown));
    EXPECT_EQ(hilited(), "C1");
    EXPECT_TRUE(input.key(InputEvent::KeyLeft));
    EXPECT_EQ(hilited(), "C0");
    EXPECT_TRUE(input.key(InputEvent::KeyLeft));
    EXPECT_EQ(hilited(), "C0");
    EXPECT_FALSE(input.key(InputEvent::KeyA));
    // A script handler that answers true takes the key first.
    eval("function Lines::onKeyDown(%this, %modifier, %key) { $key = %key; return true; }");
    // Without the handler this key would have moved the highlight from C0 to C1.
    EXPECT_TRUE(input.key(InputEvent::KeyRight));
    EXPECT_EQ(hilited(), "C0");
    EXPECT_EQ(evalInt("return $key;"), InputEvent::KeyRight);
}

TEST_F(Array2Test, ReorderingMovesAChildBeforeAnotherAndPointsFindChildren) {
    makeChildren(4);
    EXPECT_EQ(evalInt("return Lines.reorderChild(C3, C0);"), 1);
    EXPECT_EQ(positionOf("C3"), Point2I(2, 2));
    EXPECT_EQ(positionOf("C0"), Point2I(24, 2));
    EXPECT_EQ(evalInt("return Lines.reorderChild(NoSuchChild, C0);"), 0);
    // Cells now: C3 C0 C1 / C2; a point right of the last column counts as column 0.
    struct Case {
        Point2I local;
        const char* child;
    };
    // Columns start at x 2, 24 and 46 and the second row at y 24, so (30, 5) is column 1 and (60,
    // 5) column 2. The point (30, 30) lies in the empty cell after C2 and finds no child.
    const Case cases[] = {
        {Point2I(5, 5), "C3"},   {Point2I(30, 5), "C0"}, {Point2I(60, 5), "C1"},
        {Point2I(200, 5), "C3"}, {Point2I(5, 30), "C2"}, {Point2I(30, 30), ""},
    };
    for (const Case& c : cases) {
        // closestChildToPoint takes canvas coordinates, so the grid's own ones are converted
        // first.
        const Point2I point = mGrid->toCanvasPoint(c.local);
        SCOPED_TRACE(c.child);
        EXPECT_EQ(eval("return nameOf(Lines.closestChildToPoint(" + std::to_string(point.x) +
                       ", " + std::to_string(point.y) + "));"),
                  c.child);
    }
}

TEST_F(Array2Test, ChildrenDrawInTheirCells) {
    eval("new GuiControlProfile(Solid) { opaque = true; fillColor = \"255 0 0 255\"; };");
    EXPECT_EQ(evalInt("return Lines.setNumChildren(4, LineCell, Solid);"), 4);
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels pixels;
    // Each coordinate adds the grid's position, 10, the cell's start, 2 or 24, and 10 more to
    // reach the middle of a 20-pixel cell.
    EXPECT_EQ(pixels.at(10 + 2 + 10, 10 + 2 + 10), ColorI(255, 0, 0, 255));
    EXPECT_EQ(pixels.at(10 + 24 + 10, 10 + 2 + 10), ColorI(255, 0, 0, 255));
    EXPECT_EQ(pixels.at(10 + 2 + 10, 10 + 24 + 10), ColorI(255, 0, 0, 255));
    // The spacing between cells and the empty fifth cell stay clear.
    EXPECT_EQ(pixels.at(10 + 23, 10 + 10), ColorI(0, 0, 0, 255));
    EXPECT_EQ(pixels.at(10 + 24 + 10, 10 + 24 + 10), ColorI(0, 0, 0, 255));
}
