// DataTable and DataTableListener from script: typed columns and their guards, tuples into
// cells, matching, removal, stable sorting, filtering through mark-up, icon substitution, the
// cell mark-up, row copies, and the listener contract (what is called, in which order, and
// attachment kept in agreement from either side).
#include "guiTestSupport.h"

#include "console/sim.h"
#include "gui/dataTable.h"
#include "gui/dataTableListener.h"
#include "support/capturedLog.h"

#include <string>

namespace {

// One string collects the calls of all recording listeners, so the order between two listeners
// shows as well as the order of one listener's own calls. An entry is the object's name, a dot,
// the kind of call and a blank, as in "View.rows ".
std::string gCalls;

// Writes each call it gets, with its name, to gCalls.
class RecordingListener : public DataTableListener {
public:
    // Registers the class with the console together with IMPLEMENT_CONOBJECT below, which lets
    // listener() create instances with a script "new".
    DECLARE_CONOBJECT(RecordingListener, DataTableListener);
    void onRowDataChanged() override { record("data"); }
    void onRowsChanged() override { record("rows"); }
    void onColumnsChanged() override { record("columns"); }
    void refreshFromTable() override { record("refresh"); }
    void onRowsRemoving() override { record("removing"); }

private:
    void record(const char* what) {
        // An unnamed object may give a null name, from which a std::string must not be built, so
        // "?" stands in for it.
        gCalls += std::string(getObjectName() ? getObjectName() : "?") + "." + what + " ";
        // Row data changes are passed on to the base class after being logged. The other four
        // overrides replace the base behaviour and just log.
        if (std::string(what) == "data") {
            DataTableListener::onRowDataChanged();
        }
    }
};
IMPLEMENT_CONOBJECT(RecordingListener);

// Each test starts with a table People that has no columns and no rows; fill() or the test's own
// script gives it a layout. The table belongs to the simulation and is found by name, so mTable is
// a plain pointer that must not be used after a script deletes People.
class DataTableTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The log is a global and outlives a single test, so entries from an earlier test would
        // otherwise show up in this one.
        gCalls.clear();
        // row(c, 1) returns "name\tc\tc" and "age\t1\t1" joined by a newline: one line per cell
        // with column name, sort value and display text. names() puts a blank after each row, so
        // an empty cell still leaves its blank in the result.
        eval("new DataTable(People);"
             "function row(%name, %age) { return \"name\\t\" @ %name @ \"\\t\" @ %name @"
             "  \"\\nage\\t\" @ %age @ \"\\t\" @ %age; }"
             "function names() { %s = \"\"; for (%i = 0; %i < People.getRowCount(); %i++)"
             "  %s = %s @ People.getCellDisplayValue(%i, 0) @ \" \"; return %s; }");
        mTable = dynamic_cast<DataTable*>(Sim::lookupObject("People"));
    }
    // Columns name (string, filterable) and age (number), and rows of the names and ages.
    void fill(const std::vector<std::pair<const char*, S32>>& rows) {
        // Call this once per table, while it has no rows: columns are refused afterwards. Name
        // becomes column 0 and age column 1, the indices the tests and names() rely on.
        eval("People.addColumn(name, \"Name\", string, 100, true, true, true);"
             "People.addColumn(age, \"Age\", number, 40);");
        for (const auto& r : rows) {
            // A row is first appended blank and then filled at the last index. The name is pasted
            // between script quotes as it is, so it must not contain a quote or a backslash.
            eval(std::string("People.addRow(); People.setRowDataByIndex(People.getRowCount() - 1,"
                             " row(\"") +
                 r.first + "\", " + std::to_string(r.second) + "));");
        }
    }
    // Creates the listener without attaching it to a table. The name given here is also the prefix
    // of its entries in gCalls.
    RecordingListener* listener(const char* name) {
        eval(std::string("new RecordingListener(") + name + ");");
        return dynamic_cast<RecordingListener*>(Sim::lookupObject(name));
    }

    DataTable* mTable = nullptr;
};

} // namespace

