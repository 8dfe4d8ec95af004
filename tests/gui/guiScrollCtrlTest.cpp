// GuiScrollCtrl: bar layout and content sizes by policy, scrolling and its callbacks, the
// bottom pin, line and page steps from arrows, wheel and keys, thumb drags, and children
// millions of pixels long.
#include "guiGLSupport.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "gui/guiScrollCtrl.h"
#include "platform/inputEvent.h"
#include "support/capturedLog.h"

#include <string>

namespace {

// Checks a scroll control against a child of known size: the bar layout, the scroll position after
// script calls, events and thumb drags, and the pixels of the drawn bars. ScrollTest builds the
// control by script, asleep or awake in a canvas, and reads its state back, while ScrollDrawTest
// renders it. Most numbers follow from a 200 x 200 control with 16-pixel bars, which leaves 184 x
// 184 for the content. The bar bitmap gives each element a colour computed from its index, so that
// a pixel tells which element was drawn.
ColorI elementColor(U32 index) {
    return ColorI(U8(index * 7), U8(255 - index * 7), 100, 255);
}

// "GuiScrollProfile" with a bar bitmap of count 16 x 16 elements in one band (a band starts
// at column 0), each in its own colour.
void declareScrollProfile(U32 count) {
    // The first declaration wins: while the profile exists, a call with another count changes
    // nothing.
    if (Sim::lookupObject("GuiScrollProfile")) {
        return;
    }
    std::vector<RectI> cells;
    std::vector<ColorI> colors;
    for (U32 i = 0; i < count; ++i) {
        // Elements stand 17 columns apart with one separating column between them, so element 2
        // starts at column 34. Row 0 and row 17 stay free, hence the bitmap height of 18.
        cells.push_back(RectI(S32(i * 17), 1, 16, 16));
        // Red is the index times 7 and must fit into 8 bits: element 36, the highest one checked,
        // gets 252, so no two colours up to there are equal.
        colors.push_back(elementColor(i));
    }
    writeBitmapArray("art/bars.png", count * 17, 18, cells, colors);
    Con::evaluateScript("new GuiControlProfile(GuiScrollProfile) {"
                        "bitmap = \"art/bars\"; borderThickness = 0; };",
                        false, nullptr);
}

class ScrollTest : public GuiTest {
protected:
    // A scroll control "Scroll" (fields as script assignments) holding "Child" of the extent;
    // awake inside the canvas content when asked, with 16-pixel bar elements.
    GuiScrollCtrl* makeScroll(const std::string& fields, const Point2I& childExtent,
                              bool awake = false) {
        eval("new GuiScrollCtrl(Scroll) {" + fields + "};");
        auto* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("Scroll"));
        GuiControl* child = makeControl("Child");
        // Without a minimum extent the child can take the small sizes that some cases ask for.
        child->setMinExtent(Point2I(0, 0));
        child->resize(Point2I(0, 0), childExtent);
        if (awake) {
            // The profile has to exist before the control wakes, which happens when it is added to
            // the holder already standing in the canvas.
            declareScrollProfile(GuiScrollCtrl::ElementCount);
            GuiCanvas* canvas = makeCanvas();
            GuiControl* holder = makeControl("Holder");
            canvas->setContent(holder);
            holder->addObject(scroll);
        }
        scroll->addObject(child);
        return scroll;
    }
    // Looked up anew on each call, so in a loop it gives the child of the current case and not a
    // deleted one.
    GuiControl* child() { return dynamic_cast<GuiControl*>(Sim::lookupObject("Child")); }

    // The point is given relative to the scroll control and turned into canvas coordinates, which
    // the mouse handlers take.
    static GuiEvent eventAt(GuiScrollCtrl* scroll, S32 x, S32 y, U8 modifier = 0) {
        GuiEvent event;
        event.mousePoint = scroll->toCanvasPoint(Point2I(x, y));
        event.modifier = modifier;
        return event;
    }
};

} // namespace

