// GuiMLTextCtrl: the buffer and its limits, the parser's runs, styles, links, lines and
// layout state for texts of every tag, tags cut short, font and bitmap names from the text,
// and the operations on a scroll parent.
#include "guiTestSupport.h"

#include "console/sim.h"
#include "dgl/gFont.h"
#include "gui/guiMLTextCtrl.h"
#include "gui/guiScrollCtrl.h"
#include "platform/platformInput.h"
#include "support/capturedLog.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using Ctrl = GuiMLTextCtrl;

// The control is laid out without a canvas, so these tests compare the parser's and layout's data
// instead of pixels. The description helpers turn that data into one string per text, which lets a
// table row state a whole layout.
class MLTextTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The profile has to exist before the control that names it. Its unusual colour is the
        // base that describeRun compares with, so a colour set by a tag stands out.
        eval("new GuiControlProfile(GuiDefaultProfile) { fontColor = \"1 2 3 255\"; };");
        eval("new GuiMLTextCtrl(Text) { profile = GuiDefaultProfile; extent = \"300 20\"; };");
        mText = dynamic_cast<Ctrl*>(Sim::lookupObject("Text"));
        ASSERT_TRUE(mText);
    }

    // The text laid out, as its lines ("/" between them, "#id:" before a highlighted one)
    // of runs ("|" between them): each run's characters and, in braces, what its style and
    // link add to the base style.
    std::string layout(const std::string& markup) {
        mText->setText(markup.data(), U32(markup.size()), true);
        mText->layoutText();
        return describeLines();
    }

    // Reads the lines as they are and starts no layout, so the result belongs to the last
    // layoutText call. A run after the first gets the separator before it, which makes a split of
    // equal-looking text visible.
    std::string describeLines() {
        std::string out;
        for (const Ctrl::LayoutLine* line = mText->getLines(); line; line = line->next) {
            if (!out.empty()) {
                out += "/";
            }
            if (line->highlightId != 0) {
                out += "#" + std::to_string(line->highlightId) + ":";
            }
            for (const Ctrl::TextRun* run = line->runs; run; run = run->next) {
                out += (run == line->runs ? "" : "|") + describeRun(*run);
            }
        }
        return out;
    }

    // Runs and links hold offsets into the control's buffer, not copies, so they can be read only
    // while the text is the one that was laid out. The parts are added in a fixed order, which the
    // expected strings have to follow: colour, size, tooltip, shadow, strikethrough, outline,
    // link, tip, game link, bitmap.
    std::string describeRun(const Ctrl::TextRun& run) {
        const char* text = mText->getValue();
        std::string out(text + run.textStart, run.length);
        const Ctrl::TextStyle& style = *run.style;
        std::string extra;
        // Puts a space before an item unless it is the first, so the braces hold neither a leading
        // nor a trailing space.
        auto add = [&](const std::string& item) { extra += (extra.empty() ? "" : " ") + item; };
        if (style.color != ColorI(1, 2, 3, 255)) {
            // The two leading characters, eight digits and the terminator take 11 of these 16
            // bytes.
            char hex[16];
            std::snprintf(hex, sizeof(hex), "c=%02x%02x%02x%02x", style.color.red,
                          style.color.green, style.color.blue, style.color.alpha);
            add(hex);
        }
        // 14 is the base size under the fixture's profile, so a tag that asks for 14 would leave
        // no mark in the description.
        if (style.font->size != 14) {
            add("f=" + std::to_string(style.font->size));
        }
        if (style.tooltip && *style.tooltip) {
            add(std::string("t=") + style.tooltip);
        }
        if (style.shadowOffset != Point2I(0, 0)) {
            add("sh=" + std::to_string(style.shadowOffset.x) + "," +
                std::to_string(style.shadowOffset.y));
        }
        if (style.strikethrough) {
            add("s");
        }
        if (style.outline) {
            add("o");
        }
        if (run.link) {
            add("l=" + std::string(text + run.link->addressStart, run.link->addressLength));
            if (run.link->tipLength > 0) {
                add("tip=" + std::string(text + run.link->tipStart, run.link->tipLength));
            }
            if (run.link->gameLink) {
                add("g");
            }
        }
        if (run.bitmap) {
            add("bitmap");
        }
        return extra.empty() ? out : out + "{" + extra + "}";
    }

    Ctrl* mText = nullptr;
};

} // namespace

