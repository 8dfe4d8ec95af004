// GuiEditCtrl driven through a canvas: the knob hit test, selecting by click, Shift-click and
// rubber band, moving with the Shift axis lock, sizing against the minimum extent, the add set
// by right click, deleting by key, alignment and spacing, the script methods, copy and paste
// through the selection file and the clipboard (pasted text read as object text only), and
// the frames, knobs and ruler ticks drawn on Mesa.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "core/resManager.h"
#include "gui/guiCursor.h"
#include "gui/guiEditCtrl.h"
#include "gui/guiScrollCtrl.h"
#include "platform/inputEvent.h"
#include "platform/platformInput.h"
#include "support/capturedLog.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A control that answers the editor's hooks as told and records what it was offered.
class EditorHookCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(EditorHookCtrl, GuiControl);

    bool onEditorMouseDown(const GuiEvent& event, S32 x, S32 y) override {
        return record("down", event, x, y);
    }
    bool onEditorMouseUp(const GuiEvent& event, S32 x, S32 y) override {
        return record("up", event, x, y);
    }
    bool onEditorRightMouseDown(const GuiEvent& event, S32 x, S32 y) override {
        return record("right", event, x, y);
    }
    bool onEditorMouseDragged(const GuiEvent& event, S32 x, S32 y) override {
        return record("drag", event, x, y);
    }

    bool consume = true;
    std::string calls;

private:
    bool record(const char* what, const GuiEvent& event, S32 x, S32 y) {
        calls += std::string(what) + "@" + std::to_string(event.mousePoint.x) + "," +
                 std::to_string(event.mousePoint.y) + "/" + std::to_string(x) + "," +
                 std::to_string(y) + " ";
        return consume;
    }
};

IMPLEMENT_CONOBJECT(EditorHookCtrl);

namespace {

constexpr U8 EditShift = 1;
constexpr U8 EditCtrl = 4;

class GuiEditCtrlTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        eval("new GuiControlProfile(EditLook) { canKeyFocus = true; };"
             "new GuiControl(EditHolder) { extent = \"640 480\"; };"
             "new GuiControl(EditRoot) { extent = \"640 480\"; }; EditHolder.add(EditRoot);"
             "new GuiControl(CtlA) { position = \"100 100\"; extent = \"50 40\";"
             "  minExtent = \"20 16\"; }; EditRoot.add(CtlA);"
             "new GuiControl(CtlB) { position = \"300 200\"; extent = \"60 30\"; }; "
             "EditRoot.add(CtlB);"
             "new GuiControl(CtlBox) { position = \"400 50\"; extent = \"200 150\"; }; "
             "EditRoot.add(CtlBox);"
             "new GuiControl(CtlInner) { position = \"10 10\"; extent = \"40 20\"; }; "
             "CtlBox.add(CtlInner);"
             "new GuiControl(CtlFixed) { position = \"200 300\"; extent = \"30 30\"; locked = "
             "true; };"
             "  EditRoot.add(CtlFixed);"
             "new GuiEditCtrl(GuiEd) { extent = \"640 480\"; profile = EditLook; }; "
             "EditHolder.add(GuiEd);"
             "$log = \"\";"
             "function GuiEd::onClearSelected(%this) { $log = $log @ \"clear \"; }"
             "function GuiEd::onAddSelected(%this, %id) { $log = $log @ \"add:\" @ %id.getName() @ "
             "\" "
             "\"; }"
             "function GuiEd::onRemoveSelected(%this, %id) { $log = $log @ \"rm:\" @ %id.getName() "
             "@ "
             "\" \"; }"
             "function GuiEd::onSelect(%this, %id) { $log = $log @ \"sel:\" @ %id.getName() @ \" "
             "\"; }"
             "function GuiEd::onDelete(%this) { $log = $log @ \"delete \"; }");
        mCanvas->setContent(control("EditHolder"));
        mEditor = dynamic_cast<GuiEditCtrl*>(Sim::lookupObject("GuiEd"));
        ASSERT_NE(mEditor, nullptr);
        eval("GuiEd.setRoot(EditRoot);");
        takeLog();
    }

    static GuiControl* control(const char* name) {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    }
    static std::string takeLog() {
        std::string log = eval("return $log;");
        eval("$log = \"\";");
        return log;
    }
    // The names of the selected controls, each followed by a blank.
    std::string selectedNames() {
        std::string names;
        for (const SimObjectPtr<GuiControl>& c : mEditor->selection()) {
            names += std::string(c->getObjectName()) + " ";
        }
        return names;
    }
    static std::string position(const char* name) {
        const Point2I& p = control(name)->getPosition();
        return std::to_string(p.x) + " " + std::to_string(p.y);
    }
    static std::string bounds(const char* name) {
        const RectI& b = control(name)->getBounds();
        return std::to_string(b.point.x) + " " + std::to_string(b.point.y) + " " +
               std::to_string(b.extent.x) + " " + std::to_string(b.extent.y);
    }
    void click(const Point2I& at, U8 modifiers = 0) {
        CanvasInput input(mCanvas);
        input.moveTo(at, modifiers);
        input.press(0, modifiers);
        input.release(0, modifiers);
    }
    // Presses at the first point, moves through the others and releases at the last.
    void drag(std::initializer_list<Point2I> path, U8 modifiers = 0) {
        CanvasInput input(mCanvas);
        const Point2I* point = path.begin();
        input.moveTo(*point, modifiers);
        input.press(0, modifiers);
        for (++point; point != path.end(); ++point) {
            input.moveTo(*point, modifiers);
        }
        input.release(0, modifiers);
    }
    void frame() {
        clearWindow();
        mCanvas->renderScreen(false);
    }

    GuiCanvas* mCanvas = nullptr;
    GuiEditCtrl* mEditor = nullptr;
};

