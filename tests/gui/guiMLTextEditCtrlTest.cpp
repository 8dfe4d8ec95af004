// GuiMLTextEditCtrl driven by key events through the canvas: the key table, cursor movement
// over laid-out lines with the remembered column, the clipboard, undo and redo across the
// whole history, Escape's script, the repair of a script-set selection with the history
// dump, the blinking cursor and typed mark-up drawn laid out on Mesa.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "core/resManager.h"
#include "gui/guiMLTextEditCtrl.h"
#include "guiTestColours.h"
#include "platform/inputEvent.h"
#include "platform/platformInput.h"
#include "platform/platformTime.h"
#include "support/capturedLog.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using MLEdit = GuiMLTextEditCtrl;

const ColorI Cyan(0, 255, 255, 255);

struct NamedKey {
    const char* name;
    U16 code;
};

const NamedKey NamedKeys[] = {
    {"Home", InputEvent::KeyHome},      {"End", InputEvent::KeyEnd},
    {"Left", InputEvent::KeyLeft},      {"Right", InputEvent::KeyRight},
    {"Up", InputEvent::KeyUp},          {"Down", InputEvent::KeyDown},
    {"Back", InputEvent::KeyBackspace}, {"Del", InputEvent::KeyDelete},
    {"Ret", InputEvent::KeyReturn},     {"Esc", InputEvent::KeyEscape},
    {"Tab", InputEvent::KeyTab},        {"Ins", InputEvent::KeyInsert},
};

class MLEditTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mCanvas = makeCanvas();
        mInput = std::make_unique<CanvasInput>(mCanvas);
        eval(
            "new GuiControlProfile(EditLook) { fontType = \"Test\"; fontSize = 12; canKeyFocus = 1;"
            "fontColor = \"255 0 0 255\"; cursorColor = \"0 255 255 255\"; };"
            "new GuiControl(Holder) { extent = \"640 480\"; };"
            "new GuiMLTextEditCtrl(Edit) { profile = EditLook; position = \"10 10\";"
            "extent = \"300 20\"; };"
            "new GuiMLTextEditCtrl(Other) { profile = EditLook; position = \"400 10\";"
            "extent = \"100 20\"; };"
            "Holder.add(Edit); Holder.add(Other);");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mEdit = dynamic_cast<MLEdit*>(Sim::lookupObject("Edit"));
        ASSERT_TRUE(mEdit);
        // A click gives the control the keyboard, as a member's would.
        mInput->click(Point2I(20, 15));
        ASSERT_TRUE(mEdit->isFirstResponder());
    }

    // Presses the keys, separated by spaces: a name of NamedKeys or a letter, after "S-"
    // (Shift) and "C-" (Ctrl) for each modifier held; 'text' types the characters between
    // the quotes. The last key's answer: consumed or not.
    bool keys(const std::string& sequence) {
        std::istringstream in(sequence);
        std::string token;
        bool consumed = false;
        while (in >> token) {
            if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') {
                for (char c : token.substr(1, token.size() - 2)) {
                    consumed = mInput->key(CanvasInput::keyOf(c), 0, U16(U8(c)));
                }
                continue;
            }
            U8 modifiers = 0;
            while (token.size() > 2 && token[1] == '-') {
                modifiers |= token[0] == 'S' ? InputEvent::LShift : InputEvent::RControl;
                token.erase(0, 2);
            }
            consumed = mInput->key(codeOf(token), modifiers);
        }
        return consumed;
    }
    static U16 codeOf(const std::string& name) {
        for (const NamedKey& key : NamedKeys) {
            if (name == key.name) {
                return key.code;
            }
        }
        EXPECT_EQ(name.size(), 1u) << "unknown key " << name;
        return CanvasInput::keyOf(name[0]);
    }
    void type(const std::string& text) { mInput->type(text.c_str()); }

    // The text with "|" at the cursor and the active selection in brackets.
    std::string state() const {
        const std::string text(mEdit->getTextContent());
        std::string out;
        for (S32 i = 0; i <= S32(text.size()); ++i) {
            if (mEdit->isSelectionActive() && i == mEdit->getSelectionStart()) {
                out += "[";
            }
            if (mEdit->isSelectionActive() && i == mEdit->getSelectionEnd() + 1) {
                out += "]";
            }
            if (i == mEdit->getCursorPosition()) {
                out += "|";
            }
            if (i < S32(text.size())) {
                out += text[size_t(i)];
            }
        }
        return out;
    }

    void setText(const std::string& text) { mEdit->setText(text.data(), U32(text.size()), true); }
    void draw() {
        clearWindow();
        mCanvas->renderScreen(false);
    }

    GuiCanvas* mCanvas = nullptr;
    std::unique_ptr<CanvasInput> mInput;
    MLEdit* mEdit = nullptr;
};

} // namespace

