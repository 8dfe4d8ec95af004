// GuiTableCtrl over a DataTable on an awake canvas: the header and body built from the model,
// header clicks that sort by moving rows, updates that rewrite only changed cells, removal and
// filtering keeping rows and the highlight on the right data, keys, scrolling, extents, the
// header cells' script interface, and the rows' and cells' own behaviour.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "core/stringTable.h"
#include "gui/guiArray2Ctrl.h"
#include "gui/guiBitmapCtrl.h"
#include "gui/guiMLTextCtrl.h"
#include "gui/guiScrollCtrl.h"
#include "gui/guiTableCells.h"
#include "gui/guiTableCtrl.h"
#include "gui/guiTableRowCtrl.h"
#include "platform/inputEvent.h"
#include "support/capturedLog.h"

#include <string>
#include <vector>

namespace {

// Drives a table control named Table through script calls and canvas input, then reads back the
// rows and cells it built from a DataTable, usually the one named People. Script callbacks append
// what they receive to the globals $setups, $inits, $selected and $keys; tests clear these before
// an action, so what is found afterwards was caused by it. Edits to row data and filters reach the
// control with doRefresh, while removals, sorting clicks and binding show at once. Object names
// are global, so a data table has to be deleted before another of the same name is made.
struct Person {
    const char* name;
    S32 age;
};

// In name order but not in age order, so the two sortings can be told apart. The row indices used
// with the default bindPeople refer to this order.
const std::vector<Person> Five = {{"Ann", 30}, {"Ben", 25}, {"Cid", 41}, {"Dan", 19}, {"Eve", 35}};

// The text between mark-up tags.
std::string plain(const std::string& markup) {
    std::string text;
    bool inTag = false;
    for (char c : markup) {
        // The brackets are dropped along with what they enclose: "<clip:100>Ann</clip>" becomes
        // "Ann". A ">" outside a tag is dropped as well.
        if (c == '<') {
            inTag = true;
        } else if (c == '>') {
            inTag = false;
        } else if (!inTag) {
            text += c;
        }
    }
    return text;
}

// Holds one canvas and one table per test. mTable is a plain pointer looked up once in SetUp, so a
// test whose script deletes Table must not use it, or the helpers built on it, afterwards.
class TableTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        // The font has to exist before the profiles that name it. Hot and Cold start out alike, so
        // tests tell a row's state by the name of its profile; KeyLook can take key focus, which
        // the key test needs.
        eval("new GuiControlProfile(GuiDefaultProfile) { fontType = \"Test\"; fontSize = 12; };"
             "new GuiControlProfile(Hot) { fontType = \"Test\"; fontSize = 12; };"
             "new GuiControlProfile(Cold) { fontType = \"Test\"; fontSize = 12; };"
             "new GuiControlProfile(KeyLook) { fontType = \"Test\"; canKeyFocus = true; };"
             "new GuiControlProfile(PassThrough) { fontType = \"Test\"; modal = false; };");
        mCanvas = makeCanvas();
        // Each onRowSelected call adds "row,data,already,clicks " to $selected, where row is the
        // control's index in the body. A highlight made by script passes -1 clicks, so
        // doHiliteRow(2) on a fresh table logs "2,2,0,-1 ".
        eval("new GuiControl(Holder) { extent = \"640 480\"; };"
             "new GuiTableCtrl(Table) { position = \"10 10\"; extent = \"300 200\";"
             "  profile = KeyLook; dataRowHilitedProfile = Hot; dataRowUnhilitedProfile = Cold;"
             "};"
             "Holder.add(Table);"
             // Header texts let clicks through to the buttons under them.
             "Table.setHeaderCellMLTextProfile(PassThrough);"
             "$setups = \"\"; $inits = 0; $selected = \"\"; $keys = \"\";"
             "function Table::initialize(%this) { $inits++; }"
             "function Table::doSetupRowGuiArray(%this, %row) { $setups = $setups @ %row @ \" \"; }"
             "function Table::onRowSelected(%this, %row, %data, %already, %clicks) {"
             "  $selected = $selected @ Table.getBodyArrayCtrl().getObjectIndex(%row) @ \",\" @"
             "    %data @ \",\" @ %already @ \",\" @ %clicks @ \" \"; }"
             "function Table::onKeyDown(%this, %modifier, %key) {"
             "  $keys = $keys @ %modifier @ \",\" @ %key @ \" \"; }");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mTable = dynamic_cast<GuiTableCtrl*>(Sim::lookupObject("Table"));
    }
    void TearDown() override {
        // The data tables are not children of any control here, so they are deleted explicitly.
        // The isObject checks cover tests that never made them or have deleted them already.
        eval("if (isObject(People)) People.delete(); if (isObject(Pets)) Pets.delete();");
        GuiGLTest::TearDown();
    }
    // "People": name (string, 100, sortable, filtered), age (number, 40, sortable) and photo
    // (image, 30, unsortable), with a row per person.
    static void makePeople(const std::vector<Person>& people) {
        eval("new DataTable(People);"
             "People.addColumn(name, \"Name\", string, 100, true, true, true);"
             "People.addColumn(age, \"Age\", number, 40, true);"
             "People.addColumn(photo, \"Photo\", image, 30, false);");
        for (const Person& p : people) {
            const std::string name = p.name;
            const std::string age = std::to_string(p.age);
            // The row is added first and then filled at the last index. Records are separated by
            // newlines, and each holds a column name and two tab-separated values, given here as
            // the same text. The doubled backslashes leave the escapes for the script parser to
            // turn into tabs and newlines.
            eval("People.addRow(); People.setRowDataByIndex(People.getRowCount() - 1, \"name\\t" +
                 name + "\\t" + name + "\\nage\\t" + age + "\\t" + age + "\\nphoto\\tpics/" + name +
                 "\\tpics/" + name + "\");");
        }
    }
    // The name People must be free when this is called; a test that binds repeatedly deletes the
    // old table first.
    static void bindPeople(const std::vector<Person>& people = Five) {
        makePeople(people);
        eval("Table.setDataTable(People);");
    }
    GuiTableRowCtrl* row(S32 index) const { return mTable->bodyRowAt(index); }
    // Gives null when the row is missing or the child is not a body cell, which lets cellMarkup
    // report a gap instead of crashing.
    GuiTableBodyCellCtrl* cell(S32 rowIndex, S32 column) const {
        GuiTableRowCtrl* r = row(rowIndex);
        return r ? dynamic_cast<GuiTableBodyCellCtrl*>(r->at(U32(column))) : nullptr;
    }
    std::string cellMarkup(S32 rowIndex, S32 column) const {
        GuiTableBodyCellCtrl* c = cell(rowIndex, column);
        // A missing cell, or one without a text control such as a photo cell, reads as "?", so it
        // shows up as a mismatch in the compared string.
        return c && c->getMLTextCtrl() ? c->getMLTextCtrl()->getTextContent() : "?";
    }
    // The shown rows' first two cells as plain text: "Ann 30, Ben 25".
    std::string shown() const {
        std::string text;
        // The count comes from the data table and not from the body, because the body keeps spare
        // row controls after a removal and those must not be read as data. A data table must be
        // bound.
        const S32 count = mTable->getDataTable()->getVisibleRowCount();
        for (S32 i = 0; i < count; ++i) {
            text += (i ? ", " : "") + plain(cellMarkup(i, 0)) + " " + plain(cellMarkup(i, 1));
        }
        return text;
    }
    // Marks the text of a name cell, so that a rewrite shows.
    void mark(S32 rowIndex) {
        // The text control is written directly, behind the cell's back. Anything the table writes
        // later replaces the star, while a row that is merely moved carries it along: "Ann*" stays
        // "Ann*" after a sort.
        GuiMLTextCtrl* text = cell(rowIndex, 0)->getMLTextCtrl();
        const std::string marked = plain(text->getTextContent()) + "*";
        text->setText(marked.c_str(), U32(marked.size()), true);
    }
    // Returns the controls themselves, spare rows included, so that comparing two lists tells
    // moved rows from rebuilt ones.
    std::vector<GuiTableRowCtrl*> rowOrder() const {
        std::vector<GuiTableRowCtrl*> rows;
        for (S32 i = 0; i < mTable->bodyRowCount(); ++i) {
            rows.push_back(row(i));
        }
        return rows;
    }
    // The canvas point in the middle of a header cell.
    Point2I headerCellPoint(S32 column) const {
        // Header cells exist only while a data table is bound, so this must come after binding.
        auto* cellCtrl = dynamic_cast<GuiControl*>(mTable->getHeaderRow()->at(U32(column)));
        return cellCtrl->toCanvasPoint(Point2I(5, 5));
    }
    S32 containerHeight() const { return mTable->getContainer()->getExtent().y; }
    // Reading also clears the log, so each call reports just the selections made since the
    // previous one.
    static std::string selected() {
        const std::string text = eval("return $selected;");
        eval("$selected = \"\";");
        return text;
    }

    GuiCanvas* mCanvas = nullptr;
    GuiTableCtrl* mTable = nullptr;
};

} // namespace

