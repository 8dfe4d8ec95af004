// GuiInputCtrl's reports of raw input through the canvas, GuiMouseEventCtrl's callbacks and
// mouse lock, and GuiBackgroundCtrl drawn on Mesa without a fill.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiBackgroundCtrl.h"
#include "gui/guiInputCtrl.h"
#include "gui/guiMouseEventCtrl.h"
#include "platform/inputEvent.h"

#include <string>

namespace {

// The button number is added to Button0, so 0 is the first button, and 1 is reported to script as
// "button1". The instance is the digit that follows the device name, as in "mouse0".
InputEvent deviceMouseButton(U16 button, U8 action, U32 instance = 0) {
    InputEvent event;
    event.deviceType = InputEvent::MouseDevice;
    event.deviceInst = instance;
    event.objType = InputEvent::ButtonObject;
    event.objInst = U16(InputEvent::Button0 + button);
    event.action = action;
    return event;
}

// For a move, the axis is the object type itself, and the distance travels in fValue. Nothing is
// set in objInst.
InputEvent deviceMouseAxis(U16 axis, F32 value) {
    InputEvent event;
    event.deviceType = InputEvent::MouseDevice;
    event.objType = axis;
    event.action = InputEvent::Move;
    event.fValue = value;
    return event;
}

class InputCtrlTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        eval("new GuiControl(Holder) { extent = \"640 480\"; };"
             "$inputs = \"\";");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
    }
    // Returns what the canvas returns, which tells whether the key was consumed. The tests check
    // that result as well as the script output.
    bool key(U16 code, U8 action, U8 modifiers = 0) {
        return mCanvas->dispatchInputEvent(makeKeyEvent(code, action, modifiers, 0));
    }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

TEST_F(InputCtrlTest, AnInputControlReportsPressesAndModifierReleases) {
    // The input control names no profile in its own declaration, so the one that allows key focus
    // is created first.
    eval("new GuiControlProfile(GuiInputCtrlProfile) { canKeyFocus = true; };"
         "new GuiInputCtrl(Input);"
         "function Input::onInputEvent(%this, %device, %name, %make) {"
         "  $inputs = $inputs @ %device @ \"|\" @ %name @ \"|\" @ %make @ \" \"; }"
         "Holder.add(Input);");
    auto* input = dynamic_cast<GuiInputCtrl*>(Sim::lookupObject("Input"));
    ASSERT_TRUE(input);
    // Being added to the content is enough: with no click or call, the control is both first
    // responder and holder of the mouse.
    EXPECT_EQ(mCanvas->getFirstResponder(), input);
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), input);

    // Pressing a modifier alone is neither consumed nor reported. Only its release is, with a make
    // value of 0.
    EXPECT_FALSE(key(InputEvent::KeyLShift, InputEvent::Make, InputEvent::LShift));
    EXPECT_EQ(eval("return $inputs;"), "");
    EXPECT_TRUE(key(InputEvent::KeyLShift, InputEvent::Break));
    // K is ten keys after A. With left Ctrl held, the name sent to script is "ctrl k". The release
    // on the next line is not consumed.
    EXPECT_TRUE(key(U16(InputEvent::KeyA + ('K' - 'A')), InputEvent::Make, InputEvent::LControl));
    EXPECT_FALSE(key(U16(InputEvent::KeyA + ('K' - 'A')), InputEvent::Break));
    EXPECT_TRUE(mCanvas->dispatchInputEvent(deviceMouseButton(1, InputEvent::Make, 0)));
    // Releases and moves are left to the canvas.
    mCanvas->dispatchInputEvent(deviceMouseButton(1, InputEvent::Break, 0));
    mCanvas->dispatchInputEvent(deviceMouseAxis(InputEvent::XAxis, 3.0f));
    // Each report ends in a space, so the whole string proves both order and absence: the shift
    // press, the K release, the button release and the axis move left no entry.
    EXPECT_EQ(eval("return $inputs;"), "keyboard|lshift|0 keyboard|ctrl k|1 mouse0|button1|1 ");

    // Leaving the tree must give up focus and the mouse lock, or the canvas would keep pointing at
    // a control it no longer holds. Once removed, the control belongs to no parent, so the test
    // deletes it itself.
    eval("Holder.remove(Input);");
    EXPECT_EQ(mCanvas->getFirstResponder(), nullptr);
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), nullptr);
    input->deleteSelf();
}

