// GuiTextEditSliderCtrl: the clamped, formatted value, arrow clicks, the held-arrow repeat,
// outside drags and the arrow strip drawn on Mesa; GuiBubbleTextCtrl's pop-up opened and
// closed by clicks through the canvas.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "console/simEvent.h"
#include "gui/guiBubbleTextCtrl.h"
#include "gui/guiMLTextCtrl.h"
#include "gui/guiTextEditSliderCtrl.h"
#include "guiTestColours.h"
#include "platform/inputEvent.h"

#include <string>

namespace {

using Slider = GuiTextEditSliderCtrl;

// These two must equal fillColor and fontColor in SliderLook, since the strip test looks for them
// in the pixels.
const ColorI SliderFill(0, 0, 200, 255);
const ColorI LineColor(200, 0, 0, 255);

// Mouse events for the slider are built by at() and handed straight to its handlers, while the
// bubble is clicked through the canvas. The held-arrow repeat needs both Sim::advanceBy, which
// sets how long the arrow has been held, and stepRepeat, which the tests call once for each frame
// they stand for.
class SliderTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mCanvas = makeCanvas();
        eval("new GuiControlProfile(SliderLook) { fontType = \"Test\"; fontSize = 12;"
             "canKeyFocus = true; fontColor = \"200 0 0 255\"; fillColor = \"0 0 200 255\"; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
    }

    // A slider "Slider" at (100, 300) of 100 x 20, awake.
    Slider* makeSlider(const std::string& fields) {
        // The slider lies at x 100..199 and y 300..319; the click and drag points in the tests are
        // worked out from that.
        eval("new GuiTextEditSliderCtrl(Slider) { profile = SliderLook; position = \"100 300\";"
             "extent = \"100 20\";" + fields + "}; Holder.add(Slider);");
        return dynamic_cast<Slider*>(Sim::lookupObject("Slider"));
    }
    static GuiEvent at(S32 x, S32 y) {
        GuiEvent event;
        event.mousePoint = Point2I(x, y);
        return event;
    }
    static std::string text(Slider* slider) { return slider->getText(); }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

TEST_F(SliderTest, TextsAreReadClampedAndFormatted) {
    struct Case { const char* fields; const char* text; const char* shown; };
    // Text that is no number counts as 0 and is then clamped: 0 becomes 2 in the range 2..10 and
    // -1 in -5..-1. The default format shows two decimals.
    const Case cases[] = {
        {"range = \"0 10\";", "9.5", "9.50"},
        {"range = \"0 10\";", "12", "10.00"},
        {"range = \"0 10\";", "zebra", "0.00"},
        {"range = \"2 10\";", "zebra", "2.00"},
        {"range = \"-5 -1\";", "zebra", "-1.00"},
        {"range = \"0 100\"; format = \"%.0f%%\";", "42.4", "42%"},
        // A format that does not take exactly one number falls back to the default.
        {"range = \"0 10\"; format = \"%s%s\";", "3", "3.00"},
        {"range = \"0 10\"; format = \"%f %f\";", "3", "3.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fields) + c.text);
        Slider* slider = makeSlider(c.fields);
        eval(std::string("Slider.setValue(\"") + c.text + "\");");
        EXPECT_EQ(text(slider), c.shown);
        slider->deleteSelf();
    }
}

TEST_F(SliderTest, ArrowClicksStepAndStopAtTheRange) {
    Slider* slider = makeSlider("range = \"0 10\"; increment = 1; text = \"9.5\";");
    // The strip is the last 14 pixels; its upper half is the up arrow.
    const GuiEvent up = at(100 + 90, 305);
    const GuiEvent down = at(100 + 90, 315);
    slider->onMouseDown(up);
    EXPECT_EQ(slider->getArrowState(), Slider::UpArrowHeld);
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), slider);
    // The slider holds the mouse from press to release. 9.5 + 1 would be 10.5, so the value stops
    // at 10, and a further click leaves it there.
    slider->onMouseUp(up);
    EXPECT_EQ(text(slider), "10.00");
    slider->onMouseDown(up);
    slider->onMouseUp(up);
    EXPECT_EQ(text(slider), "10.00");
    slider->onMouseDown(down);
    slider->onMouseUp(down);
    EXPECT_EQ(text(slider), "9.00");
    EXPECT_EQ(slider->getArrowState(), Slider::Idle);
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), nullptr);
}