// The filter is set before binding, so the body is built for three of the five data rows from the
// start.
TEST_F(TableTest, BindingBuildsHeaderCellsAndOneRowPerShownDataRow) {
    makePeople(Five);
    eval("People.setFilterText(\"N\");"); // Ann, Ben and Dan
    eval("Table.setDataTable(People);");
    EXPECT_EQ(evalInt("return $inits;"), 1);

    GuiTableRowCtrl* header = mTable->getHeaderRow();
    ASSERT_TRUE(header);
    ASSERT_EQ(header->size(), 3u);
    const char* const names[] = {"name", "age", "photo"};
    const char* const shownNames[] = {"Name", "Age", "Photo"};
    for (U32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        auto* headerCell = dynamic_cast<GuiTableHeaderCellCtrl*>(header->at(i));
        ASSERT_TRUE(headerCell);
        EXPECT_STREQ(headerCell->getColumnName(), names[i]);
        EXPECT_STREQ(headerCell->getText()->getTextContent(), shownNames[i]);
        // The button is active only for the sortable columns, name and age.
        EXPECT_EQ(headerCell->getButton()->isActive(), i < 2);
    }

    ASSERT_EQ(mTable->bodyRowCount(), 3);
    std::string setups;
    for (S32 i = 0; i < 3; ++i) {
        // The set-up callback is expected once per row, in body order, with the id of the row
        // control.
        setups += std::to_string(row(i)->getId()) + " ";
    }
    EXPECT_EQ(eval("return $setups;"), setups);
    EXPECT_EQ(shown(), "Ann 30, Ben 25, Dan 19");
    // The clip width in the mark-up is the column's width, 100 for name and 40 for age.
    EXPECT_EQ(cellMarkup(0, 0), "<clip:100>Ann</clip>");
    EXPECT_EQ(cellMarkup(2, 1), "<clip:40>19</clip>");
    GuiTableBodyCellCtrl* photo = cell(1, 2);
    EXPECT_STREQ(photo->getCellType(), "image");
    ASSERT_TRUE(photo->getBitmapCtrl());
    EXPECT_STREQ(photo->getBitmapCtrl()->getBitmap(), "pics/Ben");
    EXPECT_FALSE(photo->getMLTextCtrl());
    // The cell's dynamic field hiliteProxy holds the id of the row control that contains it.
    EXPECT_EQ(std::string(photo->getFieldByName(internString("hiliteProxy", false), nullptr)),
              std::to_string(row(1)->getId()));
    EXPECT_EQ(row(1)->getRowIndex(), 1);
    EXPECT_EQ(row(1)->getProfile()->getObjectName(), std::string("Cold"));

    // Spacing 2, row height 20: the header is 2 + 102 + 42 + 32 wide and 24 high, rows are
    // 22 apart, and the container ends a pixel below the third row.
    EXPECT_EQ(header->getPosition(), Point2I(1, 0));
    EXPECT_EQ(header->getExtent(), Point2I(178, 24));
    EXPECT_EQ(mTable->getScroll()->getPosition(), Point2I(0, 24));
    EXPECT_EQ(mTable->getScroll()->getExtent(), Point2I(300, 176));
    EXPECT_EQ(row(2)->getPosition(), Point2I(0, 44));
    EXPECT_EQ(row(2)->getExtent(), Point2I(178, 22));
    EXPECT_EQ(containerHeight(), 67);
    EXPECT_EQ(mTable->getMinExtent(), Point2I(1, 32));

    // Nothing changed since: a refresh does nothing at all.
    eval("$setups = \"\"; $inits = 0;");
    mark(0);
    eval("Table.doRefresh();");
    // An empty $setups joined to an $inits of 0 reads "0": neither callback ran, and the star
    // below shows that the cell was not rewritten either.
    EXPECT_EQ(eval("return $setups @ $inits;"), "0");
    EXPECT_EQ(plain(cellMarkup(0, 0)), "Ann*");
}