TEST_F(MLTextTest, TextsBecomeRunsOfTheirStylesAndLinks) {
    // The expected string uses the notation of layout(): for example "a{c=ff0000ff}|b" is a red
    // run followed by one in the base style.
    struct Case {
        const char* markup;
        const char* runs;
    };
    // Font sizes 0 and 65 are refused and the tag shows as text, in the style in force. A pop
    // without a push is ignored. Links do not nest: the inner opening tag is text, the first
    // closing tag ends the outer link, and the second has no effect. A bare http address ends at
    // the closing bracket, while one starting with orbly: runs on over spaces and brackets up to
    // the "<". An address inside a link gets its own run but keeps the outer link.
    const Case cases[] = {
        {"plain", "plain"},
        {"<font:Arial:65>x", "<font:Arial:65>x"},
        {"<font:Arial:12>x<font:Arial:0>y", "x{f=12}|<font:Arial:0>y{f=12}"},
        {"<color:ff0000>a<color:00ff0080>b<color:ff00>c",
         "a{c=ff0000ff}|b{c=00ff0080}|<color:ff00>c{c=00ff0080}"},
        {"<spop>a", "a"},
        {"<spush><color:ff0000>a<spop>b", "a{c=ff0000ff}|b"},
        // Copy-on-write: a style a run uses is copied before it changes.
        {"<color:ff0000>a<spush>b<spop><tip:t>c", "a{c=ff0000ff}|b{c=ff0000ff}|c{c=ff0000ff t=t}"},
        {"<a:x.y>in<a:z>more</a>out</a>", "in{l=x.y}|<a:z>more{l=x.y}|out"},
        {"<a:tip Say hi:gamelink:go>x</a>", "x{l=gamelink:go tip=Say hi g}"},
        {"<a:tip >x", "<a:tip >x"},
        {"<a:>x", "<a:>x"},
        {"(http://a.b) orbly:/x (y) z<",
         "(|http://a.b{l=http://a.b}|) |orbly:/x (y) z{l=orbly:/x (y) z}|<"},
        {"<a:q>see http://a.b</a>", "see {l=q}|http://a.b{l=q}"},
        {"<tip:hi>x<shadow:1:-2>y<strikethrough><outline>z<shadow:1>",
         "x{t=hi}|y{t=hi sh=1,-2}|z{t=hi sh=1,-2 s o}|<shadow:1>{t=hi sh=1,-2 s o}"},
        {"a\nb<br>c", "a/b/c"},
        {"<div:3>a<br>b\nc", "#3:a/b/c"},
        {"<nope>x", "<nope>x"},
        {"<b>x</b>", "x|</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(layout(c.markup), c.runs);
    }
}

TEST_F(MLTextTest, TagsSetTheLayoutStateTheyName) {
    struct Case {
        const char* markup;
        S32 leftMargin, rightEdge, justification;
        std::vector<S32> tabs;
    };
    // The control is 300 wide: 50 percent is 150, and a left margin of 500 is held at 299, one
    // pixel short of the right edge. For 99999999 percent the product is 29999999700, beyond 32
    // bits. A right margin of 10 percent puts the edge at 30. Justification is 0 for left, 1 for
    // right and 2 for centre. An empty item between commas ends the tab list, so 30 is lost, while
    // "x" reads as 0 and the comma before the end adds another 0.
    const Case cases[] = {
        {"<lmargin:20>", 20, 300, 0, {}},
        {"<lmargin%:50>", 150, 300, 0, {}},
        {"<lmargin:500>", 299, 300, 0, {}},
        // The product is taken in 64 bits.
        {"<lmargin%:99999999>", 299, 300, 0, {}},
        // The clip edge ends with its line; its effect is in the layout tests.
        {"<rmargin%:10><clip:100>", 0, 30, 0, {}},
        {"<clip:40></clip><just:center>", 0, 300, 2, {}},
        {"<just:right>", 0, 300, 1, {}},
        {"<tab:10,20,,30>", 0, 300, 0, {10, 20}},
        {"<tab:5,x,>", 0, 300, 0, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        layout(c.markup);
        // The state is read after the whole text is laid out, so it shows what the tags left in
        // force at the end.
        const Ctrl::LayoutState& state = mText->getLayoutState();
        EXPECT_EQ(state.leftMargin, c.leftMargin);
        EXPECT_EQ(state.rightEdge, c.rightEdge);
        EXPECT_EQ(state.justification, c.justification);
        // Comparing exactly tabStopCount entries checks the count together with the values.
        EXPECT_EQ(std::vector<S32>(state.tabStops, state.tabStops + state.tabStopCount), c.tabs);
    }
}

TEST_F(MLTextTest, TabsMoveToTheirStopsAndMarginsMoveTheText) {
    // Each tab starts a new run, so the four letters are four runs whose x shows where the tab
    // before them led. The second stop, 10, is already behind the text when it is reached.
    layout("<tab:50,10>a\tb\tc\td");
    const Ctrl::TextRun* run = mText->getLines()->runs;
    std::vector<S32> xs;
    for (; run; run = run->next) {
        xs.push_back(run->x);
    }
    // Has to stop the test on failure, because the entries up to index 3 are read below.
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_EQ(xs[1], 50);    // the first stop
    EXPECT_GT(xs[2], xs[1]); // the second stop lies left: x stays
    EXPECT_GT(xs[3], xs[2]); // no stop left
    layout("<lmargin:40>a\nb");
    EXPECT_EQ(mText->getLines()->runs->x, 40);
    // The margin is still in force after the newline, though the tag stands on the first line.
    EXPECT_EQ(mText->getLines()->next->runs->x, 40);
}

TEST_F(MLTextTest, AnEmptyTextIsOneLineOfTheBaseFontAndSpacing) {
    // The callback has to be defined before the layout, since the layout is what resizes the
    // control and calls it.
    eval("$resize = \"\"; function Text::onResize(%this, %w, %h) { $resize = %w SPC %h; }");
    layout("");
    ASSERT_TRUE(mText->getLines());
    EXPECT_EQ(mText->getLines()->next, nullptr);
    GuiControlProfile* profile = mText->getProfile();
    // The font is loaded first so that getFont has one to return for the expected height.
    profile->loadFont();
    GFont* font = profile->getFont();
    ASSERT_TRUE(font);
    // One line is as high as its font plus 2 pixels of spacing. The callback must report the same
    // height with the width unchanged.
    EXPECT_EQ(mText->getExtent().y, S32(font->fontHeight) + 2);
    EXPECT_EQ(eval("return $resize;"), "300 " + std::to_string(font->fontHeight + 2));
}

TEST_F(MLTextTest, LineAnchorsAreUniqueAndFoundThroughTheScrollParent) {
    // Capturing starts before the layout because the duplicate is reported while the text is
    // parsed.
    CapturedLog log;
    layout("<tag:1>a\n<tag:2>b\n<tag:1>c");
    // The third line repeats id 1, which gives one warning and no new anchor, so two anchors are
    // counted below.
    EXPECT_EQ(log.containing("GuiMLTextCtrl - can't add duplicate line tags!").size(), 1u);
    S32 anchors = 0;
    for (const Ctrl::LineAnchor* anchor = mText->getAnchors(); anchor; anchor = anchor->next) {
        ++anchors;
    }
    EXPECT_EQ(anchors, 2);
    mText->scrollToTag(7); // no scroll parent: nothing, not even the warning
    EXPECT_TRUE(log.containing("not found").empty());
    eval("new GuiScrollCtrl(Scroll);");
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("Scroll"));
    // Adding the control makes the scroll control its parent, and from then on an unknown id is
    // reported.
    scroll->addObject(mText);
    mText->scrollToTag(7);
    EXPECT_EQ(log.containing("GuiMLTextCtrl::scrollToTag - tag id 7 not found!").size(), 1u);
}

TEST_F(MLTextTest, EveryTagCutShortShowsAsItsText) {
    // One complete form of each tag; the loop below tries their proper prefixes and leaves out the
    // whole tag, which would not show.
    const char* tags[] = {
        "<br>",
        "<font:Arial:12>",
        "<tag:1>",
        "<color:ff0000>",
        "<shadowcolor:ff0000ff>",
        "<linkcolor:ff0000>",
        "<linkcolorhl:ff0000>",
        "<modulationColor:ff0000>",
        "<tip:t>",
        "<shadow:1:2>",
        "<bitmap:art/pic:1:top:2:width=3:height=4>",
        "<bitmapk:art/pic>",
        "<spush>",
        "<spop>",
        "<sbreak>",
        "<just:left>",
        "<just:right>",
        "<just:center>",
        "<strikethrough>",
        "<outline>",
        "<b>",
        "<a:tip t:x>",
        "<a:x>",
        "</a>",
        "<lmargin%:5>",
        "<lmargin:5>",
        "<rmargin%:5>",
        "<rmargin:5>",
        "<clip:5>",
        "</clip>",
        "<div:1>",
        "<tab:1,2>",
    };
    for (const char* tag : tags) {
        const std::string whole = tag;
        for (size_t cut = 1; cut < whole.size(); ++cut) {
            const std::string part = whole.substr(0, cut);
            SCOPED_TRACE(part);
            // The length is passed explicitly, so the text ends at the cut.
            mText->setText(part.data(), U32(part.size()), true);
            mText->layoutText();
            std::string shown;
            // The first line is enough, as no prefix holds a newline and a cut br breaks no line.
            // It can be used without a check because a layout makes at least one line, even for an
            // empty text. The runs are joined since a prefix may be split into several.
            for (const Ctrl::TextRun* run = mText->getLines()->runs; run; run = run->next) {
                shown.append(mText->getValue() + run->textStart, run->length);
            }
            EXPECT_EQ(shown, part);
        }
    }
}

TEST_F(MLTextTest, BitmapTagsReadTheirOptions) {
    // The picture is 8 by 4, the size that the cases without width or height expect.
    writeBitmapArray("art/pic.png", 8, 4, {});
    struct Case {
        const char* markup;
        bool placed;
        S32 width, height;
        bool inlined;
        S32 align, offset;
    };
    // One given side scales the other: width 16 gives 4 x 16 / 8 = 8 for the height, and height 2
    // gives 8 x 2 / 4 = 4 for the width. Both together are taken as they stand. An unknown option
    // such as wide is passed over, but an unknown alignment refuses the whole tag. Alignment is 0,
    // 1 for middle or 2 for bottom, in either case of letters. The name with ".." is refused
    // although its path would lead back to the existing picture.
    const Case cases[] = {
        {"<bitmap:art/pic>", true, 8, 4, false, 0, 0},
        {"<bitmap:art/pic:1:bottom:5:width=16>", true, 16, 8, true, 2, 5},
        {"<bitmap:art/pic:true:Middle>", true, 8, 4, true, 1, 0},
        {"<bitmapk:art/pic:height=2>", true, 4, 2, false, 0, 0},
        {"<bitmap:art/pic:width=2:height=3>", true, 2, 3, false, 0, 0},
        {"<bitmap:art/pic:wide=3>", true, 8, 4, false, 0, 0},
        {"<bitmap:art/pic:1:sideways>", false, 0, 0, false, 0, 0},
        {"<bitmap:art/pic:width=2", false, 0, 0, false, 0, 0},
        // Names from the text stay under the resource folders.
        {"<bitmap:art/../art/pic>", false, 0, 0, false, 0, 0},
        {"<bitmap:/art/pic>", false, 0, 0, false, 0, 0},
        {"<bitmap:\\art/pic>", false, 0, 0, false, 0, 0},
        {"<bitmap:art/missing>", false, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        layout(c.markup);
        const Ctrl::BitmapPlacement* placement = mText->getPlacements();
        // An assertion, because a missing placement would be dereferenced below.
        ASSERT_EQ(placement != nullptr, c.placed);
        if (!c.placed) {
            continue;
        }
        EXPECT_EQ(placement->width, c.width);
        EXPECT_EQ(placement->height, c.height);
        EXPECT_EQ(placement->bitmap->inlined, c.inlined);
        EXPECT_EQ(placement->bitmap->verticalAlign, c.align);
        EXPECT_EQ(placement->bitmap->verticalOffset, c.offset);
        // An inlined bitmap stands in the line as a run. The others are placed beside the text,
        // and as the mark-up holds nothing else, their line has no runs.
        EXPECT_EQ(mText->getLines()->runs != nullptr, c.inlined);
    }
}

TEST_F(MLTextTest, FontNamesFromTheTextStayInTheCacheFolder) {
    namespace fs = std::filesystem;
    // A face of any length is available; its bold name would not fit its buffer.
    const std::string longFace(2000, 'Q');
    // The size shows that the font tag was accepted. The b tag after it finds no bold face to
    // switch to, so x keeps the plain one.
    EXPECT_EQ(layout("<font:" + longFace + ":12><b>x"), "x{f=12}");
    EXPECT_NE(std::string(mText->getLines()->runs->style->font->faceName).find("QQQ"),
              std::string::npos);
    const char* faces[] = {"../evil", "ev/il", "ev\\il", "a..b"};
    for (const char* face : faces) {
        SCOPED_TRACE(face);
        // The tag disappears from the text, but x has no braces: its font is still the base one of
        // size 14.
        EXPECT_EQ(layout(std::string("<font:") + face + ":12>x"), "x");
    }
    // Looks at the last part of the path alone, so the names of the folders above the test cannot
    // cause a failure.
    auto expectNoneNamed = [](const fs::path& path) {
        const std::string name = path.filename().string();
        EXPECT_TRUE(name.find("evil") == std::string::npos &&
                    name.find("ev\\il") == std::string::npos &&
                    name.find("a..b") == std::string::npos)
            << path;
    };
    // With an error code, an iterator over a folder that cannot be opened is constructed as empty
    // instead of throwing.
    std::error_code ignored;
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(fs::current_path(), ignored)) {
        expectNoneNamed(entry.path());
    }
    // A name that climbs with ".." could land beside the working folder, so its parent is searched
    // too, without descending into it.
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::current_path().parent_path(), ignored)) {
        expectNoneNamed(entry.path());
    }
}