TEST(GuiEditCtrlKnobs, TheFirstKnobInReachWins) {
    // x 10..40 (centre 25), y 20..40 (centre 30).
    const RectI rect(10, 20, 31, 21);
    // Four pixels wide and high: every knob lies within reach of the middle.
    const RectI tiny(0, 0, 4, 4);
    struct Case {
        const RectI* rect;
        Point2I point;
        S32 knob;
    };
    const Case cases[] = {
        {&rect, {10, 20}, 5}, {&rect, {13, 23}, 5}, {&rect, {14, 20}, 0}, {&rect, {25, 17}, 4},
        {&rect, {40, 20}, 6}, {&rect, {10, 40}, 9}, {&rect, {28, 43}, 8}, {&rect, {37, 37}, 10},
        {&rect, {7, 30}, 1},  {&rect, {43, 33}, 2}, {&rect, {44, 30}, 0}, {&rect, {25, 30}, 0},
        {&tiny, {1, 1}, 5},   {&tiny, {3, 0}, 5},   {&tiny, {4, 4}, 8},   {&tiny, {4, 1}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y);
        EXPECT_EQ(GuiEditCtrl::knobAt(c.point, *c.rect), c.knob);
    }
}

TEST_F(GuiEditCtrlTest, ClicksSelectWithinOneContainerAtATime) {
    click({120, 110});
    EXPECT_EQ(takeLog(), "clear add:CtlA sel:CtlA ");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("EditRoot"));

    // Shift adds a sibling; Shift on a selected control takes it out again.
    click({320, 210}, EditShift);
    EXPECT_EQ(selectedNames(), "CtlA CtlB ");
    click({120, 110}, EditShift);
    EXPECT_EQ(selectedNames(), "CtlB ");
    EXPECT_EQ(takeLog(), "add:CtlB rm:CtlA sel:CtlB ");

    // A Shift-click in another container replaces the selection and switches the add set.
    click({420, 65}, EditShift);
    EXPECT_EQ(selectedNames(), "CtlInner ");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("CtlBox"));
    EXPECT_EQ(takeLog(), "clear add:CtlInner sel:CtlInner ");

    // The content control itself, outside the add set, changes nothing.
    click({20, 460});
    EXPECT_EQ(selectedNames(), "CtlInner ");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("CtlBox"));
    EXPECT_EQ(takeLog(), "sel:CtlInner ");

    // A locked control makes its container the add set but is not selected.
    click({210, 310});
    EXPECT_EQ(selectedNames(), "");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("EditRoot"));
    EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::Idle);
}

TEST_F(GuiEditCtrlTest, ARubberBandSelectsChildrenWhollyInsideBothCornersIncluded) {
    struct Case {
        Point2I from, to;
        U8 modifiers;
        const char* selected;
    };
    // B spans 300..359 x 200..229; A 100..149 x 100..139; Fixed is locked.
    const Case cases[] = {
        {{90, 90}, {359, 229}, 0, "CtlA CtlB "}, {{370, 240}, {100, 100}, 0, "CtlA CtlB "},
        {{370, 240}, {101, 100}, 0, "CtlB "},    {{90, 90}, {358, 229}, 0, "CtlA "},
        {{150, 290}, {250, 340}, 0, ""},         {{5, 5}, {630, 470}, 0, "CtlA CtlB CtlBox "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from.x << " " << c.from.y << " to " << c.to.x << " " << c.to.y);
        mEditor->clearSelection();
        drag({c.from, c.to}, c.modifiers);
        EXPECT_EQ(selectedNames(), c.selected);
        EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::Idle);
    }
    // Box is a child but Inner is not: only the add set's own children are taken.
    mEditor->clearSelection();
    drag({{395, 45}, {605, 205}});
    EXPECT_EQ(selectedNames(), "CtlBox ");

    // With Shift the band adds to the selection instead of replacing it.
    click({120, 110});
    takeLog();
    drag({{295, 195}, {365, 235}}, EditShift);
    EXPECT_EQ(selectedNames(), "CtlA CtlB ");
    EXPECT_EQ(takeLog(), "add:CtlB ");
}

