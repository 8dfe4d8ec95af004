// The tree view tests' fixture.
#include "treeViewSupport.h"

#include "console/sim.h"
#include "console/simObject.h"

#include <vector>

namespace {

// Callbacks of the tree that the tests follow, each logged as "name:arguments ".
const char* const LoggedCallbacks[] = {
    "onSelect",           "onInspect",         "onAddSelection",
    "onRemoveSelection",  "onUnSelect",        "onClearSelection",
    "onDeleteSelection",  "onObjectDeleteCompleted", "onWake",
    "onRightMouseDown",   "onDragDrop",        "onInstantGroupSelected",
    "onKeyDown",
};

} // namespace

// Thirteen cells keep every channel inside a byte: index 12 gives (200, 86, 148). From index 16 on
// red would pass 255 and wrap.
ColorI TreeViewTest::cellColor(U32 index) {
    return ColorI(U8(20 + index * 15), U8(230 - index * 12), U8(40 + index * 9), 255);
}

void TreeViewTest::SetUp() {
    GuiGLTest::SetUp();
    writeTestFont();
    std::vector<RectI> cells;
    std::vector<ColorI> colors;
    // A band starts at column 0.
    S32 x = 0;
    for (U32 i = 0; i < CellCount; ++i) {
        // Each cell starts one column after the last, so cell 0 covers columns 0 to 11 and cell 1
        // starts at 13. The sheet ends up 247 wide and 20 high, which leaves one line above and
        // one below the tallest cell.
        cells.push_back(RectI(x, 1, cellWidth(i), i == 0 ? CellZeroHeight : CellHeight));
        colors.push_back(cellColor(i));
        x += cellWidth(i) + 1;
    }
    writeBitmapArray("art/tree.png", U32(x), CellZeroHeight + 2, cells, colors);
    mCanvas = makeCanvas();
    // The sheet is already written, since TreeLook names it, and the profile is made before the
    // tree that uses it.
    eval("new GuiControlProfile(TreeLook) { fontType = \"Test\"; fontSize = 12;"
         "  bitmap = \"art/tree\"; canKeyFocus = true; fontColor = \"255 255 255 255\";"
         "  fontColorHL = \"0 255 0 255\"; fontColorNA = \"90 0 90 255\";"
         "  fontColorSEL = \"255 255 0 255\"; fillColorHL = \"0 0 200 255\"; };"
         "new GuiControl(Holder) { extent = \"640 480\"; };"
         "new GuiScrollCtrl(Scroller) { extent = \"400 300\"; hScrollBar = \"alwaysOff\";"
         "  vScrollBar = \"alwaysOff\"; }; Holder.add(Scroller);"
         "new GuiTreeViewCtrl(Tree) { profile = TreeLook; }; Scroller.add(Tree);"
         "new SimGroup(TreeData); $log = \"\";");
    for (const char* callback : LoggedCallbacks) {
        // Arguments a callback doesn't pass are blank, and trim drops the blanks they leave at the
        // end.
        eval(std::string("function Tree::") + callback +
             "(%this, %a, %b, %c) { $log = $log @ \"" + callback +
             ":\" @ trim(%a SPC %b SPC %c) @ \" \"; }");
    }
    // The logging functions exist before the tree is shown, so what waking it logs is thrown away
    // by the takeLog below and a test starts with an empty log.
    mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
    mTree = dynamic_cast<GuiTreeViewCtrl*>(Sim::lookupObject("Tree"));
    ASSERT_NE(mTree, nullptr);
    ASSERT_TRUE(mTree->isAwake());
    takeLog();
}

void TreeViewTest::TearDown() {
    // Looked up by name, because a test may have deleted the group itself.
    if (SimObject* data = Sim::lookupObject("TreeData")) {
        data->deleteSelf();
    }
    GuiGLTest::TearDown();
}

std::string TreeViewTest::takeLog() {
    // The log is copied before it is emptied, as the return comes last.
    return eval("$logTaken = $log; $log = \"\"; return $logTaken;");
}

S32 TreeViewTest::insert(S32 parent, const char* text, const char* value) {
    // Both strings are pasted between quotes in the script, so they must hold no double quote.
    return evalInt("return Tree.insertItem(" + std::to_string(parent) + ", \"" + text +
                   "\", \"" + value + "\");");
}

std::string TreeViewTest::rows() const {
    std::string text;
    for (const GuiTreeViewCtrl::Item* item : mTree->visibleItems()) {
        text += (text.empty() ? "" : " ") + std::to_string(item->id);
    }
    return text;
}

Point2I TreeViewTest::rowPoint(S32 row, S32 x, S32 yInRow) const {
    return mTree->toCanvasPoint(Point2I(x, row * mTree->getItemHeight() + yInRow));
}
