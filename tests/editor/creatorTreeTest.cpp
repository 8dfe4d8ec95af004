// The creator tree: building it from script, the visible rows, clicks through the canvas on
// expander boxes and names, the file-name test, and rows drawn on Mesa.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "editor/creatorTree.h"
#include "platform/platformTime.h"

#include <string>

namespace {

class CreatorTreeTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mCanvas = makeCanvas(320, 240);
        eval("new GuiControlProfile(TreeLook) { fontType = \"Test\"; fontSize = 12;"
             "  fontColor = \"255 255 255 255\"; fontColorHL = \"0 255 0 255\";"
             "  fillColor = \"0 0 0 255\"; };"
             "new GuiControl(Holder) { extent = \"320 240\"; };"
             "new CreatorTree(Tree) { profile = TreeLook; position = \"0 0\"; };"
             "Holder.add(Tree);");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mTree = dynamic_cast<CreatorTree*>(Sim::lookupObject("Tree"));
        ASSERT_NE(mTree, nullptr);
    }
    // A single click: long enough after the last one not to count as its second.
    void click(const Point2I& point) {
        advanceAccumulatedTime(1000);
        CanvasInput(mCanvas).click(point);
    }
    // The canvas point inside row at x.
    static Point2I rowPoint(S32 row, S32 x) { return Point2I(x, row * CreatorTree::RowHeight + 5); }

    GuiCanvas* mCanvas = nullptr;
    CreatorTree* mTree = nullptr;
};

} // namespace

TEST_F(CreatorTreeTest, ScriptBuildsGroupsAndItemsAndReadsThemBack) {
    const S32 shapes = evalInt("return Tree.addGroup(0, \"Shapes\");");
    EXPECT_EQ(shapes, 1);
    EXPECT_EQ(evalInt("return Tree.addGroup(0, \"SHAPES\");"), shapes);
    const S32 rock = evalInt("return Tree.addItem(" + std::to_string(shapes) +
                             ", \"Rock\", \"rock.dts\");");
    EXPECT_EQ(evalInt("return Tree.addGroup(" + std::to_string(shapes) + ", \"rock\");"), rock);
    EXPECT_EQ(evalInt("return Tree.addItem(" + std::to_string(rock) + ", \"x\", \"y\");"), -1);
    EXPECT_EQ(evalInt("return Tree.addGroup(99, \"x\");"), -1);
    const std::string id = std::to_string(rock);
    EXPECT_EQ(eval("return Tree.getName(" + id + ");"), "Rock");
    EXPECT_EQ(eval("return Tree.getValue(" + id + ");"), "rock.dts");
    EXPECT_EQ(evalInt("return Tree.getParent(" + id + ");"), shapes);
    EXPECT_EQ(eval("return Tree.isGroup(" + id + ");"), "0");
    EXPECT_EQ(eval("return Tree.isGroup(" + std::to_string(shapes) + ");"), "1");
    EXPECT_EQ(evalInt("return Tree.getParent(0);"), -1);
    EXPECT_EQ(eval("return Tree.getName(42);"), "");
    EXPECT_EQ(evalInt("return Tree.getSelected();"), -1);

    eval("Tree.clear();");
    EXPECT_EQ(eval("return Tree.getName(" + id + ");"), "");
    EXPECT_EQ(evalInt("return Tree.addGroup(0, \"Again\");"), 1);
}

TEST_F(CreatorTreeTest, ClicksOpenGroupsAndSelectNodes) {
    eval("$g = Tree.addGroup(0, \"Shapes\"); $a = Tree.addItem($g, \"Rock\", \"r\");"
         "$b = Tree.addItem($g, \"Tree\", \"t\"); $h = Tree.addGroup(0, \"Lights\");");
    // A new group is collapsed: only the root's children show.
    ASSERT_EQ(mTree->visibleNodes().size(), 2u);
    EXPECT_EQ(mTree->getSize(), Point2I(1, 2));

    CanvasInput input(mCanvas);
    // The expander box of "Shapes" opens it and selects it.
    click(rowPoint(0, 5));
    ASSERT_EQ(mTree->visibleNodes().size(), 4u);
    EXPECT_EQ(eval("return Tree.getSelected() == $g;"), "1");
    // A click left of an item's indent does nothing; on its name it selects it.
    click(rowPoint(1, 3));
    EXPECT_EQ(eval("return Tree.getSelected() == $g;"), "1");
    click(rowPoint(2, 40));
    EXPECT_EQ(eval("return Tree.getSelected() == $b;"), "1");

    // Adding a node clears the selection.
    eval("Tree.addItem($h, \"Lamp\", \"l\");");
    EXPECT_EQ(evalInt("return Tree.getSelected();"), -1);

    // A double click on a group's name toggles it: "Shapes" closes.
    advanceAccumulatedTime(1000);
    input.moveTo(rowPoint(0, 40));
    input.press();
    input.release();
    input.press();
    input.release();
    EXPECT_EQ(mTree->visibleNodes().size(), 2u);
    EXPECT_EQ(eval("return Tree.getSelected() == $g;"), "1");
    // Below the last row nothing happens.
    click(rowPoint(5, 40));
    EXPECT_EQ(eval("return Tree.getSelected() == $g;"), "1");
}

TEST_F(CreatorTreeTest, FileNamesMatchByTheWorldsLetterAndTheType) {
    const struct {
        const char* world;
        const char* type;
        const char* fileName;
        bool match;
    } cases[] = {
        {"x", "abc", "XABCdef", true},
        {"x", "abc", "xabc", true},
        {"x", "abc", "xab", false},
        {"x", "abc", "yabc", false},
        {"x", "abc", "xabd", false},
        {"x", "", "x", true},
        {"x", "", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreatorTree::fileNameMatch(c.world, c.type, c.fileName), c.match) << c.fileName;
    }
    EXPECT_EQ(eval("return Tree.fileNameMatch(\"x\", \"abc\", \"XABCdef\");"), "1");
}

TEST_F(CreatorTreeTest, RowsShowBoxesLinesAndNamesInTheirColours) {
    eval("$g = Tree.addGroup(0, \"Shapes\"); Tree.addItem($g, \"Rock\", \"r\");"
         "Tree.addGroup(0, \"Empty\");");
    click(rowPoint(0, 5));
    // Rows: "Shapes" (selected, open), "Rock" (item, depth 1), "Empty" (group, no items).
    clearWindow();
    mCanvas->renderScreen(false);
    const WindowPixels pixels;
    const ColorI White(255, 255, 255, 255);
    // The name starts one tab and the margin right of the indent.
    EXPECT_EQ(pixels.at(16 + 2, 0 + 4), ColorI(0, 255, 0, 255));
    EXPECT_EQ(pixels.at(11 + 16 + 2, 11 + 4), ColorI(0, 0, 128, 255));
    EXPECT_EQ(pixels.at(16 + 2, 22 + 4), White);
    // The expander box outline of "Shapes", its minus sign, and the open group has no bar.
    EXPECT_EQ(pixels.at(2, 1 + 4), White);
    EXPECT_EQ(pixels.at(5, 5), White);
    EXPECT_EQ(pixels.at(6, 3), ColorI(0, 0, 0, 255));
    // "Empty" is collapsed: the bar of its plus sign.
    EXPECT_EQ(pixels.at(6, 22 + 3), White);
    // The item's horizontal line.
    EXPECT_EQ(pixels.at(11 + 8, 11 + 5), White);
}
