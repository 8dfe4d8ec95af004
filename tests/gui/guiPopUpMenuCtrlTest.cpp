// GuiPopUpMenuCtrl: entries, schemes and enumeration content; opening through the canvas,
// picking a row, cancelling with Escape or a press beside the list, the list placed above the
// control and reversed, and rows drawn in their scheme's colour on Mesa.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiPopUpMenuCtrl.h"
#include "gui/guiScrollCtrl.h"
#include "platform/inputEvent.h"
#include "support/capturedLog.h"

#include <string>

namespace {

// Drives the plain pop-up control both by script calls and by mouse and key input on a 320 by 240
// canvas. SetUp writes the font, builds the control and defines callbacks that append selections
// and cancels to $popLog, while the control's command counts in $popCommands. The two records are
// kept apart because a selection made by script is logged without running the command. While the
// list is open, tests go from the text list to its scroll control to check placement, and turn
// local row points into canvas points for clicks and pixels.
class PopUpTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mCanvas = makeCanvas(320, 240);
        eval("new GuiControlProfile(PopLook) { fontType = \"Test\"; fontSize = 12;"
             "  fontColor = \"255 255 255 255\"; canKeyFocus = true; };"
             "new GuiControl(Holder) { extent = \"320 240\"; };"
             "new GuiPopUpMenuCtrl(Chooser) { profile = PopLook; position = \"10 10\";"
             "  extent = \"100 20\"; variable = \"$chosenId\";"
             "  command = \"$popCommands++;\"; }; Holder.add(Chooser);"
             "$popLog = \"\"; $popCommands = 0;"
             "function Chooser::onSelect(%this, %id, %text) {"
             "  $popLog = $popLog @ \"select \" @ %id @ \" \" @ %text @ \";\"; }"
             "function Chooser::onCancel(%this) { $popLog = $popLog @ \"cancel;\"; }");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mPopUp = dynamic_cast<GuiPopUpMenuCtrl*>(Sim::lookupObject("Chooser"));
    }
    std::string log() { return eval("return $popLog;"); }

    GuiCanvas* mCanvas = nullptr;
    GuiPopUpMenuCtrl* mPopUp = nullptr;
};

} // namespace

TEST_F(PopUpTest, EntriesKeepTheirIdsAndEnumerationsFillTheList) {
    EXPECT_EQ(evalInt("return Chooser.getSelected();"), 0);
    // Entries added without an id get 0 and 1, and sorting does not change ids. findText gives the
    // id of Apple, 1, and respects case, so apple gives -1.
    eval("Chooser.add(\"pear\"); Chooser.add(\"Apple\"); Chooser.add(\"fig\", 40, 2);"
         "Chooser.sort();");
    EXPECT_EQ(eval("return Chooser.getTextById(0) SPC Chooser.getTextById(1) SPC "
                   "Chooser.findText(\"Apple\") SPC Chooser.findText(\"apple\") SPC "
                   "Chooser.size();"),
              "pear Apple 1 -1 3");
    // Selecting a known id from script calls onSelect but does not run the command.
    eval("Chooser.setSelected(40);");
    EXPECT_EQ(eval("return Chooser.getText() SPC Chooser.getSelected();"), "fig 40");
    EXPECT_EQ(log(), "select 40 fig;");
    EXPECT_EQ(evalInt("return $popCommands;"), 0);
    // An unknown id clears the text and the selection, calls onCancel and, unlike a known one,
    // runs the command.
    eval("Chooser.setSelected(99);");
    EXPECT_EQ(eval("return Chooser.getText() @ \"|\" @ Chooser.getSelected();"), "|0");
    EXPECT_EQ(log(), "select 40 fig;cancel;");
    EXPECT_EQ(evalInt("return $popCommands;"), 1);
    // Entry text is cut to 255 characters.
    eval("Chooser.add(\"" + std::string(300, 'x') + "\", 7);");
    EXPECT_EQ(eval("return strlen(Chooser.getTextById(7));"), "255");
    // Enumeration values become entries under their own numbers, such as 3 for MenuButton. The
    // class and field names are matched without regard to case.
    eval("Chooser.clear(); Chooser.setEnumContent(guibuttonbasectrl, BUTTONTYPE);");
    EXPECT_EQ(eval("return Chooser.size() SPC Chooser.getTextById(3);"), "4 MenuButton");
    CapturedLog captured;
    // The calls fail at different steps: an unknown class, an unknown field, and a field that is
    // no enumeration. Each step logs its own message.
    eval("Chooser.setEnumContent(NoSuchClass, x); Chooser.setEnumContent(GuiControl, nope);"
         "Chooser.setEnumContent(GuiControl, position);");
    EXPECT_EQ(captured.containing("failed to locate class rep for 'NoSuchClass'").size(), 1u);
    EXPECT_EQ(captured.containing("failed to locate field 'nope' for class 'GuiControl'").size(),
              1u);
    EXPECT_EQ(captured.containing("field 'position' is not an enumeration").size(), 1u);
}