TEST_F(MLTextTest, MaxCharsKeepsOneFewerAndRefusesInsertion) {
    // A limit of 5 leaves room for 4 characters, so "0123456789" is cut to "0123".
    eval("Text.maxChars = 5;");
    mText->setText("0123456789", 10, true);
    EXPECT_EQ(std::string(mText->getValue()), "0123");
    // The text is full at 4 characters, so inserting one more does nothing, and the append below
    // is refused as a whole.
    mText->insertChars("x", 1, 0);
    EXPECT_EQ(std::string(mText->getValue()), "0123");
    mText->addText("abc", 3, true, false);
    EXPECT_EQ(std::string(mText->getValue()), "0123");
    // With -1 there is no limit, and the insertion works.
    eval("Text.maxChars = -1;");
    mText->setCursorPosition(2);
    // Two characters go in at the cursor's own position, 2, and push the cursor to 2 + 2 = 4.
    mText->insertChars("ab", 2, 2);
    EXPECT_EQ(std::string(mText->getValue()), "01ab23");
    EXPECT_EQ(mText->getCursorPosition(), 4);
    // Both ends are included: from "01ab23" the characters 1 to 3, "1ab", are removed. The cursor
    // stood at 4, behind them, and moves back by 3 to 1.
    mText->deleteChars(1, 3);
    EXPECT_EQ(std::string(mText->getValue()), "023");
    EXPECT_EQ(mText->getCursorPosition(), 1);
}