TEST_F(SliderTest, AHeldArrowRepeatsAfter750MsFasterEach750Ms) {
    // The range is wide enough that no step in this test is swallowed by clamping.
    Slider* slider = makeSlider("range = \"-1000 1000\"; increment = 1; text = \"0\";");
    slider->onMouseDown(at(100 + 90, 315));
    // The press itself makes the first step; the repeats come on top of it.
    EXPECT_EQ(text(slider), "-1.00");
    // Nothing more during the first 750 ms.
    for (S32 frame = 0; frame < 20; ++frame) {
        Sim::advanceBy(32);
        slider->stepRepeat();
    }
    EXPECT_EQ(text(slider), "-1.00");
    // Adds 120 ms, which brings the held time to 760 ms, just past the first mark.
    Sim::advanceBy(750 - 20 * 32 + 10);
    // From 750 ms the rate is 0.15: a step every 7 frames.
    S32 steps = 0;
    // The rate adds up frame by frame until it passes 1: 7 x 0.15 = 1.05, so 21 frames give three
    // steps.
    for (S32 frame = 0; frame < 21; ++frame) {
        const std::string before = text(slider);
        slider->stepRepeat();
        steps += text(slider) != before ? 1 : 0;
    }
    EXPECT_EQ(steps, 3);
    // After 5 x 750 ms the rate reaches 0.75; never more than a step per frame.
    Sim::advanceBy(4 * 750);
    steps = 0;
    for (S32 frame = 0; frame < 20; ++frame) {
        const std::string before = text(slider);
        slider->stepRepeat();
        steps += text(slider) != before ? 1 : 0;
    }
    EXPECT_EQ(steps, 15);
    slider->onMouseUp(at(100 + 90, 315));
}

TEST_F(SliderTest, DraggingOutsideSetsTheRateByTheDistance) {
    Slider* slider = makeSlider("range = \"0 100\"; text = \"50\";");
    struct Case { S32 y; F32 rate; S32 state; };
    // The rate here is the distance outside the slider divided by 100, at most 1, positive above
    // and negative below. In the last case the mouse is back inside: the state turns idle, and the
    // old rate stays in place.
    const Case cases[] = {
        {250, 0.5f, Slider::DraggingOutside},  // 50 above a top 300 below the canvas top
        {200, 1.0f, Slider::DraggingOutside},  // 100 above
        {50, 1.0f, Slider::DraggingOutside},   // beyond: clamped
        {370, -0.5f, Slider::DraggingOutside}, // 50 below the bottom at 320
        {310, -0.5f, Slider::Idle},            // inside: the text selection takes it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        slider->onMouseDragged(at(150, c.y));
        EXPECT_FLOAT_EQ(slider->getRate(), c.rate);
        EXPECT_EQ(slider->getArrowState(), c.state);
    }
    // At rate 0.5 a step every second frame.
    slider->onMouseDragged(at(150, 250));
    for (S32 frame = 0; frame < 4; ++frame) {
        slider->stepRepeat();
    }
    // Four frames at 0.5 make two steps of 1, from 50 to 52.
    EXPECT_EQ(text(slider), "52.00");
    eval("$released = 0; Slider.command = \"$released = $ThisControl;\";");
    // The cursor is moved off the slider, and the release must still run the command with the
    // slider as $ThisControl.
    mCanvas->setCursorPoint(Point2I(10, 10));
    slider->onMouseUp(at(150, 250));
    EXPECT_EQ(eval("return $released;"), std::to_string(slider->getId()));
}