// Follows one table through its column rules: type names and internal names ignore case, a
// rejected column leaves no trace, and a single row locks the layout until it is removed.
TEST_F(DataTableTest, ColumnsAreTypedUniqueAndFixedOnceRowsExist) {
    EXPECT_EQ(eval("return People.getNonUniformExtents();"), "");
    CapturedLog log;
    // Of the five calls three succeed. Column d has an unknown type, and "A" clashes with "a"
    // because names are compared without case, so the widths left are 10 20 30.
    eval("People.addColumn(a, \"A\", STRING, 10); People.addColumn(b, \"B\", Number, 20);"
         "People.addColumn(c, \"C\", icon, 30); People.addColumn(d, \"D\", \"tint\");"
         "People.addColumn(A, \"again\");");
    EXPECT_EQ(log.containing("unrecognized type 'tint'").size(), 1u);
    EXPECT_EQ(log.containing("unique internal names: 'a' already exists").size(), 1u);
    EXPECT_EQ(eval("return People.getNonUniformExtents();"), "10 20 30");
    // The last argument is the insertion position. Lead goes to 0 and pushes the others up, so a
    // moves from 0 to 1 and c from 2 to 3; an unknown name gives -1.
    eval("People.addColumn(lead, \"Lead\", image, 5, false, true, false, 0);");
    EXPECT_EQ(eval("return People.getColumnIndex(LEAD) SPC People.getColumnIndex(a) SPC "
                   "People.getColumnIndex(c) SPC People.getColumnIndex(NoColumn);"),
              "0 1 3 -1");
    // A column also stores its own index, which has to be renumbered when another is inserted
    // before it.
    EXPECT_EQ(mTable->getColumn(3)->index, 3);
    EXPECT_EQ(mTable->getColumn(0)->type, DataTable::ImageColumn);
    // Lead was added with its sortable argument false. An index out of range is logged but answers
    // 1, not 0.
    EXPECT_EQ(eval("return People.getColumnIsSortable(0) SPC People.getColumnIsSortable(9);"),
              "0 1");
    EXPECT_EQ(log.containing("DataTable::getColumnIsSortable() - invalid index 9").size(), 1u);
    eval("People.removeColumn(lead);");
    EXPECT_EQ(eval("return People.getColumnInternalName(0) SPC People.getColumnIndex(c);"),
              "a 2");
    // With one row present, adding, removing and reordering are each refused with a message of
    // their own, and the count stays at 3.
    eval("People.addRow(); People.addColumn(e, \"E\"); People.removeColumn(a);"
         "People.reorderColumns(\"c\\tb\\ta\");");
    EXPECT_EQ(log.containing("cannot add columns after adding rows").size(), 1u);
    EXPECT_EQ(log.containing("cannot remove columns after adding rows").size(), 1u);
    EXPECT_EQ(log.containing("cannot reorder columns after adding rows").size(), 1u);
    EXPECT_EQ(evalInt("return People.getColumnCount();"), 3);
    // Removing the only row unlocks the layout, so e is now accepted. Both reorder lists fail
    // because a list must name each column exactly once: the first leaves out c and e, the second
    // has four entries but repeats a and lacks e.
    eval("People.removeRowsByIndex(0); People.addColumn(e, \"E\");"
         "People.reorderColumns(\"a\\tb\"); People.reorderColumns(\"a\\ta\\tb\\tc\");");
    EXPECT_EQ(evalInt("return People.getColumnCount();"), 4);
    EXPECT_EQ(log.containing("cannot add or remove columns in this function").size(), 2u);
    // The names are walked from the last, so the new order is the list reversed.
    eval("People.reorderColumns(\"a\\tb\\tc\\te\");");
    // The list a b c e ends up as e c b a. Column e was added without a width, which gives the
    // leading 0.
    EXPECT_EQ(eval("return People.getNonUniformExtents();"), "0 30 20 10");
}

