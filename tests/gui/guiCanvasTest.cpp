// The canvas with synthetic platform events: hit tests, tab navigation, click counts, the
// dialog layers, cursor off, key repeats, sub-pixel moves, drag and drop, drops from outside,
// accelerators and deleted controls it still remembered.
#include "guiTestSupport.h"

#include "console/sim.h"
#include "platform/gameInterface.h"
#include "platform/inputEvent.h"
#include "platform/platformEvent.h"
#include "platform/platformInput.h"
#include "platform/platformTime.h"
#include "support/capturedLog.h"

namespace {

// Feeds made-up mouse, key and drop events to a small canvas and checks which control receives
// them, what script handlers run and what the canvas still remembers afterwards. Small builders
// fill in the events, and the CanvasTest fixture sends them to the canvas and hands back whether
// they were consumed. Handlers defined in script under a control's name append to global
// variables, so a test can compare the calls and their order as one string. Time moves only when a
// test advances it, which makes click counts exact. Controls deleted or popped in the middle of a
// test show that the canvas drops or restores its references.
InputEvent mouseButton(U16 button, U8 action) {
    InputEvent event;
    event.deviceType = InputEvent::MouseDevice;
    event.objType = InputEvent::ButtonObject;
    event.objInst = U16(InputEvent::Button0 + button);
    event.action = action;
    return event;
}

// One event carries one axis: the axis goes into objType and the distance into fValue, so a
// diagonal move takes two events.
InputEvent mouseAxis(U16 axis, F32 value) {
    InputEvent event;
    event.deviceType = InputEvent::MouseDevice;
    event.objType = axis;
    event.action = InputEvent::Move;
    event.fValue = value;
    return event;
}

// Counts the focus it loses and gains.
class FocusCounter : public GuiControl {
public:
    DECLARE_CONOBJECT(FocusCounter, GuiControl);
    // The base class still handles the loss after it is counted, while a gain is counted and
    // nothing more.
    void onFocusLost() override {
        ++lost;
        GuiControl::onFocusLost();
    }
    void onFocusGained() override { ++gained; }
    U32 lost = 0;
    U32 gained = 0;
};
// Registering the class lets script create it by name, which tabStop does when it is given
// FocusCounter.
IMPLEMENT_CONOBJECT(FocusCounter);

// The fixture for a canvas of 200 x 100, whose last pixel is 199 99. It starts without content, so
// a test sets content or pushes a dialog before it expects a control to be hit.
class CanvasTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        mCanvas = makeCanvas(200, 100);
        eval("new GuiControlProfile(TabProfile) { tab = true; canKeyFocus = true; };");
    }

    // A control at the rectangle under the parent (the canvas's content when none).
    GuiControl* child(const char* name, GuiControl* parent, const RectI& bounds) {
        GuiControl* control = makeControl(name);
        // The bounds are set before the control is added, so the parent receives it in its final
        // place.
        control->resize(bounds.point, bounds.extent);
        parent->addObject(control);
        return control;
    }

    // A tab stop under the parent.
    GuiControl* tabStop(const char* name, GuiControl* parent, S32 x,
                        const char* className = "GuiControl") {
        // The class name is a parameter so that a test can use its own control type. TabProfile
        // turns on both tab and canKeyFocus, and the control is made active before it joins the
        // parent. Tab order follows the order of these calls; x only keeps the 10 x 10 controls
        // apart for clicks.
        eval(std::string("new ") + className + "(" + name + ") { profile = TabProfile; };");
        GuiControl* control = dynamic_cast<GuiControl*>(Sim::lookupObject(name));
        control->setActive(true);
        control->resize(Point2I(x, 0), Point2I(10, 10));
        parent->addObject(control);
        return control;
    }

    // The result is the canvas's own answer to whether the event was consumed. The press lands
    // wherever the cursor stands, so move it first when the place matters.
    bool press(U16 button) {
        return mCanvas->dispatchInputEvent(mouseButton(button, InputEvent::Make));
    }
    bool release(U16 button) {
        return mCanvas->dispatchInputEvent(mouseButton(button, InputEvent::Break));
    }
    bool key(U16 code, U8 action, U8 modifiers = 0) {
        return mCanvas->dispatchInputEvent(makeKeyEvent(code, action, modifiers, 0));
    }
    GuiControl* focus() { return mCanvas->getFirstResponder(); }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

