// The message-vector views: attaching and what they show, the plain view's wrapping, address
// markers and their clicks, following the container's bottom, lines removed unannounced, and
// the plain view's frames on Mesa.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiMLMessageVectorCtrl.h"
#include "gui/guiMessageVectorCtrl.h"
#include "gui/guiScrollCtrl.h"
#include "support/capturedLog.h"

#include <string>

namespace {

using View = GuiMessageVectorCtrl;

// Runs a plain and a markup message view on one script-made message vector and checks what each
// shows. SetUp puts the plain view in a 50-pixel-high scroll container and the markup view
// directly in the holder, both unattached, so tests attach the views they need. Lines are then
// pushed or popped through script, and the tests read back wrappings, markers, text, extents and
// scroll positions, or pixels after a frame. The expected numbers rest on the test font, with
// characters 10 pixels wide and rows 12 high.
class MessageViewTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        GuiCanvas* canvas = makeCanvas();
        // The click callback appends in brackets instead of assigning, so two reports for one
        // click would read as two bracketed addresses.
        eval("new GuiControlProfile(Look) { fontType = \"Test\"; fontSize = 12;"
             "fontColor = \"255 0 0 255\"; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };"
             "new GuiScrollCtrl(Scroll) { profile = Look; extent = \"300 50\"; };"
             "new GuiMessageVectorCtrl(Plain) { profile = Look; extent = \"300 12\";"
             "allowedMatches[0] = \"http\"; };"
             "new GuiMLMessageVectorCtrl(Marked) { profile = Look; extent = \"300 12\"; };"
             "Holder.add(Scroll); Holder.add(Marked); Scroll.add(Plain);"
             "new MessageVector(Chat); Chat.sendMessages(true);"
             "$clicked = \"\";"
             "function Plain::urlClickCallback(%this, %url) { $clicked = $clicked @ \"[\" @ %url @ "
             "\"]\"; }");
        canvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mPlain = dynamic_cast<View*>(Sim::lookupObject("Plain"));
        mMarked = dynamic_cast<GuiMLMessageVectorCtrl*>(Sim::lookupObject("Marked"));
        mScroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("Scroll"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use these
        // pointers unchecked.
        ASSERT_TRUE(mPlain && mMarked && mScroll);
    }

    // The vector lives outside the GUI groups the base deletes.
    void TearDown() override {
        // A test may have deleted Chat itself, as the first one does.
        eval("if (isObject(Chat)) Chat.delete();");
        GuiGLTest::TearDown();
    }

    // Writes a line's wrapped parts as start-end pairs of character indices, both ends inclusive.
    // An empty line gives 0--1, since its end is -1. The line must exist, as the index is not
    // checked here.
    std::string ranges(U32 line) {
        std::string out;
        for (const View::Range& range : mPlain->getWrappings()[line].lines) {
            out += (out.empty() ? "" : " ") + std::to_string(range.start) + "-" +
                   std::to_string(range.end);
        }
        return out;
    }

    // The point is in canvas coordinates, so callers add the view's canvas origin first.
    static GuiEvent at(S32 x, S32 y) {
        GuiEvent event;
        event.mousePoint = Point2I(x, y);
        return event;
    }

    View* mPlain = nullptr;
    GuiMLMessageVectorCtrl* mMarked = nullptr;
    GuiScrollCtrl* mScroll = nullptr;
};

} // namespace

TEST_F(MessageViewTest, AttachingShowsTheLinesAlreadyThere) {
    // Bare words would come back in the case the string table first saw.
    eval("Chat.pushBackLine(\"one\", 1); Chat.pushBackLine(\"two\", 2);"
         "Chat.pushBackLine(\"three\", 3);");
    EXPECT_EQ(eval("return Plain.getAttached();"), "0");
    EXPECT_EQ(eval("return Plain.attach(Chat);"), "1");
    EXPECT_EQ(eval("return Marked.attach(Chat);"), "1");
    EXPECT_EQ(mPlain->getWrappings().size(), 3u);
    EXPECT_EQ(mPlain->getExtent().y, 3 * 12);
    EXPECT_EQ(std::string(mMarked->getTextContent()), "one\ntwo\nthree");
    EXPECT_EQ(eval("return Plain.getAttached();"), eval("return Chat.getId();"));

    // One line leaves at the front and one joins at the back, so the count stays at three and the
    // text has to show the change.
    eval("Chat.popFrontLine(); Chat.pushBackLine(\"four\", 4);");
    EXPECT_EQ(std::string(mMarked->getTextContent()), "two\nthree\nfour");
    EXPECT_EQ(mPlain->getWrappings().size(), 3u);

    // Deleting the vector detaches both views. The plain view shrinks to a single 12-pixel row,
    // not to nothing.
    eval("Chat.delete();");
    EXPECT_EQ(eval("return Plain.getAttached();"), "0");
    EXPECT_EQ(std::string(mMarked->getTextContent()), "");
    EXPECT_EQ(mPlain->getExtent().y, 12);
}

