// GuiTextListCtrl: rows added, inserted and removed with the selection rules, ids and texts,
// sorting as text and as numbers, active rows, keys through the canvas, sizing by columns
// and inside a scroll control, and rows drawn on Mesa by state.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiScrollCtrl.h"
#include "gui/guiTextListCtrl.h"
#include "platform/inputEvent.h"

#include <string>

namespace {

// Gives each test a list named Rows inside a 640 by 480 Holder, with white, green and grey text
// colours that tell the row states apart in drawn pixels. The zero minExtent and fitParentWidth =
// false leave the list's size to its rows and columns. Script callbacks append "id:text " to
// $picked and put the id to delete in $deleted, so tests read events back as globals.
class TextListTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mCanvas = makeCanvas();
        eval("new GuiControlProfile(ListLook) { fontType = \"Test\"; fontSize = 12;"
             "  canKeyFocus = true; fontColor = \"255 255 255 255\";"
             "  fontColorHL = \"0 255 0 255\"; fontColorNA = \"90 90 90 255\";"
             "  fillColorHL = \"0 0 200 255\"; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };"
             "new GuiTextListCtrl(Rows) { profile = ListLook; position = \"10 10\";"
             "  fitParentWidth = false; minExtent = \"0 0\"; }; Holder.add(Rows);"
             "$picked = \"\"; function Rows::onSelect(%this, %id, %text) {"
             "  $picked = $picked @ %id @ \":\" @ %text @ \" \"; }"
             "function Rows::onDeleteKey(%this, %id) { $deleted = %id; }");
        // The lookups go by name, so they must follow the eval that creates the objects; a wrong
        // name or class would leave a null pointer here.
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mList = dynamic_cast<GuiTextListCtrl*>(Sim::lookupObject("Rows"));
    }

    GuiCanvas* mCanvas = nullptr;
    GuiTextListCtrl* mList = nullptr;
};

} // namespace

TEST_F(TextListTest, RowsAreAddedInsertedAndRemovedWithTheSelectionRules) {
    // Joins the ids in row order with a space after each, which is why the expected strings end in
    // a space.
    eval("function ids() { %s = \"\"; for (%i = 0; %i < Rows.rowCount(); %i++)"
         "  %s = %s @ Rows.getRowId(%i) @ \" \"; return %s; }");
    EXPECT_EQ(eval("return Rows.rowCount() SPC Rows.getSelectedId();"), "0 -1");
    // With no rows and a zero minExtent the height can drop to nothing.
    EXPECT_EQ(mList->getExtent().y, 0);
    // addRow returns the last row index after the insertion, not the place of the new row:
    // inserting 7 at 0 still gives 1. Positions out of range are clamped, so 99 appends and -4
    // goes to the front, which leads to 3 7 5 9.
    EXPECT_EQ(evalInt("return Rows.addRow(5, \"five\");"), 0);
    EXPECT_EQ(evalInt("return Rows.addRow(7, \"seven\", 0);"), 1);
    EXPECT_EQ(evalInt("return Rows.addRow(9, \"nine\", 99);"), 2);
    EXPECT_EQ(evalInt("return Rows.addRow(3, \"three\", -4);"), 3);
    EXPECT_EQ(eval("return ids();"), "3 7 5 9 ");
    EXPECT_EQ(mList->getExtent().y, 4 * 14);
    // The double space in the expected text is the one onSelect appends plus the one from SPC.
    eval("Rows.setSelectedById(5);");
    EXPECT_EQ(eval("return $picked SPC Rows.getSelectedId() SPC Rows.getValue();"),
              "5:five  5 five");
    // An id that no row has leaves the selection as it was.
    eval("Rows.setSelectedById(42);");
    EXPECT_EQ(evalInt("return Rows.getSelectedId();"), 5);
    // A known id has its text replaced in place, an unknown one is appended: 11 becomes row 4,
    // after 3 7 5 9.
    eval("Rows.setRowById(5, \"FIVE\"); Rows.setRowById(11, \"eleven\");");
    EXPECT_EQ(eval("return Rows.getRowTextById(5) SPC Rows.getRowNumById(11) SPC "
                   "Rows.getSelectedId();"),
              "FIVE 4 5");
    eval("Rows.setRowActive(9, false);");
    EXPECT_EQ(evalInt("return Rows.getSelectedId();"), 5);
    // Deactivating the selected row drops the selection, while row 9 above had no effect on it. An
    // id without a row counts as inactive.
    eval("Rows.setRowActive(5, false);");
    EXPECT_EQ(eval("return Rows.getSelectedId() SPC Rows.isRowActive(5) SPC "
                   "Rows.isRowActive(7) SPC Rows.isRowActive(42);"),
              "-1 0 1 0");
    // Row 3 is selected and row 9 removed, yet the selection is cleared: removing a row deselects
    // even when another one was selected. $picked stays empty, so this happens without an
    // onSelect.
    eval("Rows.setSelectedRow(0); $picked = \"\"; Rows.removeRowById(9);");
    EXPECT_EQ(eval("return ids() @ \"|\" @ Rows.getSelectedId() @ \"|\" @ $picked;"),
              "3 7 5 11 |-1|");
    eval("Rows.setSelectedRow(1); Rows.setSelectedRow(-1);");
    EXPECT_EQ(evalInt("return Rows.getSelectedId();"), -1);
    // Rows out of range read as empty text and id -1.
    EXPECT_EQ(eval("return Rows.getRowText(9) @ \"|\" @ Rows.getRowId(-1);"), "|-1");
    // setValue selects by row text, here the row with id 7.
    eval("Rows.setValue(\"seven\");");
    EXPECT_EQ(evalInt("return Rows.getSelectedId();"), 7);
    eval("Rows.clear();");
    EXPECT_EQ(eval("return Rows.rowCount() SPC Rows.getSelectedId();"), "0 -1");
}

