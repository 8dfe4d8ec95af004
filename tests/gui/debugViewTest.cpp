// The debug overlay on Mesa: text slots stacked by font height, segments projected through
// "PlayGui", and the script methods' argument checks.
#include "guiGLSupport.h"

#include "guiTestColours.h"
#include "support/capturedLog.h"
#include "console/sim.h"
#include "gui/debugView.h"
#include "gui/guiTSControl.h"

namespace {

// A camera at the origin looking along +y with a quarter-turn field of view; draws nothing.
class EmptyView : public GuiTSCtrl {
public:
    // Needed so that the script in makeOverlay() can create this view under the name PlayGui.
    DECLARE_CONOBJECT(EmptyView, GuiTSCtrl);

    // The fixed camera makes the projected positions easy to compute by hand. Returning true tells
    // the caller that the query has been filled in.
    bool queryCamera(CameraQuery* query) override {
        query->nearPlane = 0.1f;
        query->farPlane = 100.0f;
        query->fov = 1.5707964f;
        query->cameraMatrix = Matrix44F();
        return true;
    }
    void drawWorld(const RectI&) override {}
};
IMPLEMENT_CONOBJECT(EmptyView);

// Provides a 320 by 240 canvas and a red 12-pixel font. Each test chooses in makeOverlay() whether
// the 3-D view that the overlay depends on exists.
class DebugViewTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mCanvas = makeCanvas(320, 240);
        eval("new GuiControlProfile(DebugLook) { fontType = \"Test\"; fontSize = 12;"
             "fontColor = \"255 0 0 255\"; };"
             "new GuiControl(Holder) { extent = \"320 240\"; };");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
    }

    // The overlay over the whole canvas, above the 3-D view when one is asked for.
    DebugView* makeOverlay(bool withView) {
        if (withView) {
            // The name matters, because the overlay looks for a control called PlayGui. It is
            // added before the overlay and so lies beneath it.
            eval("new EmptyView(PlayGui) { extent = \"320 240\"; }; Holder.add(PlayGui);");
        }
        eval("new DebugView(Overlay) { profile = DebugLook; extent = \"320 240\"; };"
             "Holder.add(Overlay);");
        return dynamic_cast<DebugView*>(Sim::lookupObject("Overlay"));
    }

    // The pixels are read after rendering and returned as a value, so a test can compare them at
    // leisure.
    WindowPixels frame() {
        clearWindow();
        mCanvas->renderScreen(false);
        return WindowPixels();
    }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

// Slots run from 0 to 63. Text for -1 and 64 must be ignored, and the loop over the other slots
// checks that it did not land elsewhere.
TEST_F(DebugViewTest, EachSlotStandsItsIndexInFontHeightsBelowTheTop) {
    DebugView* overlay = makeOverlay(true);
    eval("Overlay.setText(63, \"x\", \"0 0 1\");"
         "Overlay.setText(2, \"y\");"
         "Overlay.setText(64, \"z\");"
         "Overlay.setText(-1, \"z\");");
    EXPECT_STREQ(overlay->getLineText(63), "x");
    EXPECT_EQ(overlay->getLineColor(63).toColorI(), Blue);
    // Without a colour the slot takes the profile's font colour.
    EXPECT_EQ(overlay->getLineColor(2).toColorI(), Red);
    for (S32 i = 0; i < DebugView::LineCount; ++i) {
        if (i != 2 && i != 63) {
            EXPECT_STREQ(overlay->getLineText(i), "") << i;
        }
    }
    WindowPixels pixels = frame();
    // Slot 2 covers 24 to 35 pixels down and is sampled at 28. Slots 1 and 3 are empty, so the
    // same spot in each stays black.
    EXPECT_EQ(pixels.at(5, 2 * 12 + 4), Red);
    EXPECT_EQ(pixels.at(5, 1 * 12 + 4), Black);
    EXPECT_EQ(pixels.at(5, 3 * 12 + 4), Black);
}

TEST_F(DebugViewTest, TheLastSlotIsDrawnSixtyThreeFontHeightsDown) {
    // 63 x 12 pixels lies below the test window: the text quads show where the pen stood.
    DebugView* overlay = makeOverlay(true);
    eval("Overlay.setText(63, \"x\");");
    // The recorder has to exist before the overlay renders in order to catch its text quads.
    TextCalls calls;
    overlay->render(Point2I(0, 0), RectI(0, 0, 320, 240));
    ASSERT_EQ(calls.corners.size(), 1u);
    // The pen stands at 63 * 12 = 756, so the first corner must lie between 756 and 768.
    EXPECT_GE(calls.corners[0].y, 63.0f * 12.0f);
    EXPECT_LT(calls.corners[0].y, 64.0f * 12.0f);
}

