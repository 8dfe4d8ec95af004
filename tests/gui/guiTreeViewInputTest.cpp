// GuiTreeViewCtrl's hit test, clicks, drag-and-drop and keys, driven by events handed to an
// awake tree inside a scroll control.
#include "treeViewSupport.h"

#include "console/sim.h"
#include "console/simSet.h"
#include "platform/inputEvent.h"

#include <string>
#include <vector>

namespace {

typedef GuiTreeViewCtrl::Item Item;

class TreeInputTest : public TreeViewTest {
protected:
    GuiEvent at(S32 row, S32 x, S32 yInRow = 5, U8 modifier = 0, U8 clicks = 1) const {
        GuiEvent event;
        event.mousePoint = rowPoint(row, x, yInRow);
        event.modifier = modifier;
        event.mouseClickCount = clicks;
        return event;
    }
    void click(S32 row, S32 x, U8 modifier = 0, U8 clicks = 1) {
        const GuiEvent event = at(row, x, 5, modifier, clicks);
        mTree->onMouseDown(event);
        mTree->onMouseUp(event);
    }
    // Presses on the row's text, drags to the spot and releases there.
    void drag(S32 fromRow, S32 toRow, S32 yInRow) {
        mTree->onMouseDown(at(fromRow, 60));
        const GuiEvent to = at(toRow, 60, yInRow);
        mTree->onMouseDragged(to);
        mTree->onMouseUp(to);
    }
    bool key(U8 code, U8 modifier = 0) {
        GuiEvent event;
        event.keyCode = code;
        event.modifier = modifier;
        return mTree->onKeyDown(event);
    }
    // An editable tree of plain items, all expanded, rows 1 2 3 4 5 6:
    // A(1) { B(2) { D(3) } C(4) } E(5) { F(6) }.
    void buildPlain() {
        eval("Tree.clearSelection(); Tree.open(NoSuchSet);");
        insert(0, "A");
        insert(1, "B");
        insert(2, "D");
        insert(1, "C");
        insert(0, "E");
        insert(5, "F");
        expandAll();
    }
    void expandAll() {
        eval("Tree.expandItem(2); Tree.expandItem(5); Tree.buildVisibleTree(false);");
    }
    // The items as text(children) from the roots, e.g. "A(B(D) C) E(F)".
    std::string shape(const Item* first = nullptr, bool top = true) const {
        std::string text;
        for (const Item* item = top ? mTree->getFirstRootItem() : first; item; item = item->next) {
            text += text.empty() ? "" : " ";
            text += item->isInspectorData() ? item->getDisplayText() : item->text;
            if (item->child) {
                text += "(" + shape(item->child, false) + ")";
            }
        }
        return text;
    }
    S32 selectedId() const {
        return mTree->selectedItems().empty() ? 0 : mTree->selectedItems()[0]->id;
    }
    static std::string idOf(const std::string& name) {
        return eval("return " + name + ".getId();");
    }
    static std::string members(const char* set) {
        return eval(std::string("$t = \"\"; for ($i = 0; $i < ") + set +
                    ".getCount(); $i++) $t = $t @ " + set +
                    ".getObject($i).getName() @ \" \"; return $t;");
    }
    S32 itemOf(const std::string& name) const {
        return evalInt("return Tree.findItemByObjectId(" + name + ".getId());");
    }
    S32 rowOf(S32 id) const { return mTree->visibleItems().indexOf(mTree->getItem(id)); }
    // "Stuff" holding O1, "Sub" (holding S1 and S2) and O3, opened editable and expanded.
    void openStuff(bool editable = true) {
        eval("TreeData.add(new SimSet(Stuff)); TreeData.add(new SimSet(Sub));"
             "TreeData.add(new ScriptObject(O1)); TreeData.add(new ScriptObject(S1));"
             "TreeData.add(new ScriptObject(S2)); TreeData.add(new ScriptObject(O3));"
             "Stuff.add(O1); Stuff.add(Sub); Stuff.add(O3); Sub.add(S1); Sub.add(S2);");
        eval(std::string("Tree.open(Stuff, ") + (editable ? "true" : "false") + ");");
        eval("Tree.expandItem(1); Tree.buildVisibleTree(false);");
        eval("Tree.expandItem(Tree.findItemByObjectId(Sub.getId()));"
             "Tree.buildVisibleTree(false);");
        takeLog();
    }
};

} // namespace

