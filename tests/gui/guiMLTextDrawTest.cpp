// GuiMLTextCtrl drawn on Mesa and driven by the mouse and keys: bitmaps and text beside them,
// highlighted lines, selection colours, link underlines, outlines and colour codes; links
// pressed and released, selections dragged and copied.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiMLTextCtrl.h"
#include "gui/guiScrollCtrl.h"
#include "guiTestColours.h"
#include "platform/inputEvent.h"
#include "platform/platformInput.h"

#include <algorithm>
#include <string>

namespace {

using Ctrl = GuiMLTextCtrl;

// The colour expected of the pixels in the picture that SetUp writes.
const ColorI Magenta(255, 0, 255, 255);
// Has to equal fillColorHL in the fixture's profile.
const ColorI TextFill(0, 0, 80, 255);

// Draws real frames in a window and feeds events straight to the control. The control sits at the
// window's corner and the test font advances 10 pixels a character, so character n of the first
// line covers x from 10n to 10n + 9, and points such as (15, 4) can be read as characters.
class MLDrawTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        // The font and the picture are written first, because the profile and the texts refer to
        // them by name.
        writeTestFont();
        writeBitmapArray("art/float.png", 40, 30, {});
        GuiCanvas* canvas = makeCanvas();
        // The colours differ from each other so that one pixel tells which of them was used: red
        // text, green links, blue hovered links, yellow on dark blue for a selection.
        eval("new GuiControlProfile(Look) { fontType = \"Test\"; fontSize = 12;"
             "fontColor = \"255 0 0 255\"; fontColorLink = \"0 255 0 255\";"
             "fontColorLinkHL = \"0 0 255 255\"; fontColorHL = \"255 255 0 255\";"
             "fillColorHL = \"0 0 80 255\"; fontColors[6] = \"0 255 0 255\"; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };"
             "new GuiMLTextCtrl(Text) { profile = Look; extent = \"300 100\"; };"
             "Holder.add(Text);"
             "$urls = \"\"; function Text::onURL(%this, %url) { $urls = $urls @ \"[\" @ %url @ "
             "\"]\"; }");
        canvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mText = dynamic_cast<Ctrl*>(Sim::lookupObject("Text"));
        ASSERT_TRUE(mText);
        mText->setActive(true);
    }

    // Sets the text (which ends any selection) and draws a frame.
    void show(const std::string& markup) {
        mText->setText(markup.data(), U32(markup.size()), true);
        // Without this, pixels of the frame before could pass for something the new text draws.
        clearWindow();
        Canvas->renderScreen(false);
    }

    static GuiEvent at(S32 x, S32 y, U8 modifier = 0) {
        GuiEvent event;
        event.mousePoint = Point2I(x, y);
        event.modifier = modifier;
        return event;
    }

    Ctrl* mText = nullptr;
};

} // namespace

