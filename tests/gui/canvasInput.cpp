// Builds the platform's input records for a canvas.
#include "canvasInput.h"

#include "platform/inputEvent.h"

namespace {

// Shared by press and release, which differ only in the action. Buttons count from 0, so 0 gives
// Button0.
InputEvent mouseButton(U16 button, U8 action, U8 modifiers) {
    InputEvent event;
    event.modifier = modifiers;
    event.deviceType = InputEvent::MouseDevice;
    event.objType = InputEvent::ButtonObject;
    event.objInst = U16(InputEvent::Button0 + button);
    event.action = action;
    return event;
}

} // namespace

void CanvasInput::moveTo(S32 x, S32 y, U8 modifiers) {
    mCanvas->dispatchMousePosition(x, y, modifiers, 0);
}

bool CanvasInput::press(U16 button, U8 modifiers) {
    return mCanvas->dispatchInputEvent(mouseButton(button, InputEvent::Make, modifiers));
}

bool CanvasInput::release(U16 button, U8 modifiers) {
    return mCanvas->dispatchInputEvent(mouseButton(button, InputEvent::Break, modifiers));
}

// The move comes first because the button events carry no position of their own.
void CanvasInput::click(const Point2I& point, U16 button) {
    moveTo(point);
    press(button);
    release(button);
}

bool CanvasInput::wheel(bool up) {
    InputEvent event;
    event.deviceType = InputEvent::MouseDevice;
    event.objType = InputEvent::ZAxis;
    event.action = InputEvent::Move;
    // Only the sign tells the direction: one step up is +1, one down is -1.
    event.fValue = up ? 1.0f : -1.0f;
    return mCanvas->dispatchInputEvent(event);
}

bool CanvasInput::keyMake(U16 code, U8 modifiers, U16 character) {
    return mCanvas->dispatchInputEvent(makeKeyEvent(code, InputEvent::Make, modifiers, character));
}

bool CanvasInput::keyBreak(U16 code, U8 modifiers) {
    return mCanvas->dispatchInputEvent(makeKeyEvent(code, InputEvent::Break, modifiers, 0));
}

// The answer is that of the make alone; the break follows even when the make was not taken, so no
// key stays down.
bool CanvasInput::key(U16 code, U8 modifiers, U16 character) {
    const bool taken = keyMake(code, modifiers, character);
    keyBreak(code, modifiers);
    return taken;
}

void CanvasInput::type(const char* text) {
    for (const char* c = text; *c; ++c) {
        // The cast through U8 stops a negative char from being sign-extended: byte 0xE9 arrives as
        // 0x00E9, not 0xFFE9.
        key(keyOf(*c), 0, U16(U8(*c)));
    }
}

// Both cases of a letter share a key, so 'c' and 'C' give KeyA + 2 and only the character sent by
// type tells them apart. Anything not listed, such as '.', falls back to the space key.
U16 CanvasInput::keyOf(char c) {
    if (c >= 'a' && c <= 'z') {
        return U16(InputEvent::KeyA + (c - 'a'));
    }
    if (c >= 'A' && c <= 'Z') {
        return U16(InputEvent::KeyA + (c - 'A'));
    }
    if (c >= '0' && c <= '9') {
        return U16(InputEvent::Key0 + (c - '0'));
    }
    return c == '-' ? U16(InputEvent::KeyMinus) : U16(InputEvent::KeySpace);
}
