// Drawing on Mesa: the profile's borders and boxes as recorded lines, justified and turned
// text placed as recorded quads, and whole canvas frames read back.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiBorders.h"
#include "guiTestColours.h"
#include "platform/platformVideo.h"

namespace {

// Draws profile borders, raised boxes, justified text and canvas frames, and compares what was
// drawn with expected lines, text corners or pixels. Profiles and controls are mostly made by
// script and fetched by name. A recorder object then stands in scope around the draw calls and is
// compared afterwards. The canvas tests go through renderScreen instead and check pixels, the
// frame counter or the script callbacks.
class RenderTest : public GuiGLTest {
protected:
    // The declaration is pasted between the braces, so it must be script field assignments, each
    // ended by a semicolon. The object is found again by its fixed name; the result is null if
    // there is no such object or it is no profile.
    GuiControlProfile* profile(const char* declaration) {
        eval(std::string("new GuiControlProfile(Look) {") + declaration + "};");
        return dynamic_cast<GuiControlProfile*>(Sim::lookupObject("Look"));
    }
};

LineCalls::Line line(const ColorI& color, S32 x1, S32 y1, S32 x2, S32 y2) {
    return {color, Point2I(x1, y1), Point2I(x2, y2)};
}

} // namespace

TEST_F(RenderTest, BorderOneOutlinesTheOuterPixelsInItsColour) {
    GuiControlProfile* look = profile("border = 1; borderColor = \"1 2 3 255\";"
                                      "borderColorHL = \"4 5 6 255\";");
    struct Case { bool highlighted; ColorI color; };
    const Case cases[] = {{false, ColorI(1, 2, 3, 255)}, {true, ColorI(4, 5, 6, 255)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highlighted);
        LineCalls calls;
        drawProfileBorder(RectI(5, 7, 10, 10), *look, c.highlighted);
        // The far corner is the origin plus the extent minus one: 5 + 10 - 1 = 14 across and 7 +
        // 10 - 1 = 16 down.
        const std::vector<std::vector<Point2I>> loops = {
            {Point2I(5, 7), Point2I(14, 7), Point2I(14, 16), Point2I(5, 16)}};
        EXPECT_EQ(calls.loops, loops);
        EXPECT_EQ(calls.color, c.color);
    }
}

TEST_F(RenderTest, BorderStylesAndBoxesDrawTheirLinesBetweenInclusiveEnds) {
    GuiControlProfile* look = profile("border = 3; fillColor = \"9 9 9 255\";"
                                      "borderColor = \"1 1 1 255\";"
                                      "borderColorNA = \"2 2 2 255\";");
    const ColorI fill(9, 9, 9, 255);
    const ColorI border(1, 1, 1, 255);
    const ColorI inactive(2, 2, 2, 255);
    // x 10, y 20, R 19, B 27.
    const RectI bounds(10, 20, 10, 8);
    {
        LineCalls calls;
        drawProfileBorder(bounds, *look, false);
        // The vectors are compared element by element, so the drawing order is fixed too. The
        // outer bottom line takes the full width, 10 to 19, and the right line stops at 26, so
        // that the two share no corner pixel. The fill lines repeat this one pixel further in.
        const std::vector<LineCalls::Line> expected = {
            line(White, 10, 27, 19, 27),    line(White, 19, 20, 19, 26),
            line(fill, 11, 26, 18, 26),     line(fill, 18, 21, 18, 25),
            line(inactive, 10, 20, 10, 26), line(inactive, 11, 20, 18, 20),
            line(Black, 11, 21, 11, 25),    line(Black, 12, 21, 17, 21),
        };
        EXPECT_EQ(calls.lines, expected);
    }
    {
        LineCalls calls;
        drawRaisedBox(bounds, *look);
        // White on the left and top against black on the bottom and right gives the raised look.
        // The border colour appears only inside the dark edges, at R - 1 = 18 and B - 1 = 26.
        const std::vector<LineCalls::Line> expected = {
            line(White, 10, 20, 10, 26),  line(White, 10, 20, 18, 20),
            line(Black, 10, 27, 19, 27),  line(Black, 19, 26, 19, 20),
            line(border, 11, 26, 18, 26), line(border, 18, 25, 18, 21),
        };
        EXPECT_EQ(calls.lines, expected);
    }
    // The profile is changed in place, and one recorder spans both calls, so a line from either
    // function fails the check.
    look->border = 0;
    LineCalls calls;
    drawRaisedBox(bounds, *look);
    drawProfileBorder(bounds, *look, false);
    EXPECT_TRUE(calls.lines.empty());
}

