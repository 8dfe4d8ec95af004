// GuiTreeViewCtrl items, rows, icons, expansion, selection and its script interface, driven
// through script on an awake tree inside a scroll control.
#include "treeViewSupport.h"

#include "console/sim.h"
#include "console/simSet.h"
#include "dgl/textureHandle.h"
#include "support/capturedLog.h"

#include <string>

namespace {

// Adds a common starting point to the tree fixture: a set shown as item 1 with its members as
// items 2, 3 and so on. Tests use these fixed item ids in calls, and idOf for the object ids,
// because the tree's methods and callbacks deal in both kinds of number.
class TreeItemsTest : public TreeViewTest {
protected:
    // "Stuff", a set in "TreeData" holding the script objects named, opened in the tree and
    // expanded: item 1 shows the set, items 2 on its members in order.
    void openStuff(const std::vector<std::string>& members) {
        eval("TreeData.add(new SimSet(Stuff));");
        for (const std::string& name : members) {
            // Each object goes into TreeData as well as Stuff, because a SimSet only refers to its
            // members.
            eval("TreeData.add(new ScriptObject(" + name + ")); Stuff.add(" + name + ");");
        }
        // Expanding marks the item; the forced-off build then brings the rows up to date without
        // waiting for frames to be drawn.
        eval("Tree.open(Stuff); Tree.expandItem(1); Tree.buildVisibleTree(false);");
        // Throws away the callbacks logged so far, so a test's next takeLog holds just its own
        // events.
        takeLog();
    }
    static std::string idOf(const std::string& name) { return eval("return " + name + ".getId();"); }
};

} // namespace

