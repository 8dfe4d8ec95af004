// The inspector's typed rows: each named on its console type at start-up; the enumeration,
// profile and datablock drop-downs with their entries and choices made through the canvas;
// the check box; the file-name and colour rows' buttons, their script calls with awkward
// values and their layout.
#include "canvasInput.h"
#include "inspectorTestSupport.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "gui/guiButtonCtrl.h"
#include "gui/guiCheckBoxCtrl.h"
#include "gui/guiControlProfile.h"
#include "gui/guiInspectorDatablockField.h"
#include "gui/guiInspectorTypes.h"
#include "gui/guiPopUpMenuCtrl.h"
#include "platform/platformString.h"
#include "support/capturedLog.h"

#include <string>
#include <vector>

namespace {

// Adds the profiles that the typed rows look for by name, and helpers that reach a row's editor,
// its entries and its button. The choices are made by real clicks through the canvas, so the
// popup's opening and closing are tested too.
class InspectorTypesTest : public InspectorTest {
protected:
    void SetUp() override {
        InspectorTest::SetUp();
        eval("new GuiControlProfile(InspectorTypeEnumProfile) { fontType = \"Test\";"
             "  fontSize = 12; };"
             "new GuiControlProfile(InspectorTypeCheckboxProfile) { fontType = \"Test\";"
             "  fontSize = 12; };"
             "new GuiControlProfile(GuiInspectorTypeFileNameProfile) { fontType = \"Test\";"
             "  fontSize = 12; };");
    }
    // Gives null both when the row is missing and when its editor is not a drop-down, so callers
    // check the result before using it.
    GuiPopUpMenuCtrl* popUpOf(const char* caption) {
        GuiInspectorField* field = row(caption);
        return field ? dynamic_cast<GuiPopUpMenuCtrl*>(field->getEditControl()) : nullptr;
    }
    // Joins each entry as "text=id", so that a single comparison covers text, id and order.
    static std::vector<std::string> entries(GuiPopUpMenuCtrl* popUp) {
        std::vector<std::string> texts;
        for (U32 i = 0; i < popUp->entryCount(); ++i) {
            texts.push_back(popUp->entryAt(i).text + "=" + std::to_string(popUp->entryAt(i).id));
        }
        return texts;
    }
    // Compares with letter case and gives -1 when the text is absent.
    static S32 indexOf(GuiPopUpMenuCtrl* popUp, const char* text) {
        for (U32 i = 0; i < popUp->entryCount(); ++i) {
            if (popUp->entryAt(i).text == text) {
                return S32(i);
            }
        }
        return -1;
    }
    // Opens the drop-down and clicks its row.
    void choose(GuiPopUpMenuCtrl* popUp, U32 index) {
        CanvasInput input(mCanvas);
        input.click(popUp->toCanvasPoint(Point2I(5, 5)));
        // A failed assertion in this helper leaves only the helper. The calling test goes on and
        // fails at its own checks.
        ASSERT_TRUE(popUp->isOpen());
        GuiPopUpTextListCtrl* list = popUp->getTextList();
        // The list is reached only after the popup has opened. The click lands three pixels into
        // the chosen row: with cells 12 high, index 2 would be hit at y 27.
        input.click(list->toCanvasPoint(Point2I(5, S32(index) * list->getCellSize().y + 3)));
        ASSERT_FALSE(popUp->isOpen());
    }
    // The button of a file-name or colour row.
    static GuiButtonCtrl* buttonOf(GuiInspectorField* field) {
        // Takes the first child that is a button, or null if there is none.
        for (U32 i = 0; i < field->size(); ++i) {
            if (auto* button = dynamic_cast<GuiButtonCtrl*>(field->childAt(i))) {
                return button;
            }
        }
        return nullptr;
    }
};

// A registered datablock in the datablock group, named unless the name is null.
template <class T> T* newDataBlock(const char* name) {
    // The datablock id is assigned before registration, and registration is skipped if that fails.
    // The block is then handed to the datablock group, and a caller that wants it gone earlier
    // deletes it itself.
    T* block = new T;
    EXPECT_TRUE(block->assignDataBlockId() && block->addToSimNamed(name));
    Sim::dataBlockGroup()->addObject(block);
    return block;
}

std::string typesIdText(SimObject* object) {
    return std::to_string(object->getId());
}

} // namespace