TEST_F(TextListTest, RowsSortByAColumnAsTextOrAsNumbers) {
    eval("function texts() { %s = \"\"; for (%i = 0; %i < Rows.rowCount(); %i++)"
         "  %s = %s @ Rows.getRowText(%i) @ \",\"; return %s; }"
         "Rows.addRow(1, \"x\\tsame\\tb\"); Rows.addRow(2, \"y\\tSAME\\ta\");"
         "Rows.addRow(3, \"z\\tother\");");
    // Columns are the tab-separated parts counted from 0, so this compares "same", "SAME" and
    // "other". Row y comes before x although it was added later, and the descending sort turns
    // that pair round too.
    eval("Rows.sort(1);");
    EXPECT_EQ(eval("return texts();"), "z\tother,y\tSAME\ta,x\tsame\tb,");
    eval("Rows.sort(1, false);");
    EXPECT_EQ(eval("return texts();"), "x\tsame\tb,y\tSAME\ta,z\tother,");
    // As text "10" would come before "9"; as numbers 9 comes first, and a text without digits
    // sorts below both.
    eval("Rows.clear(); Rows.addRow(1, \"10\"); Rows.addRow(2, \"9\"); Rows.addRow(3, \"word\");"
         "Rows.sortNumerical(0);");
    EXPECT_EQ(eval("return texts();"), "word,9,10,");
    eval("Rows.sortNumerical(0, false);");
    EXPECT_EQ(eval("return texts();"), "10,9,word,");
    // The whole text must match, in any letter case.
    eval("Rows.addRow(4, \"Name\\tmore\"); Rows.addRow(5, \"NAME\");");
    // Row 3 holds "Name" plus a second column and is passed over; row 4 is "NAME" alone.
    EXPECT_EQ(evalInt("return Rows.findTextIndex(\"name\");"), 4);
}