TEST_F(TreeInputTest, HitTestFindsIndentExpanderAndText) {
    // Root A expanded (its expanded image 1 is 13 wide) over leaf B (image 0, 12 wide).
    insert(0, "A");
    insert(1, "B");
    eval("Tree.expandItem(1); Tree.buildVisibleTree(false);");
    using F = GuiTreeViewCtrl::HitFlag;
    struct Case {
        S32 row, x;
        bool hit;
        U32 flags;
    };
    const Case cases[] = {
        {0, 0, true, F::OnRow | F::OnImage},
        {0, 12, true, F::OnRow | F::OnImage},
        {0, 13, true, F::OnRow | F::OnText},
        {0, 24, true, F::OnRow | F::OnText},
        {0, 25, true, F::OnRow},
        {1, 15, true, F::OnRow | F::OnIndent},
        {1, 16, true, F::OnRow | F::OnImage},
        {1, 27, true, F::OnRow | F::OnImage},
        {1, 39, true, F::OnRow | F::OnText},
        {1, 40, true, F::OnRow},
        {2, 5, false, 0},
        {-1, 5, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.x));
        Item* item = nullptr;
        U32 flags = 99;
        EXPECT_EQ(mTree->hitTest(rowPoint(c.row, c.x), item, flags), c.hit);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(item ? item->id : 0, c.hit ? c.row + 1 : 0);
    }
}

TEST_F(TreeInputTest, AnObjectItemsExpanderIsTheExpandedOrCollapsedRectangle) {
    openStuff();
    Item* item = nullptr;
    U32 flags = 0;
    // Stuff expanded: rectangle 3 (15 wide); Sub at level 1 collapsed: rectangle 7 (19 wide).
    mTree->hitTest(rowPoint(0, 14), item, flags);
    EXPECT_EQ(flags, U32(GuiTreeViewCtrl::OnRow | GuiTreeViewCtrl::OnImage));
    mTree->hitTest(rowPoint(0, 15), item, flags);
    EXPECT_TRUE(flags & GuiTreeViewCtrl::OnText);
    eval("Tree.expandItem(" + std::to_string(itemOf("Sub")) + ", false);");
    const S32 subRow = rowOf(itemOf("Sub"));
    mTree->hitTest(rowPoint(subRow, 16 + 18), item, flags);
    EXPECT_EQ(flags, U32(GuiTreeViewCtrl::OnRow | GuiTreeViewCtrl::OnImage));
    mTree->hitTest(rowPoint(subRow, 16 + 19), item, flags);
    EXPECT_TRUE(flags & GuiTreeViewCtrl::OnText);
}

TEST_F(TreeInputTest, ClicksSelectOnTextAndToggleOnTheExpander) {
    insert(0, "A");
    insert(1, "B");
    insert(0, "C");
    eval("Tree.altCommand = \"$alt = $ThisControl;\"; $alt = \"\";");
    EXPECT_EQ(rows(), "1 3");
    click(0, 5); // the expander opens A and selects nothing
    EXPECT_EQ(rows(), "1 2 3");
    EXPECT_EQ(takeLog(), "");
    click(1, 40);
    EXPECT_EQ(takeLog(), "onClearSelection: onAddSelection:2 onSelect:2 onInspect:2 ");
    // Ctrl adds; a plain click on a selected item keeps the whole selection for a drag.
    click(2, 20, InputEvent::LControl);
    EXPECT_EQ(takeLog(), "onAddSelection:3 ");
    click(1, 40);
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(mTree->getSelectedItemsCount(), 2u);
    // A double click on the expander toggles without the alternate command, on the text it
    // runs the command.
    click(0, 5, 0, 2);
    EXPECT_EQ(rows(), "1 3");
    EXPECT_EQ(eval("return $alt;"), "");
    click(0, 20, 0, 2);
    EXPECT_EQ(eval("return $alt;"), idOf("Tree"));
    EXPECT_EQ(rows(), "1 3");
    // With fullRowSelect a click on the text toggles too.
    eval("Tree.fullRowSelect = true;");
    click(0, 20);
    EXPECT_EQ(rows(), "1 2 3");
}