TEST_F(ScrollTest, PoliciesChooseTheBarsAndTheContentArea) {
    struct Case {
        const char* fields;
        Point2I child;
        Point2I contentPosition, contentExtent;
        bool vBar, hBar, canV, canH;
    };
    eval("new GuiControlProfile(ThickProfile) { borderThickness = 2; };");
    // In the last case the border and margin add up to 2 + 3 = 5 across and 2 + 4 = 6 down on each
    // side, so the content is 200 - 16 - 2 * 5 = 174 wide and 200 - 16 - 2 * 6 = 172 high. Turning
    // the bars off hides them but leaves scrolling possible.
    const Case cases[] = {
        {"", Point2I(300, 300), Point2I(0, 0), Point2I(184, 184), true, true, true, true},
        {"vScrollBar = dynamic;", Point2I(100, 100), Point2I(0, 0), Point2I(200, 184), false,
         true, false, false},
        {"vScrollBar = dynamic; hScrollBar = dynamic;", Point2I(300, 100), Point2I(0, 0),
         Point2I(200, 184), false, true, false, true},
        // The vertical bar's room makes the child too wide in turn.
        {"vScrollBar = dynamic; hScrollBar = dynamic;", Point2I(190, 300), Point2I(0, 0),
         Point2I(184, 184), true, true, true, true},
        {"vScrollBar = alwaysOff; hScrollBar = alwaysOff;", Point2I(300, 300), Point2I(0, 0),
         Point2I(200, 200), false, false, true, true},
        {"profile = ThickProfile; childMargin = \"3 4\";", Point2I(300, 300), Point2I(5, 6),
         Point2I(174, 172), true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        GuiScrollCtrl* scroll = makeScroll(c.fields, c.child);
        EXPECT_EQ(scroll->getExtent(), Point2I(200, 200));
        EXPECT_EQ(scroll->getContentPosition(), c.contentPosition);
        EXPECT_EQ(scroll->getContentExtent(), c.contentExtent);
        EXPECT_EQ(scroll->hasVBar(), c.vBar);
        EXPECT_EQ(scroll->hasHBar(), c.hBar);
        EXPECT_EQ(scroll->canScrollV(), c.canV);
        EXPECT_EQ(scroll->canScrollH(), c.canH);
        // The next case uses the same object names, so this control has to go first.
        scroll->deleteSelf();
    }
}

TEST_F(ScrollTest, ScrollToClampsMovesTheChildAndReportsEveryCall) {
    GuiScrollCtrl* scroll = makeScroll("", Point2I(300, 1000));
    eval("$scrolls = 0; $bottoms = 0;"
         "function Scroll::onScroll(%this) { $scrolls++; }"
         "function Scroll::onScrolledToBottom(%this) { $bottoms++; }");
    eval("Scroll.scrollToBottom();");
    // The scroll range is the child extent minus the content extent, here 300 - 184 = 116 across
    // and 1000 - 184 = 816 down. Positions outside 0 to that limit are clamped on each axis by
    // itself.
    EXPECT_EQ(scroll->getScrollPosition(), Point2I(0, 1000 - 184));
    EXPECT_EQ(child()->getPosition(), Point2I(0, -816));
    EXPECT_EQ(eval("return Scroll.isAtBottom();"), "1");
    eval("Scroll.scrollTo(-50, 100);");
    EXPECT_EQ(scroll->getScrollPosition(), Point2I(0, 100));
    eval("Scroll.scrollTo(5000, 100);");
    EXPECT_EQ(scroll->getScrollPosition(), Point2I(300 - 184, 100));
    // The script operator joins the two answers, so "00" means neither at the bottom nor at the
    // top.
    EXPECT_EQ(eval("return Scroll.isAtBottom() @ Scroll.isAtTop();"), "00");
    eval("Scroll.scrollToTop();");
    EXPECT_EQ(child()->getPosition(), Point2I(0, 0));
    // One report each for scrollToBottom, the two scrollTo calls and scrollToTop; only the first
    // of them ended at the bottom.
    EXPECT_EQ(evalInt("return $scrolls;"), 4);
    EXPECT_EQ(evalInt("return $bottoms;"), 1);
    eval("Scroll.scrollToTop();"); // unchanged, reported all the same
    EXPECT_EQ(evalInt("return $scrolls;"), 5);
}

TEST_F(ScrollTest, StickyBottomFollowsGrowthOnlyFromTheBottom) {
    struct Case {
        const char* name;
        Point2I startScroll;
        Point2I newChild;
        Point2I scroll;
    };
    // A child of height 1500 has its bottom at 1500 - 184 = 1316. Following it also returns the
    // horizontal scroll to 0, as scrollToBottom does, while a control that was scrolled up keeps
    // both values.
    const Case cases[] = {
        {"at the bottom, taller", Point2I(50, 816), Point2I(300, 1500), Point2I(0, 1316)},
        {"scrolled up, taller", Point2I(50, 300), Point2I(300, 1500), Point2I(50, 300)},
        // A child shorter than the content stays at the top, never at a negative scroll.
        {"at the bottom, shorter", Point2I(50, 816), Point2I(300, 100), Point2I(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiScrollCtrl* scroll = makeScroll("stickyBottom = 1;", Point2I(300, 1000));
        scroll->scrollTo(c.startScroll.x, c.startScroll.y);
        // The child is resized where it stands, so a change of scroll can only come from the
        // control's reaction to the new size.
        child()->resize(child()->getPosition(), c.newChild);
        EXPECT_EQ(scroll->getScrollPosition(), c.scroll);
        // The scroll position is tied to the child's place: the child stands at the content
        // position minus the scroll.
        EXPECT_EQ(child()->getPosition(), scroll->getContentPosition() - c.scroll);
        scroll->deleteSelf();
    }
}

TEST_F(ScrollTest, AShrunkChildIsPulledBackToTheContentCorner) {
    GuiScrollCtrl* scroll = makeScroll("", Point2I(300, 300));
    scroll->scrollTo(100, 100);
    // A child of 150 fits into the content of 184 both ways, so no range is left and the old
    // scroll of 100 has to fall to 0.
    child()->resize(child()->getPosition(), Point2I(150, 150));
    EXPECT_EQ(child()->getPosition(), Point2I(0, 0));
    EXPECT_EQ(scroll->getScrollPosition(), Point2I(0, 0));
    EXPECT_FALSE(scroll->canScrollV());
}

TEST_F(ScrollTest, ArrowsWheelAndKeysStepByLinesAndPages) {
    struct Case {
        const char* name;
        const char* fields;
        Point2I start;
        std::function<void(GuiScrollCtrl*)> act;
        Point2I scroll;
    };
    auto key = [](U8 code) {
        // The code is captured by value, since the returned function runs long after this call's
        // parameter is gone.
        return [code](GuiScrollCtrl* s) {
            GuiEvent event;
            event.keyCode = code;
            EXPECT_TRUE(s->onKeyDown(event));
        };
    };
    // A line is 10 pixels down and 30 across, times the multiplier: 10 * 2.5 = 25. A page is the
    // content height less one line, 184 - 10 = 174, so a line of the old view stays visible.
    // Control turns a wheel step from a line into a page. Home and End also reset the horizontal
    // scroll.
    const Case cases[] = {
        {"down arrow", "", Point2I(0, 0), [](GuiScrollCtrl* s) { eval("Scroll.scrollDown();"); },
         Point2I(0, 10)},
        {"multiplied", "scrollMultiplier = 2.5;", Point2I(0, 0),
         [](GuiScrollCtrl* s) { s->scrollByRegion(GuiScrollCtrl::DownArrow); }, Point2I(0, 25)},
        {"right arrow", "", Point2I(0, 0),
         [](GuiScrollCtrl* s) { s->scrollByRegion(GuiScrollCtrl::RightArrow); },
         Point2I(30, 0)},
        {"wheel", "", Point2I(0, 100),
         [](GuiScrollCtrl* s) { EXPECT_TRUE(s->onWheelUp(eventAt(s, 5, 5))); }, Point2I(0, 90)},
        {"ctrl wheel", "", Point2I(0, 0),
         [](GuiScrollCtrl* s) {
             EXPECT_TRUE(s->onWheelDown(eventAt(s, 5, 5, InputEvent::LControl)));
         },
         Point2I(0, 184 - 10)},
        {"page up", "", Point2I(0, 500), key(InputEvent::KeyPageUp), Point2I(0, 500 - 174)},
        {"end", "", Point2I(40, 0), key(InputEvent::KeyEnd), Point2I(0, 816)},
        {"home", "", Point2I(40, 300), key(InputEvent::KeyHome), Point2I(0, 0)},
        {"left", "", Point2I(40, 300), key(InputEvent::KeyLeft), Point2I(10, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiScrollCtrl* scroll = makeScroll(c.fields, Point2I(300, 1000), true);
        scroll->scrollTo(c.start.x, c.start.y);
        c.act(scroll);
        EXPECT_EQ(scroll->getScrollPosition(), c.scroll);
        // Each case builds a canvas of its own, so the old one is removed before the next
        // makeScroll.
        Canvas->deleteSelf();
    }
}

TEST_F(ScrollTest, WheelAndKeysPassWhenTheControlCannotTakeThem) {
    GuiScrollCtrl* scroll = makeScroll("willFirstRespond = 0;", Point2I(300, 1000));
    EXPECT_FALSE(scroll->onWheelDown(eventAt(scroll, 5, 5))); // asleep
    GuiEvent event;
    event.keyCode = InputEvent::KeyEnd;
    EXPECT_FALSE(scroll->onKeyDown(event));
    // The child leaves 816 pixels of room, so an event acted on in spite of the false result would
    // show here.
    EXPECT_EQ(scroll->getScrollPosition(), Point2I(0, 0));
}

TEST_F(ScrollTest, RegionsSplitTheTrackAtTheThumb) {
    GuiScrollCtrl* scroll = makeScroll("", Point2I(300, 1000));
    // 408 is half of the range of 816, which leaves a piece of track on both sides of the thumb.
    scroll->scrollTo(0, 408); // thumb in the middle of the track
    const S32 thumb = scroll->getVThumbPos();
    const S32 end = thumb + scroll->getVThumbLength();
    struct Case { Point2I point; S32 region; };
    // Points are taken on both sides of the borders: row 15 is still the arrow and row 16 already
    // the track, and the thumb covers its first row up to end - 1. The horizontal scroll is 0, so
    // that thumb begins right after the left arrow.
    const Case cases[] = {
        {Point2I(190, 0), GuiScrollCtrl::UpArrow},     {Point2I(199, 15), GuiScrollCtrl::UpArrow},
        {Point2I(190, 16), GuiScrollCtrl::UpPage},     {Point2I(190, thumb - 1), GuiScrollCtrl::UpPage},
        {Point2I(190, thumb), GuiScrollCtrl::VertThumb}, {Point2I(190, end - 1), GuiScrollCtrl::VertThumb},
        {Point2I(190, end), GuiScrollCtrl::DownPage},  {Point2I(190, 167), GuiScrollCtrl::DownArrow},
        {Point2I(5, 190), GuiScrollCtrl::LeftArrow},   {Point2I(30, 190), GuiScrollCtrl::HorizThumb},
        {Point2I(150, 190), GuiScrollCtrl::RightPage}, {Point2I(50, 50), GuiScrollCtrl::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y);
        EXPECT_EQ(scroll->findHitRegion(c.point), c.region);
    }
    // The child is larger than the content and reaches under the bar, yet a hit on the bar must go
    // to the scroll control.
    EXPECT_EQ(scroll->hitTest(Point2I(190, 50), -1, HitKind::LeftButton), scroll);
    EXPECT_EQ(scroll->hitTest(Point2I(50, 50), -1, HitKind::LeftButton), child());
}

TEST_F(ScrollTest, ThumbDragsFollowTheMouseOrSnapBackOutsideTheTrack) {
    struct Case {
        const char* fields;
        Point2I to;
        bool follows;
    };
    // The bar begins at column 184, so column 168 is just 16 pixels away and still follows, while
    // column 20 is too far off when saneDrag is 0.
    const Case cases[] = {
        {"", Point2I(190, 60), true},
        {"saneDrag = 0;", Point2I(190, 60), true},
        {"", Point2I(20, 100), true},           // followed wherever the mouse goes
        {"saneDrag = 0;", Point2I(20, 100), false}, // outside: back to the drag's start
        {"saneDrag = 0;", Point2I(168, 100), true},  // within a bar's thickness of the track
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fields << c.to.x << " " << c.to.y);
        GuiScrollCtrl* scroll = makeScroll(c.fields, Point2I(300, 1000), true);
        scroll->scrollTo(30, 100);
        // The thumb is taken 3 pixels below its top, and this distance has to be kept during the
        // drag.
        const S32 grab = scroll->getVThumbPos() + 3;
        scroll->onMouseDown(eventAt(scroll, 190, grab));
        scroll->onMouseDragged(eventAt(scroll, c.to.x, c.to.y));
        const RectI track = scroll->getVTrackRect();
        const S32 room = track.extent.y - scroll->getVThumbLength();
        // The thumb's top goes to the mouse's y less the 3 pixels, and its way along the free
        // track is scaled to the range of 816. With a track top of 16 and a room of 120, for
        // example, y 60 gives 816 * 41 / 120 = 278. The product comes first, as dividing first
        // would truncate to 0.
        const S32 expected = c.follows ? 816 * (c.to.y - 3 - track.point.y) / room : 100;
        EXPECT_EQ(scroll->getScrollPosition(), Point2I(30, expected));
        scroll->onMouseUp(eventAt(scroll, c.to.x, c.to.y));
        Canvas->deleteSelf();
    }
}

TEST_F(ScrollTest, AChildMillionsOfPixelsLongKeepsItsThumbInTheTrack) {
    // The range is 3000000 - 984 = 2999016. Multiplied by some 900 pixels of track it gives about
    // 2.7 billion, more than a signed 32-bit number holds, so thumb and scroll positions need
    // wider arithmetic.
    GuiScrollCtrl* scroll = makeScroll("extent = \"1000 1000\";", Point2I(3000000, 3000000),
                                       true);
    const RectI track = scroll->getVTrackRect();
    // In proportion to the child the thumb would be shorter than one pixel, so the minimum
    // applies.
    EXPECT_EQ(scroll->getVThumbLength(), 32) << "the caps' minimum";
    scroll->scrollToBottom();
    EXPECT_EQ(scroll->getVThumbPos() + scroll->getVThumbLength(), track.point.y + track.extent.y);
    scroll->scrollTo(1500000, 1500000);
    const S32 middle = track.point.y + (track.extent.y - scroll->getVThumbLength()) / 2;
    // 1500000 lies 492 past half the range, which is less than a pixel on the track; the tolerance
    // covers that and the rounding.
    EXPECT_NEAR(scroll->getVThumbPos(), middle, 1);
    EXPECT_NEAR(scroll->getHThumbPos(), middle, 1);
    // Dragging the thumb to the track's end reaches the bottom.
    scroll->onMouseDown(eventAt(scroll, 990, scroll->getVThumbPos()));
    // The mouse is far below the control, so the thumb has to stop at the end of the track.
    scroll->onMouseDragged(eventAt(scroll, 990, 2000));
    EXPECT_TRUE(scroll->isAtBottom());
    EXPECT_EQ(scroll->getScrollPosition().x, 1500000);
}

TEST_F(ScrollTest, ScrollRectVisibleMovesTheLeastToShowTheRectangle) {
    GuiScrollCtrl* scroll = makeScroll("", Point2I(1000, 1000));
    struct Case { RectI rect; Point2I scroll; };
    // The cases build on each other, as each starts from the scroll the previous one left. The
    // third rectangle lies above the view at 336, so its top sets the scroll. The last is cut to
    // 184 x 184: its y becomes 400, while its x of 900 is limited to the range's end at 816.
    const Case cases[] = {
        {RectI(10, 10, 20, 20), Point2I(0, 0)},
        {RectI(10, 500, 20, 20), Point2I(0, 520 - 184)},
        {RectI(10, 100, 20, 20), Point2I(0, 100)},
        {RectI(900, 400, 500, 500), Point2I(816, 400)}, // limited to the content extent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.point.x << " " << c.rect.point.y);
        scroll->scrollRectVisible(c.rect.point.x, c.rect.point.y, c.rect.extent.x,
                                  c.rect.extent.y);
        EXPECT_EQ(scroll->getScrollPosition(), c.scroll);
    }
}

namespace {

// Uses the drawing fixture, so the canvas can be rendered and read back. The bar profile is left
// to the test, which must declare it before scrollInCanvas wakes the control.
class ScrollDrawTest : public GuiGLTest {
protected:
    // A frame of the canvas with the scroll control awake at its top-left over "Child".
    GuiScrollCtrl* scrollInCanvas(const Point2I& childExtent) {
        GuiCanvas* canvas = makeCanvas();
        GuiControl* holder = makeControl("Holder");
        canvas->setContent(holder);
        eval("new GuiScrollCtrl(Scroll);");
        auto* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("Scroll"));
        holder->addObject(scroll);
        GuiControl* child = makeControl("Child");
        child->resize(Point2I(0, 0), childExtent);
        scroll->addObject(child);
        return scroll;
    }
    static void drawFrame() {
        // Pixels that no control paints stay black, which the test without bars relies on.
        clearWindow();
        Canvas->renderScreen(false);
    }
};

} // namespace

TEST_F(ScrollDrawTest, APressAboveTheThumbHighlightsOnlyTheUpperTrack) {
    declareScrollProfile(GuiScrollCtrl::ElementCount);
    GuiScrollCtrl* scroll = scrollInCanvas(Point2I(300, 1000));
    scroll->scrollTo(0, 500);
    GuiEvent press;
    // The control sits at the canvas origin, so this canvas point is also the control's own:
    // column 190 is in the vertical bar, row 20 just below the up arrow.
    press.mousePoint = Point2I(190, 20);
    scroll->onMouseDown(press);
    drawFrame();
    WindowPixels pixels;
    // Measured after the press, since paging up moves the thumb.
    const S32 thumb = scroll->getVThumbPos();
    const S32 thumbEnd = thumb + scroll->getVThumbLength();
    // The thumb must still be below the pressed row, or the points meant for the upper track would
    // hit the thumb.
    ASSERT_GT(thumb, 21);
    struct Case { const char* piece; Point2I at; U32 element; };
    // The two halves of the track differ by one element: the pressed upper half uses 16, with the
    // colour (112, 143, 100), and the lower half 15, with (105, 150, 100).
    const Case cases[] = {
        {"up arrow", Point2I(190, 5), 0},
        {"upper track, pressed", Point2I(190, 16), 16},
        {"upper track at the thumb", Point2I(190, thumb - 1), 16},
        {"thumb top cap", Point2I(190, thumb), 6},
        {"thumb bottom cap", Point2I(190, thumbEnd - 1), 12},
        {"lower track", Point2I(190, thumbEnd), 15},
        {"down arrow", Point2I(190, 170), 3},
        {"left arrow", Point2I(5, 190), 18},
        {"horizontal thumb", Point2I(20, 190), 24},
        {"horizontal track", Point2I(150, 190), 33},
        {"right arrow", Point2I(170, 190), 21},
        {"corner", Point2I(190, 190), 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        EXPECT_EQ(pixels.at(c.at.x, c.at.y), elementColor(c.element));
    }
}

TEST_F(ScrollDrawTest, AProfileWithTooFewElementsDrawsNoBars) {
    declareScrollProfile(GuiScrollCtrl::ElementCount - 1);
    // The log has to be captured before the control is built, as the message comes while it wakes.
    CapturedLog log;
    GuiScrollCtrl* scroll = scrollInCanvas(Point2I(300, 1000));
    EXPECT_EQ(log.containing("GuiScrollCtrl::onWake").size(), 1u);
    // The layout still reserves the bar; only its drawing is left out, so the pixels below keep
    // the cleared black.
    EXPECT_TRUE(scroll->hasVBar());
    drawFrame();
    WindowPixels pixels;
    EXPECT_EQ(pixels.at(190, 5), ColorI(0, 0, 0, 255));
    EXPECT_EQ(pixels.at(190, 100), ColorI(0, 0, 0, 255));
}