TEST_F(GuiEditCtrlTest, DraggingMovesTheSelectionAndShiftLocksAnAxis) {
    click({120, 110});
    click({320, 210}, EditShift);
    takeLog();
    drag({{130, 120}, {145, 127}});
    EXPECT_EQ(position("CtlA"), "115 107");
    EXPECT_EQ(position("CtlB"), "315 207");
    // Two selected: no "onSelect".
    EXPECT_EQ(takeLog(), "");

    click({120, 110}, EditShift);
    takeLog();
    // Shift held only once the drag is under way: Shift on the press would deselect.
    CanvasInput input(mCanvas);
    input.moveTo(320, 210);
    input.press();
    // Within 9 pixels vertically the y stays; x follows.
    input.moveTo(340, 219, EditShift);
    EXPECT_EQ(position("CtlB"), "335 207");
    // Past it the y catches up the whole offset.
    input.moveTo(340, 225, EditShift);
    EXPECT_EQ(position("CtlB"), "335 222");
    // Back within reach on both axes: the control returns to where the drag began.
    input.moveTo(325, 213, EditShift);
    EXPECT_EQ(position("CtlB"), "315 207");
    input.release(0, EditShift);
    EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::Idle);
    EXPECT_NE(takeLog().find("sel:CtlB"), std::string::npos);
}

TEST_F(GuiEditCtrlTest, KnobsSizeTheSingleSelectedControlAndPinTheOppositeEdge) {
    struct Case {
        Point2I knob, to;
        const char* bounds;
    };
    // A: 100..149 x 100..139, minimum 20 x 16.
    const Case cases[] = {
        {{100, 100}, {90, 95}, "90 95 60 45"},
        {{100, 119}, {140, 130}, "130 100 20 40"}, // left, past the minimum: right edge stays
        {{149, 119}, {200, 50}, "100 100 100 40"},
        {{149, 119}, {105, 50}, "100 100 20 40"},
        {{124, 100}, {0, 130}, "100 124 50 16"}, // top, past the minimum: bottom edge stays
        {{124, 139}, {0, 160}, "100 100 50 60"},
        {{149, 139}, {160, 150}, "100 100 60 50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.knob.x << " " << c.knob.y);
        control("CtlA")->resize(Point2I(100, 100), Point2I(50, 40));
        eval("GuiEd.select(CtlA);");
        CanvasInput input(mCanvas);
        input.moveTo(c.knob);
        input.press();
        EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::Sizing);
        input.moveTo(c.to);
        EXPECT_EQ(bounds("CtlA"), c.bounds);
        input.release();
        EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::Idle);
    }
    // Knobs belong to a single selection only: with two, a press on a corner moves them.
    eval("GuiEd.select(CtlA); GuiEd.addSelection(CtlB.getId());");
    control("CtlA")->resize(Point2I(100, 100), Point2I(50, 40));
    drag({{100, 100}, {110, 105}});
    EXPECT_EQ(bounds("CtlA"), "110 105 50 40");
}

TEST_F(GuiEditCtrlTest, TheRightButtonChoosesTheAddSet) {
    eval("GuiEd.select(CtlA);");
    takeLog();
    CanvasInput input(mCanvas);
    input.moveTo(420, 65);
    input.press(1);
    input.release(1);
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("CtlInner"));
    EXPECT_EQ(takeLog(), "clear ");
    EXPECT_EQ(selectedNames(), "");
    // The add set again: the selection stays.
    eval("GuiEd.addSelection(CtlInner.getId());");
    input.press(1);
    input.release(1);
    EXPECT_EQ(selectedNames(), "CtlInner ");
}

TEST_F(GuiEditCtrlTest, DeleteAndBackspaceDeleteTheSelectionUnlessCtrlIsHeld) {
    CanvasInput input(mCanvas);
    click({120, 110});
    click({320, 210}, EditShift);
    takeLog();
    input.key(InputEvent::KeyBackspace, EditCtrl);
    EXPECT_NE(control("CtlA"), nullptr);
    EXPECT_EQ(takeLog(), "");
    input.key(InputEvent::KeyBackspace);
    EXPECT_EQ(control("CtlA"), nullptr);
    EXPECT_EQ(control("CtlB"), nullptr);
    EXPECT_EQ(takeLog(), "delete ");
    EXPECT_EQ(eval("return GuiEd.getSelected();"), "");

    click({210, 310}, EditShift);
    eval("GuiEd.addSelection(CtlBox.getId());");
    input.key(InputEvent::KeyDelete);
    EXPECT_EQ(control("CtlBox"), nullptr);
    EXPECT_EQ(control("CtlInner"), nullptr);
}