TEST_F(TreeInputTest, CtrlAndShiftClicksReportObjectItemsTwice) {
    openStuff();
    const S32 o1 = itemOf("O1");
    const std::string o1Id = idOf("O1");
    const S32 row = rowOf(o1);
    click(row, 60, InputEvent::RControl);
    EXPECT_EQ(takeLog(), "onAddSelection:" + std::to_string(o1) + " onAddSelection:" + o1Id + " ");
    click(row, 60, InputEvent::LControl);
    EXPECT_EQ(takeLog(),
              "onRemoveSelection:" + std::to_string(o1) + " onRemoveSelection:" + o1Id + " ");
    // Shift with nothing selected selects nothing.
    click(row + 2, 60, InputEvent::LShift);
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(mTree->getSelectedItemsCount(), 0u);
    // From the newest selected row down to the clicked one, then up from it.
    eval("Tree.selectItem(" + std::to_string(o1) + ");");
    takeLog();
    click(row + 2, 60, InputEvent::LShift); // Sub and S1
    const std::string sub = std::to_string(itemOf("Sub"));
    const std::string s1 = std::to_string(itemOf("S1"));
    EXPECT_EQ(takeLog(), "onAddSelection:" + sub + " onAddSelection:" + idOf("Sub") +
                             " onAddSelection:" + s1 + " onAddSelection:" + idOf("S1") + " ");
    EXPECT_EQ(mTree->getSelectedItemsCount(), 3u);
    click(0, 60, InputEvent::LShift); // the newest is S1: Stuff up to S1's row, less S1
    EXPECT_EQ(takeLog(), "onAddSelection:1 onAddSelection:" + idOf("Stuff") + " ");
    EXPECT_EQ(mTree->getSelectedItemsCount(), 4u);
}

TEST_F(TreeInputTest, AltClickMakesTheInstantGroup) {
    eval("TreeData.add(new SimSet(Stuff)); TreeData.add(new SimGroup(Grp));"
         "TreeData.add(new ScriptObject(Thing)); Stuff.add(Grp); Stuff.add(Thing);"
         "Tree.open(Stuff); Tree.expandItem(1); Tree.buildVisibleTree(false);"
         "$instantGroup = \"none\";");
    takeLog();
    click(rowOf(itemOf("Thing")), 60, InputEvent::LAlt);
    EXPECT_EQ(mTree->getInstantGroup(), itemOf("Thing"));
    EXPECT_EQ(eval("return $instantGroup;"), "none");
    EXPECT_EQ(takeLog(), "");
    click(rowOf(itemOf("Grp")), 60, InputEvent::RAlt);
    EXPECT_EQ(mTree->getInstantGroup(), itemOf("Grp"));
    EXPECT_EQ(eval("return $instantGroup;"), idOf("Grp"));
    EXPECT_EQ(takeLog(), "onInstantGroupSelected:" + idOf("Grp") + " ");
    EXPECT_EQ(mTree->getSelectedItemsCount(), 0u);
}

TEST_F(TreeInputTest, RightClickReportsTheItemThePointAndTheObject) {
    openStuff();
    GuiEvent event = at(rowOf(itemOf("O1")), 60);
    mTree->onRightMouseDown(event);
    EXPECT_EQ(takeLog(), "onRightMouseDown:" + std::to_string(itemOf("O1")) + " " +
                             std::to_string(event.mousePoint.x) + " " +
                             std::to_string(event.mousePoint.y) + " " + idOf("O1") + " ");
    event = at(10, 60); // below the rows
    mTree->onRightMouseDown(event);
    EXPECT_EQ(takeLog(), "");
}

