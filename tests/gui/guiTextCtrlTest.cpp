// GuiTextCtrl: the 1,024-character buffer, the bound variable at wake and every frame, sizing
// to the text, text ids, and the text drawn justified on Mesa.
#include "guiGLSupport.h"

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "gui/guiTextCtrl.h"
#include "guiTestColours.h"

#include <string>

namespace {

// SetUp builds a canvas whose content is "Holder", and makeText hangs a "Label" under it, so
// adding the label to the holder is what wakes it. The font file is written before the profile
// that names it. Tests then change the label by script or by direct calls and read it back both
// ways.
class TextCtrlTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        mCanvas = makeCanvas();
        eval("new GuiControlProfile(TextLook) { fontType = \"Test\"; fontSize = 12;"
             "fontColor = \"255 0 0 255\"; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
    }

    // A text control "Label" (fields as script assignments), awake under "Holder" when asked.
    GuiTextCtrl* makeText(const std::string& fields, bool awake = true) {
        // The caller's fields follow the defaults, so a later assignment wins: "profile =
        // SizedLook;" replaces TextLook.
        eval("new GuiTextCtrl(Label) { profile = TextLook; extent = \"100 20\";" + fields +
             "};");
        auto* text = dynamic_cast<GuiTextCtrl*>(Sim::lookupObject("Label"));
        if (awake) {
            eval("Holder.add(Label);");
        }
        return text;
    }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

TEST_F(TextCtrlTest, TheBufferKeepsTheFirst1024Characters) {
    GuiTextCtrl* text = makeText("");
    // Of 2,000 characters the first 1,024 stay, and the C++ getter, the script method and the
    // script field must agree on them.
    const std::string longText(2000, 'q');
    eval("Label.text = \"" + longText + "\";");
    EXPECT_EQ(std::string(text->getText()), longText.substr(0, 1024));
    EXPECT_EQ(eval("return Label.getValue();"), longText.substr(0, 1024));
    EXPECT_EQ(eval("return Label.text;"), longText.substr(0, 1024));
    eval("Label.setText(\"short\");");
    EXPECT_EQ(eval("return Label.getValue();"), "short");
    eval("Label.setValue(\"other\");");
    EXPECT_EQ(std::string(text->getText()), "other");
}

TEST_F(TextCtrlTest, TheBoundVariableIsCutAtWakeAndFollowedWithoutRegardToCase) {
    eval("$label = \"abcdefgh\";");
    GuiTextCtrl* text = makeText("variable = \"$label\"; maxLength = 5;");
    // The eight characters of $label are cut to maxLength, 5, when the control wakes.
    EXPECT_EQ(std::string(text->getText()), "abcde");
    eval("$label = \"ABCDE\";");
    // "ABCDE" differs from "abcde" in case alone, so the frame update sees no change and the old
    // letters stay.
    text->frameUpdate();
    EXPECT_EQ(std::string(text->getText()), "abcde");
    eval("$label = \"ABCDEFGH\";");
    // A real difference is copied whole: all eight characters arrive, since this path does not
    // apply maxLength.
    text->frameUpdate();
    EXPECT_EQ(std::string(text->getText()), "ABCDEFGH");
    eval("$label = \"\";");
    // An empty variable does not clear the text; the last one stays.
    text->frameUpdate();
    EXPECT_EQ(std::string(text->getText()), "ABCDEFGH");
    // Setting the text writes the variable back.
    text->setText("set");
    EXPECT_EQ(eval("return $label;"), "set");
}

TEST_F(TextCtrlTest, AutoSizeFollowsTheTextAndTheFont) {
    struct Case { const char* flags; Point2I extent; };
    // Four characters advance 10 each, giving the width 40. The height 16 is the font's 12 plus 4.
    // A direction without its flag keeps the 100 or 20 from makeText.
    const Case cases[] = {
        {"autoSizeWidth = true; autoSizeHeight = true;", Point2I(40, 16)},
        {"autoSizeWidth = true;", Point2I(40, 20)},
        {"autoSizeHeight = true;", Point2I(100, 16)},
        {"", Point2I(100, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        eval(std::string("new GuiControlProfile(SizedLook) { fontType = \"Test\"; fontSize = 12;") +
             c.flags + "};");
        GuiTextCtrl* text = makeText("profile = SizedLook; text = \"abcd\";");
        EXPECT_EQ(text->getExtent(), c.extent);
        // The control goes before the profile it uses, and both names are then free for the next
        // case.
        text->deleteSelf();
        eval("SizedLook.delete();");
    }
}

TEST_F(TextCtrlTest, TextIdsTakeOnlySetGlobalsAndLeaveTheText) {
    GuiTextCtrl* text = makeText("text = \"kept\";");
    eval("$unsetId = \"\"; $minusId = -1; $sevenId = 7;");
    // An empty global, a negative one and one that was never set are all refused, and the id stays
    // empty.
    for (const char* name : {"$unsetId", "$minusId", "$nowhere"}) {
        SCOPED_TRACE(name);
        text->setTextID(name);
        EXPECT_EQ(std::string(text->getTextID()), "");
    }
    eval("Label.setTextID(\"$sevenId\");");
    EXPECT_EQ(std::string(text->getTextID()), "$sevenId");
    EXPECT_EQ(std::string(text->getText()), "kept");
}

TEST_F(TextCtrlTest, SetTextBeforeRegistrationIsIgnored) {
    // This control lives on the stack and is not registered, so setText leaves its buffer empty.
    GuiTextCtrl text;
    text.setText("early");
    EXPECT_EQ(std::string(text.getText()), "");
}

TEST_F(TextCtrlTest, TextIsDrawnJustifiedInTheFontColour) {
    struct Case { const char* justify; S32 width; S32 firstInk; };
    // The test font's glyphs are solid boxes 10 wide; "ab" is 20 pixels wide.
    const Case cases[] = {
        {"left", 100, 10},
        {"right", 100, 10 + 80},
        {"center", 100, 10 + 40},
        // Wider than the box: starts at the left edge however it is justified.
        {"right", 15, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.justify) + " " + std::to_string(c.width));
        // The profile is changed before the control is made, so the label wakes with the new
        // justification.
        eval(std::string("TextLook.justify = ") + c.justify + ";");
        GuiTextCtrl* text = makeText("position = \"10 30\"; text = \"ab\";");
        text->resize(Point2I(10, 30), Point2I(c.width, 20));
        clearWindow();
        mCanvas->renderScreen(false);
        WindowPixels pixels;
        // The glyph box spans the top 9 rows of the 12-pixel font, centred in 20: y 34..42.
        EXPECT_EQ(pixels.at(c.firstInk, 36), Red);
        EXPECT_EQ(pixels.at(c.firstInk - 1, 36), Black);
        // This is the last column of "b". In the 15-pixel box, which covers x 10..24, it falls at
        // x 29 and is clipped, so the cleared background shows.
        EXPECT_EQ(pixels.at(c.firstInk + 19, 36), c.width < 20 ? Black : Red);
        text->deleteSelf();
    }
}