TEST_F(TableTest, HeaderClicksSortByMovingRowsWithoutRewritingCells) {
    bindPeople({{"Cid", 41}, {"Ann", 30}, {"Ben", 25}});
    // The rows are remembered in their unsorted order, Cid, Ann, Ben, and their name cells are
    // starred, so that the checks can tell moving from rewriting.
    const std::vector<GuiTableRowCtrl*> made = rowOrder();
    for (S32 i = 0; i < 3; ++i) {
        mark(i);
    }
    eval("$setups = \"\";");
    CanvasInput input(mCanvas);
    input.click(headerCellPoint(0));
    EXPECT_EQ(shown(), "Ann* 30, Ben* 25, Cid* 41");
    // Sorted by name, the same controls stand in the order Ann, Ben, Cid, which is made[1],
    // made[2], made[0].
    EXPECT_EQ(rowOrder(), (std::vector<GuiTableRowCtrl*>{made[1], made[2], made[0]}));
    EXPECT_EQ(eval("return $setups;"), "");
    EXPECT_EQ(row(0)->getPosition().y, 0);
    // The moved rows are also placed again: the third starts at 2 * 22 = 44.
    EXPECT_EQ(row(2)->getPosition().y, 44);

    // A second click on the same column reverses the order, while a first click on another column
    // sorts it ascending.
    input.click(headerCellPoint(0));
    EXPECT_EQ(shown(), "Cid* 41, Ben* 25, Ann* 30");
    input.click(headerCellPoint(1));
    EXPECT_EQ(shown(), "Ben* 25, Ann* 30, Cid* 41");
    // The photo column is not sortable: its button is inactive and the click does nothing.
    input.click(headerCellPoint(2));
    EXPECT_EQ(shown(), "Ben* 25, Ann* 30, Cid* 41");

    // A press on the header row between cells clears the sort column: the age column is
    // then taken afresh in its present (ascending) order instead of flipping.
    input.click(mTable->getHeaderRow()->toCanvasPoint(Point2I(0, 10)));
    input.click(headerCellPoint(1));
    EXPECT_EQ(shown(), "Ben* 25, Ann* 30, Cid* 41");
    input.click(headerCellPoint(1));
    EXPECT_EQ(shown(), "Cid* 41, Ann* 30, Ben* 25");
    EXPECT_EQ(eval("return $setups;"), "");
}

TEST_F(TableTest, UpdatesRewriteOnlyTheCellsThatChanged) {
    bindPeople({{"Ann", 30}, {"Ben", 25}, {"Cid", 41}});
    for (S32 i = 0; i < 3; ++i) {
        mark(i);
    }
    eval("People.setRowDataByIndex(1, \"age\\t26\\t26\"); Table.doRefresh();");
    // Ben's age changed but his name cell keeps its star, so the update works by cell and not by
    // row.
    EXPECT_EQ(shown(), "Ann* 30, Ben* 26, Cid* 41");
    eval("People.setRowDataByIndex(2, \"name\\tCyd\\tCyd\"); Table.doRefresh();");
    // Here the name itself changed, and its star is gone; the other two rows are untouched.
    EXPECT_EQ(shown(), "Ann* 30, Ben* 26, Cyd 41");

    // A new row grows the body: only the new row is set up and written.
    eval("$setups = \"\"; People.addRow(); People.setRowDataByIndex(3, \"name\\tDan\\tDan\\n"
         "age\\t19\\t19\"); Table.doRefresh();");
    EXPECT_EQ(shown(), "Ann* 30, Ben* 26, Cyd 41, Dan 19");
    EXPECT_EQ(eval("return $setups;"), std::to_string(row(3)->getId()) + " ");
    // Four rows of 22 and the extra pixel give 89.
    EXPECT_EQ(containerHeight(), 89);
}

TEST_F(TableTest, RemovingRowsLeavesTheOthersShownInTableOrder) {
    struct Case {
        const char* removal;
        const char* left;
    };
    // The two-argument form takes a start index and a count: (1, 2) removes Ben and Cid. The cases
    // cover the first, a middle and the last row, a run, a match by value, and the whole table.
    const Case cases[] = {
        {"People.removeRowsByIndex(0);", "Ben 25, Cid 41, Dan 19, Eve 35"},
        {"People.removeRowsByIndex(1);", "Ann 30, Cid 41, Dan 19, Eve 35"},
        {"People.removeRowsByIndex(4);", "Ann 30, Ben 25, Cid 41, Dan 19"},
        {"People.removeRowsByIndex(1, 2);", "Ann 30, Dan 19, Eve 35"},
        {"People.removeRowsByCriteria(\"age\\t19\");", "Ann 30, Ben 25, Cid 41, Eve 35"},
        {"People.removeRowsByIndex(0, 5);", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removal);
        bindPeople();
        eval(c.removal);
        // No doRefresh is called here: the removal itself brings the body up to date.
        EXPECT_EQ(shown(), c.left);
        const S32 count = mTable->getDataTable()->getVisibleRowCount();
        // Four remaining rows give 22 * 4 + 1 = 89. With no rows the height is 0, without the
        // extra pixel.
        EXPECT_EQ(containerHeight(), count > 0 ? 22 * count + 1 : 0);
        // Removed rows stay in the body as spares, so this count remains 5 and says nothing about
        // how much data is shown.
        EXPECT_EQ(mTable->bodyRowCount(), 5);
        for (S32 i = 0; i < count; ++i) {
            // The leading body rows must point at the data rows in table order, and the index
            // lookup must agree with that.
            EXPECT_EQ(row(i)->getDataRow(), mTable->getDataTable()->getRow(i));
            EXPECT_EQ(
                evalInt("return Table.getGuiRowIndexForDataRowIndex(" + std::to_string(i) + ");"),
                i);
        }
        // Unbinding before the delete leaves the control empty and the name People free for the
        // next case.
        eval("Table.setDataTable(\"\"); People.delete();");
    }
}

TEST_F(TableTest, RowsFreedByARemovalShowTheRowsAddedLater) {
    bindPeople({{"Ann", 30}, {"Ben", 25}, {"Cid", 41}});
    eval("People.removeRowsByIndex(1, 2);");
    EXPECT_EQ(shown(), "Ann 30");
    eval("$setups = \"\";"
         "People.addRow(); People.setRowDataByIndex(1, \"name\\tDan\\tDan\\nage\\t19\\t19\");"
         "People.addRow(); People.setRowDataByIndex(2, \"name\\tEve\\tEve\\nage\\t35\\t35\");"
         "Table.doRefresh();");
    EXPECT_EQ(shown(), "Ann 30, Dan 19, Eve 35");
    // The two added rows go into the controls left over from Ben and Cid, so the body does not
    // grow and the set-up callback does not run again.
    EXPECT_EQ(eval("return $setups;"), "");
}