TEST_F(CanvasTest, HitTestsHonourLayerModalAndKind) {
    GuiControl* content = makeControl("Content");
    mCanvas->setContent(content);
    content->resize(Point2I(0, 0), Point2I(200, 100));
    eval("new GuiControlProfile(NoLeft) { acceptLeftMouse = false; };");
    GuiControl* plain = child("Plain", content, RectI(0, 0, 50, 50));
    GuiControl* nonModal = child("NonModal", content, RectI(50, 0, 50, 50));
    GuiControl* inner = child("Inner", nonModal, RectI(0, 0, 10, 10));
    GuiControl* noLeft = child("NoLeft1", content, RectI(100, 0, 50, 50));
    // A control that is not modal lets hits fall through to what is behind it, but its children
    // can still be hit. NoLeft1 refuses left presses and nothing else.
    eval("NonModal.modal = false; NoLeft1.setProfile(NoLeft);");
    GuiControl* dialog = makeControl("Dialog");
    dialog->resize(Point2I(0, 60), Point2I(200, 40));
    mCanvas->pushDialog(dialog, 3);
    struct Case { Point2I point; S32 layer; HitKind kind; GuiControl* hit; };
    // 60 20 is on NonModal beside Inner, so content gets it, while 55 5 is 5 5 inside NonModal and
    // hits Inner. 110 10 depends on the kind: a left press passes NoLeft1 by, a move finds it. For
    // 10 70 the layer decides: -1 sets no limit and 3 includes the dialog's layer, but 2 stops
    // below it and gives content.
    const Case cases[] = {
        {Point2I(10, 10), -1, HitKind::LeftButton, plain},
        {Point2I(60, 20), -1, HitKind::LeftButton, content},
        {Point2I(55, 5), -1, HitKind::LeftButton, inner},
        {Point2I(110, 10), -1, HitKind::LeftButton, content},
        {Point2I(110, 10), -1, HitKind::MouseMove, noLeft},
        {Point2I(10, 70), -1, HitKind::LeftButton, dialog},
        {Point2I(10, 70), 2, HitKind::LeftButton, content},
        {Point2I(10, 70), 3, HitKind::LeftButton, dialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " layer " << c.layer);
        EXPECT_EQ(mCanvas->hitTest(c.point, c.layer, c.kind), c.hit);
    }
    // With this switched on, the same point that fell through to content now finds NonModal
    // itself.
    mCanvas->setSelectNonModal(true);
    EXPECT_EQ(mCanvas->hitTest(Point2I(60, 20), -1, HitKind::LeftButton), nonModal);
}

TEST_F(CanvasTest, TabAndShiftTabWalkTheTopLayersTabStops) {
    GuiControl* dialog = makeControl("Dialog");
    GuiControl* a = tabStop("A", dialog, 0);
    GuiControl* b = tabStop("B", dialog, 20);
    GuiControl* c = tabStop("C", dialog, 40);
    mCanvas->pushDialog(dialog, 1);
    // Pushing the dialog has already given the focus to its first tab stop; no key was needed.
    EXPECT_EQ(focus(), a);
    // The third Tab starts at the last stop and wraps round to the first.
    const GuiControl* forward[] = {b, c, a};
    for (const GuiControl* expected : forward) {
        EXPECT_TRUE(key(InputEvent::KeyTab, InputEvent::Make));
        EXPECT_EQ(focus(), expected);
    }
    // Going backwards from the first stop wraps to the last, so A leads to C.
    EXPECT_TRUE(key(InputEvent::KeyTab, InputEvent::Make, InputEvent::LShift));
    EXPECT_EQ(focus(), c);
    // Ctrl+Tab is no tab navigation.
    EXPECT_FALSE(key(InputEvent::KeyTab, InputEvent::Make, InputEvent::LControl));
    EXPECT_EQ(focus(), c);
    // Popping a dialog above gives the focus back to the control this one remembered.
    GuiControl* other = makeControl("Other");
    GuiControl* d = tabStop("D", other, 0);
    mCanvas->pushDialog(other, 2);
    EXPECT_EQ(focus(), d);
    mCanvas->popDialog(other);
    EXPECT_EQ(focus(), c);
}