TEST_F(SliderTest, TheArrowStripIsDrawnAtTheRightEdge) {
    // Inside the 320 x 240 window.
    makeSlider("text = \"0\";")->resize(Point2I(100, 100), Point2I(100, 20));
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels pixels;
    // The strip starts at x 186. Samples near two opposite corners show the fill, x0 is its left
    // edge line, and y 110 is the line between the arrows.
    const S32 x0 = 100 + 100 - 14;
    EXPECT_EQ(pixels.at(x0 + 1, 101), SliderFill);
    EXPECT_EQ(pixels.at(x0 + 12, 118), SliderFill);
    EXPECT_EQ(pixels.at(x0, 105), LineColor);
    EXPECT_EQ(pixels.at(x0 + 5, 110), LineColor);
    // The triangles' middles are black.
    EXPECT_EQ(pixels.at(x0 + 7, 106), Black);
    EXPECT_EQ(pixels.at(x0 + 7, 114), Black);
}

TEST_F(SliderTest, ABubbleOpensAPopupAtTheMouseAndTheNextClickClosesIt) {
    eval("new GuiControlProfile(GuiBubbleTextProfile) { fontType = \"Test\"; fontSize = 12; };"
         "new GuiBubbleTextCtrl(Bubble) { profile = SliderLook; position = \"10 10\";"
         "extent = \"100 20\"; text = \"said <b>this</b>\"; }; Holder.add(Bubble);");
    auto* bubble = dynamic_cast<GuiBubbleTextCtrl*>(Sim::lookupObject("Bubble"));
    const auto pressAndRelease = [this](S32 x, S32 y) {
        // The press event carries no position, so the canvas's cursor point decides where the
        // click lands.
        mCanvas->setCursorPoint(Point2I(x, y));
        InputEvent press;
        press.deviceType = InputEvent::MouseDevice;
        press.objType = InputEvent::ButtonObject;
        press.objInst = InputEvent::Button0;
        press.action = InputEvent::Make;
        mCanvas->dispatchInputEvent(press);
        press.action = InputEvent::Break;
        mCanvas->dispatchInputEvent(press);
    };
    pressAndRelease(20, 15);
    ASSERT_TRUE(bubble->isPopupShown());
    GuiControl* dialog = bubble->getPopupDialog();
    GuiControl* frame = bubble->getPopupFrame();
    GuiMLTextCtrl* text = bubble->getPopupText();
    ASSERT_TRUE(dialog && frame && text);
    // The canvas holds the content and the pop-up's dialog.
    EXPECT_EQ(mCanvas->size(), 2u);
    EXPECT_EQ(dialog->getParent(), mCanvas);
    // The frame's corner is at the click, and the text keeps 2 pixels free on each side: 300 - 4 =
    // 296 and 55 - 4 = 51.
    EXPECT_EQ(frame->getBounds(), RectI(20, 15, 300, 55));
    EXPECT_EQ(text->getBounds(), RectI(2, 2, 296, 51));
    EXPECT_EQ(eval("return " + std::to_string(text->getId()) + ".getText();"), "said <b>this</b>");
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), bubble);
    // The ids are noted while the objects live. After closing, the pointers must not be used, but
    // an id can still be looked up and gives null.
    const SimObjectId ids[] = {dialog->getId(), frame->getId(), text->getId()};

    // Past the canvas edge it still opens at the mouse.
    pressAndRelease(600, 400);
    EXPECT_FALSE(bubble->isPopupShown());
    for (SimObjectId id : ids) {
        EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    }
    EXPECT_EQ(mCanvas->size(), 1u);
    pressAndRelease(20, 15);
    ASSERT_TRUE(bubble->isPopupShown());
    EXPECT_EQ(bubble->getPopupFrame()->getBounds(), RectI(20, 15, 300, 55));
    // The bubble is deleted with its pop-up open, and the dialog must leave the canvas with it.
    bubble->deleteSelf();
    EXPECT_EQ(mCanvas->size(), 1u);
}