TEST_F(TableTest, FilteredRowsComeBackWithTheirLatestData) {
    bindPeople({{"Ann", 30}, {"Ben", 25}, {"Cid", 41}});
    const std::vector<GuiTableRowCtrl*> made = rowOrder();
    eval("People.setFilterText(\"i\"); Table.doRefresh();");
    EXPECT_EQ(shown(), "Cid 41");
    // Filtering moves the row that already shows Cid to the front instead of rewriting the first
    // row with his data.
    EXPECT_EQ(row(0), made[2]);
    EXPECT_EQ(containerHeight(), 23);
    // Ben is hidden while his age changes; shown again, his row says so.
    eval("People.setRowDataByIndex(1, \"age\\t52\\t52\"); Table.doRefresh();");
    eval("People.setFilterText(\"\"); Table.doRefresh();");
    // The age of 52 was set while Ben had no shown row, so showing him again must compare his
    // cells with the current data and not just reveal the old text.
    EXPECT_EQ(shown(), "Ann 30, Ben 52, Cid 41");
    EXPECT_EQ(evalInt("return Table.getGuiRowIndexForDataRowIndex(1);"), 1);
    // Three data rows have indices 0 to 2, so 3 has no body row and gives -1.
    EXPECT_EQ(evalInt("return Table.getGuiRowIndexForDataRowIndex(3);"), -1);
}

TEST_F(TableTest, RemovalKeepsTheHighlightOnTheSameData) {
    bindPeople();
    eval("Table.doHiliteRow(2);");
    GuiTableRowCtrl* cid = row(2);
    // The third value is 0 because the row was not highlighted before this call.
    EXPECT_EQ(selected(), "2,2,0,-1 ");
    EXPECT_EQ(cid->getProfile()->getObjectName(), std::string("Hot"));
    EXPECT_TRUE(cid->isHilited());

    eval("People.removeRowsByIndex(1);");
    // With Ben gone, Cid moves from index 2 to 1 in the same control. The highlight is reported
    // again under the new index, this time with the already flag at 1.
    EXPECT_EQ(mTable->getHilitedRow(), cid);
    EXPECT_EQ(plain(cellMarkup(1, 0)), "Cid");
    EXPECT_TRUE(row(1)->isHilited());
    EXPECT_EQ(selected(), "1,1,1,-1 ");

    // Once another row is chosen, later refreshes leave the highlight there.
    eval("Table.doHiliteRow(0);");
    EXPECT_EQ(selected(), "0,0,0,-1 ");
    EXPECT_FALSE(cid->isHilited());
    EXPECT_EQ(cid->getProfile()->getObjectName(), std::string("Cold"));
    // Index 3 is now Eve, since Ben was removed. The refresh changes a row that is not
    // highlighted, so no selection is reported.
    eval("People.setRowDataByIndex(3, \"age\\t36\\t36\"); Table.doRefresh();");
    EXPECT_EQ(mTable->getHilitedRow(), row(0));
    EXPECT_EQ(selected(), "");

    // Removing the highlighted data itself takes the highlight away.
    eval("People.removeRowsByIndex(0);");
    EXPECT_EQ(mTable->getHilitedRow(), nullptr);
    // Spare rows are checked too: a control that kept its highlight would show it again when
    // reused for other data.
    for (S32 i = 0; i < mTable->bodyRowCount(); ++i) {
        EXPECT_FALSE(row(i)->isHilited()) << i;
    }
    EXPECT_EQ(selected(), "");
}