// Covers writing cells from tuples and finding rows by them. The steps build on each other: the
// age of row 0 is set to 0 early on and later serves as the criterion that finds this row.
TEST_F(DataTableTest, TuplesFillCellsAndCriteriaFindRows) {
    fill({{"Ann", 30}, {"bob", 25}});
    EXPECT_EQ(eval("return names();"), "Ann bob ");
    EXPECT_EQ(eval("return People.getCellSortValue(1, 0) SPC People.getCellSortValue(1, 1);"),
              "bob 25");
    CapturedLog log;
    // A line with the column name alone sets the number to 0 and its text to empty.
    EXPECT_EQ(evalInt("return People.setRowDataByIndex(0, \"age\\nnope\\t1\\t1\");"), 0);
    // An unknown column name is logged without failing the call, which still returned row index 0
    // and applied the age line before it.
    EXPECT_EQ(log.containing("unrecognized column name 'nope'").size(), 1u);
    // The bar separates the two values, so that an empty display text can be told from a missing
    // one.
    EXPECT_EQ(eval("return People.getCellSortValue(0, 1) @ \"|\" @ "
                   "People.getCellDisplayValue(0, 1);"),
              "0|");
    // A bad row index returns -1, since 0 is a valid row.
    EXPECT_EQ(evalInt("return People.setRowDataByIndex(5, \"age\\t1\\t1\");"), -1);
    EXPECT_EQ(log.containing("setRowDataByIndex() - invalid index 5").size(), 1u);
    EXPECT_EQ(eval("return People.getCellDisplayValue(0, 7);"), "");
    EXPECT_EQ(log.containing("getCellDisplayValue() - no cell exists at index 7").size(), 1u);
    // Sort values match in any case, display texts exactly; empty fields match anything.
    EXPECT_EQ(evalInt("return People.getRowIndexByCriteria(\"name\\tBOB\");"), 1);
    EXPECT_EQ(evalInt("return People.getRowIndexByCriteria(\"name\\t\\tBOB\");"), -1);
    EXPECT_EQ(evalInt("return People.getRowIndexByCriteria(\"age\\t25\");"), 1);
    // The second argument is the row to start from. Ann is in row 0, so a search from row 1 misses
    // her.
    EXPECT_EQ(evalInt("return People.getRowIndexByCriteria(\"name\\tann\", 1);"), -1);
    // The criterion comes first and the new data second. Row 0 has age 0 and is renamed; the
    // result 1 is therefore not the index of the row.
    EXPECT_EQ(evalInt("return People.setRowDataByCriteria(\"age\\t0\", \"name\\tcat\\tCat\");"),
              1);
    EXPECT_EQ(eval("return names();"), "Cat bob ");
    // The name cell was written twice, by fill() and by the renaming. The update of age alone in
    // between did not raise its version.
    EXPECT_EQ(mTable->getRow(0)->getCell(0)->version, 2);
}

// Checks counts, clamping and renumbering over a shrinking table. Each step depends on the rows
// that the previous one left.
TEST_F(DataTableTest, RowsAreRemovedByIndexAndByCriteria) {
    fill({{"a", 1}, {"b", 2}, {"c", 1}, {"d", 4}, {"e", 5}});
    CapturedLog log;
    // Rows 2 to 4 are all that remain from index 2, so the request for 10 is cut to 3 with a
    // warning instead of being refused.
    EXPECT_EQ(mTable->removeRowsByIndex(2, 10), 3);
    EXPECT_EQ(log.containing("can't remove more rows than exist").size(), 1u);
    EXPECT_EQ(log.containing("can't remove more rows than exist")[0].level, Con::LevelWarn);
    EXPECT_EQ(eval("return names();"), "a b ");
    // A count of zero and a start beyond the two remaining rows both remove nothing and return 0.
    EXPECT_EQ(mTable->removeRowsByIndex(0, 0), 0);
    EXPECT_EQ(mTable->removeRowsByIndex(7, 1), 0);
    // The argument of addRow is the insertion position, so c lands before a. Both now have age 1,
    // which sets up the removal by criteria below.
    eval("People.addRow(0); People.setRowDataByIndex(0, row(c, 1));");
    EXPECT_EQ(eval("return names();"), "c a b ");
    // Without all, the walk from the last row removes only the later match.
    EXPECT_EQ(mTable->removeRowsByCriteria("age\t1", false), 1);
    EXPECT_EQ(eval("return names();"), "c b ");
    // Row b moved from 2 to 1 when a was removed, and its stored index has to follow.
    EXPECT_EQ(mTable->getRow(1)->index, 1);
    // Adds two blank rows at index 1. Their empty names still contribute a blank each, hence three
    // blanks between c and b.
    eval("People.addRows(2, 1);");
    EXPECT_EQ(eval("return names();"), "c   b ");
    // A number cell that was never written counts as 0, so this criterion finds both blank rows,
    // and the flag removes them together.
    EXPECT_EQ(mTable->removeRowsByCriteria("age\t0", true), 2);
    EXPECT_EQ(eval("return names();"), "c b ");
}

