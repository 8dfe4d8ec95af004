// GuiTreeViewCtrl's rows drawn through GL: connectors and tree lines from the profile's bitmap
// array, icons, the text colours of selected and hovered items, and the drop marker.
#include "treeViewSupport.h"

#include "guiTestColours.h"
#include "platform/inputEvent.h"

#include <string>
#include <vector>

namespace {

const ColorI TreeGrey(128, 128, 128, 255);

class TreeRenderTest : public TreeViewTest {
protected:
    void SetUp() override {
        TreeViewTest::SetUp();
        mOrigin = mTree->toCanvasPoint(Point2I(0, 0));
    }
    // Renders the canvas and reads the window back.
    WindowPixels draw() {
        clearWindow();
        mCanvas->renderScreen(false);
        return WindowPixels();
    }
    ColorI pixel(const WindowPixels& pixels, S32 x, S32 y) const {
        return pixels.at(mOrigin.x + x, mOrigin.y + y);
    }
    // A solid icon of the size and colour, as a bitmap named art/<name>.
    static void writeIcon(const char* name, S32 width, S32 height, const ColorI& color) {
        writeBitmapArray((std::string("art/") + name + ".png").c_str(), U32(width), U32(height),
                         {RectI(0, 0, width, height)}, {color});
    }
    GuiEvent at(S32 row, S32 x, S32 yInRow = 5) const {
        GuiEvent event;
        event.mousePoint = rowPoint(row, x, yInRow);
        return event;
    }

    Point2I mOrigin;
};

} // namespace

TEST_F(TreeRenderTest, RowsShowTreeLinesConnectorsAndColouredTexts) {
    // A { B } C, A expanded; B selected, the mouse over C's text.
    insert(0, "A");
    insert(1, "B");
    insert(0, "C");
    eval("Tree.expandItem(1); Tree.selectItem(2);");
    mTree->onMouseMove(at(2, 20));
    const WindowPixels pixels = draw();
    // A: expanded root with a next sibling (4); B: the last leaf (1) at 16, under the line
    // (11) that continues A's siblings; C: the last leaf at 0.
    EXPECT_EQ(pixel(pixels, 1, 1), cellColor(4));
    EXPECT_EQ(pixel(pixels, 1, 21), cellColor(11));
    EXPECT_EQ(pixel(pixels, 17, 21), cellColor(1));
    EXPECT_EQ(pixel(pixels, 1, 41), cellColor(1));
    // Texts sit after the connector, textOffset + 2 in and centred down (20 - 12) / 2.
    EXPECT_EQ(pixel(pixels, 16 + 4, 4), White);
    EXPECT_NE(pixel(pixels, 16 + 3, 4), White);
    EXPECT_EQ(pixel(pixels, 16 + 4, 3 + 1), White);
    // B selected: the highlight from its text's left, 10 + 2 x 2 wide, and the selected colour.
    EXPECT_EQ(pixel(pixels, 29, 21), ColorI(0, 0, 200, 255));
    EXPECT_EQ(pixel(pixels, 29 + 13, 21), ColorI(0, 0, 200, 255));
    EXPECT_NE(pixel(pixels, 29 + 14, 21), ColorI(0, 0, 200, 255));
    EXPECT_EQ(pixel(pixels, 33 + 1, 25), ColorI(255, 255, 0, 255));
    // C under the mouse: filled with the inactive font colour, text in the highlight colour.
    EXPECT_EQ(pixel(pixels, 14, 41), ColorI(90, 0, 90, 255));
    EXPECT_EQ(pixel(pixels, 17 + 1, 45), ColorI(0, 255, 0, 255));
}

TEST_F(TreeRenderTest, TheExpanderUnderTheMouseGetsItsOverlay) {
    insert(0, "A");
    insert(1, "B");
    // A collapsed and alone at the roots: 7; the overlay (12, 24 wide) shows beside it.
    EXPECT_NE(pixel(draw(), 20, 15), cellColor(12));
    mTree->onMouseMove(at(0, 3));
    EXPECT_TRUE(mTree->getItem(1)->state & GuiTreeViewCtrl::Item::MouseOverBmp);
    const WindowPixels pixels = draw();
    EXPECT_EQ(pixel(pixels, 1, 1), cellColor(7));
    EXPECT_EQ(pixel(pixels, 20, 15), cellColor(12));
    // Leaving the control clears the hover.
    mTree->onMouseLeave(at(0, 3));
    EXPECT_FALSE(mTree->getItem(1)->state & GuiTreeViewCtrl::Item::MouseOverBmp);
    EXPECT_NE(pixel(draw(), 20, 15), cellColor(12));
}

TEST_F(TreeRenderTest, IconsAreCentredInTheRowUnlessTallerThanIt) {
    const ColorI tall(200, 10, 10, 255);
    const ColorI small(10, 10, 200, 255);
    writeIcon("tall", 8, 30, tall);
    writeIcon("small", 8, 10, small);
    eval("Tree.buildIconTable(\"art/none:art/tall:art/small\");");
    eval("Tree.insertItem(0, T, \"\", \"\", 1, 1); Tree.insertItem(0, S, \"\", \"\", 2, 2);");
    const WindowPixels pixels = draw();
    // x advances by the icon's width before it is drawn.
    EXPECT_EQ(pixel(pixels, 8, 0), tall);
    EXPECT_EQ(pixel(pixels, 15, 19), tall);
    EXPECT_EQ(pixel(pixels, 8, 20 + 5), small);
    EXPECT_EQ(pixel(pixels, 8, 20 + 14), small);
    EXPECT_NE(pixel(pixels, 8, 20 + 4), small);
    EXPECT_NE(pixel(pixels, 8, 20 + 15), small);
}

