// GuiMenuBar through the canvas: titles laid out and hidden, a press opening a menu's
// drop-down of visible items, picking rows, disabled items, references by id, check groups,
// accelerators, and a separator drawn on Mesa.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiMenuBar.h"
#include "platform/inputEvent.h"
#include "support/capturedLog.h"

#include <string>

namespace {

// Drives a script-built menu bar with clicks and keys sent through a canvas, then checks it from
// three sides: its menu and row data, the script callbacks it fires, and the pixels it draws. The
// fixture builds the same three menus for each test, and the callbacks append to one script
// string, so a test can compare both which callbacks ran and in what order. Title bounds are read
// after a frame has been drawn.
class MenuBarTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mCanvas = makeCanvas(320, 240);
        // Item arguments run name, id, accelerator, check group. Hidden comes first in File so
        // that row numbers and item positions differ: Open is row 0 and Quit row 1. The third
        // menu's only item is hidden, which leaves it nothing to list.
        eval("new GuiControlProfile(MenuLook) { fontType = \"Test\"; fontSize = 12;"
             "  fontColor = \"255 255 255 255\"; opaque = true; fillColor = \"0 0 90 255\"; canKeyFocus = true; };"
             "new GuiControl(Holder) { extent = \"320 240\"; };"
             "new GuiMenuBar(Bar) { profile = MenuLook; extent = \"320 20\"; };"
             "Holder.add(Bar); $menuLog = \"\";"
             "function Bar::onMenuSelect(%this, %id, %text) {"
             "  $menuLog = $menuLog @ \"menu \" @ %id @ \" \" @ %text @ \";\"; }"
             "function Bar::onMenuItemSelect(%this, %id, %text, %itemId, %itemText) {"
             "  $menuLog = $menuLog @ \"item \" @ %itemId @ \" \" @ %itemText @ \";\"; }"
             "Bar.addMenu(File, 1); Bar.addMenu(Edit, 2); Bar.addMenu(\"Empty\", 3);"
             "Bar.addMenuItem(File, Hidden, 10); Bar.setMenuItemVisible(File, Hidden, false);"
             "Bar.addMenuItem(File, \"Open\", 11, \"ctrl o\"); Bar.addMenuItem(File, \"Quit\", 12);"
             "Bar.addMenuItem(Edit, \"-\", 20); Bar.addMenuItem(Edit, \"-grey\", 21);"
             "Bar.addMenuItem(Edit, Copy, 22, \"ctrl c\", 5);"
             "Bar.addMenuItem(Empty, Gone, 30); Bar.setMenuItemVisible(3, Gone, 0);");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mBar = dynamic_cast<GuiMenuBar*>(Sim::lookupObject("Bar"));
        // The tests read title bounds and click titles without drawing first, so one frame is
        // drawn here.
        frame();
    }
    void frame() {
        clearWindow();
        mCanvas->renderScreen(false);
    }
    std::string log() { return eval("return $menuLog;"); }
    // The middle of a drop-down row in canvas coordinates.
    Point2I rowPoint(S32 row) {
        // Needs an open drop-down, since the text list is null otherwise. Rows are taken as 15
        // pixels tall: row 1 gives y = 22, inside 15 to 29.
        return mBar->getTextList()->toCanvasPoint(Point2I(20, row * 15 + 7));
    }

    GuiCanvas* mCanvas = nullptr;
    GuiMenuBar* mBar = nullptr;
};

} // namespace

TEST_F(MenuBarTest, TitlesAreLaidOutAndHiddenMenusTakeNoRoom) {
    // Four 10-pixel characters plus 12 pixels of padding make 52, so the next title starts at x =
    // 52.
    EXPECT_EQ(mBar->findMenu("File")->bounds, RectI(0, 1, 52, 18));
    EXPECT_EQ(mBar->findMenu("edit")->bounds, RectI(52, 1, 52, 18));
    // A number given as the name finds the menu by its id.
    EXPECT_EQ(mBar->findMenu("3")->text, "Empty");
    eval("Bar.setMenuVisible(File, false);");
    frame();
    EXPECT_EQ(mBar->findMenu("Edit")->bounds.point.x, 0);
    CapturedLog captured;
    // Four refused calls: a menu name and an item text that begin with a digit, an unknown menu
    // and an unknown item. Each must log its message exactly once.
    eval("Bar.addMenu(\"9lives\", 4); Bar.addMenuItem(Nowhere, Thing, 5);"
         "Bar.setMenuItemText(Edit, Copy, \"2copy\"); Bar.removeMenuItem(Edit, Paste);");
    EXPECT_EQ(captured.containing("Cannot add menu 9lives (id = 4).").size(), 1u);
    EXPECT_EQ(captured.containing("Cannot find menu Nowhere for addMenuItem.").size(), 1u);
    EXPECT_EQ(captured.containing("Cannot name menu item Copy to 2copy.").size(), 1u);
    EXPECT_EQ(captured.containing("Cannot find menu item Paste for removeMenuItem.").size(), 1u);
}