TEST_F(GuiEditCtrlTest, ASelectedControlDeletedElsewhereLeavesTheSelection) {
    eval("GuiEd.select(CtlA); GuiEd.addSelection(CtlB.getId()); CtlA.delete();");
    EXPECT_EQ(selectedNames(), "CtlB ");
    eval("GuiEd.moveSelection(5, 5);");
    EXPECT_EQ(position("CtlB"), "305 205");
    // A mouse press with one control left tests its knobs, not the deleted one's.
    drag({{320, 210}, {330, 212}});
    EXPECT_EQ(position("CtlB"), "315 207");
}

TEST_F(GuiEditCtrlTest, JustifyAlignsAndSpacesTheSelection) {
    struct Case {
        S32 mode;
        const char* a;
        const char* b;
        const char* c;
    };
    // P 10,10 50x20; Q 100,40 30x30; R 60,100 20x10: left 10, right 130, top 10, bottom 110.
    const Case cases[] = {
        {0, "10 10", "10 40", "10 100"},   {1, "45 10", "55 40", "60 100"},
        {2, "80 10", "100 40", "110 100"}, {3, "10 10", "100 10", "60 10"},
        {4, "10 90", "100 80", "60 100"},  {5, "10 10", "100 50", "60 100"},
        {6, "10 10", "100 40", "70 100"},  {7, "10 10", "100 40", "60 100"},
    };
    eval("new GuiControl(CtlP) { extent = \"50 20\"; }; EditRoot.add(CtlP);"
         "new GuiControl(CtlQ) { extent = \"30 30\"; }; EditRoot.add(CtlQ);"
         "new GuiControl(CtlR) { extent = \"20 10\"; }; EditRoot.add(CtlR);");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        eval("CtlP.position = \"10 10\"; CtlQ.position = \"100 40\"; CtlR.position = \"60 100\";"
             "GuiEd.clearSelection(); GuiEd.addSelection(CtlP.getId()); "
             "GuiEd.addSelection(CtlQ.getId());"
             "GuiEd.addSelection(CtlR.getId()); GuiEd.justify(" +
             std::to_string(c.mode) + ");");
        EXPECT_EQ(position("CtlP"), c.a);
        EXPECT_EQ(position("CtlQ"), c.b);
        EXPECT_EQ(position("CtlR"), c.c);
    }
    // Overlapping controls are spaced with a negative gap, truncated toward zero:
    // (45 - 90) / 2 = -22.
    eval("CtlP.position = \"0 0\"; CtlP.extent = \"10 40\"; CtlQ.position = \"0 5\"; CtlQ.extent = "
         "\"10 40\";"
         "CtlR.position = \"0 30\"; GuiEd.justify(5);");
    EXPECT_EQ(position("CtlP"), "0 0");
    EXPECT_EQ(position("CtlQ"), "0 18");
    EXPECT_EQ(position("CtlR"), "0 36");
    // Equal y keeps the selection order.
    eval("CtlP.position = \"0 0\"; CtlQ.position = \"0 0\"; CtlR.position = \"0 30\";"
         "GuiEd.clearSelection(); GuiEd.addSelection(CtlQ.getId()); "
         "GuiEd.addSelection(CtlP.getId());"
         "GuiEd.addSelection(CtlR.getId()); GuiEd.justify(5);");
    EXPECT_EQ(position("CtlQ"), "0 0");
    EXPECT_EQ(position("CtlP"), "0 15");
    EXPECT_EQ(position("CtlR"), "0 30");
    // One control alone is not moved.
    eval("GuiEd.clearSelection(); GuiEd.addSelection(CtlP.getId()); GuiEd.justify(0);");
    EXPECT_EQ(position("CtlP"), "0 15");
}