TEST_F(TreeRenderTest, ObjectItemsShowLockHiddenAndSetIcons) {
    const ColorI open(200, 0, 0, 255), closed(0, 200, 0, 255), hidden(0, 0, 201, 255),
        locked(200, 200, 0, 255);
    writeIcon("open", 8, 16, open);
    writeIcon("closed", 8, 16, closed);
    writeIcon("hide", 8, 16, hidden);
    writeIcon("lock", 8, 16, locked);
    std::string list;
    for (U32 slot = 0; slot < 15; ++slot) {
        const char* name = slot == 1    ? "art/open"
                           : slot == 2  ? "art/closed"
                           : slot == 11 ? "art/hide"
                           : slot == 14 ? "art/lock"
                                        : "art/none";
        list += (slot ? ":" : "") + std::string(name);
    }
    eval("function Tree::onDefineIcons(%this) { %this.buildIconTable(\"" + list +
         "\"); return true; }");
    eval("TreeData.add(new SimSet(Stuff)); TreeData.add(new ScriptObject(Thing));"
         "Stuff.add(Thing); Thing.locked = true; Thing.noShow = true;"
         "Tree.open(Stuff); Tree.expandItem(1); Tree.buildVisibleTree(false);");
    WindowPixels pixels = draw();
    // A set that is not a group shows icon 2, open or not.
    EXPECT_EQ(pixel(pixels, 8, 2), closed);
    // Thing at level 1: its connector at 16, then the lock and the hidden icons.
    EXPECT_EQ(pixel(pixels, 16 + 8, 22), locked);
    EXPECT_EQ(pixel(pixels, 16 + 16, 22), hidden);
    // A group shows 1 when open.
    eval("TreeData.add(new SimGroup(Grp)); Grp.add(new ScriptObject(Inside));"
         "Tree.open(Grp); Tree.expandItem(1); Tree.buildVisibleTree(false);");
    pixels = draw();
    EXPECT_EQ(pixel(pixels, 8, 2), open);
}

TEST_F(TreeRenderTest, ADragAboveOrBelowARowDrawsTheDropLine) {
    insert(0, "A");
    insert(0, "B");
    insert(0, "C");
    eval("Tree.selectItem(3);");
    mTree->onMouseDown(at(2, 20));
    mTree->onMouseDragged(at(1, 20, 1));
    ASSERT_EQ(mTree->getDropPosition(), GuiTreeViewCtrl::DropPosition::Above);
    WindowPixels pixels = draw();
    // 250 long from the left edge at the top of row 1, with its square at 125.
    EXPECT_GE(pixels.countOf(TreeGrey, RectI(mOrigin.x + 150, mOrigin.y + 18, 100, 5)), 100u);
    EXPECT_EQ(pixels.countOf(TreeGrey, RectI(mOrigin.x + 252, mOrigin.y + 18, 40, 5)), 0u);
    EXPECT_EQ(pixel(pixels, 125, 18), TreeGrey);
    EXPECT_NE(pixel(pixels, 100, 18), TreeGrey);
    mTree->onMouseDragged(at(1, 20, 18));
    ASSERT_EQ(mTree->getDropPosition(), GuiTreeViewCtrl::DropPosition::Below);
    pixels = draw();
    EXPECT_GE(pixels.countOf(TreeGrey, RectI(mOrigin.x + 150, mOrigin.y + 38, 100, 5)), 100u);
    // Onto a row: no line.
    mTree->onMouseDragged(at(1, 20, 10));
    pixels = draw();
    EXPECT_EQ(pixels.countOf(TreeGrey, RectI(mOrigin.x, mOrigin.y, 300, 80)), 0u);
    mTree->onMouseUp(at(1, 20, 10));
}

TEST_F(TreeRenderTest, TheInstantGroupShowsItsOwnIconsAndTheHighlightColour) {
    const ColorI open(200, 0, 0, 255), closed(0, 200, 0, 255), instantOpen(0, 0, 201, 255),
        instantClosed(200, 200, 0, 255);
    writeIcon("open", 8, 16, open);
    writeIcon("closed", 8, 16, closed);
    writeIcon("iopen", 8, 16, instantOpen);
    writeIcon("iclosed", 8, 16, instantClosed);
    eval("function Tree::onDefineIcons(%this) {"
         "  %this.buildIconTable(\"art/none:art/open:art/closed:art/iopen:art/iclosed\");"
         "  return true; }");
    eval("TreeData.add(new SimSet(Stuff)); TreeData.add(new SimGroup(Grp));"
         "Grp.add(new ScriptObject(Inside)); Stuff.add(Grp);"
         "Tree.open(Stuff); Tree.expandItem(1); Tree.buildVisibleTree(false);");
    // Grp, a collapsed group at level 1: icon 2 until it is the instant group.
    // Its text sits past the icon, the connector of a collapsed last child (9, 21 wide) and
    // the offsets; plain white until then.
    const S32 textLeft = 16 + 8 + 21 + 2 + 2;
    GuiEvent event = at(1, 60);
    WindowPixels before = draw();
    EXPECT_EQ(pixel(before, 16 + 8, 22), closed);
    EXPECT_EQ(pixel(before, textLeft + 1, 20 + 5), White);
    event.modifier = InputEvent::LAlt;
    mTree->onMouseDown(event);
    mTree->onMouseUp(event);
    WindowPixels pixels = draw();
    EXPECT_EQ(pixel(pixels, 16 + 8, 22), instantClosed);
    EXPECT_EQ(pixel(pixels, textLeft + 1, 20 + 5), ColorI(0, 255, 0, 255));
    eval("Tree.expandItem(2); Tree.buildVisibleTree(false);");
    EXPECT_EQ(pixel(draw(), 16 + 8, 22), instantOpen);
}