TEST_F(CanvasTest, ShiftTabWithOneTabStopKeepsTheFocus) {
    GuiControl* dialog = makeControl("Dialog");
    GuiControl* only = tabStop("Only", dialog, 0);
    mCanvas->pushDialog(dialog, 1);
    // The only stop is its own neighbour in both directions. The key is still consumed, and the
    // right Shift works as the left one does above.
    EXPECT_TRUE(key(InputEvent::KeyTab, InputEvent::Make, InputEvent::RShift));
    EXPECT_EQ(focus(), only);
}

// A dialog smaller than the canvas takes the presses on it; one hidden, or a press beside
// it, leaves them to the content below.
TEST_F(CanvasTest, APressReachesTheContentPastHiddenDialogsAndBesideSmallOnes) {
    GuiControl* content = makeControl("Content");
    mCanvas->setContent(content);
    content->resize(Point2I(0, 0), Point2I(200, 100));
    GuiControl* panel = makeControl("Panel");
    panel->resize(Point2I(150, 0), Point2I(50, 40));
    mCanvas->pushDialog(panel, 2);
    // A function under a control's name is called for that control, so $pressed names the one that
    // took the press.
    eval("function Content::onMouseDown(%this) { $pressed = \"Content\"; }"
         "function Panel::onMouseDown(%this) { $pressed = \"Panel\"; }");
    struct Case { Point2I point; bool shown; const char* pressed; };
    // The panel covers 150 to 199 across and 0 to 39 down. 10 70 is beside it, and 160 10 is on
    // it, so the last two cases differ only in whether the panel is shown.
    const Case cases[] = {
        {Point2I(10, 70), true, "Content"},
        {Point2I(160, 10), true, "Panel"},
        {Point2I(160, 10), false, "Content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " shown " << c.shown);
        panel->setVisible(c.shown);
        eval("$pressed = \"\";");
        mCanvas->setCursorPoint(c.point);
        press(0);
        release(0);
        // A second has to pass between cases, or the next press at the same point could count as a
        // double click.
        advanceAccumulatedTime(1000);
        EXPECT_EQ(eval("return $pressed;"), c.pressed);
    }
}

TEST_F(CanvasTest, ClickCountsGrowOnlyInsideEachButtonsWindow) {
    GuiControl* content = makeControl("Content");
    mCanvas->setContent(content);
    // Each press appends its count, so two presses give 12 when the second continues the first and
    // 11 when it starts again.
    eval("function Content::onMouseDown(%this, %mod, %point, %count) {"
         " $clicks = $clicks @ %count; }"
         "function Content::onRightMouseDown(%this, %mod, %point, %count) {"
         " $clicks = $clicks @ %count; }");
    struct Case { U16 button; U32 gapMs; const char* counts; };
    // The two buttons have windows of different length: the left one still counts on after 400 ms
    // but not after 600, the right one after 40 ms but not after 100.
    const Case cases[] = {
        {0, 400, "12"}, {0, 600, "11"}, {1, 40, "12"}, {1, 100, "11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " gap " << c.gapMs);
        advanceAccumulatedTime(5000);
        press(0); // a left press, then the right one starts its count afresh
        release(0);
        advanceAccumulatedTime(5000);
        // Cleared after the warm-up press, so the string holds the two measured presses alone.
        eval("$clicks = \"\";");
        EXPECT_TRUE(press(c.button));
        release(c.button);
        advanceAccumulatedTime(c.gapMs);
        press(c.button);
        release(c.button);
        EXPECT_EQ(eval("return $clicks;"), c.counts);
    }
}

TEST_F(CanvasTest, DialogsStaySortedByLayerInPushOrder) {
    GuiControl* content = makeControl("Content");
    mCanvas->setContent(content);
    GuiControl* a = makeControl("A");
    GuiControl* b = makeControl("B");
    GuiControl* c = makeControl("C");
    mCanvas->pushDialog(a, 5);
    mCanvas->pushDialog(b, 2);
    mCanvas->pushDialog(c, 5);
    // The content comes first, then layer 2, then the two dialogs of layer 5 in the order they
    // were pushed. B goes below A although it was pushed later.
    const GuiControl* order[] = {content, b, a, c};
    ASSERT_EQ(mCanvas->size(), 4u);
    for (U32 i = 0; i < 4; ++i) {
        EXPECT_EQ(mCanvas->childAt(i), order[i]) << i;
    }
    // No dialog is on layer 7, so nothing is removed.
    mCanvas->popLayer(7);
    EXPECT_EQ(mCanvas->size(), 4u);
    // Null means the topmost dialog, here C. It is put to sleep and moved to the GUI group, not
    // deleted, so it can be pushed again.
    mCanvas->popDialog(nullptr);
    EXPECT_EQ(mCanvas->size(), 3u);
    EXPECT_FALSE(c->isAwake());
    EXPECT_EQ(c->getGroup(), Sim::guiGroup());
    // New content keeps the dialogs and parks the old content.
    GuiControl* next = makeControl("Next");
    mCanvas->setContent(next);
    EXPECT_EQ(mCanvas->childAt(0), next);
    // Still three: Next in place of Content, then B and A. The name that does not exist, pushed
    // below, changes nothing.
    EXPECT_EQ(mCanvas->size(), 3u);
    EXPECT_EQ(content->getGroup(), Sim::guiGroup());
    eval("Canvas.pushDialog(NoSuchDialog);");
    EXPECT_EQ(mCanvas->size(), 3u);
}

TEST_F(CanvasTest, MouseInputIsIgnoredWhileTheCursorIsOff) {
    mCanvas->setContent(makeControl("Content"));
    eval("Canvas.cursorOff();");
    // The answer false means the canvas left the event unconsumed, for buttons and moves alike.
    EXPECT_FALSE(press(0));
    EXPECT_FALSE(mCanvas->dispatchInputEvent(mouseAxis(InputEvent::XAxis, 5.0f)));
    eval("Canvas.cursorOn();");
    // The release is consumed although the press before it was ignored, so a button let go after
    // the cursor returns needs no matching press.
    EXPECT_TRUE(release(0));
}

TEST_F(CanvasTest, KeyRepeatIsConsumedWithoutAFocus) {
    // Nothing here can hold the focus, yet a repeat is swallowed while the first press of the same
    // key is reported as unhandled.
    EXPECT_TRUE(key(InputEvent::KeyA, InputEvent::Repeat));
    EXPECT_FALSE(key(InputEvent::KeyA, InputEvent::Make));
}

TEST_F(CanvasTest, MovesUnderAPixelSendNothingAndTheCursorStaysOnTheCanvas) {
    GuiControl* content = makeControl("Content");
    mCanvas->setContent(content);
    content->resize(Point2I(0, 0), Point2I(200, 100));
    eval("$moves = 0; function Content::onMouseEnter(%this) { $moves++; }");
    mCanvas->setCursorPoint(Point2I(10, 10));
    // 0.4 of a pixel does not change the cursor's whole position. The event is consumed, but
    // Content hears no enter although the cursor is already over it.
    EXPECT_TRUE(mCanvas->dispatchInputEvent(mouseAxis(InputEvent::XAxis, 0.4f)));
    EXPECT_EQ(evalInt("return $moves;"), 0);
    // The position is clamped on each axis: 500 becomes 199, the last column of a canvas 200 wide,
    // and -20 becomes 0. This is a real move, so Content is now the control under the mouse.
    mCanvas->dispatchMousePosition(500, -20, 0, 0);
    EXPECT_EQ(eval("return Canvas.getCursorPos();"), "199 0");
    EXPECT_EQ(eval("return Canvas.getMouseControl();"), std::to_string(content->getId()));
}

TEST_F(CanvasTest, ACancelledDragHoldsTheMouseUntilTheButtonIsReleased) {
    GuiControl* content = makeControl("Content");
    mCanvas->setContent(content);
    content->resize(Point2I(0, 0), Point2I(200, 100));
    GuiControl* dragged = child("Dragged", content, RectI(0, 0, 20, 20));
    eval("$events = \"\";"
         "function Canvas::onDragAndDropStart(%this, %id) { $events = $events @ \"start \"; }"
         "function Canvas::onDragAndDropEnd(%this, %id, %ok) { $events = $events @ \"end\" @ %ok; }"
         "function Content::onMouseDown(%this) { $events = $events @ \" down\"; }");
    eval("Dragged.setAsDragControl(true);");
    EXPECT_EQ(mCanvas->getDragControl(), dragged);
    // Letting go of the drag without a drop ends it with 0. The canvas then captures the mouse
    // itself, so the rest of the button's press does not fall on the controls below.
    eval("Canvas.releaseDragControl();");
    EXPECT_EQ(mCanvas->getDragControl(), nullptr);
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), mCanvas);
    mCanvas->setCursorPoint(Point2I(50, 50));
    // This press goes to the canvas as the holder of the mouse and Content hears nothing. The
    // release ends the capture, so the next press is the first to reach Content and adds the only
    // down.
    press(0);
    release(0);
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), nullptr);
    press(0);
    EXPECT_EQ(eval("return $events;"), "start end0 down");
}