TEST_F(PopUpTest, AClickOpensTheListAndARowPicksItsEntry) {
    eval("Chooser.add(one, 10); Chooser.add(two, 20); Chooser.add(three, 30);");
    CanvasInput input(mCanvas);
    input.click(Point2I(50, 20));
    ASSERT_TRUE(mPopUp->isOpen());
    GuiPopUpTextListCtrl* list = mPopUp->getTextList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(evalInt("return Chooser.getTextList();"), S32(list->getId()));
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(list->getParent());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getPosition(), Point2I(10, 30)); // right below the control
    // Placed with rows of the font height + 3; awake, the list sizes its rows itself.
    EXPECT_EQ(scroll->getExtent(), Point2I(100, 3 * 15 + 2));
    EXPECT_EQ(list->getCellSize().y, 14);
    // Rows are 14 pixels high by now, so local y 18 lies in the second row, which covers 14 to 27.
    input.click(list->toCanvasPoint(Point2I(5, 15 + 3)));
    EXPECT_FALSE(mPopUp->isOpen());
    EXPECT_EQ(eval("return Chooser.getText() SPC $chosenId;"), "two 20");
    EXPECT_EQ(log(), "select 20 two;");
    EXPECT_EQ(evalInt("return $popCommands;"), 1);
    // Closing the list hands the keyboard focus back to the control, which the key presses below
    // need to reach it.
    EXPECT_TRUE(mPopUp->isFirstResponder());
    // Escape cancels: the text stays and the command still runs.
    EXPECT_TRUE(input.key(InputEvent::KeyDown));
    ASSERT_TRUE(mPopUp->isOpen());
    EXPECT_TRUE(input.key(InputEvent::KeyEscape));
    EXPECT_FALSE(mPopUp->isOpen());
    EXPECT_EQ(eval("return Chooser.getText() SPC $popCommands;"), "two 2");
    EXPECT_EQ(log(), "select 20 two;cancel;");
    // A press beside the list is a cancel too.
    eval("Chooser.forceOnAction();");
    input.click(Point2I(300, 200));
    EXPECT_FALSE(mPopUp->isOpen());
    EXPECT_EQ(log(), "select 20 two;cancel;cancel;");
}

TEST_F(PopUpTest, NearTheBottomTheListOpensAboveInReverse) {
    // The control ends at y 220, and a list of 47 pixels would reach 267, past the canvas bottom
    // at 240, so it has to go above.
    eval("Chooser.position = \"10 200\"; Chooser.allowReverse = true;"
         "Chooser.add(one, 10); Chooser.add(two, 20); Chooser.add(three, 30);"
         "Chooser.setSelected(10);");
    eval("Chooser.forceOnAction();");
    GuiPopUpTextListCtrl* list = mPopUp->getTextList();
    ASSERT_NE(list, nullptr);
    // Reversing puts the first entry nearest the control: one, the selected entry, moves from row
    // 0 to row 2.
    EXPECT_EQ(list->entryAt(0).text, "three");
    EXPECT_EQ(list->getSelectedCell().y, 2);
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(list->getParent());
    // 200 - 47 - 1 = 152, which leaves one free pixel row between list and control.
    EXPECT_EQ(scroll->getPosition(), Point2I(10, 200 - (3 * 15 + 2) - 1));
    CanvasInput input(mCanvas);
    // A click on row 0 must be mapped back to the entry shown there, three with id 30, and not to
    // the first one added.
    input.click(list->toCanvasPoint(Point2I(5, 3)));
    EXPECT_EQ(eval("return Chooser.getText() SPC Chooser.getSelected();"), "three 30");
    // Below the control again, rows map in normal order.
    eval("Chooser.position = \"10 10\"; Chooser.forceOnAction();");
    list = mPopUp->getTextList();
    input.click(list->toCanvasPoint(Point2I(5, 3)));
    EXPECT_EQ(eval("return Chooser.getText();"), "one");
}

TEST_F(PopUpTest, RowsAreDrawnInTheirSchemeColour) {
    // The definition of scheme 0 has no effect on an entry without a scheme: plain is still drawn
    // in the profile's white, not in 1 1 1. The first colour of scheme 2 has no alpha and is drawn
    // with 255.
    eval("Chooser.addScheme(2, \"0 250 0\", \"0 0 250\", \"250 0 0 255\");"
         "Chooser.addScheme(0, \"1 1 1\", \"1 1 1\", \"1 1 1\");"
         "Chooser.add(plain, 1); Chooser.add(green, 2, 2); Chooser.forceOnAction();");
    GuiPopUpTextListCtrl* list = mPopUp->getTextList();
    ASSERT_NE(list, nullptr);
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels pixels;
    const Point2I plain = list->toCanvasPoint(Point2I(4 + 5, 5));
    const Point2I green = list->toCanvasPoint(Point2I(4 + 5, 15 + 5));
    EXPECT_EQ(pixels.at(plain.x, plain.y), ColorI(255, 255, 255, 255));
    EXPECT_EQ(pixels.at(green.x, green.y), ColorI(0, 250, 0, 255));
    eval("Chooser.forceClose();");
    EXPECT_FALSE(mPopUp->isOpen());
}