TEST_F(InspectorTypesTest, EachRowClassNamesItselfOnItsConsoleType) {
    struct Case {
        S32 type;
        const char* rowClass;
    };
    const Case cases[] = {
        {TypeEnum, "GuiInspectorTypeEnum"},
        {TypeBool, "GuiInspectorTypeCheckBox"},
        {TypeGuiProfile, "GuiInspectorTypeGuiProfile"},
        {TypeFilename, "GuiInspectorTypeFileName"},
        {TypeColorI, "GuiInspectorTypeColorI"},
        {TypeColorF, "GuiInspectorTypeColorF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowClass);
        const char* named = ConsoleBaseType::byTypeId(c.type)->inspectorFieldType();
        // A type without a row class gives null, which is compared as an empty string.
        EXPECT_STREQ(named ? named : "", c.rowClass);
    }
    for (ConsoleBaseType* type = ConsoleBaseType::typeList(); type; type = type->nextType()) {
        const char* named = type->inspectorFieldType();
        EXPECT_STRNE(named ? named : "", "GuiInspectorTypeColor") << type->typeName();
    }
}

TEST_F(InspectorTypesTest, AnEnumerationDropDownAssignsByScriptAndInspectsAgain) {
    // Run has the value 5 but is the second entry, so a row that mixed up value and position would
    // show the wrong text.
    thing()->mode = 5;
    eval("Inspector.inspect(Thing);");
    GuiPopUpMenuCtrl* popUp = popUpOf("mode");
    ASSERT_NE(popUp, nullptr);
    // The entries keep this order without being sorted by name or value, and each id is the
    // enumeration value.
    EXPECT_EQ(entries(popUp), (std::vector<std::string>{"Walk=0", "Run=5", "Fly=2"}));
    EXPECT_STREQ(popUp->getText(), "Run");
    EXPECT_EQ(std::string(popUp->getObjectName()),
              "IE_GuiPopUpMenuCtrl_" + typesIdText(thing()) + "_Field");
    const SimObjectId modeRow = row("mode")->getId();
    choose(popUp, 2);
    EXPECT_EQ(thing()->mode, 2);
    // The command inspected the object again: the rows stay, refreshed.
    EXPECT_EQ(thing()->preApplies, 1);
    EXPECT_EQ(row("mode")->getId(), modeRow);
    // Written straight into the object, so only a new inspection can bring the change into the
    // drop-down.
    thing()->mode = 0;
    eval("Inspector.inspect(Thing);");
    EXPECT_STREQ(popUpOf("mode")->getText(), "Walk");
    // Written through the row, the field takes no edit notifications.
    eval(typesIdText(row("mode")) + ".apply(Fly);");
    // The label was given as text and turned into its value, 2.
    EXPECT_EQ(thing()->mode, 2);
    EXPECT_STREQ(popUp->getText(), "Fly");
    // The second notification came from inspecting Thing again above, not from apply.
    EXPECT_EQ(thing()->preApplies, 2);
}

TEST_F(InspectorTypesTest, ACheckBoxAppliesZeroOrOne) {
    eval("Inspector.inspect(Thing);");
    auto* box = dynamic_cast<GuiCheckBoxCtrl*>(row("on")->getEditControl());
    ASSERT_NE(box, nullptr);
    // The command asks the box for its value at the moment of the click, so the same text serves
    // for both states.
    EXPECT_EQ(std::string(box->getCommand()),
              typesIdText(row("on")) + ".apply(" + typesIdText(box) + ".getValue());");
    CanvasInput input(mCanvas);
    // The field starts at 0, and each click flips it.
    for (U8 expected : {1, 0, 1}) {
        SCOPED_TRACE(int(expected));
        input.click(box->toCanvasPoint(Point2I(5, 5)));
        EXPECT_EQ(thing()->on, expected);
    }
    thing()->on = 0;
    eval("Inspector.inspect(Thing);");
    // The box pointer is still good because inspecting the same target keeps the rows.
    EXPECT_FALSE(box->isStateOn());
}

TEST_F(InspectorTypesTest, TheProfileDropDownListsNamedProfilesFromZToA) {
    // The names mix upper and lower case to test the sorting, and one profile has no name, so it
    // must not be listed.
    eval("new GuiControlProfile(alphaLook); new GuiControlProfile(BetaLook);"
         "new GuiControlProfile(zetaLook); new GuiControlProfile();"
         "new GuiControl(Panel) { profile = alphaLook; }; Inspector.inspect(Panel);");
    GuiPopUpMenuCtrl* popUp = popUpOf("profile");
    ASSERT_NE(popUp, nullptr);
    EXPECT_STREQ(row("profile")->getClassRep()->className(), "GuiInspectorTypeGuiProfile");
    EXPECT_STREQ(popUp->getText(), "alphaLook");
    // Counted from the group itself, because profiles made by the fixtures are there as well.
    U32 named = 0;
    SimGroup* profiles = Sim::guiDataGroup();
    for (U32 i = 0; i < profiles->size(); ++i) {
        const char* name = profiles->at(i)->getObjectName();
        named += name && name[0] ? 1 : 0;
    }
    ASSERT_EQ(popUp->entryCount(), named);
    // Each entry must be strictly greater than the next, which rules out duplicates as well as a
    // wrong order.
    for (U32 i = 0; i + 1 < popUp->entryCount(); ++i) {
        SCOPED_TRACE(popUp->entryAt(i).text);
        EXPECT_GT(
            stringCompareNoCase(popUp->entryAt(i).text.c_str(), popUp->entryAt(i + 1).text.c_str()),
            0);
        EXPECT_EQ(popUp->entryAt(i).id, 0);
    }
    const S32 beta = indexOf(popUp, "BetaLook");
    ASSERT_GE(beta, 0);
    // Ignoring letter case, alpha comes after Beta in a list from Z to A. A comparison by
    // character code would put it before, since small letters have the higher codes.
    EXPECT_GT(indexOf(popUp, "alphaLook"), beta);
    EXPECT_LT(indexOf(popUp, "zetaLook"), beta);
    choose(popUp, U32(beta));
    EXPECT_EQ(eval("return Panel.profile;"), "BetaLook");
    eval("Panel.delete();");
}

TEST_F(InspectorTypesTest, FileAndColourButtonsCallTheirScriptWithTheValue) {
    // A quote and a backslash would break the button's command if the path were pasted into it
    // unescaped.
    thing()->file = internString("dir/a\"b\\c.png", true);
    thing()->tint = ColorI(1, 2, 3, 4);
    thing()->glow = ColorF(0.5f, 0.25f, 1.0f, 1.0f);
    // These functions take the place of the picker dialogs. They record their arguments with tabs
    // between them, so a swapped order would show.
    eval("function getLoadFilename(%filter, %callback, %current) {"
         "  $picked = %filter TAB %callback TAB %current; }"
         "function getColorI(%current, %callback) { $picked = %current TAB %callback; }"
         "function getColorF(%current, %callback) { $picked = %current TAB %callback; }"
         "Inspector.inspect(Thing);");
    struct Case {
        const char* row;
        const char* picked;
    };
    // The %d stands for the row's id, filled in below. The file picker gets filter, callback and
    // current value, while the colour pickers get the value first and then the callback.
    const Case cases[] = {
        {"picture", "*.*\t%d.apply\tdir/a\"b\\c.png"},
        {"tint", "1 2 3 4\t%d.apply"},
        {"glow", "0.5 0.25 1 1\t%d.apply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        GuiInspectorField* field = row(c.row);
        GuiButtonCtrl* button = buttonOf(field);
        ASSERT_NE(button, nullptr);
        EXPECT_STREQ(button->getText(), "...");
        // The button ends at 294, six pixels before the row does. The editor ends at 99 + 177 =
        // 276, two pixels past the button's left edge.
        EXPECT_EQ(button->getBounds(), RectI(274, 2, 20, 16));
        EXPECT_EQ(field->getEditControl()->getBounds(), RectI(99, 0, 177, 20));
        // Emptied for each row, so that a command that does nothing cannot pass on the result of
        // the row before.
        eval("$picked = \"\"; eval(" + typesIdText(button) + ".command);");
        char expected[128];
        formatBuffer(expected, sizeof(expected), c.picked, S32(field->getId()));
        EXPECT_EQ(eval("return $picked;"), expected);
    }
    // The picker answers through the callback it was given.
    eval("eval(" + typesIdText(buttonOf(row("tint"))) +
         ".command);"
         "eval(getField($picked, 1) @ \"(\\\"7 8 9 10\\\");\");");
    // Fields are counted from zero, so field 1 is the callback. With a row id of 1234 the script
    // run is 1234.apply("7 8 9 10"); and the text is parsed back into a colour.
    EXPECT_EQ(thing()->tint, ColorI(7, 8, 9, 10));
}

TEST_F(InspectorTypesTest, TheDatablockDropDownListsItsClassAndSubclasses) {
    // Of the four blocks only two may appear: BlockA has the declared class and BlockB a class
    // derived from it. BlockC is of the base class, and the last has no name to be shown by.
    newDataBlock<InspectorTestData>("BlockA");
    newDataBlock<InspectorTestDerivedData>("BlockB");
    newDataBlock<SimDataBlock>("BlockC");
    SimDataBlock* unnamed = newDataBlock<InspectorTestDerivedData>(nullptr);
    thing()->block = static_cast<InspectorTestData*>(Sim::lookupObject("BlockB"));
    eval("Inspector.inspect(Thing);");
    GuiPopUpMenuCtrl* popUp = popUpOf("block");
    ASSERT_NE(popUp, nullptr);
    // The row shows the datablock the object has.
    EXPECT_STREQ(popUp->getText(), "BlockB");
    // BlockB is listed before BlockA, so index 1 below chooses BlockA.
    EXPECT_EQ(entries(popUp), (std::vector<std::string>{"BlockB=0", "BlockA=0"}));
    choose(popUp, 1);
    EXPECT_EQ(thing()->block, Sim::lookupObject("BlockA"));
    // The drop-down is looked up again after the choice instead of reusing the earlier pointer.
    EXPECT_STREQ(popUpOf("block")->getText(), "BlockA");
    unnamed->deleteSelf();

    CapturedLog captured;
    // The class name is matched without regard to letter case. These rows are built directly, with
    // no inspector around them.
    GuiInspectorDatablockField lower("inspectortestdata");
    EXPECT_EQ(lower.getDatablockClass(), InspectorTestData::getStaticClassRep());
    GuiInspectorDatablockField missing("NoSuchData");
    // An unknown class leaves the row without one and is logged once, instead of falling back to
    // some other class.
    EXPECT_EQ(missing.getDatablockClass(), nullptr);
    EXPECT_EQ(captured
                  .containing("GuiInspectorDatablockField::setClassName - no class "
                              "'NoSuchData' found!")
                  .size(),
              1u);
}
