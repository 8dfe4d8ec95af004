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
#include "platform/inputEvent.h"
#include "platform/platformInput.h"
#include "support/capturedLog.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr U8 Shift = 1;
constexpr U8 Ctrl = 4;

class GuiEditCtrlTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        eval("new GuiControlProfile(EditLook) { canKeyFocus = true; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };"
             "new GuiControl(Root) { extent = \"640 480\"; }; Holder.add(Root);"
             "new GuiControl(A) { position = \"100 100\"; extent = \"50 40\";"
             "  minExtent = \"20 16\"; }; Root.add(A);"
             "new GuiControl(B) { position = \"300 200\"; extent = \"60 30\"; }; Root.add(B);"
             "new GuiControl(Box) { position = \"400 50\"; extent = \"200 150\"; }; Root.add(Box);"
             "new GuiControl(Inner) { position = \"10 10\"; extent = \"40 20\"; }; Box.add(Inner);"
             "new GuiControl(Fixed) { position = \"200 300\"; extent = \"30 30\"; locked = true; };"
             "  Root.add(Fixed);"
             "new GuiEditCtrl(Ed) { extent = \"640 480\"; profile = EditLook; }; Holder.add(Ed);"
             "$log = \"\";"
             "function Ed::onClearSelected(%this) { $log = $log @ \"clear \"; }"
             "function Ed::onAddSelected(%this, %id) { $log = $log @ \"add:\" @ %id.getName() @ \" "
             "\"; }"
             "function Ed::onRemoveSelected(%this, %id) { $log = $log @ \"rm:\" @ %id.getName() @ "
             "\" \"; }"
             "function Ed::onSelect(%this, %id) { $log = $log @ \"sel:\" @ %id.getName() @ \" \"; }"
             "function Ed::onDelete(%this) { $log = $log @ \"delete \"; }");
        mCanvas->setContent(control("Holder"));
        mEditor = dynamic_cast<GuiEditCtrl*>(Sim::lookupObject("Ed"));
        ASSERT_NE(mEditor, nullptr);
        eval("Ed.setRoot(Root);");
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
    EXPECT_EQ(takeLog(), "clear add:A sel:A ");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("Root"));

    // Shift adds a sibling; Shift on a selected control takes it out again.
    click({320, 210}, Shift);
    EXPECT_EQ(selectedNames(), "A B ");
    click({120, 110}, Shift);
    EXPECT_EQ(selectedNames(), "B ");
    EXPECT_EQ(takeLog(), "add:B rm:A sel:B ");

    // A Shift-click in another container replaces the selection and switches the add set.
    click({420, 65}, Shift);
    EXPECT_EQ(selectedNames(), "Inner ");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("Box"));
    EXPECT_EQ(takeLog(), "clear add:Inner sel:Inner ");

    // The content control itself, outside the add set, changes nothing.
    click({20, 460});
    EXPECT_EQ(selectedNames(), "Inner ");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("Box"));
    EXPECT_EQ(takeLog(), "sel:Inner ");

    // A locked control makes its container the add set but is not selected.
    click({210, 310});
    EXPECT_EQ(selectedNames(), "");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("Root"));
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
        {{90, 90}, {359, 229}, 0, "A B "}, {{370, 240}, {100, 100}, 0, "A B "},
        {{370, 240}, {101, 100}, 0, "B "}, {{90, 90}, {358, 229}, 0, "A "},
        {{150, 290}, {250, 340}, 0, ""},   {{5, 5}, {630, 470}, 0, "A B Box "},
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
    EXPECT_EQ(selectedNames(), "Box ");

    // With Shift the band adds to the selection instead of replacing it.
    click({120, 110});
    takeLog();
    drag({{295, 195}, {365, 235}}, Shift);
    EXPECT_EQ(selectedNames(), "A B ");
    EXPECT_EQ(takeLog(), "add:B ");
}