// Names repeat except for case while ages are unique, so the age digits reveal how rows with equal
// names were ordered.
TEST_F(DataTableTest, SortingIsStableFlipsOnTheSameColumnAndHonoursSortable) {
    fill({{"b", 1}, {"a", 2}, {"B", 3}, {"a", 4}});
    eval("function ages() { %s = \"\"; for (%i = 0; %i < People.getRowCount(); %i++)"
         "  %s = %s @ People.getCellSortValue(%i, 1); return %s; }");
    const auto ages = [] { return eval("return ages();"); };
    EXPECT_TRUE(mTable->doSort("name"));
    // Ascending by name without case: a2 and a4 come before b1 and B3, each pair in its earlier
    // order.
    EXPECT_EQ(ages(), "2413");
    EXPECT_TRUE(mTable->doSort("NAME"));
    // Sorting the same column again flips the direction, yet equal names keep their order.
    // Reversing the rows outright would give 3142 instead.
    EXPECT_EQ(ages(), "1324");
    EXPECT_EQ(mTable->getRow(3)->index, 3);
    // Changing to another column starts ascending again instead of carrying over the flipped
    // direction.
    EXPECT_TRUE(mTable->doSort("age"));
    EXPECT_EQ(ages(), "1234");
    eval("People.addColumn(x, \"X\", string, 0, false);");
    // Rows exist, so the column was refused; a fresh table takes it.
    eval("new DataTable(Fixed); Fixed.addColumn(x, \"X\", string, 0, false); Fixed.addRow();");
    EXPECT_EQ(eval("return Fixed.doSort(x);"), "0");
    EXPECT_EQ(eval("return People.doSort(NoColumn) SPC People.doRefreshSort();"), "0 0");
}

// The filter is stored in lower case and compared with the cell text after its mark-up is removed.
TEST_F(DataTableTest, FilteringMatchesTextWithoutMarkupInLowerCase) {
    fill({{"<color:ff0000>Ann", 1}, {"Bob", 2}, {"annie", 3}});
    RecordingListener* view = listener("View");
    eval("People.addListener(View);");
    gCalls.clear();
    eval("People.setFilterText(\"ANN\");");
    EXPECT_EQ(eval("return People.getFilterText();"), "ann");
    EXPECT_EQ(evalInt("return People.getVisibleRowCount();"), 2);
    EXPECT_FALSE(mTable->getRow(1)->visible);
    EXPECT_EQ(gCalls, "View.rows ");
    eval("People.setFilterText(\"Ann\");");
    // "Ann" becomes the same lower-case filter as before, so no second notification follows. The
    // log is not cleared in between and must still hold the one entry.
    EXPECT_EQ(gCalls, "View.rows ");
    // The word occurs in row 0, but just inside its colour tag, so nothing matches. An empty
    // filter then brings all rows back.
    eval("People.setFilterText(\"color\");");
    EXPECT_EQ(evalInt("return People.getVisibleRowCount();"), 0);
    eval("People.setFilterText(\"\");");
    EXPECT_EQ(evalInt("return People.getVisibleRowCount();"), 3);
    EXPECT_TRUE(mTable->getRow(1)->visible);
    // With no filterable column every flagged row is hidden; unflagged rows are not examined.
    eval("new DataTable(Plain); Plain.addColumn(n, \"N\"); Plain.addRows(2);"
         "Plain.setRowDataByIndex(1, \"n\\tx\\tx\", true, false); Plain.setFilterText(x);");
    EXPECT_EQ(evalInt("return Plain.getVisibleRowCount();"), 0);
    (void)view;
}