TEST_F(CanvasTest, ADeletedFocusOrAcceleratorIsNeverCalled) {
    GuiControl* dialog = makeControl("Dialog");
    tabStop("Focus", dialog, 0);
    eval("$keys = 0; function Focus::onKeyDown(%this) { $keys++; return true; }"
         "new GuiControl(Hot) { accelerator = \"ctrl a\"; command = \"$hot++;\"; };"
         "Hot.setActive(true); Dialog.add(Hot); $hot = 0;");
    mCanvas->pushDialog(dialog, 1);
    // A key other than A, without Ctrl, so the accelerator plays no part and the focused control's
    // handler consumes it.
    EXPECT_TRUE(key(U16(InputEvent::KeyA + 1), InputEvent::Make));
    EXPECT_EQ(evalInt("return $keys;"), 1);
    // Both the canvas and the dialog remembered this control as their focus. Both must forget it,
    // or the next key would go to a deleted object.
    eval("Focus.delete();");
    EXPECT_EQ(focus(), nullptr);
    EXPECT_FALSE(key(U16(InputEvent::KeyA + 1), InputEvent::Make));
    EXPECT_EQ(evalInt("return $keys;"), 1);
    EXPECT_EQ(evalInt("return Dialog.getFirstResponder();"), 0);
    // The accelerator was given as ctrl a, and the right Ctrl is enough to set it off. After Hot
    // is deleted the same key with the left Ctrl finds nothing and is not consumed.
    EXPECT_TRUE(key(InputEvent::KeyA, InputEvent::Make, InputEvent::RControl));
    EXPECT_EQ(evalInt("return $hot;"), 1);
    eval("Hot.delete();");
    EXPECT_FALSE(key(InputEvent::KeyA, InputEvent::Make, InputEvent::LControl));
    EXPECT_EQ(evalInt("return $hot;"), 1);
}

