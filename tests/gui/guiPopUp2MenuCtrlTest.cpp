// GuiPopUp2MenuCtrl through the canvas on Mesa: the skinned and the plain closed look, the
// list opening in a window frame, picking with either button, the background's close, the
// list kept below the control with allowOffscreen, and no opening while inactive.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiPopUp2MenuCtrl.h"
#include "gui/guiPopUpMenuCtrl.h"
#include "gui/guiScrollCtrl.h"
#include "gui/guiWindowCtrl.h"
#include "platform/inputEvent.h"
#include "support/capturedLog.h"

#include <string>
#include <vector>

namespace {

// Runs the framed pop-up list through a 320 by 240 canvas: a script-built control is opened,
// picked from, cancelled and drawn. SetUp writes the font and the frame picture, then makes the
// profiles, controls and script callbacks that use them. The callbacks append to $popLog and the
// control's command counts in $popCommands, so tests can check the order and number of events.
// Geometry is read by walking up from the text list to its window, and drawing is compared one row
// of pixels at a time.
class PopUp2Test : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        std::vector<RectI> cells;
        // One 4 by 4 cell for each window element, 5 pixels apart from row 1 on, so separator
        // pixels surround it: cell 2 covers columns 10 to 13.
        for (S32 i = 0; i < GuiWindowCtrl::ElementCount; ++i) {
            cells.push_back(RectI(i * 5, 1, 4, 4));
        }
        writeBitmapArray("art/frame.png", GuiWindowCtrl::ElementCount * 5, 6, cells);
        mCanvas = makeCanvas(320, 240);
        // The order inside the script matters, as FrameLook copies PopLook and Chooser names both.
        // PopLook has no bitmap, which the failing frame and the plain look below depend on.
        eval("new GuiControlProfile(PopLook) { fontType = \"Test\"; fontSize = 12;"
             "  fontColor = \"255 255 255 255\"; fillColor = \"0 0 90 255\"; opaque = true;"
             "  canKeyFocus = true; };"
             "new GuiControlProfile(FrameLook : PopLook) { bitmap = \"art/frame\"; };"
             "new GuiControl(Holder) { extent = \"320 240\"; };"
             "new GuiPopUp2MenuCtrl(Chooser) { profile = PopLook; position = \"10 10\";"
             "  extent = \"100 20\"; variable = \"$chosenId\"; winProfile = FrameLook;"
             "  scrollProfile = PopLook; command = \"$popCommands++;\"; }; Holder.add(Chooser);"
             "$popLog = \"\"; $popCommands = 0;"
             "function Chooser::onSelect(%this, %id, %text) {"
             "  $popLog = $popLog @ \"select \" @ %id @ \" \" @ %text @ \";\"; }"
             "function Chooser::onCancel(%this) { $popLog = $popLog @ \"cancel;\"; }");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mPopUp = dynamic_cast<GuiPopUp2MenuCtrl*>(Sim::lookupObject("Chooser"));
        ASSERT_NE(mPopUp, nullptr);
    }
    std::string log() { return eval("return $popLog;"); }
    void addRows(S32 count) {
        for (S32 i = 0; i < count; ++i) {
            eval("Chooser.add(row" + std::to_string(i) + ", " + std::to_string(i + 1) + ");");
        }
    }
    // Gives null when there is no list, or when a parent on the way up is missing or is not a
    // window.
    GuiWindowCtrl* window() {
        GuiPopUpTextListCtrl* list = mPopUp->getTextList();
        GuiControl* scroll = list ? list->getParent() : nullptr;
        return scroll ? dynamic_cast<GuiWindowCtrl*>(scroll->getParent()) : nullptr;
    }
    std::vector<ColorI> row(GuiControl* control, S32 y) {
        clearWindow();
        mCanvas->renderScreen(false);
        WindowPixels pixels;
        std::vector<ColorI> colors;
        for (S32 x = 0; x < control->getExtent().x; ++x) {
            const Point2I at = control->toCanvasPoint(Point2I(x, y));
            colors.push_back(pixels.at(at.x, at.y));
        }
        return colors;
    }

    GuiCanvas* mCanvas = nullptr;
    GuiPopUp2MenuCtrl* mPopUp = nullptr;
};

} // namespace