TEST_F(TreeInputTest, ADragPicksOntoWithinAFifthOfARowFromItsCentre) {
    buildPlain();
    eval("Tree.selectItem(4);");
    // Rows are 20 high: the centre of row 2 is at 10, and 4 pixels either way count as onto.
    using P = GuiTreeViewCtrl::DropPosition;
    struct Case {
        S32 yInRow;
        P position;
    };
    const Case cases[] = {
        {10, P::Onto}, {6, P::Onto},   {14, P::Onto},  {5, P::Above},
        {0, P::Above}, {15, P::Below}, {19, P::Below},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yInRow);
        mTree->onMouseDown(at(3, 60));
        mTree->onMouseDragged(at(2, 60, c.yInRow));
        EXPECT_TRUE(mTree->isDragging());
        EXPECT_EQ(mTree->getDropPosition(), c.position);
        mTree->onMouseUp(at(3, 60)); // back on its own row: nothing moves
        EXPECT_FALSE(mTree->isDragging());
        EXPECT_EQ(mTree->getDropPosition(), P::Onto);
    }
    EXPECT_EQ(shape(), "A(B(D) C) E(F)");
    // Without a selection, or with dragging off, no drag starts.
    eval("Tree.clearSelection();");
    mTree->onMouseDragged(at(2, 60, 0));
    EXPECT_FALSE(mTree->isDragging());
    eval("Tree.selectItem(4); Tree.MouseDragging = false;");
    mTree->onMouseDragged(at(2, 60, 0));
    EXPECT_FALSE(mTree->isDragging());
}