TEST_F(MessageViewTest, AttachAndDetachRefuseWhatTheyCannotDo) {
    struct Case {
        const char* script;
        const char* result;
        const char* logged;
    };
    // Holder exists but is a plain control, so the name alone is not enough for attach. The detach
    // cases rely on SetUp leaving both views unattached and on the refused attaches changing
    // nothing.
    const Case cases[] = {
        {"return Plain.attach(Nothing);", "0", "Could not find MessageVector: Nothing"},
        {"return Marked.attach(Holder);", "0", "Could not find MessageVector: Holder"},
        {"Plain.detach();", "", "GuiMessageVectorCtrl: double detach"},
        {"Marked.detach();", "", "GuiMLMessageVectorCtrl: double detach"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CapturedLog log;
        EXPECT_EQ(eval(c.script), c.result);
        EXPECT_EQ(log.containing(c.logged).size(), 1u);
    }
}

TEST_F(MessageViewTest, ThePlainViewWrapsAtBlanksAndIndentsContinuedParts) {
    mPlain->resize(Point2I(0, 0), Point2I(50, 12));
    eval("Plain.attach(Chat);");
    struct Case {
        const char* text;
        const char* ranges;
    };
    // At 50 pixels a first part holds five characters. The blank at which a line breaks stays in
    // the earlier part, while a newline belongs to no part: index 2 is skipped between 0-1 and
    // 3-4. A newline at the end opens no empty part.
    const Case cases[] = {
        {"aaa bbb", "0-3 4-6"},
        {"abcdefgh", "0-4 5-7"},
        // Continued parts have 40 pixels.
        {"abcdefghijklm", "0-4 5-8 9-12"},
        {"ab\\ncd", "0-1 3-4"},
        {"ab\\n", "0-1"},
        {"", "0--1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The doubled backslash in the table leaves the newline escape for the script to read.
        // Clearing first keeps the line under test at index 0.
        eval(std::string("Chat.clear(); Chat.pushBackLine(\"") + c.text + "\", 1);");
        EXPECT_EQ(ranges(0), c.ranges);
    }
}

TEST_F(MessageViewTest, AClickedAddressIsReportedOnlyWhenReleasedOnIt) {
    // The address is in capitals while allowedMatches holds http, so case does not matter for
    // finding it, and the report keeps the capitals.
    eval("Plain.attach(Chat); Chat.pushBackLine(\"see HTTP://x.y/z now\", 1);");
    ASSERT_EQ(mPlain->getMarkers().size(), 1u);
    ASSERT_EQ(mPlain->getMarkers()[0].markers.size(), 1u);
    const View::Marker& marker = mPlain->getMarkers()[0].markers[0];
    // Four characters come before the twelve of the address, so it covers 4 to 15, or pixels 40 to
    // 159.
    EXPECT_EQ(marker.start, 4);
    EXPECT_EQ(marker.end, 15);
    struct Case {
        S32 releaseX;
        const char* clicked;
    };
    // The press at x 45 is on the address each time. A release at 100 is on it too, 5 falls on the
    // word before it and 180 on the word after it.
    for (const Case& c : {Case{100, "[HTTP://x.y/z]"}, Case{5, ""}, Case{180, ""}}) {
        SCOPED_TRACE(c.releaseX);
        eval("$clicked = \"\";");
        const Point2I origin = mPlain->toCanvasPoint(Point2I(0, 0));
        mPlain->onMouseDown(at(origin.x + 45, origin.y + 4));
        mPlain->onMouseUp(at(origin.x + c.releaseX, origin.y + 4));
        EXPECT_EQ(eval("return $clicked;"), c.clicked);
    }
}

TEST_F(MessageViewTest, NewLinesFollowTheBottomOnlyWhenItWasShown) {
    eval("Plain.attach(Chat); Marked.attach(Chat);");
    // Ten rows of 12 pixels make 120, more than the 50-pixel container can show.
    for (S32 i = 0; i < 10; ++i) {
        eval("Chat.pushBackLine(line, 1);");
    }
    mScroll->scrollToBottom();
    const S32 bottom = mScroll->getScrollPosition().y;
    EXPECT_GT(bottom, 0);
    eval("Chat.pushBackLine(more, 1);");
    EXPECT_EQ(mScroll->getScrollPosition().y, bottom + 12);
    mScroll->scrollTo(0, 0);
    eval("Chat.pushBackLine(more, 1);");
    EXPECT_EQ(mScroll->getScrollPosition().y, 0);
}

TEST_F(MessageViewTest, LinesRemovedUnannouncedAreRebuiltBeforeAFrame) {
    // With messages off the vector does not announce changes, though attaching still reads the two
    // lines present. The pop therefore leaves two wrappings standing until a frame is drawn.
    eval("Chat.sendMessages(false); Chat.pushBackLine(\"aaaaaaaaaa\", 1);"
         "Chat.pushBackLine(b, 2); Plain.attach(Chat); Chat.popFrontLine();");
    EXPECT_EQ(mPlain->getWrappings().size(), 2u);
    clearWindow();
    Canvas->renderScreen(false);
    EXPECT_EQ(mPlain->getWrappings().size(), 1u);
    eval("Chat.popFrontLine(); Chat.pushBackLine(c, 3);");
    clearWindow();
    Canvas->renderScreen(false);
    ASSERT_EQ(mPlain->getWrappings().size(), 1u);
    // A one-character line wraps to 0-0; the ten letters that were first would have given 0-9.
    EXPECT_EQ(ranges(0), "0-0");
}

TEST_F(MessageViewTest, ThePlainViewUnderlinesAddressesInTheMatchColourAndIndents) {
    // The eight characters of the address just fill 80 pixels, while the twelve letters break into
    // eight and four, so the rows start at 0, 12 and 24.
    mPlain->resize(Point2I(0, 0), Point2I(80, 12));
    eval("Plain.attach(Chat); Chat.pushBackLine(\"http://a\", 1);"
         "Chat.pushBackLine(\"abcdefghijkl\", 1);");
    clearWindow();
    Canvas->renderScreen(false);
    WindowPixels pixels;
    const Point2I origin = mPlain->toCanvasPoint(Point2I(0, 0));
    struct Case {
        Point2I point;
        ColorI color;
    };
    // Heights 4, 16 and 28 hit the text of the three rows; 10 and 22 look for an underline, which
    // only the address has. At height 28, x 5 lies in the indent and stays black.
    const Case cases[] = {
        {Point2I(5, 4), ColorI(0, 0, 255, 255)},
        {Point2I(5, 10), ColorI(0, 0, 255, 255)},
        // Line 1 ("abcdefgh"), its continued part 10 pixels in.
        {Point2I(5, 16), ColorI(255, 0, 0, 255)},
        {Point2I(5, 10 + 12), ColorI(0, 0, 0, 255)},
        {Point2I(5, 28), ColorI(0, 0, 0, 255)},
        {Point2I(15, 28), ColorI(255, 0, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(pixels.at(origin.x + c.point.x, origin.y + c.point.y), c.color);
    }
}

TEST_F(MessageViewTest, TheMarkupViewFollowsTheBottomWithinTwelvePixels) {
    eval("new GuiScrollCtrl(MarkedScroll) { profile = Look; extent = \"300 50\"; };"
         "Holder.add(MarkedScroll); MarkedScroll.add(Marked); Marked.attach(Chat);");
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("MarkedScroll"));
    ASSERT_TRUE(scroll);
    // Lines are appended at once and laid out when next needed.
    for (S32 i = 0; i < 10; ++i) {
        eval("Chat.pushBackLine(\"line\", 1);");
    }
    // No frame is drawn in this test, so the layout is forced before each look at the scroll
    // position.
    mMarked->layoutText();
    EXPECT_TRUE(scroll->isAtBottom(0));
    const S32 bottom = scroll->getScrollPosition().y;
    EXPECT_GT(bottom, 0);
    // Twelve pixels short still counts as the bottom, so the next line pulls the view down; from
    // the very top it does not.
    scroll->scrollTo(0, bottom - 12);
    eval("Chat.pushBackLine(\"more\", 1);");
    mMarked->layoutText();
    EXPECT_TRUE(scroll->isAtBottom(0));
    scroll->scrollTo(0, 0);
    eval("Chat.pushBackLine(\"more\", 1);");
    mMarked->layoutText();
    EXPECT_EQ(scroll->getScrollPosition().y, 0);
}