TEST_F(CanvasTest, ADropIsAcceptedOnlyWhileScriptNamesATarget) {
    GuiControl* content = makeControl("Content");
    mCanvas->setContent(content);
    content->resize(Point2I(0, 0), Point2I(200, 100));
    // Target spans 10 to 60 both ways, so the drop point 20 30 is inside it. Its handler notes
    // each event and names itself the target just for the text accept.
    eval("new GuiControl(Target) { systemDragDrop = true; position = \"10 10\";"
         " extent = \"50 50\"; }; Content.add(Target);"
         "function Target::onSystemDragDropEvent(%this, %text, %kind, %point) {"
         " $drops = $drops @ %kind @ \":\" @ %point @ \" \";"
         " if (%text $= \"accept\") Canvas.setSystemDragTargetControl(%this); }");
    struct Case { const char* text; U8 action; bool accepted; };
    // The refusal comes between two accepted events to show that an earlier yes is not carried
    // over: the target has to be named again for each event.
    const Case cases[] = {
        {"accept", InputEvent::Move, true},
        {"refuse", InputEvent::Move, false},
        {"accept", InputEvent::Break, true},
    };
    eval("$drops = \"\";");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DropEvent drop;
        drop.input.deviceType = InputEvent::MouseDevice;
        drop.input.objType = InputEvent::DragDropObject;
        drop.input.action = c.action;
        drop.text = c.text;
        drop.x = 20.0f;
        drop.y = 30.0f;
        // Drops enter through the hooks the canvas registers, not through dispatchInputEvent, so
        // the test fails early if none are set.
        const CanvasHooks* hooks = canvasHooks();
        ASSERT_NE(hooks, nullptr);
        EXPECT_EQ(hooks->dispatchDrop(drop), c.accepted);
    }
    // The first event over the target is reported as MAKE although its action is Move; later moves
    // are MOVE and the drop itself is BREAK.
    EXPECT_EQ(eval("return $drops;"), "MAKE:20 30 MOVE:20 30 BREAK:20 30 ");
}