TEST_F(GuiEditCtrlTest, ScriptMethodsChangeTheSelectionAndAddSet) {
    const std::string a = eval("return CtlA.getId();");
    const std::string b = eval("return CtlB.getId();");
    eval("GuiEd.addSelection(" + a + "); GuiEd.addSelection(" + a + "); GuiEd.addSelection(" + b +
         ");");
    EXPECT_EQ(eval("return GuiEd.getSelected();"), a + " " + a + " " + b + " ");
    eval("GuiEd.removeSelection(" + b + ");");
    EXPECT_EQ(eval("return GuiEd.getSelected();"), a + " " + a + " ");
    EXPECT_EQ(takeLog(), "");

    // select: the container becomes the add set; the content resets it; a non-control empties.
    eval("GuiEd.select(CtlInner);");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("CtlBox"));
    EXPECT_EQ(takeLog(), "clear ");
    eval("GuiEd.select(EditRoot);");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("EditRoot"));
    eval("GuiEd.select(CtlInner); GuiEd.select(NoSuchThing);");
    EXPECT_EQ(selectedNames(), "");
    eval("GuiEd.select(CtlFixed);");
    EXPECT_EQ(selectedNames(), "");

    // setCurrentAddSet reads a number: a name that starts with a letter means the content.
    takeLog();
    eval("GuiEd.setCurrentAddSet(CtlBox);");
    EXPECT_EQ(evalInt("return GuiEd.getCurrentAddSet();"), S32(control("EditRoot")->getId()));
    eval("GuiEd.setCurrentAddSet(CtlBox.getId());");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("CtlBox"));
    EXPECT_EQ(takeLog(), "clear ");
    {
        CapturedLog log;
        eval("GuiEd.setCurrentAddSet(987654);");
        EXPECT_EQ(log.containing("setCurrentAddSet(): Invalid control: 987654").size(), 1u);
    }

    // selectAll takes every unlocked child in order, announcing each.
    eval("GuiEd.setCurrentAddSet(0); GuiEd.selectAll();");
    EXPECT_EQ(selectedNames(), "CtlA CtlB CtlBox ");
    EXPECT_EQ(takeLog(), "clear add:CtlA add:CtlB add:CtlBox ");

    // moveSelection and sizeSelection report the single selected control.
    eval("GuiEd.select(CtlA); GuiEd.moveSelection(-5, 3); GuiEd.sizeSelection(10, -4);");
    EXPECT_EQ(bounds("CtlA"), "95 103 60 36");
    EXPECT_EQ(takeLog(), "clear sel:CtlA sel:CtlA ");

    // Order in the add set: to the end and to the front, only with one selected.
    eval("GuiEd.bringToFront();");
    EXPECT_EQ(control("EditRoot")->at(control("EditRoot")->size() - 1), control("CtlA"));
    eval("GuiEd.select(CtlFixed); GuiEd.addSelection(CtlB.getId()); GuiEd.pushToBack();");
    EXPECT_EQ(control("EditRoot")->at(0), control("CtlB"));
    eval("GuiEd.addSelection(CtlBox.getId()); GuiEd.pushToBack();");
    EXPECT_EQ(control("EditRoot")->at(0), control("CtlB"));

    // addNewCtrl adopts into the add set and selects unless locked.
    eval("new GuiControl(CtlFresh); GuiEd.addNewCtrl(CtlFresh);");
    EXPECT_EQ(control("CtlFresh")->getParent(), control("EditRoot"));
    EXPECT_EQ(selectedNames(), "CtlFresh ");
    eval("new GuiControl(CtlFrozen) { locked = 1; }; GuiEd.addNewCtrl(CtlFrozen);");
    EXPECT_EQ(control("CtlFrozen")->getParent(), control("EditRoot"));
    EXPECT_EQ(selectedNames(), "");
}

TEST_F(GuiEditCtrlTest, TogglingEditingEmptiesTheSelectionAndHandsInputBack) {
    eval("GuiEd.select(CtlA);");
    takeLog();
    eval("GuiEd.toggle();");
    EXPECT_FALSE(mEditor->isActive());
    EXPECT_EQ(selectedNames(), "");
    EXPECT_EQ(takeLog(), "clear ");
    click({120, 110});
    EXPECT_EQ(selectedNames(), "");
    CanvasInput(mCanvas).key(InputEvent::KeyDelete);
    EXPECT_NE(control("CtlA"), nullptr);
    // Switching on while awake forgets the add set until the next use.
    eval("GuiEd.toggle();");
    EXPECT_TRUE(mEditor->isActive());
    EXPECT_EQ(evalInt("return GuiEd.getCurrentAddSet();"), -1);
    click({120, 110});
    EXPECT_EQ(selectedNames(), "CtlA ");
}