TEST_F(TreeItemsTest, ItemsLinkInInsertionOrderAndBadIdsAreRefused) {
    // Ids count from 1, which leaves 0 free to mean "no item": as a parent it makes a root, as a
    // result it means failure or no link.
    EXPECT_EQ(insert(0, "A"), 1);
    EXPECT_EQ(insert(0, "B"), 2);
    EXPECT_EQ(insert(1, "C"), 3);
    EXPECT_EQ(insert(1, "D"), 4);
    // The roots are 1 and 2, and 3 and 4 are children of 1. The zeros are the parent of root 1,
    // the child of 2 and the sibling before 1; the last 4 is the item count.
    EXPECT_EQ(eval("return Tree.getFirstRootItem() SPC Tree.getNextSibling(1) SPC "
                   "Tree.getPrevSibling(2) SPC Tree.getChild(1) SPC Tree.getNextSibling(3) SPC "
                   "Tree.getParent(4) SPC Tree.getParent(1) SPC Tree.getChild(2) SPC "
                   "Tree.getPrevSibling(1) SPC Tree.getItemCount();"),
              "1 2 1 3 4 1 0 0 0 4");
    // Frees slot 4, so that the cases below can use an id inside the table that holds no item.
    EXPECT_TRUE(eval("return Tree.removeItem(4);") == "1");

    struct Case { S32 parent; const char* message; };
    // The table has four slots: -1 and 5 lie outside it, while 4 is in range but empty and gets a
    // different message.
    const Case parents[] = {
        {-1, "GuiTreeViewCtrl::insertItem: invalid parent id!"},
        {5, "GuiTreeViewCtrl::insertItem: invalid parent id!"},
        {4, "GuiTreeViewCtrl::insertItem: parent item invalid!"}, // a freed slot
    };
    for (const Case& c : parents) {
        SCOPED_TRACE(c.parent);
        // A new log for each case keeps the count of one message from including earlier cases.
        CapturedLog log;
        EXPECT_EQ(insert(c.parent, "X"), 0);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    // For the freed id each getter returns the same 0 as for a missing link, so the message is
    // what tells the two apart. It carries the method's name, and the text is built from it.
    const char* const links[] = {"getChild", "getParent", "getNextSibling", "getPrevSibling"};
    for (const char* method : links) {
        SCOPED_TRACE(method);
        CapturedLog log;
        EXPECT_EQ(evalInt(std::string("return Tree.") + method + "(4);"), 0);
        EXPECT_EQ(log.containing(std::string("GuiTreeViewCtrl::") + method +
                                 ": invalid item id!").size(),
                  1u);
    }
    // The refused inserts left nothing behind: three items remain of the four.
    EXPECT_EQ(evalInt("return Tree.getItemCount();"), 3);
}

TEST_F(TreeItemsTest, RemovingASubtreeFreesAllOfItAndIdsReturnLastFreedFirst) {
    // Builds root A (1) with child B (2), which holds C (3) and D (4), and a second root E (5).
    insert(0, "A");
    insert(1, "B");
    insert(2, "C");
    insert(2, "D");
    insert(0, "E");
    // Freed ids are handed out like a stack. The slots are freed as 3, 4, 2, 1, so the next
    // inserts get 1, 2, 4 and 3, and a fifth takes the fresh id 6. An unknown id such as 42
    // removes nothing and returns 0.
    EXPECT_EQ(eval("return Tree.removeItem(1) SPC Tree.removeItem(42);"), "1 0");
    // E moves up to be the first root, and serves as the parent of the new items.
    EXPECT_EQ(eval("return Tree.getItemCount() SPC Tree.getFirstRootItem();"), "1 5");
    // Freed deepest first: C, D, B, then A.
    EXPECT_EQ(eval("return Tree.insertItem(5, a) SPC Tree.insertItem(5, b) SPC "
                   "Tree.insertItem(5, c) SPC Tree.insertItem(5, d) SPC Tree.insertItem(5, e);"),
              "1 2 4 3 6");
    // Clearing also restarts the numbering, so the next item is 1 again.
    eval("Tree.clear();");
    EXPECT_EQ(eval("return Tree.getItemCount() SPC Tree.getFirstRootItem() SPC "
                   "Tree.insertItem(0, again);"),
              "0 0 1");
}

TEST_F(TreeItemsTest, TheItemTableHoldsAtMost32767Items) {
    // A chain, each item the child of the one before, all collapsed: no rebuilds.
    S32 parent = 0;
    // On an empty tree the ids come out in sequence, so pass i must yield i + 1. The assert stops
    // at the first failure, since a returned 0 would turn the next insert into a root and break
    // the chain.
    for (S32 i = 0; i < GuiTreeViewCtrl::MaxItems; ++i) {
        parent = mTree->insertItem(parent, "x", "", "", 0, 1);
        ASSERT_EQ(parent, i + 1);
    }
    {
        CapturedLog log;
        // With the table full the insert returns 0 and leaves the existing items alone; parent
        // still names the last link, 32767.
        EXPECT_EQ(mTree->insertItem(parent, "full", "", "", 0, 1), 0);
        EXPECT_EQ(log.containing("GuiTreeViewCtrl::insertItem: could not createItem").size(),
                  1u);
    }
    // Freeing the last link opens one slot, and the insert under 32766 gets that same id back.
    EXPECT_TRUE(mTree->removeItem(parent));
    EXPECT_EQ(mTree->insertItem(parent - 1, "again", "", "", 0, 1), parent);
    // Removing the root frees the whole chain without recursing through it.
    EXPECT_TRUE(mTree->removeItem(1));
    EXPECT_EQ(mTree->getItemCount(), 0);
}

TEST_F(TreeItemsTest, RowsAndCellSizeFollowTheExpandedItems) {
    insert(0, "AB");
    // Row width: text 20 + tab 16 + cell 0 + row height 20, per level.
    const S32 rootWidth = 20 + 16 + cellWidth(0) + 20;
    // The cell is one pixel wider than the widest row.
    EXPECT_EQ(mTree->getCellSize(), Point2I(rootWidth + 1, 20));
    insert(1, "ABC");
    // The child exists, but its parent is collapsed, so it has no row yet.
    EXPECT_EQ(rows(), "1");
    eval("Tree.expandItem(1); Tree.buildVisibleTree(false);");
    EXPECT_EQ(rows(), "1 2");
    // One level down, the tab and the row height count twice and the bitmap cell once: 30 + 32 +
    // 40 plus the cell, against 56 plus the cell for the root. The child is therefore the widest
    // row and sets the cell width.
    const S32 childWidth = 30 + 2 * 16 + cellWidth(0) + 2 * 20;
    EXPECT_EQ(mTree->getCellSize(), Point2I(childWidth + 1, 20));
    // Two rows of 20 pixels make the height of 40.
    EXPECT_EQ(mTree->getExtent(), Point2I(childWidth + 1, 40));
    // Levels count from 0 at the roots.
    EXPECT_EQ(mTree->visibleItems()[1]->tabLevel, 1);
    // A forced build shows collapsed children too.
    eval("Tree.expandItem(1, false); Tree.buildVisibleTree(true);");
    EXPECT_EQ(rows(), "1 2");
    // The forced build did not mark item 1 as expanded, so an ordinary build hides the child
    // again.
    eval("Tree.buildVisibleTree(false);");
    EXPECT_EQ(rows(), "1");
}

TEST_F(TreeItemsTest, ExpandingADeepItemOpensItsAncestorsAndRowsFollowWithin31Frames) {
    // Builds one chain, 1 to 4, so item 4 can show only when 1, 2 and 3 are all open.
    insert(0, "A");
    insert(1, "B");
    insert(2, "C");
    insert(3, "D");
    EXPECT_EQ(eval("return Tree.expandItem(3);"), "1");
    // expandItem has succeeded, yet the rows are still the old ones: they are rebuilt later, while
    // frames are drawn.
    EXPECT_EQ(rows(), "1");
    // Thirty frames pass without a rebuild and the next one does it, so code that needs the rows
    // at once calls buildVisibleTree itself.
    for (S32 frame = 0; frame < 30; ++frame) {
        mCanvas->renderScreen(true);
    }
    EXPECT_EQ(rows(), "1");
    mCanvas->renderScreen(true);
    EXPECT_EQ(rows(), "1 2 3 4");
    {
        CapturedLog log;
        EXPECT_EQ(eval("return Tree.expandItem(99);"), "0");
        EXPECT_EQ(log.containing("GuiTreeViewCtrl::setItemExpanded: invalid item id!").size(),
                  1u);
    }
    // Collapsing closes only that item.
    eval("Tree.expandItem(1, false); Tree.buildVisibleTree(false);");
    EXPECT_EQ(rows(), "1");
    // Items 2 and 3 kept their expanded state while hidden, so opening 1 alone brings back the
    // four rows.
    eval("Tree.expandItem(1); Tree.buildVisibleTree(false);");
    EXPECT_EQ(rows(), "1 2 3 4");
    // With the three parents closed, expandAllChildren opens the whole branch, and here the rows
    // are current without a separate build.
    eval("Tree.expandItem(2, false); Tree.expandItem(3, false); Tree.expandItem(1, false);"
         "Tree.expandAllChildren(1);");
    EXPECT_EQ(rows(), "1 2 3 4");
}

TEST_F(TreeItemsTest, ScrollVisibleOpensTheWayAndScrollsTheParent) {
    for (S32 i = 0; i < 30; ++i) {
        insert(0, "R");
    }
    // The roots take ids 1 to 30, so this is item 31, in row 30 under the last root.
    const S32 deep = insert(30, "deep");
    eval("Tree.scrollVisible(" + std::to_string(deep) + ");");
    // Thirty roots plus the child: the call opened its parent and rebuilt the rows straight away.
    EXPECT_EQ(S32(mTree->visibleItems().size()), 31);
    // Row 30 (600 to 620) shows in the 300-pixel scroll.
    const S32 top = mTree->getPosition().y;
    // The tree's y goes negative as it scrolls. The row's top in the view is y + 600 and must lie
    // from 0 to 280 for the full 20 pixels to show, so y has to be between -600 and -320.
    EXPECT_LE(top + 30 * 20, 300 - 20);
    EXPECT_GE(top + 30 * 20, 0);
    // Moves the tree out of the scroll control. Sleep would empty it by default, so
    // destroyTreeOnSleep is turned off first to keep item 1 for the call below.
    eval("Tree.destroyTreeOnSleep = false; Holder.add(Tree);");
    CapturedLog log;
    EXPECT_FALSE(mTree->scrollVisible(mTree->getItem(1)));
    EXPECT_EQ(log.containing("GuiTreeViewCtrl::scrollVisible - parent control is not a "
                             "GuiScrollCtrl!").size(),
              1u);
}

TEST_F(TreeItemsTest, TextsToTheRootAndTheirFailures) {
    insert(0, "root");
    insert(1, "mid");
    insert(2, "leaf");
    // Longer than the 127 characters kept for an ancestor, so the cut shows in the text of item 5,
    // its child.
    const std::string longText(200, 'w');
    insert(0, longText.c_str());
    insert(4, "tip");
    EXPECT_EQ(eval("return Tree.getTextToRoot(3, \"/\");"), "root/mid/leaf");
    EXPECT_EQ(eval("return Tree.getTextToRoot(1, \"/\");"), "root");
    // Each ancestor's text is cut to 127 characters.
    EXPECT_EQ(eval("return Tree.getTextToRoot(5, \"/\");"), std::string(127, 'w') + "/tip");
    eval("TreeData.add(new ScriptObject(Thing));");
    // Becomes item 6, an object item under root 1, which the second failure case asks for.
    mTree->addInspectorItem(mTree->getItem(1), Sim::lookupObject("Thing"));

    struct Case { const char* call; const char* message; };
    // An unknown id, an object item and a missing delimiter each give an empty string and one
    // message.
    const Case failures[] = {
        {"Tree.getTextToRoot(99, \"/\")", "GuiTreeViewCtrl::getTextToRoot: invalid start item id!"},
        {"Tree.getTextToRoot(6, \"/\")",
         "GuiTreeViewCtrl::getTextToRoot: cannot get text to root of inspector data items"},
        {"Tree.getTextToRoot(3)", "GuiTreeViewCtrl::getTextToRoot - Invalid number of arguments!"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.call);
        CapturedLog log;
        EXPECT_EQ(eval(std::string("return ") + c.call + ";"), "");
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
}

TEST_F(TreeItemsTest, PlainAndObjectItemsGuardTheirKind) {
    openStuff({"Obj1", "Obj2"});
    // Items 1 to 3 show the set and its two objects, so this plain item is number 4.
    const S32 plain = insert(0, "P", "pv");
    const std::string obj1 = idOf("Obj1");
    // The value of an object item is its object's id; a plain item returns the string it was
    // given.
    EXPECT_EQ(eval("return Tree.getItemValue(2);"), obj1);
    EXPECT_EQ(eval("return Tree.getItemValue(" + std::to_string(plain) + ");"), "pv");
    {
        CapturedLog log;
        // An object item has no stored text to return, so script gets an empty string and a
        // message.
        EXPECT_EQ(eval("return Tree.getItemText(2);"), "");
        EXPECT_EQ(log.containing("Tried to get the text for item 2, which is InspectorData!")
                      .size(),
                  1u);
    }
    struct Case { const char* call; const char* result; const char* message; };
    // Refusals answer by kind of call: editItem gives 0, the getters an empty string. Id 99 is
    // unknown, and item 2 shows an object.
    const Case edits[] = {
        {"Tree.editItem(99, t, v)", "0", "GuiTreeViewCtrl::editItem: invalid item id!"},
        {"Tree.editItem(2, t, v)", "0",
         "GuiTreeViewCtrl::editItem: item 2 is inspector data and may not be modified!"},
        {"Tree.getItemText(99)", "", "GuiTreeViewCtrl::getItemText: invalid item id!"},
        {"Tree.getItemValue(99)", "", "GuiTreeViewCtrl::getItemValue: invalid item id!"},
    };
    for (const Case& c : edits) {
        SCOPED_TRACE(c.call);
        CapturedLog log;
        EXPECT_EQ(eval(std::string("return ") + c.call + ";"), c.result);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    EXPECT_EQ(eval("return Tree.editItem(" + std::to_string(plain) + ", \"new\", \"nv\");"), "1");
    EXPECT_EQ(eval("return Tree.getItemText(" + std::to_string(plain) + ") SPC Tree.getItemValue(" +
                   std::to_string(plain) + ");"),
              "new nv");
    GuiTreeViewCtrl::Item* item = mTree->getItem(3);
    // These setters belong to plain items; calling them on an object item must leave the object it
    // points to in place.
    item->setText("no");
    item->setNormalImage(4);
    EXPECT_EQ(item->getObject(), Sim::lookupObject("Obj2"));
    EXPECT_EQ(mTree->getItem(plain)->getObject(), nullptr);

    // Display texts: the id and class, then the name or, without one, the internal name.
    SimObject* obj2 = Sim::lookupObject("Obj2");
    const std::string id2 = std::to_string(obj2->getId());
    EXPECT_EQ(item->getDisplayText(), id2 + ": ScriptObject - Obj2");
    // Measured in the profile's font when the object was set.
    EXPECT_EQ(item->textWidth, S32(id2.size() + 21) * 10);
    // The display text is put together from the object on each call, so renaming the object shows
    // without touching the item.
    obj2->setObjectName("");
    obj2->setInternalNameText("inner");
    // Internal names are interned without regard to case.
    EXPECT_STRCASEEQ(item->getDisplayText().c_str(), (id2 + ": ScriptObject [inner]").c_str());
    obj2->setInternalNameText("");
    EXPECT_EQ(item->getDisplayText(), id2 + ": ScriptObject");
}

TEST_F(TreeItemsTest, SearchesByNameObjectAndValue) {
    openStuff({"Obj1", "Obj2"});
    const S32 parent = insert(0, "Parent");
    const S32 alpha = insert(parent, "Alpha", "First");
    const S32 beta = insert(parent, "alpha", "Second");
    // Names are compared with their case, so "alpha" passes over item 5, "Alpha", and finds item
    // 6; "ALPHA" finds nothing and gives 0.
    EXPECT_EQ(evalInt("return Tree.findItemByName(\"alpha\");"), beta);
    EXPECT_EQ(evalInt("return Tree.findItemByName(\"ALPHA\");"), 0);
    {
        CapturedLog log;
        // Obj2 is item 3, found before the search reaches a plain item. The failed search after it
        // passes items 4, 5 and 6, which accounts for the three messages. A miss here is -1,
        // unlike the 0 of findItemByName.
        EXPECT_EQ(evalInt("return Tree.findItemByObjectId(Obj2.getId());"), 3);
        EXPECT_EQ(evalInt("return Tree.findItemByObjectId(Parent);"), -1);
        // Every plain item met on the way is reported.
        EXPECT_EQ(log.containing("which is not InspectorData!").size(), 3u);
    }
    // Values are matched without regard to case, unlike names, and only among the children of the
    // given parent.
    eval("Tree.addChildSelectionByValue(" + std::to_string(parent) + ", \"SECOND\");");
    EXPECT_EQ(eval("return Tree.getSelectedItemList();"), std::to_string(beta) + " ");
    // An unknown parent or a value no child has leaves the selection alone.
    eval("Tree.addChildSelectionByValue(99, \"First\");"
         "Tree.addChildSelectionByValue(" + std::to_string(parent) + ", \"none\");");
    eval("Tree.removeChildSelectionByValue(" + std::to_string(parent) + ", \"second\");");
    EXPECT_EQ(eval("return Tree.getSelectedItemList();"), "");
    EXPECT_FALSE(mTree->getItem(alpha)->isSelected());
}

TEST_F(TreeItemsTest, SelectingALeafInspectsItAndAParentIsOnlySelected) {
    insert(0, "P");
    insert(1, "L");
    // Selecting by id reports three steps: added to the selection, selected, then inspected, the
    // last because item 2 has no children.
    EXPECT_EQ(eval("return Tree.selectItem(2);"), "1");
    EXPECT_EQ(takeLog(), "onAddSelection:2 onSelect:2 onInspect:2 ");
    EXPECT_EQ(rows(), "1 2"); // the parent was opened to show the item
    eval("Tree.selectItem(1);");
    EXPECT_EQ(takeLog(), "onAddSelection:1 onSelect:1 ");
    // The latest selection is the current item and heads the list, so the expected text reads as
    // item 1, count 2, then the list "1 2 ".
    EXPECT_EQ(eval("return Tree.getSelectedItem() SPC Tree.getSelectedItemsCount() SPC "
                   "Tree.getSelectedItemList();"),
              "1 2 1 2 ");
    eval("Tree.selectItem(2, false);");
    EXPECT_EQ(takeLog(), "onUnSelect:2 ");
    EXPECT_FALSE(mTree->getItem(2)->isSelected());
    EXPECT_EQ(eval("return Tree.selectItem(42);"), "0");
    // Item 2 was already deselected, so just item 1 is reported before the closing
    // onClearSelection.
    eval("Tree.clearSelection();");
    EXPECT_EQ(takeLog(), "onUnSelect:1 onClearSelection: ");
    // The last reported item stays.
    EXPECT_EQ(eval("return Tree.getSelectedItem() SPC Tree.getSelectedItemsCount();"), "1 0");
    // Adding and removing this way has its own pair of callbacks, with no onSelect, onInspect or
    // onUnSelect.
    eval("Tree.addSelection(2); Tree.removeSelection(2);");
    EXPECT_EQ(takeLog(), "onAddSelection:2 onRemoveSelection:2 ");
    EXPECT_EQ(eval("return Tree.getSelectedItemList();"), "");
}

TEST_F(TreeItemsTest, ObjectItemsReportTheirObjects) {
    openStuff({"Obj1", "Obj2"});
    const std::string obj1 = idOf("Obj1");
    // The call takes an item id, but the callbacks differ: onAddSelection names the item, onSelect
    // and onInspect the object.
    eval("Tree.selectItem(2);");
    EXPECT_EQ(takeLog(), "onAddSelection:2 onSelect:" + obj1 + " onInspect:" + obj1 + " ");
    EXPECT_EQ(eval("return Tree.getSelectedObject();"), obj1);
    // Deselecting by the object's id reaches the item and its entry.
    eval("Tree.selectItem(" + obj1 + ", false);");
    EXPECT_EQ(takeLog(), "onUnSelect:" + obj1 + " ");
    EXPECT_EQ(eval("return Tree.getSelectedItemList();"), "");
    // Given object ids, both calls find the item showing the object and report item 2.
    eval("Tree.addSelection(" + obj1 + "); Tree.removeSelection(" + obj1 + ");");
    EXPECT_EQ(takeLog(), "onAddSelection:2 onRemoveSelection:2 ");
    // A rebuild selects items whose ids are still in the selection, so this shows that no trace of
    // the removed id was left.
    eval("Tree.buildVisibleTree(false);");
    EXPECT_EQ(eval("return Tree.getSelectedItemList() @ \"|\" @ Tree.getSelectedItemsCount();"),
              "|0");
    // Stuff has members below it, so like a plain parent it is selected without an onInspect.
    eval("Tree.selectItem(1);");
    EXPECT_EQ(takeLog(), "onAddSelection:1 onSelect:" + idOf("Stuff") + " ");
    // Locking writes the field "locked" on the objects of the selected items. Obj1 was deselected
    // before, so its field stays unset.
    eval("Tree.clearSelection(); Tree.selectItem(3); Tree.lockSelection();");
    EXPECT_EQ(eval("return Obj2.locked;"), "true");
    eval("Tree.lockSelection(false);");
    EXPECT_EQ(eval("return Obj2.locked;"), "false");
    EXPECT_EQ(eval("return Obj1.locked;"), "");
}

TEST_F(TreeItemsTest, WithoutMultipleSelectionsAnItemIdReplacesButAnObjectIdAdds) {
    openStuff({"Obj1", "Obj2", "Obj3"});
    // With multiple selections off, adding item 3 drops item 2.
    eval("Tree.MultipleSelections = false; Tree.addSelection(2); Tree.addSelection(3);");
    EXPECT_EQ(eval("return Tree.getSelectedItemList();"), "3 ");
    EXPECT_FALSE(mTree->getItem(2)->isSelected());
    // Obj3 is shown by item 4. Passing the object's id skips the replacing, so item 3 stays
    // selected: the list is "4 3 " and the count 2.
    eval("Tree.addSelection(Obj3.getId());");
    EXPECT_EQ(eval("return Tree.getSelectedItemList() SPC Tree.getSelectedItemsCount();"),
              "4 3  2");
    // An object already selected adds nothing.
    eval("Tree.addSelection(Obj3.getId());");
    EXPECT_EQ(evalInt("return Tree.getSelectedItemsCount();"), 2);
}

TEST_F(TreeItemsTest, AnIdMatchingNothingSelectsItsItemOnceVisible) {
    // The tree is still empty here, so no item shows Later when its id is added.
    eval("TreeData.add(new SimSet(Stuff)); TreeData.add(new ScriptObject(Later));"
         "Stuff.add(Later);");
    // The id is kept as given and listed, though it does not yet count as a selected item.
    eval("Tree.addSelection(Later.getId());");
    EXPECT_EQ(eval("return Tree.getSelectedItemList();"), idOf("Later") + " ");
    eval("Tree.open(Stuff);");
    // Opening shows the set collapsed, and its member is not selected yet.
    EXPECT_EQ(evalInt("return Tree.getSelectedItemsCount();"), 0);
    // Once the build gives Later its item, number 2, the waiting id is turned into a real
    // selection.
    eval("Tree.expandItem(1); Tree.buildVisibleTree(false);");
    EXPECT_EQ(evalInt("return Tree.getSelectedItemsCount();"), 1);
    EXPECT_TRUE(mTree->getItem(2)->isSelected());
}

TEST_F(TreeItemsTest, ListedSelectedIdsStopAtTheResultSize) {
    // Three hundred ids that match no item, each kept as a five-digit number.
    for (S32 id = 10000; id < 10300; ++id) {
        mTree->addSelection(id);
    }
    CapturedLog log;
    const std::string list = eval("return Tree.getSelectedItemList();");
    // 170 entries of 6 characters fit 1024 bytes with the terminator.
    EXPECT_EQ(list.size(), 170u * 6);
    // The newest id is listed first, so the older ones are dropped: 170 entries run from 10299
    // down to 10130, and one more would need 1026 bytes.
    EXPECT_EQ(list.substr(0, 6), "10299 ");
    EXPECT_EQ(log.containing("GuiTreeViewCtrl::getSelectedItemList - Not enough room to return "
                             "our object list").size(),
              1u);
}

TEST_F(TreeItemsTest, DeletingTheSelectionRemovesChildItemsWithTheirObjectsAndKeepsRoots) {
    openStuff({"Obj1", "Obj2"});
    // Selects a root and one of its children, to show that deletion treats them differently.
    eval("Tree.selectItem(1); Tree.selectItem(2);");
    takeLog();
    const std::string stuff = idOf("Stuff");
    const std::string obj1 = idOf("Obj1");
    // The items are unselected newest first, so Obj1 comes before Stuff. Both are unselected, but
    // just the child and its object are deleted.
    eval("Tree.deleteSelection();");
    EXPECT_EQ(takeLog(), "onDeleteSelection: onUnSelect:" + obj1 + " onUnSelect:" + stuff +
                             " onObjectDeleteCompleted: ");
    EXPECT_EQ(eval("return isObject(Obj1) SPC isObject(Stuff) SPC isObject(Obj2);"), "0 1 1");
    // Stuff and Obj2 are left, and they keep their item ids 1 and 3.
    EXPECT_EQ(eval("return Tree.getItemCount() SPC Tree.getSelectedItemsCount();"), "2 0");
    EXPECT_EQ(rows(), "1 3");

    // Ids of objects that show nowhere are deleted as objects.
    eval("TreeData.add(new ScriptObject(Loose)); Tree.addSelection(Loose.getId());"
         "Tree.addSelection(987654); Tree.deleteSelection();");
    // Loose had no item, yet its id in the selection was enough to delete it; 987654 has no item
    // in the tree either.
    EXPECT_EQ(eval("return isObject(Loose);"), "0");
    // removeAllChildren deletes the objects of the items it frees.
    eval("Tree.removeAllChildren(1);");
    EXPECT_EQ(eval("return isObject(Obj2) SPC Tree.getItemCount();"), "0 1");
}

TEST_F(TreeItemsTest, AnIdNamingAnItemOfTheTreeIsNeverDeletedAsAnObject) {
    eval("TreeData.add(new ScriptObject(Keep));");
    const S32 keep = evalInt("return Keep.getId();");
    // The chain below must reach an item with this number, which a table of MaxItems slots allows
    // only up to that id.
    ASSERT_LE(keep, GuiTreeViewCtrl::MaxItems);
    // Added while the tree has no items, so the number goes into the selection as it stands.
    mTree->addSelection(keep);
    // A hidden chain of items reaching that id.
    S32 parent = mTree->insertItem(0, "top", "", "", 0, 1);
    // Ids rise by one with each insert, so the loop ends when an item has the same number as the
    // object.
    while (parent < keep) {
        parent = mTree->insertItem(parent, "x", "", "", 0, 1);
    }
    // The number now names an item as well as Keep. The item wins, so the object must still exist
    // afterwards.
    eval("Tree.deleteSelection();");
    EXPECT_EQ(eval("return isObject(Keep);"), "1");
}

TEST_F(TreeItemsTest, AGoneSetLosesItsItemsButItsMembersStay) {
    // The members belong to Owner, and Sub just refers to them, so deleting Sub leaves them alive.
    // The items are Stuff 1, Sub 2, M1 3 and M2 4.
    eval("TreeData.add(new SimSet(Stuff)); TreeData.add(new SimSet(Sub));"
         "Stuff.add(Sub); TreeData.add(new SimGroup(Owner));"
         "Owner.add(new ScriptObject(M1)); Owner.add(new ScriptObject(M2)); Sub.add(M1);"
         "Sub.add(M2);"
         "Tree.open(Stuff); Tree.expandAllChildren(1);");
    EXPECT_EQ(rows(), "1 2 3 4");
    // The next build finds Sub gone and takes out item 2 with its children 3 and 4; what the
    // children show is left alone.
    eval("Sub.delete(); Tree.buildVisibleTree(false);");
    EXPECT_EQ(rows(), "1");
    EXPECT_EQ(eval("return Tree.getItemCount() SPC isObject(M1) SPC isObject(M2);"), "1 1 1");
}

TEST_F(TreeItemsTest, MovesAmongSiblingsReorderTheShownSet) {
    openStuff({"Obj1", "Obj2", "Obj3"});
    // Reads the order from the set itself, to compare it with the order of the rows.
    auto setOrder = [] {
        return eval("$t = \"\"; for ($i = 0; $i < Stuff.getCount(); $i++)"
                    "  $t = $t @ Stuff.getObject($i).getName() @ \" \"; return $t;");
    };
    // Items 2 and 3 swap places in the tree, and their objects swap in the set as well.
    eval("Tree.moveItemDown(2);");
    EXPECT_EQ(rows(), "1 3 2 4");
    EXPECT_EQ(setOrder(), "Obj2 Obj1 Obj3 ");
    // Item 4 goes above item 2 in the rows alone, so from here on the tree and the set differ.
    eval("Tree.moveItemUp(4);");
    EXPECT_EQ(rows(), "1 3 4 2");
    EXPECT_EQ(setOrder(), "Obj2 Obj1 Obj3 "); // a move up leaves the set as it was
    const S32 other = insert(0, "Other");
    EXPECT_EQ(evalInt("return Tree.getFirstRootItem();"), 1);
    // The first root has moved below the other one, so the tree has to update which root it starts
    // from.
    eval("Tree.moveItemDown(1);");
    EXPECT_EQ(evalInt("return Tree.getFirstRootItem();"), other);

    struct Case { const char* call; const char* message; };
    // By now the order is Other, then 1 with children 3, 4, 2. So 3 has no sibling above and 2
    // none below, and root 1 may not move up even with a root above it.
    const Case failures[] = {
        {"Tree.moveItemUp(1)", "GuiTreeViewCtrl::moveItemUp: Unable to move item up, bad data!"},
        {"Tree.moveItemUp(3)", "GuiTreeViewCtrl::moveItemUp: Unable to move item up, bad data!"},
        {"Tree.moveItemUp(99)", "GuiTreeViewCtrl::moveItemUp: invalid item id!"},
        {"Tree.moveItemDown(2)", "GuiTreeViewCtrl::moveItemDown: no next sibling?"},
        {"Tree.moveItemDown(99)", "GuiTreeViewCtrl::moveItemDown: invalid item id!"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.call);
        CapturedLog log;
        eval(std::string(c.call) + ";");
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    // The refused moves changed nothing, and the earlier move of root 1 shows in the rows.
    EXPECT_EQ(rows(), std::to_string(other) + " 1 3 4 2");
}

TEST_F(TreeItemsTest, ClassIconsComeFromAFixedTable) {
    struct Case { const char* className; S32 icon; };
    // The lookup respects case, so "simgroup" gets 29, the same icon as an empty or unknown class.
    const Case cases[] = {
        {"", 29},          {"SimGroup", 1},      {"SimSpace", 1},  {"simgroup", 29},
        {"AudioEmitter", 5}, {"InteriorInstance", 12}, {"Marker", 19}, {"TerrainBlock", 26},
        {"WaterBlock", 28}, {"Trigger", 27},     {"Unknown", 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_EQ(GuiTreeViewCtrl::iconOfClass(c.className), c.icon);
    }
    // The fourth argument is a class name, and the icon is looked up from it.
    const S32 id = evalInt("return Tree.insertItem(0, x, y, \"Camera\");");
    EXPECT_EQ(mTree->getItem(id)->icon, 6);
    eval("TreeData.add(new SimGroup(Folder)); Tree.open(Folder);");
    // Opening the folder replaced the plain item, as item 1 is now the folder with the SimGroup
    // icon.
    EXPECT_EQ(mTree->getItem(1)->icon, 1);
    // The whole state is compared, so a stray flag such as expanded or selected would fail here
    // too.
    EXPECT_EQ(mTree->getItem(1)->state, U32(GuiTreeViewCtrl::Item::InspectorData |
                                           GuiTreeViewCtrl::Item::ForceItemParent));
}

TEST_F(TreeItemsTest, TheIconTableLoadsNamedBitmapsOrTheDefaults) {
    for (const char* name : {"art/i0.png", "art/i1.png", "art/i2.png", "common/ui/camera.png"}) {
        writeBitmapArray(name, 4, 4, {RectI(1, 1, 2, 2)});
    }
    // The handles load the same files, so that the texture entries in the tree's slots can be
    // compared with them.
    const TextureHandle i0("art/i0"), i1("art/i1"), i2("art/i2"), camera("common/ui/camera");
    // Without a loaded texture the comparisons below could pass with nothing in either slot.
    ASSERT_FALSE(i0.isNull());
    // Names are separated by colons and fill the slots from 0.
    EXPECT_EQ(eval("return Tree.buildIconTable(\"art/i0:art/i1\");"), "1");
    EXPECT_EQ(mTree->iconTexture(0).getEntry(), i0.getEntry());
    EXPECT_EQ(mTree->iconTexture(1).getEntry(), i1.getEntry());
    // Only the text before a tab counts; later slots keep their textures.
    eval("Tree.buildIconTable(\"art/i2\\tart/i0:art/i0\");");
    EXPECT_EQ(mTree->iconTexture(0).getEntry(), i2.getEntry());
    // "art/i0" came after the tab and was not read, so slot 1 still has its earlier picture.
    EXPECT_EQ(mTree->iconTexture(1).getEntry(), i1.getEntry());
    EXPECT_TRUE(mTree->iconTexture(6).isNull());
    // open asks the script for icons; a false answer loads the default table.
    eval("TreeData.add(new SimSet(Stuff));"
         "function Tree::onDefineIcons(%this) { return true; } Tree.open(Stuff);");
    EXPECT_TRUE(mTree->iconTexture(6).isNull());
    eval("function Tree::onDefineIcons(%this) { return false; } Tree.open(Stuff);");
    // Slot 6 is the camera in the default table, in line with the icon number of the class Camera.
    EXPECT_EQ(mTree->iconTexture(6).getEntry(), camera.getEntry());
    // The default table also replaces the picture set for slot 1 earlier.
    EXPECT_FALSE(mTree->iconTexture(1).getEntry() == i1.getEntry());
}

TEST_F(TreeItemsTest, SleepEmptiesTheTreeAndWakeRebuildsItThroughScript) {
    insert(0, "gone");
    eval("function Tree::onWake(%this) { %this.insertItem(0, \"W\"); }");
    // Looked up now, so that the same Holder, with the tree in it, can be made the content again
    // later.
    auto* holder = dynamic_cast<GuiControl*>(Sim::lookupObject("Holder"));
    // Changing the content puts the tree to sleep, which by default empties it.
    mCanvas->setContent(makeControl("Elsewhere"));
    EXPECT_FALSE(mTree->isAwake());
    EXPECT_EQ(mTree->getItemCount(), 0);
    // Set while the tree sleeps, so that the coming wake works out the row height with it.
    eval("TreeLook.autoSizeHeight = true;");
    mCanvas->setContent(holder);
    ASSERT_TRUE(mTree->isAwake());
    // Emptied between the base wake's callback and the tree's own: one item.
    EXPECT_EQ(eval("return Tree.getItemCount() SPC Tree.getItemText(1);"), "1 W");
    // The taller of the font (12) and bitmap cell 0.
    EXPECT_EQ(mTree->getItemHeight(), CellZeroHeight);
    // With the option off, the item made on waking and this one both survive the next sleep.
    eval("Tree.destroyTreeOnSleep = false; Tree.insertItem(0, kept);");
    mCanvas->setContent(makeControl("Elsewhere2"));
    EXPECT_EQ(mTree->getItemCount(), 2);
    // A profile without a bitmap array cannot wake a tree.
    eval("new GuiTreeViewCtrl(Bare) { profile = GuiDefaultProfile; };");
    // Elsewhere2 is the canvas content, so adding Bare tries to wake it. The wake fails, and the
    // control is deleted, not left asleep.
    eval("Elsewhere2.add(Bare);");
    EXPECT_EQ(eval("return isObject(Bare);"), "0");
}