TEST_F(CanvasTest, TabTellsTheControlLeftTwiceAndAClickOnce) {
    GuiControl* dialog = makeControl("Dialog");
    // The cast is valid because tabStop created the object as a FocusCounter.
    auto* first = static_cast<FocusCounter*>(tabStop("First", dialog, 0, "FocusCounter"));
    auto* second = static_cast<FocusCounter*>(tabStop("Second", dialog, 20, "FocusCounter"));
    mCanvas->pushDialog(dialog, 1);
    // The dialog must cover the canvas for the click further down to find the controls in it; Tab
    // does not need this.
    dialog->resize(Point2I(0, 0), Point2I(200, 100));
    ASSERT_EQ(focus(), first);
    key(InputEvent::KeyTab, InputEvent::Make);
    // A change of focus by Tab calls onFocusLost twice on the control left and onFocusGained once
    // on the new one.
    EXPECT_EQ(first->lost, 2u);
    EXPECT_EQ(second->gained, 1u);
    // 5 5 is on First. A click tells the control left just once, and First hears no gain, neither
    // from this click nor from the focus it got when the dialog was pushed.
    mCanvas->setCursorPoint(Point2I(5, 5));
    press(0);
    EXPECT_EQ(focus(), first);
    EXPECT_EQ(second->lost, 1u);
    EXPECT_EQ(first->gained, 0u);
}

TEST_F(CanvasTest, TheApplicationsRoutesReachTheCanvas) {
    GuiControl* content = makeControl("Content");
    mCanvas->setContent(content);
    content->resize(Point2I(0, 0), Point2I(200, 100));
    // A mouse move as raw bytes: the header first, then x at offset 4 and y at offset 8. It goes
    // through GameInterface, the way events from the application arrive, and not straight to the
    // canvas.
    U8 record[PlatformEvent::MouseMoveSize] = {};
    writeEventHeader(record, PlatformEvent::MouseMove, PlatformEvent::MouseMoveSize);
    writeEventU32(record, 4, 30);
    writeEventU32(record, 8, 40);
    GameInterface::get()->dispatchEvent(PlatformEvent(record));
    EXPECT_EQ(mCanvas->getCursorPoint(), Point2I(30, 40));
    eval("$downs = 0; function Content::onMouseDown(%this) { $downs++; }");
    // The second route wraps a whole input event in a record. The press lands at 30 40, where the
    // move before left the cursor.
    U8 input[PlatformEvent::InputSize];
    writeInputEvent(mouseButton(0, InputEvent::Make), input);
    GameInterface::get()->dispatchEvent(PlatformEvent(input));
    EXPECT_EQ(evalInt("return $downs;"), 1);
}