TEST_F(PopUp2Test, TheListOpensInAWindowFrameAndEitherButtonPicksARow) {
    eval("Chooser.add(one, 10); Chooser.add(two, 20); Chooser.add(three, 30);");
    CanvasInput input(mCanvas);
    input.click(Point2I(50, 20));
    ASSERT_TRUE(mPopUp->isOpen());
    GuiWindowCtrl* frame = window();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getProfile(), Sim::lookupObject("FrameLook"));
    EXPECT_EQ(dynamic_cast<GuiPopUp2BackgroundCtrl*>(frame->getParent()) != nullptr, true);
    // The control covers y 10 to 29, so the frame starts at 30. It is 3 * 15 + 2 = 47 pixels high,
    // and the scroll control 2 pixels inside it is left with 96 by 43.
    EXPECT_EQ(frame->getPosition(), Point2I(10, 30));
    EXPECT_EQ(frame->getExtent(), Point2I(100, 3 * 15 + 2));
    GuiPopUpTextListCtrl* list = mPopUp->getTextList();
    EXPECT_EQ(dynamic_cast<GuiPopUp2TextListCtrl*>(list) != nullptr, true);
    GuiControl* scroll = list->getParent();
    EXPECT_EQ(scroll->getProfile(), Sim::lookupObject("PopLook"));
    EXPECT_EQ(scroll->getPosition(), Point2I(2, 2));
    EXPECT_EQ(scroll->getExtent(), Point2I(100 - 4, 3 * 15 + 2 - 4));
    // Local y 18 lies in the second row, so the pick is two. Its text becomes the control's value,
    // while the bound variable receives the id 20.
    input.click(list->toCanvasPoint(Point2I(5, 15 + 3)), 1); // right button
    EXPECT_FALSE(mPopUp->isOpen());
    EXPECT_EQ(eval("return Chooser.getText() SPC Chooser.getValue() SPC $chosenId;"),
              "two two 20");
    EXPECT_EQ(log(), "select 20 two;");
    EXPECT_EQ(evalInt("return $popCommands;"), 1);
    // The background's close cancels without a log line.
    eval("Chooser.forceOnAction();");
    ASSERT_TRUE(mPopUp->isOpen());
    CapturedLog captured;
    eval("$b = " + std::to_string(window()->getParent()->getId()) + "; $b.close();");
    EXPECT_FALSE(mPopUp->isOpen());
    EXPECT_TRUE(captured.containing("close").empty());
    EXPECT_EQ(log(), "select 20 two;cancel;");
    EXPECT_EQ(eval("return Chooser.getText();"), "two");
}

TEST_F(PopUp2Test, WithAllowOffscreenTheListAlwaysOpensDownwards) {
    struct Case {
        S32 rows;
        S32 height; // of the window
    };
    // Below a control at y 200 of a 240-high canvas lies 215 pixels "room".
    for (const Case& c : {Case{3, 3 * 15 + 2}, Case{20, 240 - 20 - 5}}) {
        // Three rows need 47 pixels and from y 220 run past the canvas bottom at 240, yet the
        // window is neither moved nor cut. Twenty rows would need 302 and are cut to 215. Clearing
        // first keeps the last case's rows out of the count.
        eval("Chooser.clear(); Chooser.position = \"10 200\"; Chooser.allowOffscreen = true;");
        addRows(c.rows);
        eval("Chooser.forceOnAction();");
        GuiWindowCtrl* frame = window();
        ASSERT_NE(frame, nullptr) << c.rows;
        EXPECT_EQ(frame->getPosition(), Point2I(10, 220)) << c.rows;
        EXPECT_EQ(frame->getExtent(), Point2I(100, c.height)) << c.rows;
        eval("Chooser.forceClose();");
    }
    // Without it the same long list goes above the control.
    eval("Chooser.allowOffscreen = false; Chooser.forceOnAction();");
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->getPosition(), Point2I(10, 4));
}