TEST_F(MenuBarTest, APressOpensTheVisibleItemsAndARowPicksIt) {
    CanvasInput input(mCanvas);
    input.click(Point2I(20, 10));
    ASSERT_NE(mBar->getTextList(), nullptr);
    EXPECT_EQ(mBar->getTextList()->rowCount(), 2u);
    // The title ends at y = 1 + 18 = 19, and the first row starts 5 pixels below that.
    EXPECT_EQ(mBar->getTextList()->toCanvasPoint(Point2I(0, 0)), Point2I(3, 1 + 18 + 2 + 3));
    EXPECT_EQ(mBar->getTextList()->entryAt(0).text, "\x01\tOpen\tctrl o");
    input.click(rowPoint(1)); // the hidden item takes no row: this is Quit
    EXPECT_EQ(mBar->getTextList(), nullptr);
    EXPECT_EQ(log(), "menu 1 File;item 12 Quit;");
    EXPECT_EQ(mBar->getOpenMenu(), nullptr);
    // A menu without visible items is selected but opens nothing.
    eval("$menuLog = \"\";");
    // The third title starts after two of 52 pixels, at x = 104.
    input.click(Point2I(104 + 20, 10));
    EXPECT_EQ(log(), "menu 3 Empty;");
    EXPECT_EQ(mBar->getTextList(), nullptr);
    EXPECT_EQ(mBar->getOpenMenu(), nullptr);
}

TEST_F(MenuBarTest, DisabledRowsCountButDoNotFireAndEscapeCancels) {
    CanvasInput input(mCanvas);
    input.click(Point2I(52 + 20, 10));
    ASSERT_NE(mBar->getTextList(), nullptr);
    // A dash followed by more text makes a disabled row; a lone dash makes the separator.
    EXPECT_FALSE(mBar->getTextList()->entryAt(1).active);
    input.click(rowPoint(1));
    EXPECT_EQ(log(), "menu 2 Edit;");
    input.click(Point2I(52 + 20, 10));
    // Separator and disabled row both keep their places, so Copy is row 2.
    input.click(rowPoint(2));
    EXPECT_EQ(log(), "menu 2 Edit;menu 2 Edit;item 22 Copy;");
    input.click(Point2I(52 + 20, 10));
    // Escape is consumed and closes the list; the log gains only the entry from the press that
    // opened it.
    EXPECT_TRUE(input.key(InputEvent::KeyEscape));
    EXPECT_EQ(mBar->getTextList(), nullptr);
    EXPECT_EQ(log(), "menu 2 Edit;menu 2 Edit;item 22 Copy;menu 2 Edit;");
    // A press beside the drop-down closes it with nothing chosen.
    input.click(Point2I(52 + 20, 10));
    input.click(Point2I(300, 200));
    EXPECT_EQ(mBar->getTextList(), nullptr);
}

TEST_F(MenuBarTest, CheckGroupsUncheckOnlyTheirOwnMembers) {
    // Copy and Left share group 5 while Free has none. Left is checked last, by its id, so Copy
    // loses its mark (index -1) and Free keeps its own (index 0).
    eval("Bar.addMenuItem(Edit, Left, 23, \"\", 5); Bar.addMenuItem(Edit, Free, 24);"
         "Bar.setMenuItemChecked(Edit, Free, true); Bar.setMenuItemChecked(Edit, Copy, true);"
         "Bar.setMenuItemChecked(Edit, 23, true);");
    GuiMenuBar::Menu* edit = mBar->findMenu("Edit");
    EXPECT_EQ(GuiMenuBar::findItem(*edit, "Copy")->bitmapIndex, -1);
    EXPECT_EQ(GuiMenuBar::findItem(*edit, "Left")->bitmapIndex, 0);
    EXPECT_EQ(GuiMenuBar::findItem(*edit, "Free")->bitmapIndex, 0);
    eval("Bar.setMenuItemChecked(Edit, Free, 0);");
    EXPECT_EQ(GuiMenuBar::findItem(*edit, "Free")->bitmapIndex, -1);
}

TEST_F(MenuBarTest, AcceleratorsFireTheirItemUnlessTheMenuIsHidden) {
    CanvasInput input(mCanvas);
    // Counts on letter key codes being consecutive: 'o' is KeyA + 14. No drop-down is open, yet
    // both callbacks run, menu first.
    EXPECT_TRUE(input.key(InputEvent::KeyA + ('o' - 'a'), InputEvent::LControl));
    EXPECT_EQ(log(), "menu 1 File;item 11 Open;");
    eval("$menuLog = \"\"; Bar.setMenuVisible(Edit, false);");
    // The key is still consumed although the hidden menu's item does not fire.
    EXPECT_TRUE(input.key(InputEvent::KeyA + ('c' - 'a'), InputEvent::LControl));
    EXPECT_EQ(log(), "");
}

TEST_F(MenuBarTest, TheSeparatorIsAGreyLineOverAWhiteOne) {
    CanvasInput input(mCanvas);
    input.click(Point2I(52 + 20, 10));
    ASSERT_NE(mBar->getTextList(), nullptr);
    // The click only opens the drop-down; it must be drawn before its pixels are read.
    frame();
    WindowPixels pixels;
    const Point2I row = mBar->getTextList()->toCanvasPoint(Point2I(10, 0));
    // With the 15-pixel rows rowPoint assumes, half is 7: grey at offset 7, white at 8.
    const S32 half = mBar->getTextList()->getCellSize().y / 2;
    EXPECT_EQ(pixels.at(row.x, row.y + half), ColorI(128, 128, 128, 255));
    EXPECT_EQ(pixels.at(row.x, row.y + half + 1), ColorI(255, 255, 255, 255));
    // The bar's strip and a title.
    EXPECT_EQ(pixels.at(300, 10), ColorI(0, 0, 90, 255));
    // Title text starts 6 pixels in, half the 12 of padding, so x = 11 falls in the middle of the
    // first glyph.
    EXPECT_EQ(pixels.at(6 + 5, 1 + 4 + 5), ColorI(255, 255, 255, 255));
}