TEST_F(TableTest, KeysMoveTheHighlightWithinTheShownRows) {
    bindPeople({{"Ann", 30}, {"Ben", 25}, {"Cid", 41}});
    // The table has to be first responder for the canvas to hand it the key events below.
    eval("Table.makeFirstResponder(true);");
    CanvasInput input(mCanvas);
    struct Step {
        U16 key;
        const char* selected;
        S32 hilited;
    };
    // Down and Right move forward, Up and Left back. The first Down with no highlight picks row 0.
    // At either end the highlight stays and is reported again with already at 1, and Return
    // reports the current row with 0 clicks instead of -1.
    const Step steps[] = {
        {InputEvent::KeyDown, "0,0,0,-1 ", 0}, {InputEvent::KeyRight, "1,1,0,-1 ", 1},
        {InputEvent::KeyDown, "2,2,0,-1 ", 2}, {InputEvent::KeyDown, "2,2,1,-1 ", 2},
        {InputEvent::KeyUp, "1,1,0,-1 ", 1},   {InputEvent::KeyLeft, "0,0,0,-1 ", 0},
        {InputEvent::KeyUp, "0,0,1,-1 ", 0},   {InputEvent::KeyReturn, "0,0,1,0 ", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE(input.key(s.key));
        EXPECT_EQ(selected(), s.selected);
        EXPECT_EQ(mTable->getHilitedRow(), row(s.hilited));
    }
    EXPECT_TRUE(input.key(InputEvent::KeyA, InputEvent::Shift));
    // A key the table does not use itself is passed to script as modifier and key code.
    EXPECT_EQ(eval("return $keys;"), std::to_string(InputEvent::Shift) + ",33 ");
    // While held, arrows keep moving and other keys do nothing.
    GuiEvent held;
    held.keyCode = InputEvent::KeyDown;
    EXPECT_TRUE(mTable->onKeyHeld(held));
    EXPECT_EQ(mTable->getHilitedRow(), row(1));
    // This code differs from the key pressed above, so a call to onKeyDown would add to $keys. The
    // event is still reported as handled.
    held.keyCode = InputEvent::KeyA + 1;
    EXPECT_TRUE(mTable->onKeyHeld(held));
    EXPECT_EQ(eval("return $keys;"), std::to_string(InputEvent::Shift) + ",33 ");
    // The one entry comes from the held Down, which moved from row 0 to row 1.
    EXPECT_EQ(selected(), "1,1,0,-1 ");
    // Return without a highlight raises nothing.
    eval("Table.doUnhiliteLastRowHilited();");
    // The key still counts as handled although there is no row to report.
    EXPECT_TRUE(input.key(InputEvent::KeyReturn));
    EXPECT_EQ(selected(), "");
}

TEST_F(TableTest, HighlightedRowsAreScrolledIntoView) {
    eval("Table.extent = \"300 100\";");
    std::vector<Person> many;
    const char* const names[] = {"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"};
    for (const char* name : names) {
        many.push_back({name, 1});
    }
    bindPeople(many);
    GuiScrollCtrl* scroll = mTable->getScroll();
    const S32 view = scroll->getContentExtent().y;
    // The bounds keep row 5, which ends at 132, outside the initial view, so that highlighting it
    // has to scroll.
    ASSERT_GT(view, 40);
    ASSERT_LT(view, 90);
    EXPECT_EQ(scroll->getScrollPosition().y, 0);
    // Row 5 spans 110..132; with the spacing below it, its bottom meets the view's at 134.
    eval("Table.doHiliteRow(5);");
    EXPECT_EQ(scroll->getScrollPosition().y, 134 - view);
    eval("Table.doHiliteRow(4);");
    // Row 4 spans 88 to 110. With a view of 76, for example, the visible part is 58 to 134, so the
    // row already fits and nothing scrolls.
    EXPECT_EQ(scroll->getScrollPosition().y, 134 - view);
    eval("Table.doHiliteRow(1);");
    // Row 1 starts above the visible part, so its top at 22 becomes the top of the view.
    EXPECT_EQ(scroll->getScrollPosition().y, 22);
    // The wheel goes to the scroll.
    CanvasInput input(mCanvas);
    // The pointer is put below the 24-pixel header, over the rows, so that the wheel event passes
    // through the body.
    input.moveTo(mTable->toCanvasPoint(Point2I(50, 50)));
    input.wheel(false);
    EXPECT_GT(scroll->getScrollPosition().y, 22);
}

TEST_F(TableTest, ChildrenExtentsFromScript) {
    bindPeople({{"Ann", 30}});
    eval("Table.setChildrenExtents(30);");
    // A single number changes just the row height and keeps the column widths. The getter gives
    // the widths, a tab and the row height.
    EXPECT_EQ(eval("return Table.getChildrenExtents();"), "100 40 30\t30");
    EXPECT_EQ(row(0)->getExtent(), Point2I(178, 32));
    eval("Table.setChildrenExtents(\"50 -5\", -3);");
    // Negative sizes become 0. The list also sets the number of columns, so two widths drop the
    // photo cell from the header and from the rows.
    EXPECT_EQ(eval("return Table.getChildrenExtents();"), "50 0\t0");
    EXPECT_EQ(evalInt("return Table.getNumRowsOrCols();"), 2);
    EXPECT_EQ(mTable->getHeaderRow()->size(), 2u);
    EXPECT_EQ(row(0)->size(), 2u);
    eval("Table.setHeaderCellUniformExtent(12); Table.setChildrenExtents(\"50 10\", 10);");
    // The header has its own cell height of 12 once it is set, so it is 12 + 4 = 16 high although
    // rows use 10. Its width is the spacing of 2, then 50 + 2 and 10 + 2.
    EXPECT_EQ(mTable->getHeaderRow()->getExtent(), Point2I(2 + 52 + 12, 16));

    std::string widths;
    // Each width takes eight characters, 1040 in total. All 130 columns are accepted, but the
    // getter returns an empty string for a list this long.
    for (S32 i = 0; i < 130; ++i) {
        widths += "1000000 ";
    }
    eval("Table.setChildrenExtents(\"" + widths + "\", 10);");
    EXPECT_EQ(evalInt("return Table.getNumRowsOrCols();"), 130);
    EXPECT_EQ(eval("return Table.getChildrenExtents();"), "");
}

TEST_F(TableTest, UnbindingEmptiesTheTableAndAnotherTableBringsItsColumns) {
    bindPeople({{"Ann", 30}, {"Ben", 25}});
    eval("Table.setDataTable(\"\");");
    EXPECT_EQ(mTable->getHeaderRow()->size(), 0u);
    EXPECT_EQ(containerHeight(), 0);
    EXPECT_EQ(evalInt("return Table.getNumRowsOrCols();"), 0);
    // The widths go with the data table, but the row height of 20 stays for the next one.
    EXPECT_EQ(eval("return Table.getChildrenExtents();"), "\t20");
    {
        CapturedLog log;
        eval("Table.doRefresh();");
        EXPECT_EQ(log.containing("GuiTableCtrl::doRefresh() - no datatable to refresh with").size(),
                  0u); // no flag was set
    }

    const char* const pets = "new DataTable(Pets);"
                             "Pets.addColumn(kind, \"Kind\", string, 60);"
                             "Pets.addColumn(legs, \"Legs\", number, 20);"
                             "Pets.addRow(); Pets.setRowDataByIndex(0, \"kind\\tcat\\tcat\\n"
                             "legs\\t4\\t4\");";
    // Pets has fewer columns than People and no image column, so switching between them changes
    // both the number of cells and their types.
    eval(pets);
    eval("Table.setDataTable(Pets);");
    EXPECT_EQ(mTable->getHeaderRow()->size(), 2u);
    EXPECT_EQ(eval("return Table.getChildrenExtents();"), "60 20\t20");
    EXPECT_EQ(plain(cellMarkup(0, 0)) + " " + plain(cellMarkup(0, 1)), "cat 4");
    EXPECT_EQ(containerHeight(), 23);

    // Straight from one table to another, with rows and column types that differ.
    eval("Table.setDataTable(People);");
    EXPECT_EQ(mTable->getHeaderRow()->size(), 3u);
    EXPECT_EQ(shown(), "Ann 30, Ben 25");
    // The third cell must come back as an image cell after a table that had only two columns.
    EXPECT_STREQ(cell(0, 2)->getCellType(), "image");
    eval("Table.setDataTable(Pets);");
    EXPECT_EQ(mTable->getHeaderRow()->size(), 2u);
    EXPECT_EQ(plain(cellMarkup(0, 0)) + " " + plain(cellMarkup(0, 1)), "cat 4");
    EXPECT_EQ(containerHeight(), 23);

    // A deleted table leaves the control unbound and empty.
    eval("Pets.delete();");
    EXPECT_EQ(eval("return Table.getDataTable();"), "");
    EXPECT_EQ(mTable->getHeaderRow()->size(), 0u);
}

TEST_F(TableTest, HeaderCellLookupsProfilesAndBitmaps) {
    {
        CapturedLog log;
        // Both lookups fail for lack of a data table and return empty text, so joining them gives
        // "" and the message appears twice.
        EXPECT_EQ(eval("return Table.getHeaderCellByIndex(0) @ Table.getHeaderCellByName(age);"),
                  "");
        EXPECT_EQ(log.containing("GuiTableCtrl::getHeaderCell() - must set data table prior to "
                                 "calling getHeaderCell")
                      .size(),
                  2u);
    }
    bindPeople({{"Ann", 30}});
    GuiTableRowCtrl* header = mTable->getHeaderRow();
    EXPECT_EQ(evalInt("return Table.getHeaderCellByIndex(1);"), S32(header->at(1)->getId()));
    // Column names are matched without regard to case.
    EXPECT_EQ(evalInt("return Table.getHeaderCellByName(PHOTO);"), S32(header->at(2)->getId()));
    EXPECT_EQ(evalInt("return Table.getHeaderArrayCtrl();"), S32(header->getId()));
    EXPECT_EQ(evalInt("return Table.getScrollCtrl();"), S32(mTable->getScroll()->getId()));
    EXPECT_EQ(eval("return Table.getScrollCtrl().hScrollBar SPC Table.getScrollCtrl().vScrollBar;"),
              "alwaysOff dynamic");
    {
        CapturedLog log;
        // Index 3 is one past the last of the three cells. The index and the name lookup each have
        // their own message, so each is counted once.
        EXPECT_EQ(eval("return Table.getHeaderCellByIndex(3) @ Table.getHeaderCellByName(nope);"),
                  "");
        EXPECT_EQ(log.containing("GuiTableCtrl::getHeaderCell() - index 3 is out of bounds").size(),
                  1u);
        EXPECT_EQ(
            log.containing("GuiTableCtrl::getHeaderCell() - column 'nope' does not exist").size(),
            1u);
        eval("Table.setHeaderCellBitmap(nope, \"pics/x\");");
        EXPECT_EQ(log.containing("GuiTableCtrl::setHeaderCellBitmap() - 'nope' cell does not "
                                 "exist")
                      .size(),
                  1u);
        EXPECT_EQ(eval("return Table.getHeaderCellBitmap(nope);"), "");
        EXPECT_EQ(
            log.containing("GuiTableCtrl::getHeaderCellBitmap() - cell does not exist").size(), 1u);
    }
    eval("Table.setHeaderCellBitmap(age, \"pics/arrow\");");
    // The name column has no bitmap, so nothing follows the bar.
    EXPECT_EQ(eval("return Table.getHeaderCellBitmap(age) @ \"|\" @ "
                   "Table.getHeaderCellBitmap(name);"),
              "pics/arrow|");

    struct Setter {
        const char* set;
        const char* get;
    };
    const Setter setters[] = {
        {"setHeaderCellProfile", "getHeaderCellProfile"},
        {"setHeaderCellButtonProfile", "getHeaderCellButtonProfile"},
        {"setHeaderCellMLTextProfile", "getHeaderCellMLTextProfile"},
    };
    for (const Setter& s : setters) {
        SCOPED_TRACE(s.set);
        const std::string before = eval(std::string("return Table.") + s.get + "();");
        // Table is a control and not a profile, so passing it must leave the current profile in
        // place; Hot is then accepted.
        EXPECT_EQ(eval(std::string("Table.") + s.set + "(Table); return Table." + s.get + "();"),
                  before);
        EXPECT_EQ(eval(std::string("Table.") + s.set + "(Hot); return Table." + s.get +
                       "() == Hot.getId();"),
                  "1");
    }
    // The three setters reach different parts of a header cell, namely the cell, its button and
    // its text, and apply to each column.
    for (U32 i = 0; i < header->size(); ++i) {
        auto* headerCell = dynamic_cast<GuiTableHeaderCellCtrl*>(header->at(i));
        EXPECT_EQ(headerCell->getProfile()->getObjectName(), std::string("Hot"));
        EXPECT_EQ(headerCell->getButton()->getProfile()->getObjectName(), std::string("Hot"));
        EXPECT_EQ(headerCell->getText()->getProfile()->getObjectName(), std::string("Hot"));
    }

    eval("Table.setHeaderMLTextBoxTopMargin(6);");
    EXPECT_EQ(evalInt("return Table.getHeaderMLTextBoxTopMargin();"), 6);
    for (U32 i = 0; i < header->size(); ++i) {
        auto* headerCell = dynamic_cast<GuiTableHeaderCellCtrl*>(header->at(i));
        EXPECT_EQ(headerCell->getMLTextBoxTopMargin(), 6);
        // The text moves down by the margin and loses the same amount of height, so its bottom
        // edge stays put. The button still covers the full cell, so clicks in the margin sort too.
        EXPECT_EQ(headerCell->getText()->getPosition(), Point2I(0, 6));
        EXPECT_EQ(headerCell->getText()->getExtent().y, headerCell->getExtent().y - 6);
        EXPECT_EQ(headerCell->getButton()->getExtent(), headerCell->getExtent());
    }
}

TEST_F(TableTest, RowsHiliteOnlyOnChangeUnlessForced) {
    bindPeople({{"Ann", 30}});
    GuiTableRowCtrl* ann = row(0);
    // The row got both profiles from the table's dataRowHilitedProfile and dataRowUnhilitedProfile
    // fields.
    EXPECT_EQ(eval("return " + std::to_string(ann->getId()) +
                   ".getRowHilitedProfile() == "
                   "Hot.getId() && " +
                   std::to_string(ann->getId()) + ".getRowUnhilitedProfile() == Cold.getId();"),
              "1");
    const std::string id = std::to_string(ann->getId());
    eval(id + ".onHilite();");
    EXPECT_EQ(eval("return " + id + ".isHilited();"), "1");
    EXPECT_EQ(ann->getProfile()->getObjectName(), std::string("Hot"));
    // Asked again, a hilited row leaves a profile set meanwhile; forced, it applies its own.
    eval(id + ".setProfile(Cold); " + id + ".onHilite();");
    EXPECT_EQ(ann->getProfile()->getObjectName(), std::string("Cold"));
    eval(id + ".onHilite(true);");
    EXPECT_EQ(ann->getProfile()->getObjectName(), std::string("Hot"));
    // The same rule the other way round: the first call applies Cold, the profile is changed to
    // Hot, and the second call leaves it because the row is already unhilited.
    eval(id + ".onUnhilite(); " + id + ".setProfile(Hot); " + id + ".onUnhilite();");
    EXPECT_EQ(eval("return " + id + ".isHilited();"), "0");
    EXPECT_EQ(ann->getProfile()->getObjectName(), std::string("Hot"));
    eval(id + ".onUnhilite(true);");
    EXPECT_EQ(ann->getProfile()->getObjectName(), std::string("Cold"));

    // A row of no table highlights itself when clicked; a body row asks its table.
    eval("new GuiTableRowCtrl(Loose);");
    auto* loose = dynamic_cast<GuiTableRowCtrl*>(Sim::lookupObject("Loose"));
    GuiEvent click;
    click.mouseClickCount = 2;
    loose->onCellClicked(click, "");
    EXPECT_TRUE(loose->isHilited());
    ann->onCellClicked(click, "");
    // The table now knows the highlighted row, and its callback receives the event's click count
    // of 2. The forced unhilite above is why already is 0.
    EXPECT_EQ(mTable->getHilitedRow(), ann);
    EXPECT_EQ(selected(), "0,0,0,2 ");
}

TEST_F(TableTest, CreateBasicChildReportsWhatFailed) {
    struct Case {
        const char* className;
        const char* message;
    };
    // The first name is no class at all, the second can be created but is not a control. Both
    // return null, each with its own message.
    const Case cases[] = {
        {"NoSuchClass", "GuiTableCtrl::createBasicChild() - unable to instantiate "
                        "\"NoSuchClass\"."},
        {"SimObject", "GuiTableCtrl::createBasicChild() - object is not GuiControl: "
                      "\"SimObject\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        CapturedLog log;
        EXPECT_EQ(GuiTableCtrl::createBasicChild(c.className, nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    eval("$made = \"\"; function Table::made(%this, %id) { $made = %id.getClassName(); }");
    // With no profile given, GuiDefaultProfile is used. The third argument names a script method,
    // which is called on the fourth with the id of the new control.
    GuiControl* made = GuiTableCtrl::createBasicChild("GuiMLTextCtrl", nullptr, "made", mTable);
    ASSERT_TRUE(made);
    EXPECT_EQ(eval("return $made;"), "GuiMLTextCtrl");
    EXPECT_EQ(made->getProfile()->getObjectName(), std::string("GuiDefaultProfile"));
    EXPECT_TRUE(made->canModStaticFields() && made->canModDynamicFields());
}

TEST_F(TableTest, ScriptDeletingTheTableInACallbackStopsTheRefresh) {
    bindPeople();
    // The highlight is made while the recording callback is still in place; only then is it
    // replaced by one that deletes the table. The removal reports the highlight again, so the
    // deletion happens in the middle of the refresh.
    eval("Table.doHiliteRow(3);"
         "function Table::onRowSelected(%this) { %this.delete(); }");
    eval("People.removeRowsByIndex(0);");
    EXPECT_FALSE(Sim::lookupObject("Table"));
    // The data table outlives the control and has completed its removal, from five rows to four.
    // From here on mTable no longer points to a live object.
    EXPECT_EQ(evalInt("return People.getRowCount();"), 4);

    // This time the callback runs while the rows are being built, and takes the data table away
    // together with the control.
    eval("new GuiTableCtrl(Again);"
         "function Again::doSetupRowGuiArray(%this) { %this.delete(); People.delete(); }"
         "Holder.add(Again); Again.setDataTable(People);");
    EXPECT_FALSE(Sim::lookupObject("Again"));
    EXPECT_FALSE(Sim::lookupObject("People"));

    // People was deleted by the callback above, so the name is free to use again.
    makePeople({{"Ann", 30}});
    eval("new GuiTableCtrl(Third);"
         "function Third::initialize(%this) { %this.delete(); }"
         "Holder.add(Third); Third.setDataTable(People);");
    EXPECT_FALSE(Sim::lookupObject("Third"));

    // A cell deleted by its own set-up leaves its row a cell short.
    eval("new GuiTableCtrl(Fourth); $deleteFirstCell = true;"
         "function GuiTableBodyCellCtrl::doSetupBodyCellForText(%this) {"
         "  if ($deleteFirstCell && %this.getGroup().getObjectIndex(%this) == 0) {"
         "    $deleteFirstCell = false; %this.delete(); } }"
         "Holder.add(Fourth); Fourth.setDataTable(People);");
    auto* fourth = dynamic_cast<GuiTableCtrl*>(Sim::lookupObject("Fourth"));
    ASSERT_TRUE(fourth);
    ASSERT_EQ(fourth->bodyRowCount(), 1);
    // Three columns less the deleted name cell leave two, and the table itself goes on working.
    EXPECT_EQ(fourth->bodyRowAt(0)->size(), 2u);
}

// ---- Body cells ----------------------------------------------------------------------------

class TableCellTest : public TableTest {
protected:
    // Adds a body cell that belongs to no table. The base SetUp has to run first because it
    // creates Holder.
    void SetUp() override {
        TableTest::SetUp();
        // The set-up callbacks log 1 when the control they are given is the one the cell's getter
        // returns. The fetch function notes which bitmap was showing when it was called and then
        // sets another, standing in for a finished download.
        eval("new GuiTableBodyCellCtrl(Cell) { extent = \"40 20\"; }; Holder.add(Cell);"
             "$setup = \"\"; $fetched = \"\";"
             "function Cell::doSetupBodyCellForText(%this, %text) {"
             "  $setup = $setup @ \"text:\" @ (%text == %this.getMLTextCtrl()) @ \" \"; }"
             "function Cell::doSetupBodyCellForImage(%this, %bitmap) {"
             "  $setup = $setup @ \"image:\" @ (%bitmap == %this.getBitmapCtrl()) @ \" \"; }"
             "function GuiBitmapCtrl::downloadAndApplyBitmap(%this, %address) {"
             "  $fetched = $fetched @ %this.getBitmap() @ \">\" @ %address @ \" \";"
             "  %this.setBitmap(\"pics/fetched\"); }");
        mCell = dynamic_cast<GuiTableBodyCellCtrl*>(Sim::lookupObject("Cell"));
    }
    GuiTableBodyCellCtrl* mCell = nullptr;
};

TEST_F(TableCellTest, ImageCellsShowPicturesOrHaveScriptFetchWebAddresses) {
    EXPECT_TRUE(mCell->needsInitialization());
    mCell->setCellTypeForColumn(DataTable::ImageColumn);
    // No type is passed, so the cell takes the one set from the column just before. Without that
    // call a null type is refused, as the next test shows.
    mCell->initialize(nullptr);
    EXPECT_FALSE(mCell->needsInitialization());
    EXPECT_EQ(eval("return $setup;"), "image:1 ");
    GuiBitmapCtrl* bitmap = mCell->getBitmapCtrl();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(eval("return Cell.getBitmapCtrl().fitInParentAlign @ \"|\" @ "
                   "Cell.getMLTextCtrl();"),
              "1|");
    EXPECT_EQ(bitmap->getExtent(), Point2I(40, 20));

    mCell->setValue("pics/plain");
    EXPECT_STREQ(bitmap->getBitmap(), "pics/plain");
    mCell->setValue("");
    EXPECT_STREQ(bitmap->getBitmap(), "");
    // No picture yet: the placeholder shows while script fetches; later only the fetch.
    mCell->setValue("HTTP://pictures.test/a.png");
    mCell->setValue("HTTP://pictures.test/a.png");
    EXPECT_EQ(eval("return $fetched;"),
              "platform/client/ui/wlp/wlp_profile_default>HTTP://pictures.test/a.png "
              "pics/fetched>HTTP://pictures.test/a.png ");
    EXPECT_STREQ(bitmap->getBitmap(), "pics/fetched");
    // A text value on an image cell is a bitmap name, not mark-up.
    mCell->setValue("<clip:10>x</clip>");
    EXPECT_STREQ(bitmap->getBitmap(), "<clip:10>x</clip>");
}

TEST_F(TableCellTest, CellsSwitchTypeAndRefuseUnknownTypes) {
    {
        CapturedLog log;
        // This cell has no column type to fall back on, so null is an error here. Neither failed
        // call creates a child or marks the cell as initialized.
        mCell->initialize(nullptr);
        mCell->initialize("video");
        EXPECT_EQ(
            log.containing("GuiTableBodyCellCtrl::initialize() - null or empty cell type").size(),
            1u);
        EXPECT_EQ(
            log.containing("GuiTableBodyCellCtrl::initialize() - unknown cell type video").size(),
            1u);
        EXPECT_TRUE(mCell->needsInitialization());
        EXPECT_EQ(mCell->size(), 0u);
    }
    mCell->initialize("text");
    mCell->setValue("<clip:30>Ann</clip>");
    GuiMLTextCtrl* text = mCell->getMLTextCtrl();
    ASSERT_TRUE(text);
    EXPECT_STREQ(text->getTextContent(), "<clip:30>Ann</clip>");
    mCell->initialize("image");
    mCell->initialize("text");
    mCell->initialize("image");
    // Four switches give just two set-ups: each kind of control is made on first use, then hidden
    // and shown again.
    EXPECT_EQ(eval("return $setup;"), "text:1 image:1 ");
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(mCell->getBitmapCtrl()->isVisible());
    mCell->setValue("pics/a");
    // The value goes to the control of the current type, so the hidden text keeps what it had.
    EXPECT_STREQ(text->getTextContent(), "<clip:30>Ann</clip>");
    EXPECT_EQ(mCell->size(), 2u);
}

TEST_F(TableTest, BadRowIndicesAreReportedAndCellCountsKept) {
    EXPECT_EQ(evalInt("return Table.getGuiRowIndexForDataRowIndex(0);"), -1);
    // The callback deletes the first cell of the second row during set-up, which leaves that row
    // with two cells where the table needs three.
    eval("function Table::doSetupRowGuiArray(%this, %row) {"
         "  if (%row == %this.getBodyArrayCtrl().getObject(1)) %row.getObject(0).delete(); }");
    {
        CapturedLog log;
        bindPeople({{"Ann", 30}, {"Ben", 25}});
        EXPECT_EQ(log.containing("GuiTableCtrl::ensureNumberOfChildGroupingsInBody() - number of "
                                 "cells were changed in row at index 1")
                      .size(),
                  1u);
    }
    // The table reports the changed count and restores the row, so its data and the links from its
    // cells to the row are right again.
    EXPECT_EQ(row(1)->size(), 3u);
    EXPECT_EQ(shown(), "Ann 30, Ben 25");
    EXPECT_EQ(std::string(cell(1, 2)->getFieldByName(internString("hiliteProxy", false), nullptr)),
              std::to_string(row(1)->getId()));

    eval("Table.doHiliteRow(1);");
    // Discards the report of this highlight, so the later check covers just the bad calls.
    selected();
    struct Case {
        const char* call;
        const char* message;
    };
    // The order matters: the two bad unhilites run while row 1 is highlighted, and the bad hilite
    // comes last because it clears that highlight.
    const Case cases[] = {
        {"Table.doUnhiliteRow(2);", "GuiTableRowCtrl::doUnhiliteRow() - invalid index 2"},
        {"Table.doUnhiliteRow(-1);", "GuiTableRowCtrl::doUnhiliteRow() - invalid index -1"},
        {"Table.doHiliteRow(5);", "GuiTableRowCtrl::doHiliteRow() - invalid index 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CapturedLog log;
        eval(c.call);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    // The bad unhilites left the highlight; the bad hilite removed it without a callback.
    EXPECT_EQ(mTable->getHilitedRow(), nullptr);
    EXPECT_FALSE(row(1)->isHilited());
    EXPECT_EQ(selected(), "");
    EXPECT_EQ(evalInt("return Table.getGuiRowIndexForDataRowIndex(2);"), -1);
}

TEST_F(TableTest, RowsAreDrawnInTheirProfilesAndHiddenRowsNotAtAll) {
    eval("Hot.opaque = true; Hot.fillColor = \"200 0 0 255\";"
         "Cold.opaque = true; Cold.fillColor = \"0 0 200 255\";");
    bindPeople({{"Ann", 30}, {"Ben", 25}, {"Cid", 41}});
    eval("Table.doHiliteRow(1);");
    // A point of each row between its edge and its first cell.
    std::vector<Point2I> points;
    for (S32 i = 0; i < 3; ++i) {
        // Cells start after 2 pixels of spacing, so x = 1 shows the row's own fill. The points are
        // taken before filtering, because the third is checked again once its row is gone.
        points.push_back(row(i)->toCanvasPoint(Point2I(1, 10)));
    }
    const ColorI red(200, 0, 0, 255);
    const ColorI blue(0, 0, 200, 255);
    const ColorI black(0, 0, 0, 255);
    clearWindow();
    mCanvas->renderScreen(false);
    {
        WindowPixels pixels;
        EXPECT_EQ(pixels.at(points[0].x, points[0].y), blue);
        EXPECT_EQ(pixels.at(points[1].x, points[1].y), red);
        EXPECT_EQ(pixels.at(points[2].x, points[2].y), blue);
    }
    // Filtered down to two rows, the third lies below the container's edge.
    eval("People.setFilterText(\"n\"); Table.doRefresh();");
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels pixels;
    // Ann and Ben both contain an "n", so Ben stays second and keeps his highlight.
    EXPECT_EQ(pixels.at(points[1].x, points[1].y), red);
    // Two rows make the container 45 high, while this point lies at 44 + 10 = 54, so the cleared
    // window shows through.
    EXPECT_EQ(pixels.at(points[2].x, points[2].y), black);
}

TEST_F(TableTest, ForeignChildrenInTheHeaderOrBodyAreReportedAndSkipped) {
    bindPeople({{"Ann", 30}, {"Ben", 25}});
    // The body ends up as StrayRow, Ben, Ann: Ann's row is pushed to the back, then the plain
    // control is added and brought to the front.
    eval("Table.getHeaderArrayCtrl().add(new GuiControl(StrayHeader));"
         "Table.getBodyArrayCtrl().pushToBack(Table.getBodyArrayCtrl().getObject(0));"
         "Table.getBodyArrayCtrl().add(new GuiControl(StrayRow));"
         "Table.getBodyArrayCtrl().bringToFront(StrayRow);");
    CapturedLog log;
    eval("Table.setHeaderMLTextBoxTopMargin(3);");
    // One stray child in the header gives one message.
    EXPECT_EQ(log.containing("GuiTableCtrl::getMLTextBoxTopMargin() - expecting object of type "
                             "GuiTableHeaderCellCtrl*")
                  .size(),
              1u);
    // The search passes over StrayRow at 0, with one message, and Ben at 1, and finds Ann's data
    // row at 2.
    EXPECT_EQ(evalInt("return Table.getGuiRowIndexForDataRowIndex(0);"), 2);
    EXPECT_EQ(log.containing("GuiTableCtrl::getGuiRowIndexForDataRow() - found invalid guiRow "
                             "object, expecting type GuiTableRowCtrl*")
                  .size(),
              1u);
}