TEST_F(GuiEditCtrlTest, TheCursorShowsTheKnobUnderThePointerOrTheMove) {
    eval("new GuiCursor(MoveCursor); new GuiCursor(UpDownCursor); new GuiCursor(LeftRightCursor);"
         "new GuiCursor(DefaultCursor); new GuiCursor(NESWCursor); new GuiCursor(NWSECursor);"
         "GuiEd.select(CtlA);");
    GuiCursor* const unchanged = dynamic_cast<GuiCursor*>(Sim::lookupObject("DefaultCursor"));
    auto cursorAt = [&](const Point2I& point) -> std::string {
        GuiEvent event;
        event.mousePoint = point;
        GuiCursor* cursor = unchanged;
        bool show = false;
        mEditor->queryCursor(cursor, show, event);
        EXPECT_TRUE(show);
        return cursor->getObjectName();
    };
    struct Case {
        Point2I point;
        const char* cursor;
    };
    // A: 100..149 x 100..139.
    const Case cases[] = {
        {{100, 100}, "NWSECursor"},     {{149, 139}, "NWSECursor"},
        {{149, 100}, "NESWCursor"},     {{100, 139}, "NESWCursor"},
        {{124, 102}, "UpDownCursor"},   {{124, 137}, "UpDownCursor"},
        {{98, 119}, "LeftRightCursor"}, {{152, 119}, "LeftRightCursor"},
        {{124, 119}, "DefaultCursor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        EXPECT_EQ(cursorAt(c.point), c.cursor);
    }
    // While sizing the knob held decides, wherever the pointer is.
    CanvasInput input(mCanvas);
    input.moveTo(100, 119);
    input.press();
    input.moveTo(90, 60);
    EXPECT_EQ(cursorAt({300, 300}), "LeftRightCursor");
    input.release();
    // Moving shows the move cursor away from the knobs.
    input.moveTo(124, 119);
    input.press();
    EXPECT_EQ(cursorAt({124, 119}), "MoveCursor");
    input.release();
    // A missing cursor leaves the knobs without one.
    eval("NWSECursor.delete();");
    EXPECT_EQ(cursorAt({100, 100}), "DefaultCursor");
}

TEST_F(GuiEditCtrlTest, AControlAnsweringTheEditorHooksTakesTheMouseFromTheEditor) {
    eval("new EditorHookCtrl(CtlHook) { position = \"20 20\"; extent = \"40 40\"; };"
         "EditRoot.add(CtlHook);");
    auto* hook = dynamic_cast<EditorHookCtrl*>(Sim::lookupObject("CtlHook"));
    ASSERT_NE(hook, nullptr);
    // The editor stands one pixel in from the canvas corner: its hooks get that origin.
    control("GuiEd")->resize(Point2I(1, 1), Point2I(639, 479));
    CanvasInput input(mCanvas);
    input.moveTo(31, 31);
    input.press();
    input.moveTo(36, 33);
    input.release();
    EXPECT_EQ(hook->calls, "down@31,31/1,1 drag@36,31/1,1 drag@36,33/1,1 up@36,33/1,1 ");
    EXPECT_EQ(selectedNames(), "");
    // An answered mouse up leaves the mouse with the editor.
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), control("GuiEd"));
    hook->consume = false;
    input.press();
    input.release();
    EXPECT_EQ(selectedNames(), "CtlHook ");
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), nullptr);

    // The right button's event carries the editor's last mouse point, in its coordinates.
    hook->calls.clear();
    input.moveTo(41, 41);
    input.press(1);
    input.release(1);
    EXPECT_EQ(hook->calls, "right@35,32/1,1 ");
    EXPECT_EQ(mEditor->getCurrentAddSet(), hook);
}

TEST_F(GuiEditCtrlTest, NoHitAtMouseUpIsReportedAndKeepsTheDrag) {
    CanvasInput input(mCanvas);
    input.moveTo(250, 150);
    input.press();
    EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::DragSelecting);
    // The content stops taking hits while the button is down.
    eval("new GuiControlProfile(EditNoHits) { modal = false; };");
    control("EditRoot")
        ->setProfile(dynamic_cast<GuiControlProfile*>(Sim::lookupObject("EditNoHits")));
    CapturedLog log;
    input.release();
    EXPECT_EQ(log.containing("Got no hit control in OnMouseUp.").size(), 1u);
    EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::DragSelecting);
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), mEditor);
}

// ---- Copy and paste ------------------------------------------------------------------------

TEST_F(GuiEditCtrlTest, CopiedControlsArePastedIntoTheAddSet) {
    eval("GuiEd.select(CtlBox); GuiEd.addSelection(CtlA.getId()); "
         "GuiEd.saveSelection(\"guiEditorFiles/copy.gui\");");
    std::ifstream file("guiEditorFiles/copy.gui", std::ios::binary);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), std::string(getClipboardText()));
    EXPECT_NE(written.str().find("new GuiControl(CtlBox) {"), std::string::npos);
    EXPECT_NE(written.str().find("new GuiControl(CtlInner) {"), std::string::npos);
    EXPECT_NE(written.str().find("new GuiControl(CtlA) {"), std::string::npos);

    // Into the old Box: the copies join it, the copied child with its copy, and become the
    // selection.
    eval("CtlBox.setName(\"CtlOldBox\"); CtlInner.setName(\"CtlOldInner\"); "
         "CtlA.setName(\"CtlOldA\");"
         "GuiEd.setCurrentAddSet(CtlOldBox.getId());");
    takeLog();
    eval("GuiEd.loadSelection(\"guiEditorFiles/paste.gui\");");
    GuiControl* box = control("CtlOldBox");
    ASSERT_EQ(box->size(), 3u);
    EXPECT_EQ(box->childAt(1), control("CtlBox"));
    EXPECT_EQ(box->childAt(2), control("CtlA"));
    ASSERT_EQ(control("CtlBox")->size(), 1u);
    EXPECT_EQ(control("CtlBox")->childAt(0), control("CtlInner"));
    EXPECT_EQ(bounds("CtlBox"), "400 50 200 150");
    EXPECT_EQ(bounds("CtlA"), "100 100 50 40");
    EXPECT_EQ(selectedNames(), "CtlBox CtlA ");
    EXPECT_EQ(takeLog(), "clear add:CtlBox add:CtlA ");
    EXPECT_EQ(Sim::lookupObject("guiClipboard"), nullptr);

    std::ifstream pasted("guiEditorFiles/paste.gui", std::ios::binary);
    std::stringstream pastedText;
    pastedText << pasted.rdbuf();
    EXPECT_EQ(pastedText.str(), "new SimSet(guiClipboard) {\n" + written.str() + "};\n");
}