// Column 0 has two icons, column 1 is an image column that refuses icon records, and column 2 is
// an icon column without records. They show the normal case, the refusal and the unmatched case.
TEST_F(DataTableTest, IconCellsShowTheirBitmapAndCellsFormatForTheMarkupControl) {
    CapturedLog log;
    eval("People.addColumn(mood, \"Mood\", icon, 16); People.addColumn(pic, \"Pic\", image);"
         "People.addColumn(bare, \"Bare\", icon);"
         "People.addIconToColumn(mood, happy, \"art/happy\");"
         "People.addIconToColumn(mood, sad, \"art/sad\"); People.addIconToColumn(pic, x, y);"
         "People.addRows(2);"
         "People.setRowDataByIndex(1, \"mood\\tSAD\\t[ICON] and [ICON]\\nbare\\tany\\t[ICON]!\");");
    EXPECT_EQ(log.containing("can't add icon record to column that is not of type icon").size(),
              1u);
    // Row 0 was never written, yet it shows the first icon record.
    EXPECT_EQ(eval("return People.getCellDisplayValue(0, 0);"), "<bitmap:art/happy>");
    // The description is matched without case, SAD against sad, and each [ICON] in the text is
    // replaced, not just the first.
    EXPECT_EQ(eval("return People.getCellDisplayValue(1, 0);"),
              "<bitmap:art/sad> and <bitmap:art/sad>");
    EXPECT_EQ(log.containing("cannot match description 'any': no icon records").size(), 1u);
    // An unmatched description gives sort value -1, and [ICON] is replaced by nothing, which
    // leaves the "!".
    EXPECT_EQ(eval("return People.getCellSortValue(1, 2) SPC People.getCellDisplayValue(1, 2);"),
              "-1 !");
    EXPECT_EQ(evalInt("return People.getRowIndexByCriteria(\"mood\\tsad\");"), 1);
    char out[64];
    const DataTable::DataRow* row = mTable->getRow(1);
    mTable->getColumn(0)->formatCellMarkup(out, sizeof(out), row->getCell(0));
    EXPECT_STREQ(out, "<clip:16><bitmap:art/sad> and <bitmap:art/sad></clip>");
    mTable->getColumn(1)->formatCellMarkup(out, 8, row->getCell(1));
    EXPECT_STREQ(out, "");
    // Twelve bytes hold eleven characters and the terminator: nine for "<clip:16>" and two of the
    // bitmap tag. The closing tag is lost, so callers need a buffer large enough for the whole
    // cell.
    mTable->getColumn(0)->formatCellMarkup(out, 12, row->getCell(0));
    EXPECT_STREQ(out, "<clip:16><b");
    // A copy is equal, survives changes of the original and counts as a new version.
    DataTable::DataRow copy(*row);
    EXPECT_TRUE(copy.isEqual(row));
    EXPECT_FALSE(copy.isEqual(mTable->getRow(0)));
    // The copy is equal to the row although its version is one higher, so isEqual does not take
    // versions into account.
    EXPECT_EQ(copy.getCell(0)->version, row->getCell(0)->version + 1);
}

