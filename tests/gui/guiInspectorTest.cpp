// GuiInspector: groups and rows chosen from the class's field declarations, applying edits
// by field name and element, refreshing the same target, the divider drag, the collapse
// animation over ticks, dynamic fields (add, apply, rename, delete), the width inside a
// scroll container and the drawing of groups and rows on Mesa.
#include "canvasInput.h"
#include "inspectorTestSupport.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simFieldDictionary.h"
#include "gui/guiCursor.h"
#include "gui/guiInspectorDynamic.h"
#include "gui/guiInspectorGroup.h"
#include "gui/guiScrollCtrl.h"
#include "gui/guiTextEditCtrl.h"
#include "platform/iTickable.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"
#include "support/capturedLog.h"

#include <string>
#include <vector>

namespace {

// Rows and editors are addressed from script by id, so a test can build calls such as
// "1234.apply(...)" for controls it has no name for.
std::string idText(SimObject* object) {
    return std::to_string(object->getId());
}

// Clicks into a text box, empties it, types the text and presses Return.
void typeInto(CanvasInput& input, GuiControl* edit, const std::string& text) {
    input.click(edit->toCanvasPoint(Point2I(3, 5)));
    input.key(InputEvent::KeyEnd);
    // Eight backspaces from the end of the text empty a box of at most eight characters. Longer
    // content would leave its beginning in front of the typed text.
    for (U32 i = 0; i < 8; ++i) {
        input.key(InputEvent::KeyBackspace);
    }
    for (char c : text) {
        // The key code is counted from Key0, so '4' becomes Key0 + 4. This holds for digits only,
        // and a letter or minus sign would give the wrong key code.
        input.key(U16(InputEvent::Key0 + (c - '0')), 0, U16(c));
    }
    input.key(InputEvent::KeyReturn);
}

} // namespace

TEST_F(InspectorTest, GroupsAndRowsFollowTheClassDeclarations) {
    eval("Inspector.inspect(Thing);");
    struct Case {
        const char* group;
        std::vector<std::string> rows;
        S32 top;
        S32 height;
    };
    // A group with rows is 21 pixels per row plus 19 high, and the next starts one pixel below it.
    // General has six rows: 6 * 21 + 19 = 145, so Looks starts at 146. Looks has five: 146 + 124 +
    // 1 = 271. The array field spots gives one row per element, with the index added to its
    // caption.
    const Case cases[] = {
        {"General", {"internalName", "count", "spots0", "spots1", "spots2", "spots3"}, 0, 145},
        {"Looks", {"mode", "on", "tint", "glow", "extra"}, 146, 124},
        {"Files", {"picture", "block"}, 271, 61},
        {"Dynamic Fields", {}, 333, 78},
    };
    ASSERT_EQ(mInspector->groupCount(), 4u);
    for (U32 g = 0; g < 4; ++g) {
        const Case& c = cases[g];
        SCOPED_TRACE(c.group);
        GuiInspectorGroup* found = mInspector->groupAt(g);
        EXPECT_STREQ(found->getCaption(), c.group);
        EXPECT_EQ(found->getBounds(), RectI(0, c.top, 319, c.height));
        ASSERT_EQ(found->rowCount(), c.rows.size());
        for (U32 r = 0; r < c.rows.size(); ++r) {
            EXPECT_STREQ(found->rowAt(r)->getCaption(), c.rows[r].c_str());
            // Rows are 20 high at a pitch of 21, which leaves a one-pixel gap, and 19 pixels
            // narrower than the group.
            EXPECT_EQ(found->rowAt(r)->getBounds(), RectI(0, S32(r) * 21, 300, 20));
        }
    }
    struct Kind {
        const char* row;
        const char* className;
    };
    // The row class follows the type of the field, and plain numbers, including array elements,
    // get the base class. The datablock row is chosen in the same way.
    const Kind kinds[] = {
        {"count", "GuiInspectorField"},          {"spots2", "GuiInspectorField"},
        {"mode", "GuiInspectorTypeEnum"},        {"on", "GuiInspectorTypeCheckBox"},
        {"tint", "GuiInspectorTypeColorI"},      {"glow", "GuiInspectorTypeColorF"},
        {"picture", "GuiInspectorTypeFileName"}, {"block", "GuiInspectorDatablockField"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.row);
        // Asserted rather than expected, because the next line dereferences the row.
        ASSERT_NE(row(k.row), nullptr);
        EXPECT_STREQ(row(k.row)->getClassRep()->className(), k.className);
    }
    GuiControl* edit = row("count")->getEditControl();
    EXPECT_EQ(std::string(edit->getObjectName()),
              "IE_GuiTextEditCtrl_" + idText(thing()) + "_Field");
    // The editor starts three pixels right of the divider at 100 and ends two before the row does:
    // 300 - 103 - 2 = 195.
    EXPECT_EQ(edit->getBounds(), RectI(103, 0, 195, 20));
    EXPECT_EQ(eval("return Inspector.getInspectObject();"), idText(thing()));

    // Inspecting a different object replaces the groups instead of adding to them, and the first
    // new group starts at the top again.
    eval("new GroupedThing(Grouped); Inspector.inspect(Grouped);");
    ASSERT_EQ(mInspector->groupCount(), 2u);
    EXPECT_STREQ(mInspector->groupAt(0)->getCaption(), "Shape");
    EXPECT_STREQ(mInspector->groupAt(1)->getCaption(), "Dynamic Fields");
    EXPECT_EQ(mInspector->groupAt(0)->getPosition().y, 0);
}