TEST_F(DebugViewTest, ClearTextEmptiesOneSlotAllOrNone) {
    struct Case {
        const char* call;
        bool slot0Empty;
        bool slot5Empty;
    };
    // An index of -1 and a missing index both clear all slots, while 64 is out of range and clears
    // none.
    const Case cases[] = {
        {"Overlay.clearText(5);", false, true},
        {"Overlay.clearText(-1);", true, true},
        {"Overlay.clearText(64);", false, false},
        {"Overlay.clearText();", true, true},
    };
    DebugView* overlay = makeOverlay(true);
    for (const Case& c : cases) {
        // Both slots are filled again for each case, so that one clearing cannot hide the result
        // of the next.
        eval("Overlay.setText(0, \"a\", \"0 0 1\"); Overlay.setText(5, \"b\");");
        eval(c.call);
        EXPECT_EQ(overlay->getLineText(0)[0] == '\0', c.slot0Empty) << c.call;
        EXPECT_EQ(overlay->getLineText(5)[0] == '\0', c.slot5Empty) << c.call;
        // Colours stay.
        EXPECT_EQ(overlay->getLineColor(0).toColorI(), Blue) << c.call;
    }
}

// 300 characters go in and 255 remain, with nothing else put in place of the rest.
TEST_F(DebugViewTest, TextKeepsTheFirst255Characters) {
    DebugView* overlay = makeOverlay(true);
    const std::string longText(300, 'q');
    eval("Overlay.setText(1, \"" + longText + "\");");
    EXPECT_EQ(std::string(overlay->getLineText(1)), longText.substr(0, 255));
}

TEST_F(DebugViewTest, MalformedSegmentsAreReportedInOrderAndNotAdded) {
    struct Case {
        const char* call;
        const char* message;
    };
    // The points are checked before the colour and the start before the end. The first call is
    // wrong in all three arguments yet reports the start, and the second is also wrong in its
    // colour but reports the end.
    const Case cases[] = {
        {"Overlay.addLine(\"1 2\", \"1 2\", \"1 0\");", "addLine() - invalid start point."},
        {"Overlay.addLine(\"1 2 3\", \"x\", \"1 0\");", "addLine() - invalid end point."},
        {"Overlay.addLine(\"1 2 3\", \"1 2 3\", \"1 0\");", "addLine() - invalid color."},
    };
    DebugView* overlay = makeOverlay(true);
    for (const Case& c : cases) {
        CapturedLog log;
        eval(c.call);
        EXPECT_EQ(log.containing(c.message).size(), 1u) << c.call;
        EXPECT_TRUE(overlay->getSegments().empty()) << c.call;
    }
    // The colour is kept through 8 bits per channel.
    eval("Overlay.addLine(\"1 2 3\", \"4 5 6\", \"0.5 0 1\");");
    ASSERT_EQ(overlay->getSegments().size(), 1u);
    // 0.5 * 255 is 127.5, which is stored as 128, so the value read back is slightly above one
    // half. Alpha was not given and becomes 1.
    EXPECT_FLOAT_EQ(overlay->getSegments()[0].color.red, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(overlay->getSegments()[0].color.alpha, 1.0f);
    eval("Overlay.clearLines();");
    EXPECT_TRUE(overlay->getSegments().empty());
}

// A segment with one end behind the camera is dropped whole, not cut at the near plane.
TEST_F(DebugViewTest, SegmentsAreDrawnOnlyWhenBothEndsProject) {
    makeOverlay(true);
    // Ahead of the camera: from the centre to the right. Second one ends behind the camera.
    eval("Overlay.addLine(\"0 10 0\", \"5 10 0\", \"0 0 1\");"
         "Overlay.addLine(\"0 10 0\", \"0 -10 0\", \"1 0 0\");");
    LineCalls calls;
    frame();
    ASSERT_EQ(calls.lines.size(), 1u);
    EXPECT_EQ(calls.lines[0].color, Blue);
    EXPECT_NEAR(calls.lines[0].from.x, 160, 1);
    EXPECT_NEAR(calls.lines[0].from.y, 120, 1);
    // The end is 5 to the right at a distance of 10. With a quarter-turn view that is half of the
    // 160 pixels from the centre to the edge, 160 + 80 = 240.
    EXPECT_NEAR(calls.lines[0].to.x, 240, 1);
    EXPECT_NEAR(calls.lines[0].to.y, 120, 1);
}

// Slot 0 has text, yet without the 3-D view no quad is drawn. Two frames give two messages, so the
// report is repeated and not limited to the first failure.
TEST_F(DebugViewTest, WithoutPlayGuiNothingIsDrawnAndEveryFrameSaysSo) {
    makeOverlay(false);
    eval("Overlay.setText(0, \"a\"); new GuiControl(Child) { extent = \"8 8\"; };"
         "Overlay.add(Child);");
    CapturedLog log;
    TextCalls calls;
    frame();
    frame();
    EXPECT_TRUE(calls.corners.empty());
    EXPECT_EQ(log.containing("DebugView failed - unable to find TS ctrl.").size(), 2u);
}