// A script's forceOnAction respects the inactive state too. The click afterwards shows that the
// same control opens once it is active again.
TEST_F(PopUp2Test, AnInactiveControlDoesNotOpen) {
    addRows(2);
    mPopUp->setActive(false);
    eval("Chooser.forceOnAction();");
    EXPECT_FALSE(mPopUp->isOpen());
    mPopUp->setActive(true);
    CanvasInput input(mCanvas);
    input.click(Point2I(50, 20));
    EXPECT_TRUE(mPopUp->isOpen());
}

// PopLook has no bitmap to cut frame pieces from, so a window using it cannot wake. The failed
// opening must leave no list behind, and a later one with FrameLook has to work.
TEST_F(PopUp2Test, AFrameThatFailsToWakeLeavesTheControlClosed) {
    addRows(2);
    eval("Chooser.winProfile = PopLook; Chooser.forceOnAction();");
    EXPECT_FALSE(mPopUp->isOpen());
    EXPECT_EQ(mPopUp->getTextList(), nullptr);
    eval("Chooser.winProfile = FrameLook; Chooser.forceOnAction();");
    EXPECT_TRUE(mPopUp->isOpen());
}

TEST_F(PopUp2Test, WithoutABitmapItDrawsLikeThePlainPopUpAndWithOneItWearsTheSkin) {
    eval("new GuiPopUpMenuCtrl(Plain) { profile = PopLook; position = \"10 100\";"
         "  extent = \"100 20\"; }; Holder.add(Plain); Plain.setText(ab); Chooser.setText(ab);");
    GuiControl* plain = dynamic_cast<GuiControl*>(Sim::lookupObject("Plain"));
    for (S32 y : {0, 5, 10, 19}) {
        EXPECT_EQ(row(mPopUp, y), row(plain, y)) << y;
    }
    std::vector<RectI> cells;
    std::vector<ColorI> colors;
    // The red value 60 * group + 20 * slice differs for each cell, so one pixel tells which cell
    // was drawn: group 3, slice 1 gives 200. The highest value, 220, still fits a U8.
    for (S32 group = 0; group < 4; ++group) {
        for (S32 slice = 0; slice < 3; ++slice) {
            cells.push_back(RectI(slice * 7, 1 + group * 12, 6, 10));
            colors.push_back(ColorI(U8(60 * group + 20 * slice), 200, 100, 255));
        }
    }
    writeBitmapArray("art/skin.png", 21, 49, cells, colors);
    eval("new GuiControlProfile(SkinLook : PopLook) { bitmap = \"art/skin\"; };"
         "Chooser.setProfile(SkinLook);");
    // The skin sets the height: the control shrinks from 20 pixels to the 10 of a slice, and row 8
    // is still inside it.
    EXPECT_EQ(mPopUp->getExtent(), Point2I(100, 10));
    const std::vector<ColorI> skinned = row(mPopUp, 8);
    const U8 group = U8(60 * mPopUp->stateGroup());
    // With slices 6 wide, x 2 falls in the left one and x 98 in the right one, which starts at 94.
    // The middle slice has to be spread between them to reach x 50.
    EXPECT_EQ(skinned[2], ColorI(group, 200, 100, 255));
    EXPECT_EQ(skinned[50], ColorI(U8(group + 20), 200, 100, 255));
    EXPECT_EQ(skinned[98], ColorI(U8(group + 40), 200, 100, 255));
    mPopUp->setActive(false);
    // An inactive control uses group 3, whose left slice has red 60 * 3 = 180.
    EXPECT_EQ(row(mPopUp, 8)[2], ColorI(180, 200, 100, 255));
}