TEST_F(MLTextTest, TheBufferGrowsInWholeStepsAndKeepsItsLength) {
    const std::string big(3000, 'x');
    mText->setText(big.data(), U32(big.size()), true);
    // The second 3000 characters follow the first, so the old content has to survive if the buffer
    // is moved to grow.
    mText->addText(big.data(), U32(big.size()), true, false);
    EXPECT_EQ(mText->getTextLength(), 6000u);
    // The string is read up to its terminator, which therefore has to stand right after character
    // 6000.
    EXPECT_EQ(std::string(mText->getValue()), big + big);
}

TEST_F(MLTextTest, ScriptMethodsReachTheBufferAndCursor) {
    struct Case {
        const char* script;
        const char* result;
    };
    // The rows share one control and run in order, so the second appends to the "abc" of the
    // first, and the cursor rows work on the five characters of "abcde". setCursorPosition gives 1
    // when it had to move the position into range: -5 yields "1" and then "0", 99 yields "1" and
    // "5", and 3 yields "0" and "3".
    const Case cases[] = {
        {"Text.setText(\"abc\"); return Text.getText();", "abc"},
        {"Text.addText(\"de\", true); return Text.getText();", "abcde"},
        {"return Text.setCursorPosition(-5) @ Text.getCursorPosition();", "10"},
        {"return Text.setCursorPosition(99) @ Text.getCursorPosition();", "15"},
        {"return Text.setCursorPosition(3) @ Text.getCursorPosition();", "03"},
        {"Text.setText(\"\"); return Text.getText();", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(eval(c.script), c.result);
    }
    CapturedLog log;
    // The fixture shows the control on no canvas, so the call must end in the warning.
    eval("Text.forceReflow();");
    EXPECT_EQ(log.containing("GuiMLTextCtrl::forceReflow can only be called on visible "
                             "controls.")
                  .size(),
              1u);
}

TEST_F(MLTextTest, TheScrollParentFollowsTheTextsEnds) {
    eval("new GuiScrollCtrl(Scroll) { vScrollBar = alwaysOn; hScrollBar = alwaysOff; };");
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("Scroll"));
    scroll->addObject(mText);
    std::string lines;
    for (S32 i = 0; i < 40; ++i) {
        // Forty lines are meant to be higher than the scroll control; the assertion below confirms
        // it, since without an overhang the text would count as being at the bottom from the
        // start.
        lines += "line\n";
    }
    mText->setText(lines.data(), U32(lines.size()), true);
    mText->layoutText();
    ASSERT_GT(mText->getExtent().y, scroll->getContentExtent().y);
    EXPECT_FALSE(mText->isScrolledToBottom(0));
    mText->addText("end", 3, true, true);
    mText->layoutText(); // the request is honoured at the end of the layout
    EXPECT_TRUE(mText->isScrolledToBottom(0));
    // Following the text to its bottom also puts the cursor behind the last character.
    EXPECT_EQ(mText->getCursorPosition(), S32(mText->getTextLength()));
    eval("Text.scrollToTop();");
    EXPECT_EQ(scroll->getScrollPosition(), Point2I(0, 0));
    EXPECT_EQ(mText->getCursorPosition(), 0);
    // From the top, an allowance of the whole overhang reaches the bottom.
    const S32 below = mText->getExtent().y - scroll->getContentExtent().y;
    EXPECT_TRUE(mText->isScrolledToBottom(below));
    EXPECT_FALSE(mText->isScrolledToBottom(below - 1));
}