TEST_F(MLEditTest, KeysEditMoveAndSelect) {
    struct Case {
        const char* start; // typed into the empty control
        const char* keys;
        const char* state;
    };
    const Case cases[] = {
        {"abc", "Back", "ab|"},
        {"abc", "Left Left Back", "|bc"},
        {"abc", "C-Home Back", "|abc"},
        {"abc", "Del", "abc|"},
        {"abc", "C-Home Del", "|bc"},
        {"abcdef", "C-Home Right Right Right S-Right S-Right", "abc[de]|f"},
        {"abcdef", "Left S-Left S-Left S-Right", "abcd[|e]f"},
        {"abcdef", "Left S-Left S-Left 'X'", "abcX|f"},
        {"abcdef", "S-Left S-Left Back", "abcd|"},
        {"abcdef", "S-Left S-Left Del", "abcd|"},
        {"abcdef", "S-Left S-Left Ret", "abcd\n|"},
        {"abcdef", "C-A", "[abcdef]|"},
        {"abcdef", "C-A Right", "abcdef|"},
        {"abcdef", "C-Home C-End", "abcdef|"},
        {"abcdef", "S-Home", "[|abcdef]"},
        {"ab\ncd", "Home", "ab\n|cd"},
        {"ab\ncd", "Home Left Home", "|ab\ncd"},
        {"ab\ncd", "C-Home End", "ab|\ncd"},
        {"abc", "Right Right Right", "abc|"},
        {"abc", "C-Home Left", "|abc"},
        {"abcdef", "S-Left S-Left C-X C-Home C-V", "ef|abcd"},
        {"abcdef", "S-Left S-Left C-C C-Home C-V", "ef|abcdef"},
        {"abcdef", "S-Left S-Left C-Ins C-Home S-Ins", "ef|abcdef"},
        {"abcdef", "C-X", "abcdef|"},
        {"abc", "Tab", "abc|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.keys);
        setText("");
        setClipboardText("");
        type(c.start);
        keys(c.keys);
        EXPECT_EQ(state(), c.state);
    }
}

TEST_F(MLEditTest, KeysThatChangeNothingRecordNoStepAndAnEmptyClipboardPastesNothing) {
    type("ab");
    const S32 index = mEdit->getUndoIndex();
    setClipboardText("");
    keys("C-V End Del C-Home Back Left Right S-Right C-A C-C");
    EXPECT_EQ(mEdit->getUndoIndex(), index);
    keys("Back");
    EXPECT_EQ(mEdit->getUndoIndex(), index + 1);
}

TEST_F(MLEditTest, UndoAndRedoReachAcrossTheWholeHistory) {
    // 501 recorded edits: the oldest state drops out and 499 undos reach the second edit.
    std::string typed;
    for (S32 i = 0; i < 501; ++i) {
        typed += char('a' + i % 26);
    }
    type(typed);
    EXPECT_EQ(mEdit->getUndoIndex(), MLEdit::UndoSlots - 1);
    for (S32 i = 0; i < 499; ++i) {
        keys("C-Z");
    }
    EXPECT_EQ(state(), typed.substr(0, 2) + "|");
    keys("C-Z");
    EXPECT_EQ(state(), typed.substr(0, 2) + "|");
    for (S32 i = 0; i < 499; ++i) {
        keys("C-Y");
    }
    EXPECT_EQ(state(), typed + "|");
    keys("C-Y");
    EXPECT_EQ(state(), typed + "|");

    // A new edit after undoing leaves nothing to redo.
    keys("C-Z C-Z 'X' C-Y");
    EXPECT_EQ(state(), typed.substr(0, 499) + "X|");
    keys("C-Z");
    EXPECT_EQ(state(), typed.substr(0, 499) + "|");
}

TEST_F(MLEditTest, UndoGivesBackTheStateBeforeEachEditAndTheTextScriptSet) {
    eval("Edit.setText(\"hello\");");
    keys("C-End 'X'");
    EXPECT_EQ(state(), "helloX|");
    keys("C-Z");
    EXPECT_EQ(state(), "hello|");
    keys("C-Y");
    EXPECT_EQ(state(), "helloX|");
    // Typing over a selection is one edit; one undo restores the selection before it.
    keys("S-Left S-Left 'Y' C-Z");
    EXPECT_EQ(state(), "helloX|");
    keys("C-Z C-Z");
    EXPECT_EQ(state(), "hello|");
}

TEST_F(MLEditTest, UpAndDownKeepTheColumnAcrossShortLines) {
    type("abcdef");
    keys("Ret 'ab' Ret 'abcdef' C-Home Right Right Right Right");
    EXPECT_EQ(state(), "abcd|ef\nab\nabcdef");
    // Up on the first line moves nothing and keeps the selection.
    keys("S-Right Up");
    EXPECT_EQ(state(), "abcd[e]|f\nab\nabcdef");
    keys("Left Down");
    EXPECT_EQ(state(), "abcdef\nab|\nabcdef");
    keys("Down");
    EXPECT_EQ(state(), "abcdef\nab\nabcd|ef");
    keys("Down");
    EXPECT_EQ(state(), "abcdef\nab\nabcd|ef");
    keys("Up Up");
    EXPECT_EQ(state(), "abcd|ef\nab\nabcdef");
    // Shift with Down selects from the anchor.
    keys("S-Down");
    EXPECT_EQ(state(), "abcd[ef\nab]|\nabcdef");
    // A horizontal move forgets the column.
    keys("Left Down");
    EXPECT_EQ(state(), "abcdef\nab\na|bcdef");
}

TEST_F(MLEditTest, EscapeRunsItsScriptOrGoesOn) {
    type("ab");
    eval("function Edit::onKeyDown(%this, %modifier, %key) { $keys = $keys @ %key; return 0; }"
         "$keys = \"\"; $escaped = 0;");
    EXPECT_FALSE(keys("Esc"));
    EXPECT_EQ(eval("return $keys;"), std::to_string(InputEvent::KeyEscape));
    eval("Edit.escapeCommand = \"$escaped++;\";");
    EXPECT_TRUE(keys("Esc"));
    EXPECT_EQ(eval("return $escaped;"), "1");
    EXPECT_EQ(eval("return $keys;"), std::to_string(InputEvent::KeyEscape));
    // A script that deletes the control ends the key there.
    eval("Edit.escapeCommand = \"Edit.delete();\";");
    EXPECT_TRUE(keys("Esc"));
    EXPECT_EQ(Sim::lookupObject("Edit"), nullptr);
}

TEST_F(MLEditTest, ASelectionOutsideTheTextIsRepairedAndReported) {
    struct Case {
        const char* fields;
        const char* message;
        U32 reports;
        const char* state;
    };
    const Case cases[] = {
        {"selectionStart = 10; Edit.selectionEnd = 12;",
         "GuiMLTextEditCtrl::onKeyDown() - bad selection state: mSelectionStart too large. 10, 3",
         2, "ab[c]|"},
        {"selectionStart = 1; Edit.selectionEnd = 7;",
         "GuiMLTextEditCtrl::onKeyDown() - bad selection state: mSelectionEnd   too large. 7, 3", 1,
         "a[bc]|"},
        {"selectionStart = 2; Edit.selectionEnd = 0;",
         "GuiMLTextEditCtrl::onKeyDown() - bad selection state: mSelectionStart larger than "
         "mSelectionEnd. 2, 0",
         1, "[abc]|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        setText("");
        type("abc");
        eval(std::string("Edit.selectionActive = 1; Edit.") + c.fields);
        CapturedLog log;
        keys("C-C");
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        EXPECT_EQ(state(), c.state);
        // Each report dumps the history: the current slot marked, its text, then its five
        // values; slot 0 holds the empty text the control began with.
        char label[16];
        std::snprintf(label, sizeof(label), "%2d -->    ", mEdit->getUndoIndex());
        EXPECT_EQ(log.containing(std::string(label) + "abc").size(), c.reports);
        EXPECT_EQ(log.containing(label).size(), 6 * c.reports);
        EXPECT_EQ(log.containing(" 0        ").size(), 6 * c.reports);
        EXPECT_TRUE(log.containing("<empty>").empty());
    }
    // On an empty text the selection goes.
    setText("");
    eval("Edit.selectionActive = 1; Edit.selectionStart = 0; Edit.selectionEnd = 0;");
    CapturedLog log;
    keys("C-C");
    EXPECT_EQ(log.containing("mSelectionStart too large. 0, 0").size(), 1u);
    EXPECT_FALSE(mEdit->isSelectionActive());
}

TEST_F(MLEditTest, TypedMarkupIsDrawnLaidOutWithABlinkingCursor) {
    advanceAccumulatedTime(1000);
    type("<color:00ff00>ab");
    const auto cursorBar = [this]() {
        LineCalls lines;
        draw();
        return lines.lines;
    };
    // A key hides the cursor until the next blink: the first frame shows it.
    const std::vector<LineCalls::Line> bar = {
        {Cyan, Point2I(10 + 20 - 1, 10 + 1), Point2I(10 + 20 - 1, 10 + 12 + 2 - 1 - 1)}};
    EXPECT_EQ(cursorBar(), bar);
    WindowPixels pixels;
    // The tag is not drawn: the two glyph boxes are green, the rest black.
    EXPECT_EQ(pixels.at(10 + 5, 14), Green);
    EXPECT_EQ(pixels.at(10 + 15, 14), Green);
    EXPECT_EQ(pixels.at(10 + 45, 14), Black);
    EXPECT_EQ(cursorBar(), bar);
    advanceAccumulatedTime(501);
    EXPECT_TRUE(cursorBar().empty());
    advanceAccumulatedTime(501);
    EXPECT_EQ(cursorBar(), bar);

    // Text before the tag keeps the profile's colour.
    keys("C-Home 'x'");
    advanceAccumulatedTime(501);
    draw();
    WindowPixels after;
    EXPECT_EQ(after.at(10 + 5, 14), Red);
    EXPECT_EQ(after.at(10 + 15, 14), Green);

    // With the keyboard elsewhere the cursor is not drawn.
    mInput->click(Point2I(410, 15));
    advanceAccumulatedTime(501);
    LineCalls lines;
    draw();
    for (const LineCalls::Line& line : lines.lines) {
        EXPECT_GE(line.from.x, 400);
    }
    EXPECT_FALSE(mEdit->isCursorShown());
}

TEST_F(MLEditTest, TheEditAreaCoversItsParent) {
    type("ab");
    draw();
    // The content fills the window, whatever its size.
    const S32 parentHeight = mEdit->getParent()->getExtent().y;
    EXPECT_GT(parentHeight, 100);
    EXPECT_EQ(mEdit->getExtent().y, parentHeight);
    // A click far below the text still reaches the control: below the lines the cursor goes
    // before the last character.
    keys("C-Home");
    mInput->click(Point2I(100, parentHeight - 20));
    EXPECT_EQ(state(), "a|b");
}

TEST_F(MLEditTest, AMousePressForgetsTheColumnUpAndDownKeep) {
    type("abcdef");
    keys("Ret 'ab' Ret 'abcdef' C-Home Right Right Right Right Down");
    EXPECT_EQ(state(), "abcdef\nab|\nabcdef");
    // Click between "a" and "b" of the first line: the next Down starts from there.
    mInput->click(Point2I(10 + 11, 10 + 5));
    EXPECT_EQ(state(), "a|bcdef\nab\nabcdef");
    keys("Down");
    EXPECT_EQ(state(), "abcdef\na|b\nabcdef");
}

TEST_F(MLEditTest, AControlLoadedFromAGuiFileEditsWithinItsLimits) {
    mFolder.folder().write("ui/notes.gui", "new GuiControl(NotesPage) {\n"
                                           "   extent = \"640 480\";\n"
                                           "   new GuiMLTextEditCtrl(Notes) {\n"
                                           "      profile = \"EditLook\";\n"
                                           "      position = \"10 100\";\n"
                                           "      extent = \"200 20\";\n"
                                           "      text = \"hey\";\n"
                                           "      maxChars = \"6\";\n"
                                           "      escapeCommand = \"$closed = Notes.getText();\";\n"
                                           "   };\n"
                                           "};\n");
    ResManager::get()->addFile("ui/notes.gui");
    ASSERT_EQ(eval("return exec(\"ui/notes.gui\");"), "1");
    mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("NotesPage")));
    auto* notes = dynamic_cast<MLEdit*>(Sim::lookupObject("Notes"));
    ASSERT_TRUE(notes);
    mEdit = notes;
    mInput->click(Point2I(10 + 200 - 5, 100 + 5));
    ASSERT_TRUE(notes->isFirstResponder());
    EXPECT_EQ(state(), "hey|");

    // Room for five characters: the rest are refused and record no step.
    type("abcd");
    EXPECT_EQ(state(), "heyab|");
    EXPECT_EQ(notes->getUndoIndex(), 2);
    setClipboardText("xyz");
    keys("C-Home C-V");
    EXPECT_EQ(state(), "|heyab");
    EXPECT_EQ(notes->getUndoIndex(), 2);

    // Undo reaches back to the text the file gave, not past it.
    keys("C-Z C-Z C-Z");
    EXPECT_EQ(state(), "hey|");
    eval("$closed = \"\";");
    EXPECT_TRUE(keys("Esc"));
    EXPECT_EQ(eval("return $closed;"), "hey");
}
