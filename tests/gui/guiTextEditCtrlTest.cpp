// GuiTextEditCtrl driven by key and mouse events through the canvas: typing in both modes,
// the key tables, limits and filters, the clipboard, undo, the history ring and its file,
// multiple clicks, focus scripts, and the text, selection and cursor drawn on Mesa.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "console/simEvent.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "gui/guiTextEditCtrl.h"
#include "guiTestColours.h"
#include "platform/inputEvent.h"
#include "platform/platformInput.h"
#include "platform/platformTime.h"
#include "support/capturedLog.h"
#include "support/vectorItems.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Edit = GuiTextEditCtrl;
using History = std::vector<std::string>;

constexpr U8 TextShift = InputEvent::LShift;
constexpr U8 TextCtrl = InputEvent::LControl;

// Takes lower-case letters only and relies on the key codes running in alphabetical order: 'b'
// gives KeyA + 1.
U16 letter(char c) {
    return U16(InputEvent::KeyA + (c - 'a'));
}

std::string fileText(const char* path) {
    // Binary mode keeps "\r\n" as written, which the history test compares. A file that cannot be
    // opened gives an empty string.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Keys travel through the canvas to whichever control has the focus, while clicks and drags call
// the control's mouse methods directly. SetUp gives the glyphs, the selected glyphs, the highlight
// and the cursor a colour each, so a pixel tells which of them was drawn. Two clocks are moved by
// hand: advanceAccumulatedTime for multiple clicks and Sim::advanceBy for the blinking cursor.
class TextEditTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mCanvas = makeCanvas();
        eval("new GuiControlProfile(EditLook) { fontType = \"Test\"; fontSize = 12;"
             "canKeyFocus = true; tab = true; fontColor = \"255 0 0 255\";"
             "fontColorHL = \"255 255 0 255\"; fillColorHL = \"0 0 255 255\";"
             "cursorColor = \"0 255 0 255\"; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
    }

    // An edit control "Edit" (fields as script assignments), awake and focused.
    Edit* makeEdit(const std::string& fields = "", const char* name = "Edit") {
        // The caller's fields come last and so override the profile, position and extent given
        // here. The object is woken by joining "Holder".
        eval(std::string("new GuiTextEditCtrl(") + name +
             ") { profile = EditLook; position = \"10 10\"; extent = \"100 20\";" + fields +
             "}; Holder.add(" + name + ");");
        auto* edit = dynamic_cast<Edit*>(Sim::lookupObject(name));
        // The newest control takes the focus, so later key and type calls go to it and not to one
        // made earlier.
        edit->becomeFirstResponder(false);
        return edit;
    }

    // The result tells whether the canvas found a taker for the key. Just the press is sent, with
    // no release, and keys that print nothing leave the character at 0.
    bool key(U16 code, U8 modifiers = 0, U16 character = 0) {
        return mCanvas->dispatchInputEvent(
            makeKeyEvent(code, InputEvent::Make, modifiers, character));
    }
    void type(const std::string& text) {
        for (char c : text) {
            // The cast through U8 keeps a character above 127 from being sign-extended into a
            // large U16.
            key(CanvasInput::keyOf(c), 0, U16(U8(c)));
        }
    }
    // Types the line and presses Return.
    void enter(const std::string& text) {
        // The text is cleared by the name "Edit", so this helper does not fit a control made under
        // another name.
        eval("Edit.setText(\"\");");
        type(text);
        key(InputEvent::KeyReturn);
    }
    // A left click at the character index of the test font (10 pixels a character).
    void clickAt(Edit* edit, S32 character) {
        GuiEvent event;
        // The extra 5 aims at the middle of a glyph: character 4 is clicked at the text offset +
        // 45. The y of 15 lies inside the control, which spans 10..29.
        event.mousePoint = Point2I(edit->getTextOffsetX() + character * 10 + 5, 15);
        edit->onMouseDown(event);
        edit->onMouseUp(event);
    }
    void draw() {
        clearWindow();
        mCanvas->renderScreen(false);
    }
    static std::string text(Edit* edit) { return edit->getText(); }
    // Gives "start end", the form the step table uses; "0 0" means that nothing is selected.
    static std::string selection(Edit* edit) {
        return std::to_string(edit->getSelectionStart()) + " " +
               std::to_string(edit->getSelectionEnd());
    }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

TEST_F(TextEditTest, TypingReplacesASelectionAndOverwriteReplacesTheCharacter) {
    Edit* edit = makeEdit();
    type("abc");
    key(InputEvent::KeyHome);
    // The cursor stands at 0 after Home, so Shift+End selects all three characters, and the next
    // typed one replaces them.
    key(InputEvent::KeyEnd, TextShift);
    EXPECT_EQ(selection(edit), "0 3");
    type("X");
    EXPECT_EQ(text(edit), "X");
    EXPECT_EQ(edit->getCursorPos(), 1);
    EXPECT_EQ(selection(edit), "0 0");

    eval("Edit.setText(\"abc\"); Edit.setCursorPos(1);");
    // Insert flips the mode, and it stays flipped for the rest of this test. With the cursor at 1,
    // "Z" takes the place of "b".
    key(InputEvent::KeyInsert);
    EXPECT_FALSE(edit->isInsertMode());
    type("Z");
    EXPECT_EQ(text(edit), "aZc");
    // At the end overwrite appends.
    key(InputEvent::KeyEnd);
    type("d");
    EXPECT_EQ(text(edit), "aZcd");
    // Overwriting a selection that reached the end appends after what is left.
    eval("Edit.setSelection(2, 4);");
    type("q");
    EXPECT_EQ(text(edit), "aZq");
}

TEST_F(TextEditTest, CursorKeysMoveAndExtendTheSelection) {
    Edit* edit = makeEdit();
    type("foo bar baz");
    struct Step { U16 code; U8 modifiers; S32 cursor; const char* selection; };
    // Each step starts where the last one ended, so the order matters. In "foo bar baz" Ctrl+Left
    // goes from 11 to the word starts 8 and 4, and Ctrl+Right goes to the word's end at 7. That 7
    // is then the fixed end of the shifted moves until a plain Right drops the selection at 6.
    const Step steps[] = {
        {InputEvent::KeyLeft, TextCtrl, 8, "0 0"},
        {InputEvent::KeyLeft, TextCtrl, 4, "0 0"},
        {InputEvent::KeyRight, TextCtrl, 7, "0 0"},
        {InputEvent::KeyLeft, TextShift, 6, "6 7"},
        {InputEvent::KeyLeft, TextShift, 5, "5 7"},
        // Shift wins over Ctrl.
        {InputEvent::KeyLeft, TextShift | TextCtrl, 4, "4 7"},
        {InputEvent::KeyRight, TextShift, 5, "5 7"},
        {InputEvent::KeyRight, 0, 6, "0 0"},
        {InputEvent::KeyRight, TextShift, 7, "6 7"},
        {InputEvent::KeyRight, TextShift, 8, "6 8"},
        {InputEvent::KeyHome, TextShift, 0, "0 8"},
        {InputEvent::KeyEnd, 0, 11, "0 0"},
        {letter('b'), TextCtrl, 10, "0 0"},
        {letter('a'), TextCtrl, 11, "0 11"},
        {InputEvent::KeyHome, 0, 0, "0 0"},
        {letter('e'), TextCtrl, 11, "0 0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.code) + " " + std::to_string(step.modifiers));
        EXPECT_TRUE(key(step.code, step.modifiers));
        EXPECT_EQ(edit->getCursorPos(), step.cursor);
        EXPECT_EQ(selection(edit), step.selection);
    }
}

TEST_F(TextEditTest, DeletionKeysAndUndo) {
    Edit* edit = makeEdit();
    type("abcd");
    key(InputEvent::KeyBackspace);
    EXPECT_EQ(text(edit), "abc");
    key(InputEvent::KeyHome);
    key(InputEvent::KeyDelete);
    EXPECT_EQ(text(edit), "bc");
    key(letter('d'), TextCtrl); // delete
    EXPECT_EQ(text(edit), "c");
    // Undo holds one step and swaps it with the present text: "c" becomes "bc", and the same key
    // again brings back "c".
    key(letter('z'), TextCtrl);
    EXPECT_EQ(text(edit), "bc");
    key(letter('z'), TextCtrl); // a second undo redoes
    EXPECT_EQ(text(edit), "c");
    key(letter('u'), TextCtrl);
    EXPECT_EQ(text(edit), "");
    // The text is empty by now, so this press has nothing to remove.
    key(InputEvent::KeyBackspace, TextCtrl);
    eval("Edit.setText(\"xyz\"); Edit.setSelection(1, 2);");
    key(InputEvent::KeyDelete, TextShift); // as backspace: the selection goes
    EXPECT_EQ(text(edit), "xz");
    EXPECT_EQ(edit->getCursorPos(), 1);
    // Once the control is read-only, backspace, typing and Ctrl+U must all leave "xz" as it is.
    eval("Edit.readOnly = true;");
    key(InputEvent::KeyBackspace);
    type("q");
    key(letter('u'), TextCtrl);
    EXPECT_EQ(text(edit), "xz");
}

TEST_F(TextEditTest, LimitsAndFiltersRefuseCharacters) {
    struct Case {
        const char* fields;
        const char* typed;
        const char* expected;
    };
    // Refused characters are skipped one by one and typing goes on: "abdcd" loses both d's and
    // gives "abc". The valid list minds case, so "aAbB" against "ABC" keeps "AB".
    const Case cases[] = {
        {"maxLength = 3;", "abcd", "abc"},
        {"validInputChars = \"abc\";", "abdcd", "abc"},
        {"validInputChars = \"ABC\";", "aAbB", "AB"},
        {"readOnly = true;", "abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        Edit* edit = makeEdit(c.fields);
        type(c.typed);
        EXPECT_EQ(text(edit), c.expected);
        edit->deleteSelf();
    }
    // The new profile copies EditLook, which keeps the font and the key focus and adds just the
    // number filter.
    eval("new GuiControlProfile(NumberLook : EditLook) { numbersOnly = true; };");
    Edit* numbers = makeEdit("profile = NumberLook;");
    type("-5");
    EXPECT_EQ(text(numbers), "-5");
    key(InputEvent::KeyHome);
    // In front of "-5" a second minus is refused, and "x" is no digit, so neither changes the
    // text.
    type("-x");
    EXPECT_EQ(text(numbers), "-5");
    key(InputEvent::KeyInsert); // overwrite: the minus may replace the one there
    // The cursor is still at 0. In overwrite mode "-" replaces the old minus and "7" replaces the
    // 5.
    type("-7");
    EXPECT_EQ(text(numbers), "-7");
}

TEST_F(TextEditTest, PasteStripsFiltersAndFitsTheLimit) {
    struct Case {
        const char* fields;
        const char* start;
        const char* clipboard;
        const char* expected;
    };
    // A paste is cut to the room left: "ab" with a limit of 3 takes one character of "12345", and
    // a full "abc" takes none. Characters outside the valid list and markup tags are dropped, and
    // the rest goes in.
    const Case cases[] = {
        {"maxLength = 3;", "ab", "12345", "ab1"},
        {"maxLength = 3;", "abc", "12345", "abc"},
        {"validInputChars = \"abc\";", "", "abcdcba", "abccba"},
        {"", "x", "<font:Arial:12>bold<br>", "xbold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        Edit* edit = makeEdit(c.fields);
        // The pasted text lands behind this one, as setText leaves the cursor at the end.
        edit->setText(c.start);
        setClipboardText(c.clipboard);
        key(letter('v'), TextCtrl);
        EXPECT_EQ(text(edit), c.expected);
        edit->deleteSelf();
    }
    Edit* edit = makeEdit();
    edit->setText("ab");
    setClipboardText("cd");
    key(InputEvent::KeyInsert, TextShift);
    EXPECT_EQ(text(edit), "abcd");
    eval("Edit.setSelection(1, 3); Edit.doCut();");
    EXPECT_EQ(text(edit), "ad");
    EXPECT_EQ(std::string(getClipboardText()), "bc");
    // Undo brings back the selection 1..3 along with the cut "bc".
    eval("Edit.doUndo();");
    EXPECT_EQ(text(edit), "abcd");
    EXPECT_EQ(eval("return Edit.getSelection();"), "1 3");
}

TEST_F(TextEditTest, APasswordShowsStarsAndCopiesNothing) {
    Edit* edit = makeEdit("password = true; cursorType = 0;");
    type("abcd");
    setClipboardText("before");
    // Everything is selected first, so copy and cut would have four characters to take. The
    // clipboard must still hold "before", and the text must stay.
    key(letter('a'), TextCtrl);
    key(letter('c'), TextCtrl);
    eval("Edit.doCut();");
    EXPECT_EQ(std::string(getClipboardText()), "before");
    EXPECT_EQ(text(edit), "abcd");
    draw();
    // Four glyph boxes in the selection colour: the display copy is four stars.
    WindowPixels pixels;
    // The selection from Ctrl+A is still there, so all the ink is in the highlight font colour:
    // four boxes of 10 x 9 make 360 pixels.
    EXPECT_EQ(pixels.countOf(Yellow, RectI(10, 10, 100, 20)), 4u * 10u * 9u);
    clickAt(edit, 2);
    EXPECT_EQ(edit->getCursorPos(), 2);
}

TEST_F(TextEditTest, HistoryKeepsTheNewestLinesAndRecallsThemWithUpAndDown) {
    Edit* edit = makeEdit("historySize = 3;");
    for (const char* line : {"a", "b", "c", "d"}) {
        enter(line);
    }
    // The ring has three places, so the fourth line pushes out "a", the oldest.
    EXPECT_EQ(itemsOf(edit->historyEntries()), (History{"b", "c", "d"}));
    eval("Edit.setText(\"\");");
    // Up walks from the newest line to the oldest and stops there, which is why "b" comes twice.
    const char* ups[] = {"d", "c", "b", "b"};
    for (const char* expected : ups) {
        key(InputEvent::KeyUp);
        EXPECT_EQ(text(edit), expected);
    }
    // Ctrl+N does the same as Down: it goes from "b" to "c", and the next Down reaches "d", where
    // the walk stops.
    key(letter('n'), TextCtrl);
    key(InputEvent::KeyDown);
    EXPECT_EQ(text(edit), "d");
    key(InputEvent::KeyDown);
    EXPECT_EQ(text(edit), "d");
    // The same line twice in a row is one entry; an edited line is stored by Up.
    enter("d");
    EXPECT_EQ(itemsOf(edit->historyEntries()), (History{"b", "c", "d"}));
    eval("Edit.setText(\"\");");
    type("e");
    // Up first stores the typed "e", which pushes out "b", and then shows "d", the entry before
    // the new one.
    key(InputEvent::KeyUp);
    EXPECT_EQ(itemsOf(edit->historyEntries()), (History{"c", "d", "e"}));
    EXPECT_EQ(text(edit), "d");
}

TEST_F(TextEditTest, HistoryFileRoundTripsAndSkipsEmptyEntries) {
    Edit* edit = makeEdit("historySize = 4;");
    enter("first");
    edit->setText("");
    // Losing the focus stores the line just as Return does, even an empty one. The dump below
    // leaves it out.
    edit->onFocusLost(); // stores the empty line
    enter("second");
    EXPECT_EQ(itemsOf(edit->historyEntries()), (History{"first", "", "second"}));
    eval("Edit.dumpHistory(\"prefs/history.txt\");");
    EXPECT_EQ(fileText("prefs/history.txt"), "first\r\nsecond\r\n");

    // "Fresh" has a ring of its own, so its entries can come only from the file.
    Edit* fresh = makeEdit("historySize = 4;", "Fresh");
    CapturedLog log;
    eval("Fresh.loadHistory(\"prefs/history.txt\");");
    EXPECT_EQ(itemsOf(fresh->historyEntries()), (History{"first", "second"}));
    EXPECT_EQ(log.containing("loadHistory GuiTextEditCtrl: Fresh history from "
                             "prefs/history.txt...").size(), 1u);

    // Any line ends, empty lines and repeats; loading adds to what is there.
    {
        std::ofstream file("prefs/mixed.txt", std::ios::binary);
        // Read as one, two, two empty lines, two again and three. The empty ones are skipped and
        // the repeated "two" is one entry. Added to "first" and "second" that makes five, so the
        // ring of four drops "first".
        file << "one\rtwo\n\n\r\ntwo\r\nthree";
    }
    // The file was written behind the resource manager's back and is made known before loading.
    ResManager::get()->addFile("prefs/mixed.txt");
    fresh->loadHistory("prefs/mixed.txt");
    EXPECT_EQ(itemsOf(fresh->historyEntries()), (History{"second", "one", "two", "three"}));

    fresh->loadHistory("prefs/missing.txt");
    EXPECT_EQ(log.containing("unable to open file for read: prefs/missing.txt").size(), 1u);
    // Without a historySize there is no ring, so the dump reports that and writes nothing.
    Edit* none = makeEdit("", "NoRing");
    none->dumpHistory("prefs/none.txt");
    EXPECT_EQ(log.containing("no history buffer available").size(), 1u);
    // The path climbs out of the test's folder, and opening it for writing is refused.
    fresh->dumpHistory("../outside.txt");
    EXPECT_EQ(log.containing("unable to open file for write: ../outside.txt").size(), 1u);
}

TEST_F(TextEditTest, ClicksSelectAWordThenEverythingAndTimeOut) {
    Edit* edit = makeEdit();
    edit->setText("foo_bar baz");
    draw();
    clickAt(edit, 4);
    EXPECT_EQ(edit->getCursorPos(), 4);
    // No time passes between these clicks, so they count as the second and third of one run. The
    // second takes the word "foo_bar", 0..7, the underscore being part of it; the third takes all
    // 11 characters.
    clickAt(edit, 4);
    EXPECT_EQ(selection(edit), "0 7");
    clickAt(edit, 4);
    EXPECT_EQ(selection(edit), "0 11");
    // After 600 ms the run is over, and the next click is a single one that drops the selection
    // and sets the cursor.
    advanceAccumulatedTime(600);
    clickAt(edit, 4);
    EXPECT_EQ(selection(edit), "0 0");
    EXPECT_EQ(edit->getCursorPos(), 4);
    // A drag from character 1 to 3 selects between them.
    advanceAccumulatedTime(600);
    GuiEvent event;
    event.mousePoint = Point2I(edit->getTextOffsetX() + 15, 15);
    edit->onMouseDown(event);
    // The press was on character 1, at offset + 15; 20 pixels further is offset + 35, on character
    // 3.
    event.mousePoint.x += 20;
    edit->onMouseDragged(event);
    edit->onMouseUp(event);
    EXPECT_EQ(selection(edit), "1 3");
    EXPECT_EQ(edit->getCursorPos(), 3);
}

TEST_F(TextEditTest, ScriptsRunOnChangeReturnEscapeAndFocus) {
    eval("$log = \"\";"
         "function Edit::onTabComplete(%this, %shift) { $log = $log @ \"tab\" @ %shift @ \" \"; }"
         "function Edit::onKeyDown(%this, %mod, %key) { $log = $log @ \"key\" @ %key @ \" \"; }");
    // The commands are script strings inside script strings, so their inner quotes carry a
    // backslash of their own past the C++ ones. "cmd" is followed by 1 when $ThisControl is this
    // control.
    Edit* edit = makeEdit("command = \"$log = $log @ \\\"cmd\\\" @ ($ThisControl == Edit.getId()) @ "
                          "\\\" \\\";\"; altCommand = \"$log = $log @ \\\"alt \\\";\";"
                          "ctrlEnterCommand = \"$log = $log @ \\\"ctrl \\\";\";"
                          "escapeCommand = \"$log = $log @ \\\"esc \\\";\";"
                          "validate = \"$log = $log @ \\\"valid \\\";\";"
                          "focusedCommand = \"$log = $log @ \\\"focus \\\";\";"
                          "tabComplete = true; variable = \"$bound\";");
    // Taking the focus in makeEdit has already run focusedCommand, so the log is emptied before
    // the events under test.
    eval("$log = \"\";");
    type("a");
    key(InputEvent::KeyReturn);
    key(InputEvent::KeyNumpadEnter, TextCtrl);
    key(InputEvent::KeyEscape);
    key(InputEvent::KeyTab);
    key(InputEvent::KeyTab, TextShift);
    edit->becomeFirstResponder(false);
    EXPECT_EQ(eval("return $log;"),
              "cmd1 key33 valid alt valid ctrl esc tab0 tab1 focus ");
    EXPECT_EQ(eval("return $bound;"), "a");
}

TEST_F(TextEditTest, TabNavigationSelectsAllAndReinjectReplaysTheLastKey) {
    makeEdit("", "First");
    Edit* second = makeEdit("", "Second");
    second->setText("hello");
    dynamic_cast<GuiControl*>(Sim::lookupObject("First"))->becomeFirstResponder(false);
    key(InputEvent::KeyTab);
    ASSERT_EQ(mCanvas->getFirstResponder(), second);
    // Arriving by Tab selects the whole text, here all five characters of "hello".
    EXPECT_EQ(selection(second), "0 5");
    second->setText("");
    key(letter('q'), 0, 'q');
    second->setText("");
    // The text was cleared after "q" was typed, so the "q" found below can come only from the
    // replayed key.
    eval("Second.reinjectOpenEvent();");
    EXPECT_EQ(text(second), "q");
}

TEST_F(TextEditTest, DrawsRunsAroundTheSelectionAndABlinkingBar) {
    Edit* edit = makeEdit();
    edit->setText("abcd");
    eval("Edit.setSelection(1, 3);");
    // The first key shows the cursor at once.
    key(InputEvent::KeyLeft, TextShift);
    EXPECT_EQ(selection(edit), "1 2");
    // Shift+Left has shrunk the selection to 1..2, so it is set again; the cursor goes back to 3,
    // where the bar is expected.
    eval("Edit.setSelection(1, 3);");
    // The recorder has to exist before the frame is drawn to catch its line calls.
    LineCalls lines;
    draw();
    WindowPixels pixels;
    // The text starts 3 pixels into the box; glyph boxes 10 wide, 9 tall, from y 10+4-2.
    const S32 textX = 10 + 3;
    EXPECT_EQ(edit->getTextOffsetX(), textX);
    // The samples sit in the middle of each glyph, at x 18, 28, 38 and 48. The selected "b" and
    // "c" are in the highlight font colour, the others in the plain one.
    EXPECT_EQ(pixels.at(textX + 5, 14), Red);
    EXPECT_EQ(pixels.at(textX + 15, 14), Yellow);
    EXPECT_EQ(pixels.at(textX + 25, 14), Yellow);
    EXPECT_EQ(pixels.at(textX + 35, 14), Red);
    // The highlight spans the box's height behind the selection.
    EXPECT_EQ(pixels.at(textX + 15, 10), Blue);
    EXPECT_EQ(pixels.at(textX + 15, 29), Blue);
    EXPECT_EQ(pixels.at(textX + 5, 29), Black);
    // The bar sits one pixel left of the cursor at 3 characters, from y 10 + 4 + 1.
    const std::vector<LineCalls::Line> bar = {
        {Green, Point2I(textX + 30 - 1, 15), Point2I(textX + 30 - 1, 15 + 12 - 3)}};
    // The whole list is compared, so a second line drawn in the frame would fail the test. The bar
    // is expected at x 42, from y 15 to 24.
    EXPECT_EQ(lines.lines, bar);
}

TEST_F(TextEditTest, LongTextScrollsToKeepTheCursorInside) {
    Edit* edit = makeEdit();
    type("abcdefghijklmnop"); // 160 pixels in a 100-pixel box
    draw();
    // The cursor lands at the right edge minus its width and 2.
    EXPECT_EQ(edit->getTextOffsetX() + 160, 10 + 100 - 1 - 2);
    key(InputEvent::KeyHome);
    draw();
    EXPECT_EQ(edit->getTextOffsetX(), 10 + 3);
}

TEST_F(TextEditTest, TheCursorBlinksAfterHalfASecondAndDragsScrollTheCursor) {
    Edit* edit = makeEdit();
    type("abcdef");
    // Each call draws one frame and so moves the blink on. An added or dropped call would shift
    // the frame in which the bar vanishes.
    const auto barDrawn = [this]() {
        LineCalls lines;
        draw();
        return !lines.lines.empty();
    };
    // Each drawn frame runs the blink first. Past 500 ms the phase flips on the fourth frame.
    EXPECT_TRUE(barDrawn());
    Sim::advanceBy(600);
    EXPECT_TRUE(barDrawn());
    EXPECT_TRUE(barDrawn());
    EXPECT_FALSE(barDrawn());
    // A key shows it again at once.
    key(InputEvent::KeyLeft);
    EXPECT_TRUE(barDrawn());

    // Held left of the control, the cursor walks left one character a frame.
    GuiEvent event;
    event.mousePoint = Point2I(edit->getTextOffsetX() + 45, 15);
    // The press puts the cursor at 4, and x 5 is left of the control, which starts at 10. Three
    // frames then walk it from 4 to 1.
    edit->onMouseDown(event);
    event.mousePoint.x = 5;
    edit->onMouseDragged(event);
    for (S32 frame = 0; frame < 3; ++frame) {
        edit->frameUpdate();
    }
    EXPECT_EQ(edit->getCursorPos(), 1);
    edit->onMouseUp(event);
    // The release ends the walk, so a further frame leaves the cursor at 1.
    edit->frameUpdate();
    EXPECT_EQ(edit->getCursorPos(), 1);
}