TEST_F(GuiEditCtrlTest, PastedTextIsReadAsObjectsOnlyAndBadTextPastesNothing) {
    struct Case {
        const char* clipboard;
        const char* selected;
    };
    const Case cases[] = {
        {"", ""},
        {"new GuiControl(CtlPasted) { position = \"7 8\"; };", "CtlPasted "},
        {"new GuiControl(CtlPasted) { position = \"7 8\"; command = \"$pwned = 1;\"; };",
         "CtlPasted "},
        {"new GuiControl(CtlPasted) { position = getWord(\"1 2\", 0); };", ""},
        {"new GuiControl(CtlPasted) {}; $pwned = 1;", ""},
        {"}; $pwned = 1; new SimSet(x) {", ""},
        {"new GuiControl(CtlPasted) {}; }; new GuiControl(CtlBeside) {}; new SimSet(y) {", ""},
        {"new ScriptObject(CtlPasted) {};", ""},
        {"new GuiControl(CtlPasted) { position = \"7 8; };", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        eval("$pwned = 0; GuiEd.select(CtlA);");
        ASSERT_TRUE(setClipboardText(c.clipboard));
        eval("GuiEd.loadSelection(\"paste.gui\");");
        EXPECT_EQ(selectedNames(), std::string(c.selected).empty() ? "CtlA " : c.selected);
        EXPECT_EQ(evalInt("return $pwned;"), 0);
        EXPECT_EQ(Sim::lookupObject("guiClipboard"), nullptr);
        EXPECT_EQ(Sim::lookupObject("CtlBeside"), nullptr);
        if (GuiControl* pasted = control("CtlPasted")) {
            EXPECT_EQ(pasted->getParent(), control("EditRoot"));
            EXPECT_EQ(pasted->getPosition(), Point2I(7, 8));
            eval("CtlPasted.delete();");
        }
    }
}

TEST_F(GuiEditCtrlTest, SelectionFilesOutsideTheWorkingFolderAreRefused) {
    eval("GuiEd.select(CtlA);");
    ASSERT_TRUE(setClipboardText("before"));
    for (const char* path : {"../outside.gui", "/tmp/outside.gui", "guiEditorFiles/../../x.gui"}) {
        SCOPED_TRACE(path);
        CapturedLog log;
        eval(std::string("GuiEd.saveSelection(\"") + path + "\"); GuiEd.loadSelection(\"" + path +
             "\");");
        EXPECT_EQ(log.containing("could not").size(), 2u);
        EXPECT_EQ(std::string(getClipboardText()), "before");
        EXPECT_EQ(selectedNames(), "CtlA ");
    }
    EXPECT_FALSE(std::filesystem::exists("../outside.gui"));
}

// ---- Drawing -------------------------------------------------------------------------------

// The window is 320 x 240: Box is brought into it for the drawing tests.
TEST_F(GuiEditCtrlTest, TheAddSetIsFramedAndTheSelectionKnobbed) {
    eval("CtlBox.resize(150, 40, 150, 120); GuiEd.select(CtlInner);");
    mEditor->makeFirstResponder(true);
    frame();
    WindowPixels pixels;
    // Box spans 150..299 x 40..159: its own frame green, those inside yellow, outside blue.
    const struct {
        S32 y;
        bool red, green, blue;
    } frames[] = {{37, false, false, false}, {38, false, false, true}, {39, false, false, true},
                  {40, false, true, false},  {41, true, true, false},  {42, true, true, false},
                  {43, false, false, false}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.y);
        const ColorI c = pixels.at(225, f.y);
        EXPECT_EQ(c.red > 0, f.red);
        EXPECT_EQ(c.green > 0, f.green);
        EXPECT_EQ(c.blue > 0, f.blue);
    }
    // Inner spans 160..199 x 50..69: a single selection has black knobs framed in white.
    const ColorI white(255, 255, 255, 255);
    const ColorI black(0, 0, 0, 255);
    for (const Point2I knob : {Point2I(160, 50), Point2I(179, 69), Point2I(199, 59)}) {
        SCOPED_TRACE(testing::Message() << knob.x << " " << knob.y);
        EXPECT_EQ(pixels.at(knob.x, knob.y), black);
        EXPECT_EQ(pixels.at(knob.x - 2, knob.y + 2), black);
        EXPECT_EQ(pixels.at(knob.x - 3, knob.y), white);
        EXPECT_EQ(pixels.at(knob.x + 3, knob.y + 3), white);
    }

    // Several selected: white knobs framed in black; grey fills without the focus.
    eval("GuiEd.addSelection(CtlBox.getId());");
    frame();
    EXPECT_EQ(WindowPixels().at(160, 50), white);
    EXPECT_EQ(WindowPixels().at(157, 50), black);
    mEditor->makeFirstResponder(false);
    frame();
    EXPECT_EQ(WindowPixels().at(160, 50), ColorI(128, 128, 128, 255));
}