TEST_F(MLTextTest, CopyingTakesOnlyCharactersOfTheText) {
    // The eight characters are the tag at 0 to 2, "ab" at 3 and 4, the newline at 5 and "cd" at 6
    // and 7. The last index of a selection is included.
    mText->setText("<b>ab\ncd", 8, true);
    struct Case {
        S32 first, last;
        bool strip;
        const char* copied;
    };
    const Case cases[] = {
        {0, 7, true, "ab\ncd"},
        {-20, 99, true, "ab\ncd"}, // a script-set selection is clamped to the text
        {3, 4, false, "ab"},
        {0, 99, false, "<b>ab\ncd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.last);
        eval(std::string("Text.stripTagsOnCopy = ") + (c.strip ? "1;" : "0;"));
        // A known content shows whether the copy really replaced the clipboard.
        setClipboardText("before");
        mText->copySelectionToClipboard(c.first, c.last);
        EXPECT_EQ(std::string(getClipboardText()), c.copied);
    }
    mText->setText("", 0, true);
    // In an empty text the last index is 0 - 1 = -1. The range 0 to -1 holds nothing, and copying
    // it leaves the clipboard alone.
    mText->selectAll();
    EXPECT_EQ(eval("return Text.selectionEnd;"), "-1");
    setClipboardText("kept");
    mText->copySelectionToClipboard(0, -1);
    EXPECT_EQ(std::string(getClipboardText()), "kept");
}

TEST_F(MLTextTest, TheTextFieldFillsTheBufferWhenAddedAndAfterFieldChanges) {
    eval("new GuiMLTextCtrl(Given) { profile = GuiDefaultProfile; text = \"hello\"; };");
    EXPECT_EQ(eval("return Given.getText();"), "hello");
    // Changes the buffer but not the text field, which is why applying the fields below brings
    // "hello" back.
    eval("Given.setValue(\"other\");");
    EXPECT_EQ(eval("return Given.getValue();"), "other");
    auto* given = dynamic_cast<Ctrl*>(Sim::lookupObject("Given"));
    given->inspectPostApply();
    EXPECT_EQ(eval("return Given.getText();"), "hello");
}