TEST_F(TreeInputTest, DropsPlaceTheSelectionOntoAboveOrBelowTheTarget) {
    struct Case {
        const char* name;
        S32 item;
        S32 toRow;
        S32 yInRow;
        bool toItems;
        const char* shape;
    };
    const Case cases[] = {
        {"onto a leaf", 4, 2, 10, true, "A(B(D(C))) E(F)"},
        {"above, after the previous sibling", 6, 3, 1, true, "A(B(D) F C) E"},
        {"above a first child", 6, 2, 1, true, "A(B(F D) C) E"},
        {"below a last child under a root", 3, 3, 18, true, "A(B C D) E(F)"},
        {"below a last child one level up", 6, 2, 18, true, "A(B(D) F C) E"},
        {"below an expanded parent", 6, 1, 18, true, "A(B(F D) C) E"},
        {"onto its own child", 2, 2, 10, true, "A(B(D) C) E(F)"},
        {"onto the first row", 4, 0, 10, true, "A(B(D) C) E(F)"},
        {"a root item", 5, 3, 10, true, "A(B(D) C) E(F)"},
        {"to the roots", 4, 4, 1, true, "A(B(D) C) E(F)"},
        {"onto a leaf under a parent", 6, 2, 10, false, "A(B(F D) C) E"},
        {"onto a root leaf", 3, 6, 10, false, "A(B(D) C) E(F) G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildPlain();
        if (std::string(c.name) == "onto a root leaf") {
            insert(0, "G");
        }
        eval(std::string("Tree.DragToItemAllowed = ") + (c.toItems ? "true" : "false") + ";");
        eval("Tree.selectItem(" + std::to_string(c.item) + ");");
        takeLog();
        drag(rowOf(c.item), c.toRow, c.yInRow);
        EXPECT_EQ(shape(), c.shape);
        EXPECT_EQ(takeLog(), "onDragDrop: ");
        // Every item still shows once.
        expandAll();
        EXPECT_EQ(mTree->visibleItems().size(), U32(mTree->getItemCount()));
    }
}

TEST_F(TreeInputTest, DroppedObjectsMoveBetweenTheirSetsInTreeOrder) {
    openStuff();
    EXPECT_EQ(members("Stuff"), "O1 Sub O3 ");
    // O1 onto Sub: the first child, and first in the set.
    eval("Tree.selectItem(" + std::to_string(itemOf("O1")) + ");");
    drag(rowOf(itemOf("O1")), rowOf(itemOf("Sub")), 10);
    EXPECT_EQ(members("Stuff"), "Sub O3 ");
    EXPECT_EQ(members("Sub"), "O1 S1 S2 ");
    // O3 above S2: between S1 and S2.
    eval("Tree.clearSelection(); Tree.selectItem(" + std::to_string(itemOf("O3")) + ");");
    drag(rowOf(itemOf("O3")), rowOf(itemOf("S2")), 1);
    EXPECT_EQ(members("Stuff"), "Sub ");
    EXPECT_EQ(members("Sub"), "O1 S1 O3 S2 ");
    // S1 below S2, the last child: one level up, after Sub and so last in Stuff.
    eval("Tree.clearSelection(); Tree.selectItem(" + std::to_string(itemOf("S1")) + ");");
    drag(rowOf(itemOf("S1")), rowOf(itemOf("S2")), 18);
    EXPECT_EQ(members("Stuff"), "Sub S1 ");
    EXPECT_EQ(members("Sub"), "O1 O3 S2 ");
    // Within one set, below a sibling that has a next one.
    eval("Tree.clearSelection(); Tree.selectItem(" + std::to_string(itemOf("S2")) + ");");
    drag(rowOf(itemOf("S2")), rowOf(itemOf("O1")), 18);
    EXPECT_EQ(members("Sub"), "O1 S2 O3 ");
    EXPECT_EQ(rowOf(itemOf("O1")) + 1, rowOf(itemOf("S2")));
    EXPECT_EQ(rowOf(itemOf("S2")) + 1, rowOf(itemOf("O3")));
}

TEST_F(TreeInputTest, AReadOnlyTreeReportsTheDropAndMovesNothing) {
    openStuff(false);
    eval("Tree.selectItem(" + std::to_string(itemOf("O1")) + ");");
    takeLog();
    drag(rowOf(itemOf("O1")), rowOf(itemOf("Sub")), 10);
    EXPECT_EQ(takeLog(), "onDragDrop: ");
    EXPECT_EQ(members("Stuff"), "O1 Sub O3 ");
    EXPECT_EQ(mTree->getItem(itemOf("O1"))->parent->id, 1);
}

TEST_F(TreeInputTest, ArrowKeysWalkTheVisibleItems) {
    struct Case {
        S32 from;
        U8 key;
        S32 to;
        bool consumed;
    };
    const U8 Up = InputEvent::KeyUp, Down = InputEvent::KeyDown, Left = InputEvent::KeyLeft,
             Right = InputEvent::KeyRight;
    const Case cases[] = {
        {3, Up, 2, true},   {2, Up, 1, true},   {4, Up, 3, true}, // into B's last descendant
        {1, Up, 1, false},  {3, Down, 4, true}, {4, Down, 5, true},   {6, Down, 6, false},
        {1, Down, 2, true}, {3, Left, 2, true}, {6, Right, 6, false}, {2, Right, 3, true},
    };
    buildPlain();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        eval("Tree.clearSelection(); Tree.selectItem(" + std::to_string(c.from) + ");");
        takeLog();
        EXPECT_EQ(key(c.key), c.consumed);
        EXPECT_EQ(selectedId(), c.to);
        EXPECT_EQ(mTree->getSelectedItemsCount(), 1u);
        EXPECT_EQ(takeLog().rfind("onKeyDown:0 " + std::to_string(c.key) + " ", 0), 0u);
    }
    // Left on an expanded parent collapses it; Right opens it again, then goes in.
    eval("Tree.clearSelection(); Tree.selectItem(2);");
    EXPECT_TRUE(key(Left));
    EXPECT_EQ(rows(), "1 2 4 5 6");
    EXPECT_EQ(selectedId(), 2);
    EXPECT_TRUE(key(Right));
    EXPECT_EQ(rows(), "1 2 3 4 5 6");
    EXPECT_EQ(selectedId(), 2);
    EXPECT_TRUE(key(Right));
    EXPECT_EQ(selectedId(), 3);
}

TEST_F(TreeInputTest, ReturnAndDeleteKeys) {
    buildPlain();
    eval("Tree.altCommand = \"$alt = $ThisControl;\"; $alt = \"\"; Tree.selectItem(4);");
    takeLog();
    EXPECT_TRUE(key(InputEvent::KeyReturn));
    EXPECT_EQ(eval("return $alt;"), idOf("Tree"));
    EXPECT_EQ(takeLog(), "");
    eval("Tree.DeleteObjectAllowed = false;");
    key(InputEvent::KeyDelete);
    EXPECT_EQ(takeLog(), "onKeyDown:0 21 ");
    EXPECT_EQ(evalInt("return Tree.getItemCount();"), 6);
    eval("Tree.DeleteObjectAllowed = true;");
    EXPECT_TRUE(key(InputEvent::KeyDelete));
    EXPECT_EQ(evalInt("return Tree.getItemCount();"), 5);
    EXPECT_EQ(shape(), "A(B(D)) E(F)");
}

