// GuiSliderCtrl and GuiProgressCtrl: values clamped and placed, dragging through the canvas
// with tick and preferred-value snapping, the commands each change runs, the track and its
// tick marks drawn on Mesa, and the progress bar following its value and variable.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiProgressCtrl.h"
#include "gui/guiSliderCtrl.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <string>

namespace {

class ValueSliderTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        eval("new GuiControlProfile(SliderLook) { fillColor = \"200 0 0 255\"; opaque = true; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };"
             "new GuiSliderCtrl(Knob) { profile = SliderLook; position = \"10 10\";"
             "  extent = \"200 20\"; altCommand = \"$knobAlt++;\"; command = \"$knobReleased++;\"; };"
             "Holder.add(Knob); $knobAlt = 0; $knobReleased = 0;");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mSlider = dynamic_cast<GuiSliderCtrl*>(Sim::lookupObject("Knob"));
    }
    // Presses at the first x of the slider, drags to the second with the modifier, releases.
    void drag(S32 fromX, S32 toX, U8 modifier) {
        const Point2I from = mSlider->toCanvasPoint(Point2I(fromX, 10));
        const Point2I to = mSlider->toCanvasPoint(Point2I(toX, 10));
        InputEvent button;
        button.deviceType = InputEvent::MouseDevice;
        button.objType = InputEvent::ButtonObject;
        button.objInst = InputEvent::Button0;
        mCanvas->dispatchMousePosition(from.x, from.y, 0, 0);
        button.action = InputEvent::Make;
        mCanvas->dispatchInputEvent(button);
        mCanvas->dispatchMousePosition(to.x, to.y, modifier, 0);
        button.action = InputEvent::Break;
        mCanvas->dispatchInputEvent(button);
    }

    GuiCanvas* mCanvas = nullptr;
    GuiSliderCtrl* mSlider = nullptr;
};

} // namespace

TEST_F(ValueSliderTest, DraggingSnapsToTicksOrToPreferredValues) {
    struct Case {
        const char* setup;
        S32 toX;
        U8 modifier;
        F32 value;
    };
    // x maps to (x - 4) / 192 on this 200-pixel slider.
    const Case cases[] = {
        {"", 94, 0, 90.0f / 192.0f},
        {"", 94, InputEvent::LShift, 5.0f / 11.0f},                 // eleven equal steps
        {"Knob.ticks = 2;", 94, InputEvent::LShift, 90.0f / 192.0f}, // too few ticks to snap
        {"Knob.snapToDefaultRangeRatio = 0.1;", 94, 0, 0.5f},
        {"Knob.snapToDefaultRangeRatio = 0.1;", 85, 0, 81.0f / 192.0f},
        {"Knob.ticks = 1; Knob.snapToDefaultRangeRatio = 0.1;", 94, InputEvent::LShift, 0.5f},
        {"", 400, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + std::to_string(c.toX));
        eval(std::string("Knob.ticks = 10; Knob.snapToDefaultRangeRatio = 0;") + c.setup);
        drag(20, c.toX, c.modifier);
        EXPECT_NEAR(mSlider->getSliderValue(), c.value, 1e-5f);
    }
    EXPECT_GT(evalInt("return $knobAlt;"), 0);
    EXPECT_EQ(evalInt("return $knobReleased;"), 7);
}

TEST_F(ValueSliderTest, ScriptValuesClampWithoutTheAltCommandWhileSetRangeRunsIt) {
    eval("Knob.setValue(3); $knobBound = 0; Knob.variable = \"$knobBound\"; Knob.setValue(0.25);");
    EXPECT_EQ(evalInt("return $knobAlt;"), 0);
    EXPECT_FLOAT_EQ(stringToFloat(eval("return Knob.getValue();").c_str()), 0.25f);
    EXPECT_FLOAT_EQ(stringToFloat(eval("return $knobBound;").c_str()), 0.25f);
    // Travel 200 - (8 + 8) / 2 = 192: a quarter is 48, less half the thumb.
    EXPECT_EQ(mSlider->getThumb().point, Point2I(44, 0));
    eval("Knob.setRange(0.5, 2);");
    EXPECT_EQ(evalInt("return $knobAlt;"), 1);
    EXPECT_FLOAT_EQ(mSlider->getSliderValue(), 0.5f);
    // The range may run downward; values still clamp between its ends.
    eval("Knob.setRange(10, -10); Knob.setValue(-30);");
    EXPECT_FLOAT_EQ(mSlider->getSliderValue(), -10.0f);
}

TEST_F(ValueSliderTest, TheTrackShowsTwoMoreTickMarksThanTicksAndTheThumb) {
    LineCalls calls;
    clearWindow();
    mCanvas->renderScreen(false);
    // One track line and twelve marks.
    EXPECT_EQ(calls.lines.size(), 13u);
    WindowPixels pixels;
    // The thumb at 0.5: 96 - 4 + the start margin 4, 8 wide, over the middle.
    EXPECT_EQ(pixels.at(10 + 4 + 92 + 4, 10 + 10), ColorI(200, 0, 0, 255));
    eval("Knob.extent = \"20 200\"; Knob.displayValue = true;");
    clearWindow();
    mCanvas->renderScreen(false);
    EXPECT_EQ(eval("return Knob.displayValue;"), "0");
}

TEST_F(ValueSliderTest, TheProgressBarFillsItsFractionAndFollowsItsVariable) {
    eval("new GuiControlProfile(BarLook) { fillColor = \"0 200 0 255\"; };"
         "new GuiProgressCtrl(Bar) { profile = BarLook; position = \"10 50\";"
         "  extent = \"100 10\"; }; Holder.add(Bar);");
    struct Case {
        const char* value;
        const char* read;
        bool leftFilled;
        bool rightFilled;
    };
    const Case cases[] = {
        {"0.5", "0.500000", true, false},
        {"1.7", "1.000000", true, true},
        {"-3", "0.000000", false, false},
        {"lots", "0.000000", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        eval(std::string("Bar.setValue(\"") + c.value + "\");");
        EXPECT_EQ(eval("return Bar.getValue();"), c.read);
        clearWindow();
        mCanvas->renderScreen(false);
        WindowPixels pixels;
        EXPECT_EQ(pixels.at(10 + 10, 55) == ColorI(0, 200, 0, 255), c.leftFilled);
        EXPECT_EQ(pixels.at(10 + 90, 55) == ColorI(0, 200, 0, 255), c.rightFilled);
    }
    eval("$barLoaded = 0.75; Bar.variable = \"$barLoaded\";");
    clearWindow();
    mCanvas->renderScreen(false);
    EXPECT_EQ(eval("return Bar.getValue();"), "0.750000");
}
