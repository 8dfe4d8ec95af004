// GuiColorPickerCtrl: the selector clamped per mode, the colour read back under it during the
// next frame on Mesa, the value in swatch and pattern modes, and the commands that pressing,
// dragging and releasing run through the canvas.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiColorPickerCtrl.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class ColorPickerTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        eval("new GuiControlProfile(PickerLook) { border = 0; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };"
             "new GuiColorPickerCtrl(Picker) { profile = PickerLook; position = \"20 30\"; };"
             "Holder.add(Picker); $pickCmd = 0; $pickAlt = 0;");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mPicker = dynamic_cast<GuiColorPickerCtrl*>(Sim::lookupObject("Picker"));
        ASSERT_NE(mPicker, nullptr);
    }
    void frame() {
        clearWindow();
        mCanvas->renderScreen(false);
    }
    // The picked colour as bytes, for comparing with what the window shows.
    ColorI picked() const { return mPicker->getPickColor().toColorI(); }

    GuiCanvas* mCanvas = nullptr;
    GuiColorPickerCtrl* mPicker = nullptr;
};

} // namespace

TEST_F(ColorPickerTest, ANewPickerHasItsDefaults) {
    EXPECT_EQ(eval("return Picker.extent;"), "140 30");
    EXPECT_EQ(eval("return Picker.DisplayMode;"), "Pallet");
    EXPECT_EQ(eval("return Picker.BaseColor;"), "1 0 1 1");
    EXPECT_EQ(eval("return Picker.getSelectorPos();"), "0 0");
    EXPECT_EQ(eval("return Picker.getValue();"), "1.000000 0.000000 1.000000 1.000000");
}