TEST_F(InputCtrlTest, MouseEventControlsCallScriptAndLockTheMouse) {
    // SHIFT, CTRL, ALT and OPT each join two neighbouring bits, for example 1 + 2 = 3 and 64 + 128
    // = 192. ROPT is the upper bit of OPT alone.
    EXPECT_EQ(eval("return $EventModifier::SHIFT SPC $EventModifier::CTRL SPC "
                   "$EventModifier::ALT SPC $EventModifier::OPT SPC $EventModifier::ROPT;"),
              "3 12 48 192 128");
    eval("new GuiMouseEventCtrl(Mice) { position = \"10 10\"; extent = \"50 50\";"
         "lockMouse = true; }; Holder.add(Mice);");
    // Defines one handler for each callback, which appends its name and arguments. The
    // right-button handlers are never expected to fire, so a stray call would show in the final
    // string.
    for (const char* callback : {"onMouseDown", "onMouseUp", "onMouseDragged", "onMouseMove",
                                 "onMouseEnter", "onMouseLeave", "onRightMouseDown",
                                 "onRightMouseUp"}) {
        eval(std::string("function Mice::") + callback +
             "(%this, %modifier, %point, %count) { $inputs = $inputs @ \"" + callback +
             "(\" @ %modifier @ \",\" @ %point @ \",\" @ %count @ \") \"; }");
    }
    mCanvas->setCursorPoint(Point2I(20, 20));
    // The axis event is relative: one pixel from x 20 gives 21, the x seen in the first three
    // callbacks.
    mCanvas->dispatchInputEvent(deviceMouseAxis(InputEvent::XAxis, 1.0f));
    mCanvas->dispatchInputEvent(deviceMouseButton(0, InputEvent::Make));
    EXPECT_EQ(mCanvas->getMouseCapturedControl(),
              dynamic_cast<GuiControl*>(Sim::lookupObject("Mice")));
    // Dragged well past the bounds, the control keeps the events.
    mCanvas->dispatchInputEvent(deviceMouseAxis(InputEvent::XAxis, 100.0f));
    // The cursor is now at x 121, far beyond the control's right edge at 60, yet the release still
    // reaches it because of the lock. The release also ends the lock.
    mCanvas->dispatchInputEvent(deviceMouseButton(0, InputEvent::Break));
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), nullptr);
    // Leaving the bounds while locked sends onMouseLeave before the drag. The count is 0 until the
    // press and 1 from then on.
    EXPECT_EQ(eval("return $inputs;"),
              "onMouseEnter(0,21 20,0) onMouseMove(0,21 20,0) onMouseDown(0,21 20,1) "
              "onMouseLeave(0,121 20,1) onMouseDragged(0,121 20,1) onMouseUp(0,121 20,1) ");
}

TEST_F(InputCtrlTest, ABackgroundControlDrawsOnlyItsChildren) {
    eval("new GuiControlProfile(Opaque) { opaque = true; fillColor = \"255 0 0 255\";"
         "border = 1; borderColor = \"0 255 0 255\"; };"
         "new GuiBackgroundCtrl(Back) { profile = Opaque; position = \"10 10\";"
         "extent = \"100 100\"; };"
         "new GuiControl(Front) { profile = Opaque; position = \"20 20\"; extent = \"10 10\"; };"
         "Back.add(Front); Holder.add(Back);");
    // The window is cleared first, so a pixel nobody draws reads as black.
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels pixels;
    // Inside Back but outside Front, which starts at 10 + 20 = 30. Red here would mean that Back
    // had filled itself.
    EXPECT_EQ(pixels.at(15, 15), ColorI(0, 0, 0, 255));
    // Back's own corner, where its profile would put a green border.
    EXPECT_EQ(pixels.at(10, 10), ColorI(0, 0, 0, 255));
    EXPECT_EQ(pixels.at(35, 35), ColorI(255, 0, 0, 255));
    // Front is 10 by 10, and its one-pixel border takes a pixel from each side, leaving 8 by 8 red
    // pixels.
    EXPECT_EQ(pixels.countOf(ColorI(255, 0, 0, 255), RectI(0, 0, 320, 240)), 8u * 8u);
}