TEST_F(RenderTest, JustifiedTextIsPlacedByJustifyOffsetAndFontHeight) {
    GuiControlProfile* look = profile("fontType = \"DejaVu Sans\"; fontSize = 14;"
                                      "textOffset = \"3 2\";");
    GuiControl* control = makeControl("Label");
    eval("Label.profile = Look;");
    GFont* font = look->getFont();
    ASSERT_NE(font, nullptr);
    const S32 height = S32(font->fontHeight);
    const S32 width = S32(font->widthOf("Hi"));
    const std::string wide(40, 'W');
    struct Case {
        S32 justify;
        const char* text;
        Point2I extent;
        Point2I start; // relative to the offset
    };
    // With a font height of 16, for example, y is 2 + (20 - 16) / 2 = 4, and in the control of
    // height 4 it is 2 + (4 - 16) / 2 = -4. The division truncates toward zero, so a height of 17
    // gives (4 - 17) / 2 = -6 there, not -7.
    const Case cases[] = {
        {GuiControlProfile::LeftJustify, "Hi", Point2I(100, 20), Point2I(3, 2 + (20 - height) / 2)},
        {GuiControlProfile::RightJustify, "Hi", Point2I(100, 20),
         Point2I(100 - width + 3, 2 + (20 - height) / 2)},
        {GuiControlProfile::CenterJustify, "Hi", Point2I(100, 20),
         Point2I((100 - width) / 2 + 3, 2 + (20 - height) / 2)},
        // Wider than the control: from the left edge, without the offset.
        {GuiControlProfile::RightJustify, wide.c_str(), Point2I(100, 20),
         Point2I(0, 2 + (20 - height) / 2)},
        // A font taller than the control is centred with a negative offset.
        {GuiControlProfile::LeftJustify, "Hi", Point2I(100, 4), Point2I(3, 2 + (4 - height) / 2)},
    };
    const Point2I offset(10, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.justify << " " << c.text << " " << c.extent.y);
        look->justify = c.justify;
        TextCalls drawn;
        control->renderJustifiedText(offset, c.extent, c.text);
        TextCalls reference;
        // The expected corner comes from drawing the same text directly at the expected start, so
        // the test needs no knowledge of how a start point maps to a recorded corner.
        Draw2D::text(font, offset + c.start, c.text, look->fontColors, 9, false, 0.0f);
        // Exactly one text also means that the reference draw went to the newer recorder and was
        // not added to this one.
        ASSERT_EQ(drawn.corners.size(), 1u);
        EXPECT_EQ(drawn.corners, reference.corners);
    }
    // Turned by 90 degrees and left-justified, the text starts at the far end of its extent.
    look->justify = GuiControlProfile::LeftJustify;
    TextCalls turned;
    control->renderJustifiedTextRotated(offset, Point2I(20, 100), "Hi", 90);
    TextCalls reference;
    // The text offset is added unturned. The font height is centred across the width of 20, and
    // the run starts at y 100 of the extent; with a height of 16 that is (10 + 3 + 2, 30 + 2 +
    // 100) = (15, 132).
    Draw2D::text(font, offset + Point2I(3, 2) + Point2I((20 - height) / 2, 100), "Hi",
                 look->fontColors, 9, false, 90.0f);
    EXPECT_EQ(turned.corners, reference.corners);
}