TEST_F(MLDrawTest, FramesShowTextBitmapsHighlightsAndUnderlines) {
    struct Case {
        const char* markup;
        Point2I point;
        ColorI color;
    };
    // The picture is 40 wide, so "ab" beside it covers 40 to 59 and x 65 is empty. A div line is
    // filled across its width, far beyond its text at x 200. A link's underline is in row 11 with
    // row 10 still clear, and a gamelink has none. The strike line is in row 6 and reaches 2
    // pixels past the text's end at 20, so 21 is red and 23 is not.
    const Case cases[] = {
        {"<bitmap:art/float>ab", Point2I(5, 5), Magenta},
        {"<bitmap:art/float>ab", Point2I(45, 4), Red},
        {"<bitmap:art/float>ab", Point2I(65, 4), Black},
        {"<div:1>ab", Point2I(200, 5), TextFill},
        {"<div:1>ab", Point2I(5, 4), Red},
        {"ab", Point2I(200, 5), Black},
        {"<a:foo>ab</a>", Point2I(5, 4), Green},
        {"<a:foo>ab</a>", Point2I(5, 11), Green},
        {"<a:foo>ab</a>", Point2I(5, 10), Black},
        {"<a:gamelink:foo>ab</a>", Point2I(5, 4), Green},
        {"<a:gamelink:foo>ab</a>", Point2I(5, 11), Black},
        // trunc(0.7 x 9) below the top, 2 pixels beyond the text's end.
        {"<strikethrough>ab", Point2I(21, 6), Red},
        {"<strikethrough>ab", Point2I(21, 5), Black},
        {"<strikethrough>ab", Point2I(23, 6), Black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        show(c.markup);
        WindowPixels pixels;
        EXPECT_EQ(pixels.at(c.point.x, c.point.y), c.color) << c.point.x << "," << c.point.y;
    }
}

TEST_F(MLDrawTest, TheSelectionIsDrawnInItsOwnColoursOverItsOwnFill) {
    mText->setText("abc", 3, true);
    // The end is included, so this selects just "b", which covers x from 10 to 19.
    mText->setSelection(1, 1);
    eval("Text.selectionActive = 1;");
    // The frame is drawn here without show(), whose setText would end the selection.
    clearWindow();
    Canvas->renderScreen(false);
    WindowPixels pixels;
    EXPECT_EQ(pixels.at(5, 4), Red);
    EXPECT_EQ(pixels.at(15, 4), Yellow);
    EXPECT_EQ(pixels.at(15, 11), TextFill);
    EXPECT_EQ(pixels.at(25, 4), Red);
    EXPECT_EQ(pixels.at(25, 11), Black);
}

TEST_F(MLDrawTest, AnOutlineDrawsTheTextAtItsEightNeighboursFirst) {
    // The length 10 is 9 characters of tag and the "a".
    mText->setText("<outline>a", 10, true);
    // No frame is drawn, so the layout has to be asked for before render.
    mText->layoutText();
    TextCalls calls;
    mText->render(Point2I(0, 0), RectI(0, 0, 640, 480));
    // The text itself stands at x 1, so its leftmost outline copies fall on x 0. The eight copies
    // go row by row, and the text comes last to lie on top of them.
    std::vector<Point2F> expected;
    for (S32 y = -1; y <= 1; ++y) {
        for (S32 x = -1; x <= 1; ++x) {
            if (x != 0 || y != 0) {
                expected.push_back(Point2F(F32(1 + x), F32(y)));
            }
        }
    }
    expected.push_back(Point2F(1, 0));
    EXPECT_EQ(calls.corners, expected);
}

TEST_F(MLDrawTest, ColourCodesChangeTheColourOnlyWhenAllowed) {
    // Byte 7 selects the profile's colour 6.
    struct Case {
        bool allowed;
        ColorI color;
    };
    for (const Case& c : {Case{false, Red}, Case{true, Green}}) {
        SCOPED_TRACE(c.allowed);
        eval(std::string("Text.allowColorChars = ") + (c.allowed ? "1" : "0") + ";");
        // The literal is split because a hex escape takes in all hex digits that follow, and "a"
        // and "b" are such digits.
        show("\x07"
             "ab");
        WindowPixels pixels;
        EXPECT_EQ(pixels.at(5, 4), c.color);
    }
}

TEST_F(MLDrawTest, AReleasedLinkIsReportedOnlyOverItsOwnRuns) {
    struct Case {
        const char* markup;
        bool strip;
        Point2I release;
        const char* urls;
    };
    // The link covers x 0 to 19: a release at 15 is over its second letter and reports it, one at
    // 25 is over "c" and one at (200, 50) is over nothing. With stripGamelink set, the prefix is
    // cut from the reported address.
    const Case cases[] = {
        {"<a:foo>ab</a>cd", false, Point2I(15, 4), "[foo]"},
        {"<a:foo>ab</a>cd", false, Point2I(25, 4), ""},
        {"<a:foo>ab</a>cd", false, Point2I(200, 50), ""},
        {"<a:gamelink:foo>ab</a>", true, Point2I(5, 4), "[foo]"},
        {"<a:gamelink:foo>ab</a>", false, Point2I(5, 4), "[gamelink:foo]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup + std::string(" released at ") + std::to_string(c.release.x));
        // The list of addresses is emptied for each row, as onURL appends to it.
        eval(std::string("$urls = \"\"; Text.stripGamelink = ") + (c.strip ? "1" : "0") + ";");
        show(c.markup);
        mText->onMouseDown(at(5, 4));
        mText->onMouseDragged(at(c.release.x, c.release.y));
        mText->onMouseUp(at(c.release.x, c.release.y));
        EXPECT_EQ(eval("return $urls;"), c.urls);
        // Whether or not the address was reported, the release has to give up the mouse and clear
        // the link's pressed state.
        EXPECT_FALSE(mText->isMouseCaptured());
        const Ctrl::TextRun* run = mText->findRunAt(5, 4);
        ASSERT_TRUE(run && run->link);
        EXPECT_FALSE(run->link->pressed);
    }
}

TEST_F(MLDrawTest, DraggingSelectsUpToThePointerAndAClickOnlyMovesTheCursor) {
    show("abcdef");
    mText->onMouseDown(at(5, 4));
    // x 35 lies in the fourth character, at position 3. The cursor goes there and the selection
    // ends one before it, at 2.
    mText->onMouseDragged(at(35, 4));
    mText->onMouseUp(at(35, 4));
    EXPECT_TRUE(mText->isSelectionActive());
    EXPECT_EQ(mText->getSelectionStart(), 0);
    EXPECT_EQ(mText->getSelectionEnd(), 2);
    EXPECT_EQ(mText->getCursorPosition(), 3);

    mText->onMouseDown(at(25, 4));
    // The pointer has moved by a few pixels but is still over character 2, so no selection starts.
    mText->onMouseUp(at(27, 5));
    EXPECT_FALSE(mText->isSelectionActive());
    EXPECT_EQ(mText->getCursorPosition(), 2);
}

TEST_F(MLDrawTest, CtrlCCopiesTheSelectionAndIsConsumedWithoutOne) {
    show("abc<color:00ff00>def");
    setClipboardText("before");
    GuiEvent copy = at(0, 0, InputEvent::LControl);
    // Letter key codes follow one another, so KeyA + 2 is C.
    copy.keyCode = U8(InputEvent::KeyA + 2);
    // With nothing selected the key still counts as handled, but the clipboard keeps its content.
    EXPECT_TRUE(mText->onKeyDown(copy));
    EXPECT_EQ(std::string(getClipboardText()), "before");

    GuiEvent all = at(0, 0, InputEvent::RControl);
    all.keyCode = U8(InputEvent::KeyA);
    // The right control key works like the left one, and the copy that follows leaves out the
    // colour tag.
    EXPECT_TRUE(mText->onKeyDown(all));
    EXPECT_TRUE(mText->onKeyDown(copy));
    EXPECT_EQ(std::string(getClipboardText()), "abcdef");
}

TEST_F(MLDrawTest, HoverTellsTooltipsOnceAndForgetsItsLinkWithEachLayout) {
    eval("$tips = \"\"; function Text::onMouseOverTooltip(%this, %tip) {"
         "$tips = $tips @ \"[\" @ %tip @ \"]\"; }");
    show("<spush><tip:hello>ab<spop><a:foo>cd</a>");
    // The second move stays in the same tooltip and reports nothing. Moving on to the link has no
    // tooltip, which is told once as an empty string, so the empty place after it adds nothing.
    mText->onMouseMove(at(5, 4));
    mText->onMouseMove(at(15, 4));
    mText->onMouseMove(at(25, 4));
    mText->onMouseMove(at(200, 50));
    EXPECT_EQ(eval("return $tips;"), "[hello][]");
    // Hovers over the link again so that a hovered link exists when the next text replaces the
    // layout.
    mText->onMouseMove(at(25, 4));
    show("<a:foo>cd</a>");
    // The layout made new links; the old hover link is not drawn or compared any more.
    WindowPixels pixels;
    EXPECT_EQ(pixels.at(5, 4), Green);
}

TEST_F(MLDrawTest, ARightReleaseOverThePressedLinkReportsItsWholeAddress) {
    eval("$right = \"\"; function Text::onRightURL(%this, %url) { $right = $right @ \"[\" @ "
         "%url @ \"]\"; }"
         "function Text::onRightMouseUp(%this, %text) { $right = $right @ \"<\" @ %text @ "
         "\">\"; }"
         "Text.stripGamelink = 1;");
    // stripGamelink was set just before, yet the right button reports the address with its prefix.
    show("<a:gamelink:foo>ab</a>cd");
    struct Case {
        Point2I press, release;
        const char* heard;
    };
    // Press and release may be over different letters of the same link. Away from a link the other
    // callback gets the text of the run under the pointer.
    const Case cases[] = {
        {Point2I(5, 4), Point2I(15, 4), "[gamelink:foo]"},
        {Point2I(25, 4), Point2I(25, 4), "<cd>"},
    };
    for (const Case& c : cases) {
        eval("$right = \"\";");
        mText->onRightMouseDown(at(c.press.x, c.press.y));
        mText->onRightMouseUp(at(c.release.x, c.release.y));
        EXPECT_EQ(eval("return $right;"), c.heard);
    }
}

TEST_F(MLDrawTest, PointsMapToTextPositionsAndTheCursorToItsPlace) {
    show("abc\n<color:00ff00>defg");
    struct Case {
        Point2I point;
        S32 position;
    };
    // Positions count the mark-up: the newline is 3 and the tag takes 4 to 17, so "defg" is 18 to
    // 21. A point right of the first line gives the newline's position, one below the text is
    // matched against the last line, and one left of a line gives its first visible character.
    const Case cases[] = {
        {Point2I(0, 0), 0},    {Point2I(15, 4), 1},   {Point2I(200, 4), 3},
        {Point2I(25, 16), 20}, {Point2I(5, 200), 21}, {Point2I(-5, 16), 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(mText->textPositionAt(c.point), c.position);
    }
    // Position 19 is "e", one character of 10 pixels into the second line. The cursor takes its
    // colour from the tag in force there.
    mText->setCursorPosition(19);
    const Ctrl::CursorGeometry cursor = mText->cursorGeometry();
    EXPECT_EQ(cursor.top, Point2I(10, 15));
    EXPECT_EQ(cursor.bottom, Point2I(10, 14 + 13 - 1));
    EXPECT_EQ(cursor.color, Green);
}

TEST_F(MLDrawTest, ALayoutDuringAMouseSelectionScrollsTheCursorIntoView) {
    // The scroll control joins the canvas first, and then the text moves from Holder into it.
    eval("new GuiScrollCtrl(Scroll) { profile = Look; extent = \"300 50\"; };"
         "Holder.add(Scroll); Scroll.add(Text);");
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("Scroll"));
    ASSERT_TRUE(scroll);
    std::string lines;
    for (S32 i = 0; i < 20; ++i) {
        lines += "line\n";
    }
    show(lines);
    // Mouse events carry canvas coordinates, and inside the scroll control the text no longer
    // starts at the window's corner.
    const Point2I origin = mText->toCanvasPoint(Point2I(0, 0));
    struct Case {
        bool selecting;
        bool scrolled;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.selecting);
        // Back to the top, so that the origin measured before scrolling still holds and the case
        // before leaves no scroll position behind.
        scroll->scrollTo(0, 0);
        mText->onMouseDown(at(origin.x + 5, origin.y + 4));
        // Releasing before the layout ends the mouse selection, so the same cursor move must not
        // scroll.
        if (!c.selecting) {
            mText->onMouseUp(at(origin.x + 5, origin.y + 4));
        }
        // The end of the text lies well below the 50 pixels in view, so showing the cursor there
        // takes a scroll.
        mText->setCursorPosition(S32(lines.size()));
        mText->layoutText();
        EXPECT_EQ(scroll->getScrollPosition().y > 0, c.scrolled);
        // The button is still held in this case, so it is released to leave no selection in
        // progress.
        if (c.selecting) {
            mText->onMouseUp(at(origin.x + 5, origin.y + 4));
        }
    }
}