TEST_F(CanvasTest, ACapturedControlHearsItsOwnLeaveAndEnterAndLetsGoOnRelease) {
    GuiControl* content = makeControl("Content");
    mCanvas->setContent(content);
    content->resize(Point2I(0, 0), Point2I(200, 100));
    GuiControl* holder = child("Holder", content, RectI(10, 10, 20, 20));
    eval("$seen = \"\";"
         "function Holder::onMouseLeave(%this) { $seen = $seen @ \"leave \"; }"
         "function Holder::onMouseEnter(%this) { $seen = $seen @ \"enter \"; }"
         "function Holder::onMouseDragged(%this) { $seen = $seen @ \"drag \"; }"
         "function Holder::onMouseUp(%this) { $seen = $seen @ \"up\"; }");
    // The cursor is put on Holder first and the string cleared, so the enter from this move is not
    // counted.
    mCanvas->dispatchMousePosition(15, 15, 0, 0);
    eval("$seen = \"\";");
    holder->captureMouse();
    press(0);
    mCanvas->dispatchMousePosition(100, 50, 0, 0);
    mCanvas->dispatchMousePosition(15, 15, 0, 0);
    release(0);
    // Two moves give four drags because x and y are handled one after the other. Going out, the
    // first axis already leaves Holder. Coming back, the cursor is still outside after one axis,
    // so enter comes with the second, just before the last drag.
    EXPECT_EQ(eval("return $seen;"), "leave drag drag drag enter drag up");
    // Releasing the button does not end a capture the control took itself; it lasts until
    // releaseMouse is called.
    EXPECT_TRUE(holder->isMouseCaptured());
    holder->releaseMouse();
    EXPECT_FALSE(holder->isMouseCaptured());
}

TEST_F(CanvasTest, AGuiDragEndsWithTheDropTargetsAnswer) {
    GuiControl* content = makeControl("Content");
    mCanvas->setContent(content);
    content->resize(Point2I(0, 0), Point2I(200, 100));
    // Bin needs the profile that accepts drops and a handler that returns true. The handler
    // compares ids, so it also checks that the dragged control is the one passed in.
    eval("new GuiControlProfile(Droppable) { acceptMouseDragAndDrop = true; };"
         "new GuiControl(Bin) { profile = Droppable; position = \"100 0\"; extent = \"50 50\"; };"
         "Content.add(Bin); new GuiControl(DragItem); Content.add(DragItem);"
         "$ended = \"\";"
         "function Bin::onDragAndDropDrop(%this, %id, %point) { return %id == DragItem.getId(); }"
         "function Canvas::onDragAndDropEnd(%this, %id, %ok) { $ended = %id SPC %ok; }"
         "function DragItem::onDragReleased(%this) { $released = 1; }");
    eval("Canvas.setDragControl(DragItem);");
    EXPECT_EQ(eval("return Canvas.getDragControl();"), eval("return DragItem.getId();"));
    press(0);
    // 120 20 is inside Bin, which starts at 100 0 and is 50 x 50, so the release offers it the
    // drop. Its answer becomes the 1 handed to onDragAndDropEnd.
    mCanvas->dispatchMousePosition(120, 20, 0, 0);
    release(0);
    EXPECT_EQ(eval("return $ended;"), eval("return DragItem.getId() SPC 1;"));
    EXPECT_EQ(evalInt("return $released;"), 1);
    EXPECT_EQ(mCanvas->getDragControl(), nullptr);
}

TEST_F(CanvasTest, ScriptMethodsRefuseWhatIsNoControlOrCursor) {
    // The log capture has to exist before the script runs, as the refusals are checked by their
    // messages.
    CapturedLog log;
    eval("new SimObject(NotAControl); Canvas.setContent(NotAControl);"
         "Canvas.pushDialog(NoSuchThing, 2); Canvas.setCursor(NotAControl);");
    EXPECT_TRUE(mCanvas->empty());
    EXPECT_EQ(log.containing("setContent(): Invalid control: NotAControl").size(), 1u);
    EXPECT_EQ(log.containing("pushDialog(): Invalid control: NoSuchThing").size(), 1u);
    EXPECT_EQ(log.containing("NotAControl is not a valid cursor.").size(), 1u);
    // The bitmap art/none is not needed for the cursor to be accepted as the default.
    eval("new GuiCursor(Arrow) { bitmapName = \"art/none\"; }; Canvas.setCursor(Arrow);");
    EXPECT_NE(mCanvas->getDefaultCursor(), nullptr);
    // Deleting the cursor clears the canvas's reference to it, so the update that follows finds
    // null and not a deleted object.
    eval("Arrow.delete(); NotAControl.delete();");
    EXPECT_EQ(mCanvas->getDefaultCursor(), nullptr);
    mCanvas->updateCursor(); // with no cursor anywhere the system's stays
}