TEST_F(TreeInputTest, AltArrowsMoveTheItemAndItsObject) {
    openStuff();
    const S32 s1 = itemOf("S1");
    eval("Tree.selectItem(" + std::to_string(s1) + ");");
    // Out of Sub: after it, under Stuff.
    EXPECT_TRUE(key(InputEvent::KeyLeft, InputEvent::LAlt));
    EXPECT_EQ(mTree->getItem(s1)->parent->id, 1);
    EXPECT_EQ(members("Stuff"), "O1 Sub S1 O3 ");
    EXPECT_EQ(members("Sub"), "S2 ");
    EXPECT_EQ(selectedId(), s1);
    // Back in: the last child of the previous sibling, Sub.
    EXPECT_TRUE(key(InputEvent::KeyRight, InputEvent::LAlt));
    EXPECT_EQ(mTree->getItem(s1)->parent->id, itemOf("Sub"));
    EXPECT_EQ(members("Stuff"), "O1 Sub O3 ");
    EXPECT_EQ(members("Sub"), "S2 S1 ");
    // Up and down swap with the siblings.
    EXPECT_TRUE(key(InputEvent::KeyUp, InputEvent::LAlt));
    EXPECT_EQ(mTree->getItem(s1)->next->id, itemOf("S2"));
    EXPECT_TRUE(key(InputEvent::KeyDown, InputEvent::LAlt));
    EXPECT_EQ(mTree->getItem(s1)->previous->id, itemOf("S2"));
    // Where no move is possible nothing changes.
    eval("Tree.clearSelection(); Tree.selectItem(" + std::to_string(itemOf("O1")) + ");");
    EXPECT_TRUE(key(InputEvent::KeyLeft, InputEvent::LAlt));
    EXPECT_TRUE(key(InputEvent::KeyRight, InputEvent::LAlt));
    EXPECT_EQ(members("Stuff"), "O1 Sub O3 ");
    EXPECT_EQ(mTree->getItem(itemOf("O1"))->parent->id, 1);
}

TEST_F(TreeInputTest, AltArrowsOnlyNavigateInAReadOnlyTree) {
    openStuff(false);
    eval("Tree.selectItem(" + std::to_string(itemOf("S1")) + ");");
    EXPECT_TRUE(key(InputEvent::KeyLeft, InputEvent::LAlt));
    EXPECT_EQ(selectedId(), itemOf("Sub"));
    EXPECT_EQ(members("Sub"), "S1 S2 ");
}

TEST_F(TreeInputTest, AltArrowsMoveTheObjectsUnderAPlainItem) {
    // A plain item "Folder" under Stuff's item holding O1's item: moving the folder into Sub
    // takes O1 into Sub's set.
    openStuff();
    const S32 folder = evalInt("return Tree.insertItem(1, Folder);");
    // Put O1's item under the folder by a drop onto it.
    eval("Tree.selectItem(" + std::to_string(itemOf("O1")) + ");");
    drag(rowOf(itemOf("O1")), rowOf(folder), 10);
    EXPECT_EQ(mTree->getItem(itemOf("O1"))->parent->id, folder);
    EXPECT_EQ(members("Stuff"), "O1 Sub O3 "); // a plain item is no set
    eval("Tree.clearSelection(); Tree.selectItem(" + std::to_string(folder) + ");");
    // The folder is last under Stuff, after O3; up once puts it right after Sub.
    EXPECT_TRUE(key(InputEvent::KeyUp, InputEvent::LAlt));
    EXPECT_EQ(mTree->getItem(folder)->previous->id, itemOf("Sub"));
    EXPECT_TRUE(key(InputEvent::KeyRight, InputEvent::LAlt));
    EXPECT_EQ(mTree->getItem(folder)->parent->id, itemOf("Sub"));
    EXPECT_EQ(members("Stuff"), "Sub O3 ");
    EXPECT_EQ(members("Sub"), "S1 S2 O1 ");
}