TEST_F(GuiEditCtrlTest, DraggingMovesTheSelectionAndShiftLocksAnAxis) {
    click({120, 110});
    click({320, 210}, Shift);
    takeLog();
    drag({{130, 120}, {145, 127}});
    EXPECT_EQ(position("A"), "115 107");
    EXPECT_EQ(position("B"), "315 207");
    // Two selected: no "onSelect".
    EXPECT_EQ(takeLog(), "");

    click({120, 110}, Shift);
    takeLog();
    // Shift held only once the drag is under way: Shift on the press would deselect.
    CanvasInput input(mCanvas);
    input.moveTo(320, 210);
    input.press();
    // Within 9 pixels vertically the y stays; x follows.
    input.moveTo(340, 219, Shift);
    EXPECT_EQ(position("B"), "335 207");
    // Past it the y catches up the whole offset.
    input.moveTo(340, 225, Shift);
    EXPECT_EQ(position("B"), "335 222");
    // Back within reach on both axes: the control returns to where the drag began.
    input.moveTo(325, 213, Shift);
    EXPECT_EQ(position("B"), "315 207");
    input.release(0, Shift);
    EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::Idle);
    EXPECT_NE(takeLog().find("sel:B"), std::string::npos);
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
        control("A")->resize(Point2I(100, 100), Point2I(50, 40));
        eval("Ed.select(A);");
        CanvasInput input(mCanvas);
        input.moveTo(c.knob);
        input.press();
        EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::Sizing);
        input.moveTo(c.to);
        EXPECT_EQ(bounds("A"), c.bounds);
        input.release();
        EXPECT_EQ(mEditor->getMouseMode(), GuiEditCtrl::Idle);
    }
    // Knobs belong to a single selection only: with two, a press on a corner moves them.
    eval("Ed.select(A); Ed.addSelection(B.getId());");
    control("A")->resize(Point2I(100, 100), Point2I(50, 40));
    drag({{100, 100}, {110, 105}});
    EXPECT_EQ(bounds("A"), "110 105 50 40");
}

TEST_F(GuiEditCtrlTest, TheRightButtonChoosesTheAddSet) {
    eval("Ed.select(A);");
    takeLog();
    CanvasInput input(mCanvas);
    input.moveTo(420, 65);
    input.press(1);
    input.release(1);
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("Inner"));
    EXPECT_EQ(takeLog(), "clear ");
    EXPECT_EQ(selectedNames(), "");
    // The add set again: the selection stays.
    eval("Ed.addSelection(Inner.getId());");
    input.press(1);
    input.release(1);
    EXPECT_EQ(selectedNames(), "Inner ");
}

TEST_F(GuiEditCtrlTest, DeleteAndBackspaceDeleteTheSelectionUnlessCtrlIsHeld) {
    CanvasInput input(mCanvas);
    click({120, 110});
    click({320, 210}, Shift);
    takeLog();
    input.key(InputEvent::KeyBackspace, Ctrl);
    EXPECT_NE(control("A"), nullptr);
    EXPECT_EQ(takeLog(), "");
    input.key(InputEvent::KeyBackspace);
    EXPECT_EQ(control("A"), nullptr);
    EXPECT_EQ(control("B"), nullptr);
    EXPECT_EQ(takeLog(), "delete ");
    EXPECT_EQ(eval("return Ed.getSelected();"), "");

    click({210, 310}, Shift);
    eval("Ed.addSelection(Box.getId());");
    input.key(InputEvent::KeyDelete);
    EXPECT_EQ(control("Box"), nullptr);
    EXPECT_EQ(control("Inner"), nullptr);
}