// Two listeners are attached by the two possible routes, and the shared log is compared as a
// whole, which fixes both the kinds of calls and their order.
TEST_F(DataTableTest, ListenersHearChangesLastAttachedFirst) {
    fill({{"a", 1}, {"b", 2}, {"c", 3}});
    listener("EarlyView");
    listener("LateView");
    gCalls.clear();
    eval("People.addListener(EarlyView); LateView.setDataTable(People);");
    EXPECT_EQ(eval("return People.hasListener(EarlyView) SPC People.hasListener(LateView);"), "1 1");
    EXPECT_EQ(gCalls, "");
    // Removing two rows makes one set of notifications, not one per row. Removing is announced to
    // both listeners first, then the row change, then the refresh.
    eval("People.removeRowsByIndex(0, 2);");
    EXPECT_EQ(gCalls, "LateView.removing EarlyView.removing LateView.rows EarlyView.rows "
                      "LateView.refresh EarlyView.refresh ");
    gCalls.clear();
    eval("People.setRowDataByIndex(0, row(z, 9)); People.addRow(); People.doSort(name);"
         "People.updateListener(EarlyView); People.updateListeners();");
    // The write gives the data round, and addRow with doSort gives one rows round between them.
    // Then updateListener refreshes EarlyView alone and updateListeners refreshes both.
    EXPECT_EQ(gCalls, "LateView.data EarlyView.data LateView.rows EarlyView.rows "
                      "EarlyView.refresh LateView.refresh EarlyView.refresh ");
    gCalls.clear();
    // A removal that matches no row stays silent; not even the removing call is made.
    eval("People.removeRowsByCriteria(\"name\\tnobody\");");
    EXPECT_EQ(gCalls, "");
}

// The table's list and the listener's own reference must name each other, whichever side attaches,
// detaches or is deleted.
TEST_F(DataTableTest, AttachmentAgreesFromEitherSide) {
    DataTableListener* view = listener("View");
    eval("new DataTable(Other);");
    // Before any attachment a listener already reports changed columns, but no changed row data
    // until a table is set.
    EXPECT_TRUE(view->columnsChanged());
    EXPECT_FALSE(view->rowDataChanged());
    EXPECT_EQ(eval("return View.setDataTable(People) SPC (View.getDataTable() == People.getId());"),
              "1 1");
    EXPECT_TRUE(view->rowDataChanged());
    // The same table again changes nothing and never lists the listener twice.
    eval("View.setDataTable(People); People.addListener(View); People.removeListener(View);");
    EXPECT_EQ(eval("return People.hasListener(View) SPC View.getDataTable();"), "0 ");
    EXPECT_FALSE(view->rowDataChanged());
    // A listener has one table at a time, so adding it to Other takes it out of the list of
    // People.
    eval("View.setDataTable(People); Other.addListener(View);");
    EXPECT_EQ(eval("return People.hasListener(View) SPC Other.hasListener(View) SPC "
                   "(View.getDataTable() == Other.getId());"),
              "0 1 1");
    // View is no longer attached to People, so this request must not disturb its attachment to
    // Other.
    eval("People.removeListener(View);");
    EXPECT_EQ(eval("return Other.hasListener(View);"), "1");
    CapturedLog log;
    // A name that finds no object and an object that is not a table are both refused. An empty
    // string further down succeeds, as it means no table.
    EXPECT_EQ(eval("return View.setDataTable(NoTable) SPC View.setDataTable(View);"), "0 0");
    eval("People.addListener(People);");
    EXPECT_EQ(log.containing("DataTable::addListener() - expecting SimID of valid "
                             "DataTableListener object")
                  .size(),
              1u);
    EXPECT_EQ(eval("return Other.hasListener(\"\");"), "0");
    // Deleting the table clears the listener's reference, so the script reads an empty string
    // instead of the id of a deleted object.
    eval("Other.delete();");
    EXPECT_EQ(eval("return View.getDataTable();"), "");
    EXPECT_EQ(eval("return View.setDataTable(\"\");"), "1");
    // A listener deleted while attached leaves the table's list: telling it is safe.
    listener("Gone");
    eval("Gone.setDataTable(People); Gone.delete();");
    gCalls.clear();
    // View lost its table above and Gone was deleted, so the list is empty. Had Gone stayed in it,
    // this call would go through a dangling pointer.
    mTable->updateListeners();
    EXPECT_EQ(gCalls, "");
}