TEST_F(RenderTest, AFrameDrawsOpaqueContentUnderABorderedWindowOfADialog) {
    GuiCanvas* canvas = makeCanvas();
    eval("new GuiControlProfile(Solid) { opaque = true; fillColor = \"255 0 0 255\"; };"
         "new GuiControlProfile(Framed) { border = 1; borderColor = \"0 255 0 255\"; };"
         "new GuiControlProfile(Clear);"
         "new GuiControl(Content) { profile = Solid; };"
         "new GuiControl(Dialog) { profile = Clear; };"
         "new GuiControl(Window) { profile = Framed; position = \"20 20\"; extent = \"50 30\"; };"
         "Dialog.add(Window);");
    canvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Content")));
    canvas->pushDialog(dynamic_cast<GuiControl*>(Sim::lookupObject("Dialog")), 1);
    clearWindow();
    const S32 framesBefore = evalInt("return $Canvas::frameCount;");
    canvas->renderScreen(false);
    EXPECT_EQ(evalInt("return $Canvas::frameCount;"), framesBefore + 1);
    WindowPixels pixels;
    EXPECT_EQ(pixels.at(5, 5), Red);
    EXPECT_EQ(pixels.at(319, 239), Red);
    // The window covers columns 20 to 69 and rows 20 to 49. Its border is green, its inside lets
    // the red content through, and column 70 is the first one outside.
    EXPECT_EQ(pixels.at(20, 20), Green);
    EXPECT_EQ(pixels.at(69, 49), Green);
    EXPECT_EQ(pixels.at(40, 20), Green);
    EXPECT_EQ(pixels.at(40, 35), Red);
    EXPECT_EQ(pixels.at(70, 35), Red);
}

TEST_F(RenderTest, AResizedWindowTellsEachLayerOnceAndAZeroSizedOneDrawsNothing) {
    GuiCanvas* canvas = makeCanvas(100, 100);
    eval("$resizes = \"\";"
         "function Content::onCanvasResize(%this) { $resizes = $resizes @ \"content \"; }"
         "function Dialog::onCanvasResize(%this) { $resizes = $resizes @ \"dialog \"; }");
    canvas->setContent(makeControl("Content"));
    canvas->pushDialog(makeControl("Dialog"), 1);
    const S32 framesBefore = evalInt("return $Canvas::frameCount;");
    canvas->renderScreen(false);
    // The second frame has the same size, so it must count as a frame but add nothing to $resizes.
    canvas->renderScreen(false);
    EXPECT_EQ(eval("return $resizes;"), "content dialog ");
    EXPECT_EQ(canvas->getContent()->getExtent(), Point2I(320, 240));
    EXPECT_EQ(evalInt("return $Canvas::frameCount;"), framesBefore + 2);
    const Resolution window = Video::getResolution();
    Video::setCurrentResolution(Resolution{0, 240, window.bpp});
    canvas->renderScreen(false);
    // The resolution is set through static calls and would outlast this test, so it is put back
    // before anything else is checked.
    Video::setCurrentResolution(window);
    EXPECT_EQ(evalInt("return $Canvas::frameCount;"), framesBefore + 2);
    EXPECT_EQ(eval("return $resizes;"), "content dialog ");
}

TEST_F(RenderTest, EachLayerIsDrawnOncePerFrame) {
    GuiCanvas* canvas = makeCanvas();
    eval("new GuiControlProfile(Half) { opaque = true; fillColor = \"255 255 255 128\"; };"
         "new GuiControl(Content) { profile = Half; };");
    canvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Content")));
    // The fill is half transparent, so the result depends on what lies beneath it; the expected
    // value holds only over a cleared window.
    clearWindow();
    canvas->renderScreen(false);
    WindowPixels pixels;
    // Half white over black once; a second draw would give 192.
    EXPECT_NEAR(pixels.at(10, 10).red, 128, 2);
}