TEST_F(GuiEditCtrlTest, ASelectedControlDeletedElsewhereLeavesTheSelection) {
    eval("Ed.select(A); Ed.addSelection(B.getId()); A.delete();");
    EXPECT_EQ(selectedNames(), "B ");
    eval("Ed.moveSelection(5, 5);");
    EXPECT_EQ(position("B"), "305 205");
    // A mouse press with one control left tests its knobs, not the deleted one's.
    drag({{320, 210}, {330, 212}});
    EXPECT_EQ(position("B"), "315 207");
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
    eval("new GuiControl(P) { extent = \"50 20\"; }; Root.add(P);"
         "new GuiControl(Q) { extent = \"30 30\"; }; Root.add(Q);"
         "new GuiControl(R) { extent = \"20 10\"; }; Root.add(R);");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        eval("P.position = \"10 10\"; Q.position = \"100 40\"; R.position = \"60 100\";"
             "Ed.clearSelection(); Ed.addSelection(P.getId()); Ed.addSelection(Q.getId());"
             "Ed.addSelection(R.getId()); Ed.justify(" +
             std::to_string(c.mode) + ");");
        EXPECT_EQ(position("P"), c.a);
        EXPECT_EQ(position("Q"), c.b);
        EXPECT_EQ(position("R"), c.c);
    }
    // Overlapping controls are spaced with a negative gap, truncated toward zero:
    // (45 - 90) / 2 = -22.
    eval("P.position = \"0 0\"; P.extent = \"10 40\"; Q.position = \"0 5\"; Q.extent = \"10 40\";"
         "R.position = \"0 30\"; Ed.justify(5);");
    EXPECT_EQ(position("P"), "0 0");
    EXPECT_EQ(position("Q"), "0 18");
    EXPECT_EQ(position("R"), "0 36");
    // Equal y keeps the selection order.
    eval("P.position = \"0 0\"; Q.position = \"0 0\"; R.position = \"0 30\";"
         "Ed.clearSelection(); Ed.addSelection(Q.getId()); Ed.addSelection(P.getId());"
         "Ed.addSelection(R.getId()); Ed.justify(5);");
    EXPECT_EQ(position("Q"), "0 0");
    EXPECT_EQ(position("P"), "0 15");
    EXPECT_EQ(position("R"), "0 30");
    // One control alone is not moved.
    eval("Ed.clearSelection(); Ed.addSelection(P.getId()); Ed.justify(0);");
    EXPECT_EQ(position("P"), "0 15");
}

TEST_F(GuiEditCtrlTest, ScriptMethodsChangeTheSelectionAndAddSet) {
    const std::string a = eval("return A.getId();");
    const std::string b = eval("return B.getId();");
    eval("Ed.addSelection(" + a + "); Ed.addSelection(" + a + "); Ed.addSelection(" + b + ");");
    EXPECT_EQ(eval("return Ed.getSelected();"), a + " " + a + " " + b + " ");
    eval("Ed.removeSelection(" + b + ");");
    EXPECT_EQ(eval("return Ed.getSelected();"), a + " " + a + " ");
    EXPECT_EQ(takeLog(), "");

    // select: the container becomes the add set; the content resets it; a non-control empties.
    eval("Ed.select(Inner);");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("Box"));
    EXPECT_EQ(takeLog(), "clear ");
    eval("Ed.select(Root);");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("Root"));
    eval("Ed.select(Inner); Ed.select(NoSuchThing);");
    EXPECT_EQ(selectedNames(), "");
    eval("Ed.select(Fixed);");
    EXPECT_EQ(selectedNames(), "");

    // setCurrentAddSet reads a number: a name that starts with a letter means the content.
    takeLog();
    eval("Ed.setCurrentAddSet(Box);");
    EXPECT_EQ(evalInt("return Ed.getCurrentAddSet();"), S32(control("Root")->getId()));
    eval("Ed.setCurrentAddSet(Box.getId());");
    EXPECT_EQ(mEditor->getCurrentAddSet(), control("Box"));
    EXPECT_EQ(takeLog(), "clear ");
    {
        CapturedLog log;
        eval("Ed.setCurrentAddSet(987654);");
        EXPECT_EQ(log.containing("setCurrentAddSet(): Invalid control: 987654").size(), 1u);
    }

    // selectAll takes every unlocked child in order, announcing each.
    eval("Ed.setCurrentAddSet(0); Ed.selectAll();");
    EXPECT_EQ(selectedNames(), "A B Box ");
    EXPECT_EQ(takeLog(), "clear add:A add:B add:Box ");

    // moveSelection and sizeSelection report the single selected control.
    eval("Ed.select(A); Ed.moveSelection(-5, 3); Ed.sizeSelection(10, -4);");
    EXPECT_EQ(bounds("A"), "95 103 60 36");
    EXPECT_EQ(takeLog(), "clear sel:A sel:A ");

    // Order in the add set: to the end and to the front, only with one selected.
    eval("Ed.bringToFront();");
    EXPECT_EQ(control("Root")->at(control("Root")->size() - 1), control("A"));
    eval("Ed.select(Fixed); Ed.addSelection(B.getId()); Ed.pushToBack();");
    EXPECT_EQ(control("Root")->at(0), control("B"));
    eval("Ed.addSelection(Box.getId()); Ed.pushToBack();");
    EXPECT_EQ(control("Root")->at(0), control("B"));

    // addNewCtrl adopts into the add set and selects unless locked.
    eval("new GuiControl(Fresh); Ed.addNewCtrl(Fresh);");
    EXPECT_EQ(control("Fresh")->getParent(), control("Root"));
    EXPECT_EQ(selectedNames(), "Fresh ");
    eval("new GuiControl(Frozen) { locked = 1; }; Ed.addNewCtrl(Frozen);");
    EXPECT_EQ(control("Frozen")->getParent(), control("Root"));
    EXPECT_EQ(selectedNames(), "");
}

