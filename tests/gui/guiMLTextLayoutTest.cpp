// GuiMLTextCtrl's layout with a font of fixed 10-pixel characters: wrapping, clipping,
// justification, floating and inline bitmaps, and the cases that must not end lines for ever.
#include "guiTestSupport.h"

#include "console/sim.h"
#include "gui/guiMLTextCtrl.h"

#include <string>

namespace {

using Ctrl = GuiMLTextCtrl;

class MLLayoutTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        writeTestFont();
        writeBitmapArray("art/float.png", 40, 30, {});
        eval("new GuiControlProfile(LayoutProfile) { fontType = \"Test\"; fontSize = 12; };");
        eval("new GuiMLTextCtrl(Text) { profile = LayoutProfile; extent = \"300 20\"; };");
        mText = dynamic_cast<Ctrl*>(Sim::lookupObject("Text"));
        ASSERT_TRUE(mText);
    }

    void layout(const std::string& markup, S32 width = 300) {
        mText->resize(Point2I(0, 0), Point2I(width, 20));
        mText->setText(markup.data(), U32(markup.size()), false);
        mText->layoutText();
    }

    // Lines ("/" between them) of runs ("|" between them): each run's characters, "..."
    // when truncated, "@x" when x is asked for.
    std::string lines(bool withX = false) {
        std::string out;
        for (const Ctrl::LayoutLine* line = mText->getLines(); line; line = line->next) {
            out += line == mText->getLines() ? "" : "/";
            for (const Ctrl::TextRun* run = line->runs; run; run = run->next) {
                out += run == line->runs ? "" : "|";
                out += std::string(mText->getValue() + run->textStart, run->length);
                out += run->truncated ? "..." : "";
                out += withX ? "@" + std::to_string(run->x) : "";
            }
        }
        return out;
    }

    const Ctrl::LayoutLine* line(U32 index) {
        const Ctrl::LayoutLine* line = mText->getLines();
        while (line && index-- > 0) {
            line = line->next;
        }
        return line;
    }

    Ctrl* mText = nullptr;
};

TEST_F(MLLayoutTest, RunsWrapAtWordsAndBreakAWordOnlyFirstInItsSpan) {
    struct Case {
        const char* markup;
        S32 width;
        const char* lines;
    };
    const Case cases[] = {
        {"aaa bbb", 50, "aaa /bbb"},
        {"abcdefgh", 50, "abcde/fgh"},
        // A second run that would break inside a word moves whole to the next line.
        {"ab<color:ff0000>cdefgh", 50, "ab/cdefg/h"},
        {"ab<color:ff0000> cd", 50, "ab| cd"},
        {"one\ntwo", 300, "one/two"},
        // Narrower than a character: each line still takes one.
        {"abc", 5, "a/b/c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        layout(c.markup, c.width);
        EXPECT_EQ(lines(), c.lines);
    }
}

TEST_F(MLLayoutTest, ClippedRunsEndWithAnEllipsisInsideTheClip) {
    struct Case {
        const char* markup;
        const char* lines;
    };
    const Case cases[] = {
        {"<clip:50>abcdefghij</clip>", "ab..."},
        {"<clip:50>abcdefghij<color:ff0000>xyz</clip>", "ab...|"},
        {"<clip:50>abc</clip>", "abc"},
        // A complete run before a clipped one is cut to make room for the ellipsis.
        {"<clip:80>abcde<color:ff0000>fghij</clip>", "ab...|"},
        {"<rmargin%:10><clip:100>abcdefg</clip>", ""},
        {"<rmargin%:10><clip:100>abcdefg</clip>\nabcdefg", "/abc/def/g"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        layout(c.markup);
        EXPECT_EQ(lines(), c.lines);
    }
    layout("<clip:-5>" + std::string(40, 'a'));
    EXPECT_EQ(lines(), std::string(27, 'a') + "...");
    EXPECT_EQ(line(0)->runs->width, 300);
}

TEST_F(MLLayoutTest, JustificationPlacesRunsInTheirSpan) {
    struct Case {
        const char* markup;
        const char* lines;
    };
    const Case cases[] = {
        {"<just:center>abcdefghij", "abcdefghij@100"},
        {"<just:right>abcdefghij", "abcdefghij@200"},
        {"<just:left>abcdefghij", "abcdefghij@0"},
        {"<just:center>abc<color:ff0000>def", "abc@120|def@150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        layout(c.markup);
        EXPECT_EQ(lines(true), c.lines);
    }
}

TEST_F(MLLayoutTest, TextFlowsBesideAFloatUntilItsBottom) {
    // Lines are 12 + 2 pixels: beside the 30-pixel float for three lines.
    layout("<bitmap:art/float>" + std::string(26 * 4, 'a'));
    const std::string row(26, 'a');
    EXPECT_EQ(lines(true), row + "@40/" + row + "@40/" + row + "@40/" + row + "@0");
    const Ctrl::BitmapPlacement* placement = mText->getPlacements();
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->x, 0);
    EXPECT_EQ(placement->y, 0);

    layout("<just:right><bitmap:art/float><just:left>abc");
    EXPECT_EQ(mText->getPlacements()->x, 260);
    EXPECT_EQ(lines(true), "abc@0");

    layout("<bitmap:art/float>ab<sbreak>cd");
    EXPECT_EQ(lines(true), "ab@40/cd@0");
    EXPECT_GE(line(1)->y, 30);

    layout("ab<sbreak>cd");
    EXPECT_EQ(lines(true), "ab@0|cd@20");

    layout("<bitmap:art/float>ab<bitmapk:art/float>cd");
    EXPECT_EQ(mText->getPlacements()->y, 30);
}

TEST_F(MLLayoutTest, AnInlineBitmapMakesItsLineTallEnough) {
    struct Case {
        const char* markup;
        S32 height;
    };
    const Case cases[] = {
        // Bottom: the bitmap stands on the baseline, the text's descent below it.
        {"ab<bitmap:art/float:1:bottom>cd", 30 + 3},
        {"ab<bitmap:art/float:1:top>cd", 9 + 30 - 9},
        {"ab<bitmap:art/float:1:middle>cd", 30},
        {"abcd", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        layout(c.markup);
        ASSERT_TRUE(line(0));
        EXPECT_EQ(line(0)->height, c.height + 2 - 1);
    }
}

TEST_F(MLLayoutTest, LinesThatCouldEndForEverEnd) {
    struct Case {
        const char* markup;
        S32 lineSpacing;
        S32 width;
    };
    const Case cases[] = {
        {"a\nb\nc<sbreak>d", -12, 300},
        {"<bitmap:art/float>a<sbreak>b<bitmapk:art/float>c", -12, 300},
        // A float as wide as the control leaves no span beside it.
        {"<bitmap:art/float:width=400:height=8000000>abc", 2, 300},
        {"<lmargin:10><bitmap:art/float:width=400>abc<bitmap:art/float:width=400>", 2, 300},
        {"abc", -20, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        eval("Text.lineSpacing = " + std::to_string(c.lineSpacing) + ";");
        layout(c.markup, c.width);
        EXPECT_TRUE(mText->getLines());
        S32 lastY = -1;
        for (const Ctrl::LayoutLine* each = mText->getLines(); each; each = each->next) {
            EXPECT_GT(each->y, lastY);
            lastY = each->y;
        }
    }
}

} // namespace