TEST_F(GuiEditCtrlTest, GuideLinesRunFromTheSelectedCornersToTheEdges) {
    eval("GuiEd.select(CtlA);");
    LineCalls calls;
    frame();
    const ColorI nearGuide(0, 255, 0, 153);
    const ColorI farGuide(0, 255, 0, 77);
    const std::vector<LineCalls::Line> expected = {
        {nearGuide, {0, 100}, {100, 100}},  {nearGuide, {100, 0}, {100, 100}},
        {nearGuide, {0, 139}, {100, 139}},  {nearGuide, {149, 0}, {149, 100}},
        {farGuide, {100, 139}, {100, 480}}, {farGuide, {149, 139}, {149, 480}},
        {farGuide, {149, 139}, {640, 139}}, {farGuide, {149, 100}, {640, 100}},
    };
    ASSERT_GE(calls.lines.size(), expected.size());
    EXPECT_EQ(std::vector<LineCalls::Line>(calls.lines.begin(),
                                           calls.lines.begin() + S32(expected.size())),
              expected);
}

TEST_F(GuiEditCtrlTest, TheRubberBandIsFramedWhileDragging) {
    CanvasInput input(mCanvas);
    input.moveTo(250, 150);
    input.press();
    input.moveTo(270, 180);
    frame();
    WindowPixels pixels;
    EXPECT_EQ(pixels.at(260, 150), ColorI(255, 255, 255, 255));
    EXPECT_EQ(pixels.at(270, 165), ColorI(255, 255, 255, 255));
    EXPECT_EQ(pixels.at(260, 180), ColorI(255, 255, 255, 255));
    EXPECT_EQ(pixels.at(260, 165), ColorI(0, 0, 0, 255));
    EXPECT_EQ(pixels.at(271, 165), ColorI(0, 0, 0, 255));
    input.release();
}

TEST_F(GuiEditCtrlTest, TheRulerTicksEveryTenPixels) {
    eval("new GuiScrollCtrl(RulerScroll) { extent = \"100 100\"; };"
         "new GuiEditorRuler(RulerTop) { extent = \"200 12\"; refCtrl = \"RulerScroll\"; };"
         "new GuiEditorRuler(RulerSide) { position = \"300 0\"; extent = \"12 200\"; };"
         "EditHolder.add(RulerTop); EditHolder.add(RulerSide);");
    struct Case {
        S32 at;
        S32 start; // where the tick begins across the ruler; -1 for no tick
    };
    // A hundred's tick begins 1 pixel in, a twenty's 4, another ten's 6.
    const Case cases[] = {{0, 1}, {10, 6}, {20, 4}, {100, 1}, {150, 6}, {5, -1}, {99, -1}};
    frame();
    WindowPixels pixels;
    const ColorI white(255, 255, 255, 255);
    const ColorI black(0, 0, 0, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        if (c.start < 0) {
            EXPECT_EQ(pixels.at(c.at, 5), white);
            EXPECT_EQ(pixels.at(305, c.at), white);
            continue;
        }
        EXPECT_EQ(pixels.at(c.at, c.start - 1), white);
        EXPECT_EQ(pixels.at(c.at, c.start), black);
        EXPECT_EQ(pixels.at(c.at, 9), black);
        EXPECT_EQ(pixels.at(300 + c.start - 1, c.at), white);
        EXPECT_EQ(pixels.at(300 + c.start, c.at), black);
        EXPECT_EQ(pixels.at(309, c.at), black);
    }

    // Scrolled 35 pixels across, the horizontal scale starts at -35.
    eval("new GuiControl(RulerContent) { extent = \"1000 1000\"; }; RulerScroll.add(RulerContent);"
         "RulerScroll.position = \"200 120\"; EditHolder.add(RulerScroll);");
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("RulerScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->scrollTo(35, 0);
    ASSERT_EQ(scroll->getScrollPosition().x, 35);
    frame();
    WindowPixels scrolled;
    const Case shifted[] = {{35, 1}, {5, 6}, {15, 4}, {135, 1}, {0, -1}, {10, -1}};
    for (const Case& c : shifted) {
        SCOPED_TRACE(c.at);
        if (c.start < 0) {
            EXPECT_EQ(scrolled.at(c.at, 7), white);
            continue;
        }
        EXPECT_EQ(scrolled.at(c.at, c.start - 1), white);
        EXPECT_EQ(scrolled.at(c.at, c.start), black);
    }
}

} // namespace