TEST_F(GuiEditCtrlTest, TogglingEditingEmptiesTheSelectionAndHandsInputBack) {
    eval("Ed.select(A);");
    takeLog();
    eval("Ed.toggle();");
    EXPECT_FALSE(mEditor->isActive());
    EXPECT_EQ(selectedNames(), "");
    EXPECT_EQ(takeLog(), "clear ");
    click({120, 110});
    EXPECT_EQ(selectedNames(), "");
    CanvasInput(mCanvas).key(InputEvent::KeyDelete);
    EXPECT_NE(control("A"), nullptr);
    // Switching on while awake forgets the add set until the next use.
    eval("Ed.toggle();");
    EXPECT_TRUE(mEditor->isActive());
    EXPECT_EQ(evalInt("return Ed.getCurrentAddSet();"), -1);
    click({120, 110});
    EXPECT_EQ(selectedNames(), "A ");
}

TEST_F(GuiEditCtrlTest, TheCursorShowsTheKnobUnderThePointerOrTheMove) {
    eval("new GuiCursor(MoveCursor); new GuiCursor(UpDownCursor); new GuiCursor(LeftRightCursor);"
         "new GuiCursor(DefaultCursor); new GuiCursor(NESWCursor); new GuiCursor(NWSECursor);"
         "Ed.select(A);");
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

// ---- Copy and paste ------------------------------------------------------------------------

TEST_F(GuiEditCtrlTest, CopiedControlsArePastedIntoTheAddSet) {
    eval("Ed.select(Box); Ed.addSelection(A.getId()); Ed.saveSelection(\"edit/copy.gui\");");
    std::ifstream file("edit/copy.gui", std::ios::binary);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), std::string(getClipboardText()));
    EXPECT_NE(written.str().find("new GuiControl(Box) {"), std::string::npos);
    EXPECT_NE(written.str().find("new GuiControl(Inner) {"), std::string::npos);
    EXPECT_NE(written.str().find("new GuiControl(A) {"), std::string::npos);

    // Into the old Box: the copies join it, the copied child with its copy, and become the
    // selection.
    eval("Box.setName(\"OldBox\"); Inner.setName(\"OldInner\"); A.setName(\"OldA\");"
         "Ed.setCurrentAddSet(OldBox.getId());");
    takeLog();
    eval("Ed.loadSelection(\"edit/paste.gui\");");
    GuiControl* box = control("OldBox");
    ASSERT_EQ(box->size(), 3u);
    EXPECT_EQ(box->childAt(1), control("Box"));
    EXPECT_EQ(box->childAt(2), control("A"));
    ASSERT_EQ(control("Box")->size(), 1u);
    EXPECT_EQ(control("Box")->childAt(0), control("Inner"));
    EXPECT_EQ(bounds("Box"), "400 50 200 150");
    EXPECT_EQ(bounds("A"), "100 100 50 40");
    EXPECT_EQ(selectedNames(), "Box A ");
    EXPECT_EQ(takeLog(), "clear add:Box add:A ");
    EXPECT_EQ(Sim::lookupObject("guiClipboard"), nullptr);

    std::ifstream pasted("edit/paste.gui", std::ios::binary);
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
        {"new GuiControl(Pasted) { position = \"7 8\"; };", "Pasted "},
        {"new GuiControl(Pasted) { position = \"7 8\"; command = \"$pwned = 1;\"; };", "Pasted "},
        {"new GuiControl(Pasted) { position = getWord(\"1 2\", 0); };", ""},
        {"new GuiControl(Pasted) {}; $pwned = 1;", ""},
        {"}; $pwned = 1; new SimSet(x) {", ""},
        {"new GuiControl(Pasted) {}; }; new GuiControl(Beside) {}; new SimSet(y) {", ""},
        {"new ScriptObject(Pasted) {};", ""},
        {"new GuiControl(Pasted) { position = \"7 8; };", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        eval("$pwned = 0; Ed.select(A);");
        ASSERT_TRUE(setClipboardText(c.clipboard));
        eval("Ed.loadSelection(\"paste.gui\");");
        EXPECT_EQ(selectedNames(), std::string(c.selected).empty() ? "A " : c.selected);
        EXPECT_EQ(evalInt("return $pwned;"), 0);
        EXPECT_EQ(Sim::lookupObject("guiClipboard"), nullptr);
        EXPECT_EQ(Sim::lookupObject("Beside"), nullptr);
        if (GuiControl* pasted = control("Pasted")) {
            EXPECT_EQ(pasted->getParent(), control("Root"));
            EXPECT_EQ(pasted->getPosition(), Point2I(7, 8));
            eval("Pasted.delete();");
        }
    }
}