TEST_F(ColorPickerTest, TheSelectorClampsIntoTheRangeOfItsMode) {
    struct Case {
        const char* mode;
        const char* position;
        const char* stored;
    };
    const Case cases[] = {
        {"HorizColor", "-10 500", "1 28"}, {"Dropper", "-10 500", "0 29"},
        {"HorizColor", "500 -3", "137 1"}, {"Dropper", "500 -3", "139 0"},
        {"BlendColor", "40 12", "40 12"},  {"HorizColor", "junk", "1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.position);
        eval(std::string("Picker.DisplayMode = \"") + c.mode + "\"; Picker.setSelectorPos(\"" +
             c.position + "\");");
        EXPECT_EQ(eval("return Picker.getSelectorPos();"), c.stored);
    }
}

TEST_F(ColorPickerTest, ThePatternColourUnderTheSelectorIsReadDuringTheNextFrame) {
    eval("Picker.DisplayMode = \"HorizColor\"; Picker.setSelectorPos(\"5 5\");");
    EXPECT_EQ(eval("return Picker.PickColor;"), "0 0 0 1");
    frame();
    // The read pixel: column 20 + 5 + 1, row 30 + 5 of the window.
    WindowPixels pixels;
    const ColorI shown = pixels.at(26, 35);
    EXPECT_EQ(picked(), shown);
    // 5.5 of the first band's 23 pixels from magenta toward blue.
    EXPECT_NEAR(shown.red, 255 * 17.5 / 23, 4);
    EXPECT_EQ(shown.green, 0);
    EXPECT_EQ(shown.blue, 255);
    const ColorF& c = mPicker->getPickColor();
    char expected[128];
    std::snprintf(expected, sizeof(expected), "%f %f %f %f", double(c.red), double(c.green),
                  double(c.blue), double(c.alpha));
    EXPECT_EQ(eval("return Picker.getValue();"), expected);

    // Further right the strip has moved on through blue toward cyan.
    eval("Picker.setSelectorPos(\"40 5\");");
    frame();
    EXPECT_LT(picked().red, 60);
    EXPECT_GT(picked().blue, 200);
    EXPECT_GT(picked().green, 60);
}

TEST_F(ColorPickerTest, TheSwatchFillsWithTheBaseColourAndReadsNothing) {
    eval("Picker.setValue(\"0 0.5\"); Picker.setSelectorPos(\"30 10\");");
    EXPECT_EQ(eval("return Picker.BaseColor;"), "0 0.5 0 1");
    frame();
    WindowPixels pixels;
    EXPECT_EQ(pixels.at(60, 40), ColorF(0.0f, 0.5f, 0.0f, 1.0f).toColorI());
    EXPECT_EQ(eval("return Picker.PickColor;"), "0 0 0 1");
    EXPECT_EQ(eval("return Picker.getValue();"), "0.000000 0.500000 0.000000 1.000000");
}

TEST_F(ColorPickerTest, TheDropperReadsWhatWasDrawnBeneathIt) {
    eval("new GuiControlProfile(UnderLook) { opaque = true; fillColor = \"0 0 255 255\"; };"
         "new GuiControl(Under) { profile = UnderLook; position = \"20 30\"; extent = \"140 30\"; };"
         "Holder.add(Under); Holder.bringToFront(Under); Picker.DisplayMode = \"Dropper\";");
    CanvasInput input(mCanvas);
    input.moveTo(mPicker->toCanvasPoint(Point2I(50, 10)));
    EXPECT_EQ(eval("return Picker.getSelectorPos();"), "50 10");
    frame();
    EXPECT_EQ(picked(), ColorI(0, 0, 255, 255));
    // Released in dropper mode only the alternate command runs.
    eval("Picker.altCommand = \"$pickAlt++;\"; Picker.command = \"$pickCmd++;\";");
    input.press();
    input.release();
    EXPECT_EQ(evalInt("return $pickAlt;"), 1);
    EXPECT_EQ(evalInt("return $pickCmd;"), 0);
}

TEST_F(ColorPickerTest, DraggingRunsTheAltCommandUnlessActionOnMove) {
    eval("Picker.DisplayMode = \"BlendColor\"; Picker.altCommand = \"$pickAlt++;\";"
         "Picker.command = \"$pickCmd++;\";");
    CanvasInput input(mCanvas);
    // Moves along one axis only, so that each is one drag event.
    auto dragAcross = [&] {
        input.moveTo(mPicker->toCanvasPoint(Point2I(10, 10)));
        input.press();
        input.moveTo(mPicker->toCanvasPoint(Point2I(20, 10)));
        frame();
        input.moveTo(mPicker->toCanvasPoint(Point2I(30, 10)));
        frame();
        input.release();
    };
    dragAcross();
    EXPECT_EQ(eval("return Picker.getSelectorPos();"), "30 10");
    EXPECT_EQ(evalInt("return $pickAlt;"), 2);
    EXPECT_EQ(evalInt("return $pickCmd;"), 1);

    eval("$pickAlt = 0; $pickCmd = 0; Picker.ActionOnMove = true;");
    dragAcross();
    EXPECT_EQ(evalInt("return $pickAlt;"), 0);
    // One read-back per frame after a move, and the release.
    EXPECT_EQ(evalInt("return $pickCmd;"), 3);
    // Nothing pending: a further frame reads nothing and runs nothing.
    frame();
    EXPECT_EQ(evalInt("return $pickCmd;"), 3);
    eval("Picker.updateColor();");
    frame();
    EXPECT_EQ(evalInt("return $pickCmd;"), 4);
}

TEST_F(ColorPickerTest, SelectorLinesLeaveAGapAroundThePoint) {
    // The pattern area starts at 21 31 and is 139 x 29; the selector point S is 61 43.
    const ColorI white(255, 255, 255, 191);
    using Line = LineCalls::Line;
    struct Case {
        const char* mode;
        const char* position;
        std::vector<Line> lines;
    };
    const Case cases[] = {
        {"BlendColor", "40 12",
         {{white, {61, 31}, {61, 40}}, {white, {61, 45}, {61, 60}},
          {white, {21, 42}, {59, 42}}, {white, {63, 42}, {160, 42}}}},
        {"HorizColor", "40 12", {{white, {61, 31}, {61, 40}}, {white, {61, 45}, {61, 60}}}},
        {"VertAlpha", "40 12", {{white, {21, 42}, {59, 42}}, {white, {63, 42}, {160, 42}}}},
        // At the top of its range the upper part of the vertical line is left out.
        {"HorizAlpha", "40 1", {{white, {61, 34}, {61, 60}}}},
        {"Pallet", "40 12", {}},
        {"Dropper", "40 12", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.position);
        eval(std::string("Picker.DisplayMode = \"") + c.mode + "\"; Picker.setSelectorPos(\"" +
             c.position + "\");");
        LineCalls calls;
        frame();
        EXPECT_EQ(calls.lines, c.lines);
    }
    // The crossing pixel stays in the gap: it shows the pattern, not the lighter selector.
    eval("Picker.DisplayMode = \"BlendColor\"; Picker.BaseColor = \"0 0 0 1\";"
         "Picker.setSelectorPos(\"40 12\");");
    frame();
    WindowPixels pixels;
    EXPECT_LT(pixels.at(61, 42).red, 100);
    EXPECT_GT(pixels.at(61, 35).red, 150);
}
