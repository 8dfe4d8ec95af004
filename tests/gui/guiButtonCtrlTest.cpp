// The buttons through the canvas: pressing, dragging off and back, menu buttons, radio groups,
// toggles bound to a variable, keys and values; and drawn on Mesa: caption colours by state,
// the check box image by state, and bitmap buttons falling back to their normal picture.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiBitmapButtonCtrl.h"
#include "gui/guiButtonCtrl.h"
#include "gui/guiCheckBoxCtrl.h"
#include "gui/guiVariableWidthButtonCtrl.h"
#include "platform/inputEvent.h"

#include <string>

namespace {

// Drives button controls with simulated mouse and key input and checks their state, the script
// commands they run and the pixels they draw. The fixture makes a canvas whose content is Holder;
// add() puts a control there whose command appends its own name to $clicks, so clicks() shows both
// how many commands ran and in what order. CanvasInput sends its input to that same canvas, and
// pixelAt() draws a new frame for each look, so a test can step through the states and check the
// picture after each step.
class ButtonTest : public GuiGLTest {
protected:
    // The font is written before the profile that names it, and Holder is made before it is looked
    // up as the canvas's content. $clicks starts empty because the commands append to it.
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mCanvas = makeCanvas();
        // Entries 6, 7 and 8 of fontColors are the caption colours expected for mouse over,
        // pressed and inactive: green, red and grey. They differ from each other, from the white
        // default and from the dark blue fill, so a single pixel tells which one was drawn.
        eval("new GuiControlProfile(ButtonLook) { fontType = \"Test\"; fontSize = 12;"
             "  opaque = true; fillColor = \"0 0 80 255\"; canKeyFocus = true;"
             "  fontColor = \"255 255 255 255\"; fontColors[6] = \"0 255 0 255\";"
             "  fontColors[7] = \"255 0 0 255\"; fontColors[8] = \"90 90 90 255\"; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };"
             "$clicks = \"\";");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
    }
    // A control of the class under Holder at x, 10, 100 x 30, counting its clicks.
    template <class T> T* add(const char* className, const char* name, S32 x,
                              const std::string& fields = "") {
        // The extra fields follow the defaults, so a field given twice ends with the caller's
        // value, as with text or profile. Holder.add comes last, when the fields are already set.
        // For PushMe the command is $clicks = $clicks @ PushMe; so two clicks leave PushMePushMe.
        eval(std::string("new ") + className + "(" + name + ") { profile = ButtonLook;"
             " position = \"" + std::to_string(x) + " 10\"; extent = \"100 30\"; text = \"\";" +
             fields + " command = \"$clicks = $clicks @ " + name + ";\"; }; Holder.add(" +
             name + ");");
        return dynamic_cast<T*>(Sim::lookupObject(name));
    }
    std::string clicks() { return eval("return $clicks;"); }
    // For a button at 10 10 of 100 x 30 this gives 60 25: half the extent is 50 15, then the
    // control's place on the canvas is added.
    Point2I centre(GuiControl* control) {
        return control->toCanvasPoint(Point2I(control->getExtent().x / 2, control->getExtent().y / 2));
    }
    // The point counts from the control's own corner, not the canvas's. Clearing and drawing first
    // makes the pixel show the state at the time of the call, not an earlier frame.
    ColorI pixelAt(GuiControl* control, S32 x, S32 y) {
        clearWindow();
        mCanvas->renderScreen(false);
        WindowPixels pixels;
        const Point2I at = control->toCanvasPoint(Point2I(x, y));
        return pixels.at(at.x, at.y);
    }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

TEST_F(ButtonTest, APushButtonClicksOnlyWhenReleasedOverIt) {
    auto* button = add<GuiButtonCtrl>("GuiButtonCtrl", "PushMe", 10);
    CanvasInput input(mCanvas);
    input.moveTo(centre(button));
    input.press();
    EXPECT_TRUE(button->isDepressed());
    // 300 300 is outside the button, which spans 10 to 110 across and 10 to 40 down. The button
    // rises while the mouse is still held, and a release out here runs no command.
    input.moveTo(300, 300);
    EXPECT_FALSE(button->isDepressed());
    input.release();
    EXPECT_EQ(clicks(), "");
    input.moveTo(centre(button));
    input.press();
    // Dragging off does not end the press: coming back with the mouse still held depresses the
    // button again, and this release counts as a click.
    input.moveTo(300, 300);
    input.moveTo(centre(button));
    EXPECT_TRUE(button->isDepressed());
    input.release();
    EXPECT_EQ(clicks(), "PushMe");
    EXPECT_FALSE(button->isDepressed());
    EXPECT_TRUE(button->isMouseOver());
    eval("PushMe.performClick();");
    EXPECT_EQ(clicks(), "PushMePushMe");
}

TEST_F(ButtonTest, AMenuButtonClicksOnTheFirstPressAndReleasesOnTheNext) {
    auto* button = add<GuiButtonCtrl>("GuiButtonCtrl", "Menu", 10, "buttonType = MenuButton;");
    CanvasInput input(mCanvas);
    // The command runs on the first click and the button stays down after the mouse is released.
    // The second click raises it without running the command, so $clicks keeps one name.
    input.click(centre(button));
    EXPECT_EQ(clicks(), "Menu");
    EXPECT_TRUE(button->isDepressed());
    input.click(centre(button));
    EXPECT_EQ(clicks(), "Menu");
    EXPECT_FALSE(button->isDepressed());
}

TEST_F(ButtonTest, RadioGroupsTurnSiblingsOff) {
    GuiButtonBaseCtrl* radios[3];
    const char* names[] = {"R1", "R2", "R3"};
    for (S32 i = 0; i < 3; ++i) {
        // The radios stand at 10, 120 and 230 with a width of 100, so they do not overlap and a
        // click at a centre reaches just one.
        radios[i] = add<GuiRadioCtrl>("GuiRadioCtrl", names[i], 10 + 110 * i, "groupNum = 1;");
    }
    auto* push = add<GuiButtonCtrl>("GuiButtonCtrl", "ClearAll", 400, "groupNum = 1;");
    // Whatever these two calls leave on, the click on R2 has to clear it. Setting a value adds no
    // name to $clicks, so the final string starts with R2.
    eval("R1.setValue(true); R3.setValue(1);");
    CanvasInput input(mCanvas);
    input.click(centre(radios[1]));
    EXPECT_EQ(eval("return R1.getValue() @ R2.getValue() @ R3.getValue();"), "010");
    // Clicking a radio that is on leaves it on, yet its command runs again, hence R2 twice in the
    // final string.
    input.click(centre(radios[1]));
    EXPECT_EQ(eval("return R2.getValue();"), "1");
    input.click(centre(push));
    EXPECT_EQ(eval("return R1.getValue() @ R2.getValue() @ R3.getValue();"), "000");
    EXPECT_EQ(clicks(), "R2R2ClearAll");
}

TEST_F(ButtonTest, ATogglesVariableFlipsWithEachClickAndIsReadOnWake) {
    auto* box = add<GuiCheckBoxCtrl>("GuiCheckBoxCtrl", "Box", 10, "variable = \"$boxOn\";");
    CanvasInput input(mCanvas);
    input.click(centre(box));
    EXPECT_EQ(eval("return $boxOn SPC Box.getValue();"), "1 1");
    input.click(centre(box));
    EXPECT_EQ(eval("return $boxOn SPC Box.getValue();"), "0 0");
    // The box is off when the variable is written directly. Removing and adding it again puts it
    // to sleep and wakes it, and waking is when it takes the 1 from $boxOn.
    eval("$boxOn = 1; Holder.remove(Box); Holder.add(Box);");
    EXPECT_TRUE(box->isStateOn());
    // A value set is no click: no command, no "onAction".
    eval("$clicks = \"\"; Box.setValue(false); Box.setValue(\"TRUE\");");
    // The blank at the end is the last SPC followed by an empty $clicks.
    EXPECT_EQ(eval("return $boxOn SPC Box.getValue() SPC $clicks;"), "1 1 ");
}

TEST_F(ButtonTest, ReturnAndSpaceClickOnReleaseUnlessInactive) {
    auto* button = add<GuiButtonCtrl>("GuiButtonCtrl", "Keyed", 10);
    button->becomeFirstResponder(false);
    CanvasInput input(mCanvas);
    EXPECT_TRUE(input.keyMake(InputEvent::KeyReturn));
    EXPECT_TRUE(button->isDepressed());
    EXPECT_EQ(clicks(), "");
    EXPECT_TRUE(input.keyBreak(InputEvent::KeyReturn));
    EXPECT_EQ(clicks(), "Keyed");
    input.key(InputEvent::KeySpace);
    EXPECT_EQ(clicks(), "KeyedKeyed");
    // With Shift held, Space is not a click, so the count stays at two.
    input.key(InputEvent::KeySpace, InputEvent::LShift);
    EXPECT_EQ(clicks(), "KeyedKeyed");
    // The handlers are called directly here, past the canvas. An inactive button still reports
    // both keys as handled, but it neither goes down nor runs its command, and performClick is
    // refused as well.
    button->setActive(false);
    GuiEvent event;
    event.keyCode = InputEvent::KeyReturn;
    EXPECT_TRUE(button->onKeyDown(event));
    EXPECT_TRUE(button->onKeyUp(event));
    EXPECT_FALSE(button->isDepressed());
    eval("Keyed.performClick();");
    EXPECT_EQ(clicks(), "KeyedKeyed");
}

TEST_F(ButtonTest, TheCaptionColourFollowsTheState) {
    auto* button = add<GuiButtonCtrl>("GuiButtonCtrl", "Shown", 10, "text = \"W\";");
    // The test font's box for "W" covers x 0..9 and y 9..17 of the 30-pixel button.
    EXPECT_EQ(pixelAt(button, 50, 20), ColorI(0, 0, 80, 255));
    EXPECT_EQ(pixelAt(button, 4, 14), ColorI(255, 255, 255, 255));
    CanvasInput input(mCanvas);
    input.moveTo(centre(button));
    EXPECT_EQ(pixelAt(button, 4, 14), ColorI(0, 255, 0, 255));
    input.press();
    EXPECT_EQ(pixelAt(button, 5, 15), ColorI(255, 0, 0, 255));
    // The mouse leaves before the button is made inactive, so the grey is seen without mouse over
    // or a press in play.
    input.release();
    input.moveTo(300, 300);
    button->setActive(false);
    EXPECT_EQ(pixelAt(button, 4, 14), ColorI(90, 90, 90, 255));
}

TEST_F(ButtonTest, ACheckBoxShowsTheImageOfItsState) {
    std::vector<RectI> cells;
    std::vector<ColorI> colors;
    // Eight cells of 10 x 10, 11 pixels apart, each with its index times ten as red. Dividing a
    // drawn pixel's red by ten gives back the cell: 30 means cell 3.
    for (S32 i = 0; i < 8; ++i) {
        cells.push_back(RectI(11 * i, 1, 10, 10));
        colors.push_back(ColorI(U8(10 * i), 100, 200, 255));
    }
    writeBitmapArray("art/boxes.png", 90, 12, cells, colors);
    eval("new GuiControlProfile(BoxLook : ButtonLook) { bitmap = \"art/boxes\"; opaque = false; };");
    auto* box = add<GuiCheckBoxCtrl>("GuiCheckBoxCtrl", "Boxed", 10, "profile = BoxLook;");
    const auto image = [&] { return pixelAt(box, 5, 15).red / 10; };
    EXPECT_EQ(image(), 0);
    eval("Boxed.setValue(1);");
    EXPECT_EQ(image(), 1);
    CanvasInput input(mCanvas);
    // The expected cells come in pairs, off then on, for normal, mouse over, pressed and inactive.
    // The box is on here, so mouse over gives 2 + 1 = 3, pressed 4 + 1 = 5 and, further down,
    // inactive 6 + 1 = 7.
    input.moveTo(centre(box));
    EXPECT_EQ(image(), 3);
    input.press();
    EXPECT_EQ(image(), 5);
    input.release(); // a click: the box is off again
    EXPECT_FALSE(box->isStateOn());
    input.moveTo(300, 300);
    eval("Boxed.setValue(1);");
    box->setActive(false);
    EXPECT_EQ(image(), 7);
    // The box is still on and inactive, but asked with 4 it answers 1, the plain on image, instead
    // of 7.
    EXPECT_EQ(box->imageIndex(4), 1);
}

TEST_F(ButtonTest, ABitmapButtonFallsBackToItsNormalPicture) {
    writeBitmapArray("art/go_n.png", 20, 10, {RectI(0, 0, 20, 10)}, {ColorI(0, 200, 0, 255)});
    auto* button = add<GuiBitmapButtonCtrl>("GuiBitmapButtonCtrl", "Go", 10,
                                            "bitmap = \"art/go\"; text = \"W\";");
    // The picture is 20 x 10, yet 50 20 shows it, so it is spread over the whole button.
    EXPECT_EQ(pixelAt(button, 50, 20), ColorI(0, 200, 0, 255));
    CanvasInput input(mCanvas);
    input.moveTo(centre(button));
    input.press();
    EXPECT_TRUE(button->isDepressed());
    // No pressed picture was written, so the normal one stays. The point lies where the W would
    // be, which shows that the caption is not drawn unless asked for.
    EXPECT_EQ(pixelAt(button, 4, 14), ColorI(0, 200, 0, 255));
    input.release();
    // The mouse is still over the button after the release, so the caption appears in the mouse
    // over green.
    eval("Go.setDrawText(true);");
    EXPECT_EQ(pixelAt(button, 4, 14), ColorI(0, 255, 0, 255));
    // With no picture to load the pixel is black, not the profile's 0 0 80 fill.
    eval("Go.setDrawText(\"0\"); Go.setBitmap(\"art/none\");");
    EXPECT_EQ(pixelAt(button, 50, 20), ColorI(0, 0, 0, 255));
    EXPECT_TRUE(button->getNormalTexture().isNull());
}

TEST_F(ButtonTest, AVariableWidthButtonStretchesTheMiddleOfItsStateSlices) {
    std::vector<RectI> cells;
    std::vector<ColorI> colors;
    // Four groups of three slices, 6, 10 and 8 wide, with rows starting at 1, 13, 25 and 37. Red
    // is 60 * group + 20 * slice, so the last group reads 180, 200 and 220 and each slice can be
    // told from a single pixel.
    for (S32 group = 0; group < 4; ++group) {
        const S32 top = 1 + group * 12;
        cells.push_back(RectI(0, top, 6, 10));
        cells.push_back(RectI(7, top, 10, group == 0 ? 11 : 10));
        cells.push_back(RectI(18, top, 8, 10));
        for (S32 slice = 0; slice < 3; ++slice) {
            colors.push_back(ColorI(U8(60 * group + 20 * slice), 200, 100, 255));
        }
    }
    writeBitmapArray("art/slices.png", 27, 49, cells, colors);
    eval("new GuiControlProfile(SliceLook : ButtonLook) { bitmap = \"art/slices\"; };");
    auto* button = add<GuiButtonCtrl>("GuiVariableWidthButtonCtrl", "Wide", 10,
                                      "profile = SliceLook;");
    // The tallest of the first group's slices sets the height.
    EXPECT_EQ(button->getExtent(), Point2I(100, 11));
    const auto slice = [&](S32 x) { return pixelAt(button, x, 5).red; };
    EXPECT_EQ(slice(2), 0);
    EXPECT_EQ(slice(6 + 43), 20);  // the middle spans 100 - 6 - 8 = 86 pixels
    EXPECT_EQ(slice(6 + 85), 20);
    // The right slice starts at 100 - 8 = 92, so 94 is two pixels into it. When inactive the
    // button takes its slices from the last group, hence 180 and 200 below.
    EXPECT_EQ(slice(100 - 8 + 2), 40);
    button->setActive(false);
    EXPECT_EQ(slice(2), 180);
    EXPECT_EQ(slice(50), 200);
    // Fewer than twelve slices: the button does not wake and is deleted.
    eval("new GuiControlProfile(FewLook : ButtonLook) { bitmap = \"art/short2\"; };");
    writeBitmapArray("art/short2.png", 18, 10, {RectI(0, 1, 8, 8), RectI(9, 1, 8, 8)});
    eval("new GuiVariableWidthButtonCtrl(Narrow) { profile = FewLook; }; Holder.add(Narrow);");
    EXPECT_EQ(eval("return isObject(Narrow);"), "0");
}