TEST_F(GuiEditCtrlTest, SelectionFilesOutsideTheWorkingFolderAreRefused) {
    eval("Ed.select(A);");
    ASSERT_TRUE(setClipboardText("before"));
    for (const char* path : {"../outside.gui", "/tmp/outside.gui", "edit/../../x.gui"}) {
        SCOPED_TRACE(path);
        CapturedLog log;
        eval(std::string("Ed.saveSelection(\"") + path + "\"); Ed.loadSelection(\"" + path +
             "\");");
        EXPECT_EQ(log.containing("could not").size(), 2u);
        EXPECT_EQ(std::string(getClipboardText()), "before");
        EXPECT_EQ(selectedNames(), "A ");
    }
    EXPECT_FALSE(std::filesystem::exists("../outside.gui"));
}

// ---- Drawing -------------------------------------------------------------------------------

// The window is 320 x 240: Box is brought into it for the drawing tests.
TEST_F(GuiEditCtrlTest, TheAddSetIsFramedAndTheSelectionKnobbed) {
    eval("Box.resize(150, 40, 150, 120); Ed.select(Inner);");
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
    eval("Ed.addSelection(Box.getId());");
    frame();
    EXPECT_EQ(WindowPixels().at(160, 50), white);
    EXPECT_EQ(WindowPixels().at(157, 50), black);
    mEditor->makeFirstResponder(false);
    frame();
    EXPECT_EQ(WindowPixels().at(160, 50), ColorI(128, 128, 128, 255));
}

TEST_F(GuiEditCtrlTest, GuideLinesRunFromTheSelectedCornersToTheEdges) {
    eval("Ed.select(A);");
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
    eval("new GuiScrollCtrl(Scroller) { extent = \"100 100\"; };"
         "new GuiEditorRuler(Top) { extent = \"200 12\"; refCtrl = \"Scroller\"; };"
         "new GuiEditorRuler(Side) { position = \"300 0\"; extent = \"12 200\"; };"
         "Holder.add(Top); Holder.add(Side);");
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
}

} // namespace