TEST_F(InspectorTest, EditsApplyByFieldNameAndElement) {
    eval("Inspector.inspect(Thing);");
    CanvasInput input(mCanvas);
    typeInto(input, row("count")->getEditControl(), "42");
    EXPECT_EQ(thing()->count, 42);
    // Return leaves the box (its validate command) and confirms (its alternate command):
    // both apply, each inside the target's edit notifications.
    EXPECT_EQ(thing()->preApplies, 2);
    EXPECT_EQ(thing()->postApplies, 2);

    struct Case {
        const char* row;
        const char* value;
        S32 spots[4];
    };
    // The expected arrays build on each other: the second case still holds the 9 that the first
    // put in element 2. This shows that a row writes only its own element.
    const Case cases[] = {
        {"spots2", "9", {0, 0, 9, 0}},
        {"spots0", "-3", {-3, 0, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        eval(idText(row(c.row)) + ".apply(\"" + c.value + "\");");
        for (U32 i = 0; i < 4; ++i) {
            EXPECT_EQ(thing()->spots[i], c.spots[i]);
        }
        // Applying from script must also update the text box, which would otherwise keep showing
        // the old value.
        auto* edit = dynamic_cast<GuiTextEditCtrl*>(row(c.row)->getEditControl());
        EXPECT_STREQ(edit->getText(), c.value);
    }
    // Two from the typed edit and one for each of the two apply calls.
    EXPECT_EQ(thing()->preApplies, 4);
}

TEST_F(InspectorTest, InspectingTheSameObjectKeepsRowsAndFocus) {
    eval("Thing.sprocket = \"bar\"; Inspector.inspect(Thing);");
    CanvasInput input(mCanvas);
    GuiControl* edit = row("count")->getEditControl();
    input.click(edit->toCanvasPoint(Point2I(3, 5)));
    ASSERT_EQ(mCanvas->getFirstResponder(), edit);
    // Ids are kept rather than pointers, because a replaced row is gone by the time of the
    // comparison.
    const SimObjectId countRow = row("count")->getId();
    const SimObjectId sprocketRow = row("sprocket")->getId();
    // Both values change behind the inspector's back, so the second inspect has to refresh what is
    // shown.
    eval("Thing.count = 5; Thing.sprocket = \"gizmo\"; Inspector.inspect(Thing);");
    // The declared field keeps its row and only its text is refreshed, whereas the dynamic field's
    // row is built anew and gets another id.
    EXPECT_EQ(row("count")->getId(), countRow);
    EXPECT_STREQ(dynamic_cast<GuiTextEditCtrl*>(row("count")->getEditControl())->getText(), "5");
    ASSERT_NE(row("sprocket"), nullptr);
    EXPECT_NE(row("sprocket")->getId(), sprocketRow);
    EXPECT_STREQ(dynamic_cast<GuiTextEditCtrl*>(row("sprocket")->getEditControl())->getText(),
                 "gizmo");
    // Focus survives because the text box is the same control as before. Rebuilding the declared
    // rows would take it away in the middle of an edit.
    EXPECT_EQ(mCanvas->getFirstResponder(), edit);
    // This one pair of notifications comes from inspecting a target that is already shown.
    EXPECT_EQ(thing()->preApplies, 1);
    EXPECT_EQ(thing()->postApplies, 1);
}

TEST_F(InspectorTest, InspectingNoObjectDeletesTheGroups) {
    struct Case {
        const char* argument;
        bool warns;
    };
    // Zero and an unknown name count as no object and pass in silence. A nonzero number that
    // matches no object is logged.
    const Case cases[] = {{"0", false}, {"NoSuchObject", false}, {"999999", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        eval("Inspector.inspect(Thing);");
        ASSERT_EQ(mInspector->groupCount(), 4u);
        // Made anew in each round, so that the count below starts from zero.
        CapturedLog captured;
        eval(std::string("Inspector.inspect(\"") + c.argument + "\");");
        EXPECT_EQ(mInspector->groupCount(), 0u);
        EXPECT_EQ(
            captured.containing(std::string("::inspect(): invalid object: ") + c.argument).size(),
            c.warns ? 1u : 0u);
        // The groups are gone, but the last target is still remembered until uninspect clears it.
        EXPECT_EQ(eval("return Inspector.getInspectObject();"), idText(thing()));
        eval("Inspector.uninspect();");
        EXPECT_EQ(eval("return Inspector.getInspectObject();"), "");
    }
    InspectedThing* target = thing();
    // setName on the inspector renames the inspected object, not the inspector itself. The pointer
    // was taken beforehand, so the object can be recognised under its new name.
    eval("Inspector.inspect(Thing); Inspector.setName(Renamed);");
    EXPECT_EQ(Sim::lookupObject("Renamed"), target);
    eval("Renamed.setName(Thing);");
    // Outside the canvas tree nothing is inspected.
    eval("new GuiInspector(Loose); Loose.inspect(Thing);");
    // The inspector was never added to Holder, so it does not even remember the target.
    EXPECT_EQ(eval("return Loose.getInspectObject();"), "");
    eval("Loose.delete();");
}

TEST_F(InspectorTest, TheDividerDragStaysTwentyPixelsInsideTheRow) {
    eval("Inspector.inspect(Thing);");
    CanvasInput input(mCanvas);
    struct Case {
        S32 rowWidth;
        S32 start;
        S32 dragTo;
        S32 divider;
    };
    // The divider is held between 20 and the row width less 20: dragging to 5 gives 20, and to 295
    // gives 280. In a row of 30 the limits cross, and the upper one wins: 30 - 20 = 10.
    const Case cases[] = {
        {300, 100, 5, 20},
        {300, 100, 295, 280},
        {300, 101, 150, 150},
        {30, 25, 24, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dragTo);
        // The divider is set before the resize, so that the layout done by the resize already uses
        // it. The press below must land on the divider to start a drag.
        mInspector->setDivider(c.start);
        // The inspector is 19 pixels wider than its rows, so this gives exactly the row width of
        // the case.
        mInspector->resize(Point2I(0, 0), Point2I(c.rowWidth + 19, 20));
        GuiInspectorField* count = row("count");
        ASSERT_EQ(count->getExtent().x, c.rowWidth);
        input.moveTo(count->toCanvasPoint(Point2I(c.start, 10)));
        input.press();
        input.moveTo(count->toCanvasPoint(Point2I(c.dragTo, 10)));
        input.release();
        EXPECT_EQ(mInspector->getDivider(), c.divider);
        // The editor has to follow the divider during the drag, three pixels to its right.
        EXPECT_EQ(count->getEditControl()->getPosition().x, c.divider + 3);
        EXPECT_EQ(mCanvas->getMouseCapturedControl(), nullptr);
    }
}

TEST_F(InspectorTest, TheDividerCursorShowsWithinTwoPixels) {
    eval("new GuiCursor(LeftRightCursor); Inspector.inspect(Thing);");
    GuiInspectorField* count = row("count");
    struct Case {
        S32 x;
        bool shown;
    };
    // The divider stands at 100. Two pixels to either side still count, three do not.
    const Case cases[] = {{97, false}, {98, true}, {100, true}, {102, true}, {103, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        GuiCursor* cursor = nullptr;
        bool show = false;
        GuiEvent event;
        event.mousePoint = count->toCanvasPoint(Point2I(c.x, 5));
        // Asked directly, without moving the mouse. The cursor starts as null and must stay so
        // outside the zone.
        count->queryCursor(cursor, show, event);
        EXPECT_EQ(cursor, c.shown ? Sim::lookupObject("LeftRightCursor") : nullptr);
    }
    // The row finds the cursor by its global name, so the test takes it away again.
    eval("LeftRightCursor.delete();");
}

TEST_F(InspectorTest, AHeaderClickAnimatesTheGroupOverTicks) {
    eval("Inspector.inspect(Thing);");
    GuiInspectorGroup* files = group("Files");
    // Makes the group taller than its two rows need, so that the collapse starts from 200 while
    // the later expansion ends at 61, the height the rows ask for.
    files->resize(files->getPosition(), Point2I(319, 200));
    GuiInspectorGroup* dynamic = group("Dynamic Fields");
    CanvasInput input(mCanvas);
    struct Step {
        S32 height;
        bool expanded;
        bool animating;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // A step is half the whole distance, rounded down. Collapsing from 200 to 18 moves 91 a tick:
    // 109, then 18. Landing exactly on the goal does not end the animation, and a third tick does.
    // Expanding from 18 to 61 moves 21: 39, 60, and the last tick covers the remaining pixel and
    // ends at once. The expanded flag changes only when the animation ends.
    const Case cases[] = {
        {"collapse", {{109, true, true}, {18, true, true}, {18, false, false}}},
        {"expand", {{39, false, true}, {60, false, true}, {61, true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input.click(files->toCanvasPoint(Point2I(30, 5)));
        ASSERT_TRUE(files->isAnimating());
        for (const Step& step : c.steps) {
            // A second click while it moves changes nothing.
            input.click(files->toCanvasPoint(Point2I(30, 5)));
            // Advances exactly one tick, so each entry in the list is the state after a single
            // step.
            ITickable::advanceTime(ITickable::TickMs);
            EXPECT_EQ(files->getExtent().y, step.height);
            EXPECT_EQ(files->isExpanded(), step.expanded);
            EXPECT_EQ(files->isAnimating(), step.animating);
            // The group below is moved on every tick, not just at the end, and keeps its one-pixel
            // gap.
            EXPECT_EQ(dynamic->getPosition().y, files->getPosition().y + step.height + 1);
        }
    }
    // Outside the header (the margin below it) nothing starts.
    input.click(files->toCanvasPoint(Point2I(5, 30)));
    EXPECT_FALSE(files->isAnimating());
}

TEST_F(InspectorTest, DynamicFieldsAreListedAppliedRenamedAndDeleted) {
    eval("Thing.sprocket = \"bar\"; Thing.widget = 1; Inspector.inspect(Thing);");
    auto* dynamic = dynamic_cast<GuiInspectorDynamicGroup*>(group("Dynamic Fields"));
    ASSERT_NE(dynamic, nullptr);
    ASSERT_EQ(dynamic->rowCount(), 2u);
    // Dynamic rows are found without regard to letter case.
    auto* sprocket = dynamic_cast<GuiInspectorDynamicField*>(dynamic->findDynamicRow("SPROCKET"));
    ASSERT_NE(sprocket, nullptr);
    EXPECT_STREQ(dynamic_cast<GuiTextEditCtrl*>(sprocket->getEditControl())->getText(), "bar");
    GuiControl* rename = sprocket->getRenameControl();
    // Unlike the value editor of a declared field, the rename box carries the field's name in its
    // own.
    EXPECT_EQ(std::string(rename->getObjectName()),
              "IE_GuiTextEditCtrl_" + idText(thing()) + "_sprocket_Rename");
    // The box fills the space between the 16-pixel delete button and the divider at 100.
    EXPECT_EQ(rename->getBounds(), RectI(16, 0, 84, 20));
    EXPECT_EQ(dynamic->getExtent().y, 2 * 21 + 19);

    // The value editor's text, escapes decoded, goes straight into the dictionary.
    GuiInspectorField* widget = dynamic->findDynamicRow("widget");
    // The escape passes through two stages: the script parser turns the doubled backslash into
    // one, and apply then decodes backslash and t into a tab. The argument "shown" never reaches
    // the field. It only becomes the text displayed afterwards.
    eval(idText(widget->getEditControl()) + ".setText(\"a\\\\tb\");" + idText(widget) +
         ".apply(\"shown\");");
    EXPECT_EQ(eval("return Thing.widget;"), "a\tb");
    EXPECT_STREQ(dynamic_cast<GuiTextEditCtrl*>(widget->getEditControl())->getText(), "shown");
    // Unlike a declared field, a dynamic one is written without edit notifications.
    EXPECT_EQ(thing()->preApplies, 0);

    // Lives across the whole rename loop, so its counts add up. Only the last case may warn, which
    // gives 0, 0 and 1.
    CapturedLog captured;
    struct Rename {
        const char* name;
        const char* sprocket;
        const char* gizmo;
        bool warns;
    };
    const Rename renames[] = {
        {"Gizmo", "", "bar", false},       // moved
        {"GIZMO", "", "bar", false},       // the same name in other letters: nothing
        {"internalName", "", "bar", true}, // a declared field is not taken over
    };
    for (const Rename& r : renames) {
        SCOPED_TRACE(r.name);
        // The same row is renamed each time, so every case starts from the name the one before it
        // left.
        eval(idText(sprocket) + ".renameField(\"" + r.name + "\");");
        EXPECT_EQ(eval("return Thing.sprocket;"), r.sprocket);
        EXPECT_EQ(eval("return Thing.gizmo;"), r.gizmo);
        EXPECT_EQ(captured.containing("renameField - Unable to find new field!").size(),
                  r.warns ? 1u : 0u);
    }
    // The refused rename must not have written "bar" into the declared field. A missing internal
    // name counts as empty here.
    EXPECT_STREQ(thing()->getInternalNameText() ? thing()->getInternalNameText() : "", "");
    EXPECT_EQ(stringCompareNoCase(sprocket->getCaption(), "gizmo"), 0);
    // The value editor now assigns the renamed field.
    eval(idText(sprocket->getEditControl()) + ".setText(q); eval(" +
         idText(sprocket->getEditControl()) + ".altCommand);");
    // The editor's alternate command was run as script text, as Return would run it. Had it still
    // named the old field, gizmo would have kept "bar".
    EXPECT_EQ(eval("return Thing.gizmo;"), "q");

    // The margin below the header adds "NewDynamicField"; a second add only resets it.
    CanvasInput input(mCanvas);
    input.click(dynamic->toCanvasPoint(Point2I(5, 30)));
    ASSERT_NE(dynamic->findDynamicRow("NewDynamicField"), nullptr);
    EXPECT_EQ(eval("return Thing.NewDynamicField;"), "Default Value");
    // The extra row needs height, so adding it starts the group's animation.
    EXPECT_TRUE(dynamic->isAnimating());
    // A value is put in first, so that the reset done by the second add can be seen.
    eval("Thing.NewDynamicField = changed;" + idText(dynamic) + ".addDynamicField();");
    EXPECT_EQ(eval("return Thing.NewDynamicField;"), "Default Value");
    EXPECT_EQ(
        captured.containing("Dynamic Field already exists with name (NewDynamicField)").size(), 1u);
    // Gizmo, widget and the one new field: the second add made no second row.
    EXPECT_EQ(dynamic->rowCount(), 3u);

    // The delete button empties the field and inspects again.
    GuiControl* button = nullptr;
    // The delete button is found among the row's children by class name.
    for (U32 i = 0; i < widget->size(); ++i) {
        if (std::string(widget->childAt(i)->getClassRep()->className()) == "GuiBitmapButtonCtrl") {
            button = widget->childAt(i);
        }
    }
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getBounds(), RectI(0, 2, 16, 16));
    // Runs the button's command directly instead of clicking it.
    eval("eval(" + idText(button) + ".command);");
    EXPECT_EQ(eval("return Thing.widget;"), "");
    // Looked up again by name, since the refresh took out the row that the widget variable points
    // to.
    EXPECT_EQ(dynamic->findDynamicRow("widget"), nullptr);
    EXPECT_EQ(dynamic->rowCount(), 2u);
}

TEST_F(InspectorTest, ARowClassThatIsNoRowGivesThePlainRow) {
    // This is the one shared type object for every S32 field, so the change reaches beyond this
    // test until it is undone at the end.
    ConsoleBaseType* type = ConsoleBaseType::byTypeId(TypeS32);
    // SimObject exists but is not a row class, and the second name is no class at all. Both must
    // fall back to the plain row, while the last proves that a valid name is used.
    const char* const names[] = {"SimObject", "NoSuchRowClass", "GuiInspectorTypeCheckBox"};
    const char* const expected[] = {"GuiInspectorField", "GuiInspectorField",
                                    "GuiInspectorTypeCheckBox"};
    for (U32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        type->setInspectorFieldType(names[i]);
        // Uninspecting first is essential: inspecting the same target again would keep the
        // existing rows, and the new class name would never be tried.
        eval("Inspector.uninspect(); Inspector.inspect(Thing);");
        EXPECT_STREQ(row("count")->getClassRep()->className(), expected[i]);
    }
    // Clears the name again. Otherwise later S32 rows would come up as check boxes.
    type->setInspectorFieldType(nullptr);
}

TEST_F(InspectorTest, InAScrollContainerTheWidthLeavesRoomForTheBar) {
    eval("new GuiScrollCtrl(InspectorScroll) { extent = \"200 200\"; };"
         "Holder.add(InspectorScroll); InspectorScroll.add(Inspector);");
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("InspectorScroll"));
    // Resizing the scroll control makes it lay out its content, and the inspector takes the new
    // width less the bar and four more pixels.
    scroll->resize(Point2I(0, 0), Point2I(300, 200));
    EXPECT_EQ(mInspector->getExtent().x, 300 - scroll->getBarThickness() - 4);
}

TEST_F(InspectorTest, GroupsAndRowsDrawTheirCellsAndClippedCaptions) {
    eval("Inspector.inspect(Thing);");
    GuiInspectorGroup* general = group("General");
    GuiInspectorField* count = row("count");
    // Draws a fresh frame for every reading, so the pixel reflects the control's present state.
    // The point is given in the control's own coordinates and converted to canvas ones.
    const auto pixelAt = [this](GuiControl* control, S32 x, S32 y) {
        clearWindow();
        mCanvas->renderScreen(false);
        WindowPixels pixels;
        const Point2I at = control->toCanvasPoint(Point2I(x, y));
        return pixels.at(at.x, at.y);
    };
    struct Case {
        const char* what;
        GuiControl* control;
        S32 x, y;
        ColorI color;
    };
    // The box in the header is read at its edge and in its middle, red around green while the
    // group is open. The caption text is read at a pixel covered by a letter.
    const Case cases[] = {
        {"group fill", general, 2, 30, ColorI(90, 90, 90, 255)},
        {"body", general, 18, 18, ColorI(255, 255, 255, 255)},
        {"box outline", general, 4, 4, ColorI(255, 0, 0, 255)},
        {"box fill", general, 8, 8, ColorI(0, 255, 0, 255)},
        {"caption cell", count, 80, 10, ColorI(200, 200, 200, 255)},
        {"caption text", count, 7, 6, ColorI(0, 0, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pixelAt(c.control, c.x, c.y), c.color);
    }
    // Collapsed, the box swaps its colours.
    general->animateTo(GuiInspectorGroup::HeaderHeight);
    // From 145 down to 18 the step is 63, giving 82, 19 and 18, so the third tick ends the
    // collapse.
    for (U32 i = 0; i < 3; ++i) {
        ITickable::advanceTime(ITickable::TickMs);
    }
    ASSERT_FALSE(general->isExpanded());
    EXPECT_EQ(pixelAt(general, 4, 4), ColorI(0, 255, 0, 255));
    EXPECT_EQ(pixelAt(general, 8, 8), ColorI(255, 0, 0, 255));
    // A caption longer than its cell stops at the divider.
    general->animateTo(general->expandedHeight());
    // The way back takes 81, 144 and 145. The fourth tick is to spare.
    for (U32 i = 0; i < 4; ++i) {
        ITickable::advanceTime(ITickable::TickMs);
    }
    // Moving the divider is followed by a layout of the groups, so that the rows are in their new
    // places when drawn.
    mInspector->setDivider(30);
    mInspector->groupResized();
    GuiInspectorField* name = row("internalName");
    EXPECT_EQ(pixelAt(name, 27, 8), ColorI(0, 0, 255, 255));
    // One pixel past the divider and short of the editor at 33. Text spilling out of the caption
    // cell would be blue here.
    EXPECT_EQ(pixelAt(name, 31, 8), ColorI(255, 255, 255, 255));
}