TEST_F(TextListTest, KeysMoveReturnRunsTheAltCommandAndDeleteReportsTheRow) {
    // The ids differ from the row numbers, so a mix-up of the two would show. $ThisControl names
    // the list while its altCommand runs.
    eval("Rows.addRow(10, a); Rows.addRow(20, b); Rows.addRow(30, c);"
         "Rows.altCommand = \"$alt = $ThisControl;\"; $alt = 0; $deleted = 0;");
    // Keys sent to the canvas go to the first responder, so the list has to take the focus first.
    mList->becomeFirstResponder(false);
    CanvasInput input(mCanvas);
    input.key(InputEvent::KeyDelete); // nothing selected: no report
    EXPECT_EQ(evalInt("return $deleted;"), 0);
    // From no selection the first Down lands on row 0 and the second on row 1, id 20.
    EXPECT_TRUE(input.key(InputEvent::KeyDown));
    EXPECT_TRUE(input.key(InputEvent::KeyDown));
    EXPECT_EQ(evalInt("return Rows.getSelectedId();"), 20);
    EXPECT_TRUE(input.key(InputEvent::KeyDelete));
    EXPECT_EQ(evalInt("return $deleted;"), 20);
    EXPECT_TRUE(input.key(InputEvent::KeyReturn));
    EXPECT_EQ(evalInt("return $alt;"), S32(mList->getId()));
    eval("Rows.altCommand = \"\";");
    // Return counts as handled even with no command to run.
    EXPECT_TRUE(input.key(InputEvent::KeyReturn));
    // A click picks the row under the mouse, which is tracked as the mouse-over row.
    input.click(mList->toCanvasPoint(Point2I(5, 2 * 14 + 3)));
    // The click is 31 pixels down, and 31 / 14 gives row 2. The selection is reported as an id,
    // the mouse-over row as an index.
    EXPECT_EQ(eval("return Rows.getSelectedId() SPC Rows.getMouseOverRow();"), "30 2");
}

TEST_F(TextListTest, CellsAreSizedByTheirColumnsOrByTheScrollParent) {
    eval("Rows.columns = \"0 100\"; Rows.addRow(1, \"AB\\tC\\tDEFGHIJ\");");
    // Widths: A B is 20, 100 + C is 110; the third part is not measured.
    EXPECT_EQ(mList->getCellSize(), Point2I(110 + 8, 14));
    // A negative column offset leaves that part out of the width; otherwise its fifteen letters
    // would add far more than the 20 of "AB".
    eval("Rows.columns = \"0 -1\"; Rows.addRow(2, \"AB\\tCCCCCCCCCCCCCCC\");");
    EXPECT_EQ(mList->getCellSize().x, 20 + 8);
    eval("new GuiScrollCtrl(Scroller) { extent = \"150 100\"; };"
         "Holder.add(Scroller); Scroller.add(Rows); Rows.fitParentWidth = true;"
         "Rows.addRow(3, x);");
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("Scroller"));
    // Under fitParentWidth the width comes from the scroll control's content area, whatever the
    // row texts measure.
    EXPECT_EQ(mList->getCellSize().x, scroll->getContentExtent().x);
}

TEST_F(TextListTest, RowsAreDrawnByTheirState) {
    // One row for each look: selected, plain and inactive.
    eval("Rows.columns = \"0 30\"; Rows.addRow(1, \"A\\tB\"); Rows.addRow(2, \"C\");"
         "Rows.addRow(3, \"D\"); Rows.setRowActive(3, false); Rows.setSelectedRow(0);");
    clearWindow();
    mCanvas->renderScreen(false);
    // The pixels are read after the drawing, so the second frame below needs an object of its own.
    WindowPixels pixels;
    // Row 0 selected: filled, text in the highlight colour; B drawn at 30 + 4.
    EXPECT_EQ(pixels.at(10 + 2, 10 + 5), ColorI(0, 0, 200, 255));
    // Text starts 4 pixels into its cell and the sample lies 5 further, inside the glyph; the row
    // tops are 14 apart.
    EXPECT_EQ(pixels.at(10 + 4 + 5, 10 + 5), ColorI(0, 255, 0, 255));
    EXPECT_EQ(pixels.at(10 + 34 + 5, 10 + 5), ColorI(0, 255, 0, 255));
    EXPECT_EQ(pixels.at(10 + 4 + 5, 10 + 14 + 5), ColorI(255, 255, 255, 255));
    // This point is left of the text, so it shows whether the row was filled.
    EXPECT_EQ(pixels.at(10 + 2, 10 + 14 + 5), ColorI(0, 0, 0, 255));
    EXPECT_EQ(pixels.at(10 + 4 + 5, 10 + 28 + 5), ColorI(90, 90, 90, 255));
    // An inactive selected row keeps no highlight.
    mList->setSelectedCell(0, 2);
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels inactive;
    EXPECT_EQ(inactive.at(10 + 2, 10 + 28 + 5), ColorI(0, 0, 0, 255));
    EXPECT_EQ(inactive.at(10 + 4 + 5, 10 + 28 + 5), ColorI(90, 90, 90, 255));
}
