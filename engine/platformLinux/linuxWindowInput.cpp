// The main window's keyboard and mouse become input events: key codes from the key's
// position, the character it produces, the modifier state every event carries, mouse
// buttons, the wheel and movement, the mouse lock, and links and files dropped on the window.
#include "platformLinux/linuxWindowInput.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "core/vector.h"
#include "platform/keyboardLayout.h"
#include "platform/platformInput.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/textEncoding.h"
#include "platformLinux/dropTarget.h"
#include "platformLinux/linuxWindow.h"
#include "platformLinux/sdlKeyCodes.h"

namespace {

constexpr U32 LinuxWindowInputMouseButtonCount = 3;
// A wheel step of the window system; smaller movements are ignored.
constexpr F32 WheelStep = 120.0f;

// The handlers below share this one record: key and button state is written as events arrive, and
// the modifiers and mouse lock are read back when later events are built. Assigning a fresh
// WindowInputState clears all of it at once, the canvas hooks and the mouse lock included.
struct WindowInputState {
    // Indexed by SDL scancode, the physical key, and not by the key code that the events carry.
    bool pressed[SDL_NUM_SCANCODES] = {};
    // The index is the button's code minus Button0: left is 0, right is 1 and middle is 2.
    bool mouseButtons[LinuxWindowInputMouseButtonCount] = {};
    S32 modifierKeys = 0; // the low byte holds the modifier bits; "Keyboard::modifierKeys"
    bool capsLock = false;
    bool mouseLocked = false;
    // Stored as given and not copied, so the hooks must stay alive while they are set here. While
    // this is null, drops are discarded.
    const CanvasHooks* canvas = nullptr;
};

WindowInputState gInput;

// Ties a modifier's key code to its bit in the events and to SDL's mask for the same key. Key
// events look an entry up by key code; resetModifiersFromSystem goes through the masks instead.
struct ModifierKey {
    U16 keyCode;
    U8 bit;
    SDL_Keymod systemBit;
};

const ModifierKey kModifierKeys[] = {
    {InputEvent::KeyLShift, InputEvent::LShift, KMOD_LSHIFT},
    {InputEvent::KeyRShift, InputEvent::RShift, KMOD_RSHIFT},
    {InputEvent::KeyLControl, InputEvent::LControl, KMOD_LCTRL},
    {InputEvent::KeyRControl, InputEvent::RControl, KMOD_RCTRL},
    {InputEvent::KeyLAlt, InputEvent::LAlt, KMOD_LALT},
    {InputEvent::KeyRAlt, InputEvent::RAlt, KMOD_RALT},
};

// Null marks an ordinary key, and postKeyEvent branches on that.
const ModifierKey* findModifierKey(U16 keyCode) {
    for (const ModifierKey& key : kModifierKeys) {
        if (key.keyCode == keyCode) {
            return &key;
        }
    }
    return nullptr;
}

U8 modifierByte() {
    return U8(gInput.modifierKeys);
}

void setModifierBit(U8 bit, bool on) {
    // The complement is taken at 32 bits, so clearing a bit leaves the bytes above the low one
    // alone: 0x105 with bit 0x04 switched off becomes 0x101.
    gInput.modifierKeys = on ? (gInput.modifierKeys | bit) : (gInput.modifierKeys & ~S32(bit));
}

bool isWindowActive() {
    SDL_Window* window = mainSdlWindow();
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS);
}

// The character of the text event that SDL queues right behind a key press, when there is
// one and it is a single code page 1252 character.
bool takeTypedCharacter(U16& character) {
    SDL_Event next;
    // This looks at the head of the queue whatever its type, so text counts for the key only when
    // nothing stands between the two. Peeking removes nothing, which leaves any other event for
    // its own handler.
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
        next.type != SDL_TEXTINPUT) {
        return false;
    }
    // The text event leaves the queue before its text is judged, so text rejected below is
    // consumed as well.
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    char text[sizeof(next.text.text)];
    stringCopy(text, next.text.text);
    utf8ToWindows1252InPlace(text);
    // The length is tested after the conversion because one character can take several UTF-8
    // bytes: "é" arrives as two and becomes the single byte 0xE9. Empty or longer text makes the
    // caller fall back to the keyboard layout.
    if (!text[0] || text[1]) {
        return false;
    }
    character = U8(text[0]);
    return true;
}

void queueKeyEvent(U16 code, U8 action, U8 modifiers, U16 character) {
    queueInputEvent(makeKeyEvent(code, action, modifiers, character));
}

// A release for which no press was seen posts nothing.
void postKeyEvent(const SDL_KeyboardEvent& key) {
    const U16 code = scancodeToKeyCode(key.keysym.scancode);
    if (code == 0) {
        return;
    }
    const bool make = key.type == SDL_KEYDOWN;
    const ModifierKey* modifierKey = findModifierKey(code);
    // A modifier key's own event carries no modifiers; any other key carries those held when its
    // event is handled.
    const U8 modifiers = modifierKey ? 0 : modifierByte();
    bool& pressed = gInput.pressed[key.keysym.scancode];
    // Must be read before the flag is overwritten below, since it decides both whether a release
    // is dropped and whether a press is a repeat.
    const bool wasPressed = pressed;
    if (modifierKey) {
        setModifierBit(modifierKey->bit, make);
    }
    gInput.capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
    pressed = make;
    if (!make && !wasPressed) {
        return;
    }
    // The system's own shift state wins over a release we never saw.
    const SDL_Keymod system = SDL_GetModState();
    // Both tests must hold, so this step can clear a shift bit but cannot set one. The event being
    // built keeps the modifiers copied earlier; the correction shows from the next event on.
    setModifierBit(InputEvent::LShift,
                   (modifierByte() & InputEvent::LShift) && (system & KMOD_LSHIFT));
    setModifierBit(InputEvent::RShift,
                   (modifierByte() & InputEvent::RShift) && (system & KMOD_RSHIFT));
    U16 character = 0;
    // A release never takes a text event from the queue. It gets its character from the layout, as
    // does a press without usable text.
    if (!make || !takeTypedCharacter(character)) {
        character = keyEventCharacter(code, modifiers, gInput.capsLock);
    }
    // SDL's repeat flag alone is not enough: if the key state was cleared while the key was held,
    // the next repeat goes out as Make, so a receiver always sees a press first.
    const U8 action = !make                        ? InputEvent::Break
                      : (key.repeat && wasPressed) ? InputEvent::Repeat
                                                   : InputEvent::Make;
    queueKeyEvent(code, action, modifiers, character);
}

void postMouseButtonEvent(bool make, U16 code) {
    // Movement of a locked pointer that is still unreported is queued first, so the button event
    // follows the motion that led up to it.
    recentreLockedMouse();
    if (!gInput.mouseLocked) {
        SDL_CaptureMouse(make ? SDL_TRUE : SDL_FALSE);
    }
    // The code must lie from Button0 to Button0 + 2, as mouseButtonCode gives it; anything else
    // would index outside the array.
    gInput.mouseButtons[code - InputEvent::Button0] = make;
    InputEvent event;
    event.deviceType = InputEvent::MouseDevice;
    event.objType = InputEvent::ButtonObject;
    event.objInst = code;
    event.action = make ? InputEvent::Make : InputEvent::Break;
    event.modifier = modifierByte();
    event.fValue = make ? 1.0f : 0.0f;
    queueInputEvent(event);
}

void queueMouseAxisEvent(U16 axis, F32 value) {
    InputEvent event;
    event.deviceType = InputEvent::MouseDevice;
    event.objType = axis;
    event.action = InputEvent::Move;
    event.modifier = modifierByte();
    event.fValue = value;
    queueInputEvent(event);
}

void postMouseWheelEvent(const SDL_MouseWheelEvent& wheel) {
    F32 delta = wheel.preciseY * WheelStep;
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        delta = -delta;
    }
    // Small movements are dropped, not added up: a preciseY of 0.5 gives 60 and posts nothing,
    // while 1 gives 120 and 2 gives 240.
    if (delta > -WheelStep && delta < WheelStep) {
        return;
    }
    queueMouseAxisEvent(InputEvent::ZAxis, delta);
}

// Left, right and middle; other buttons have no code.
bool mouseButtonCode(U8 button, U16& code) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        code = InputEvent::Button0;
        return true;
    case SDL_BUTTON_RIGHT:
        code = InputEvent::Button0 + 1;
        return true;
    case SDL_BUTTON_MIDDLE:
        code = InputEvent::Button0 + 2;
        return true;
    default:
        return false;
    }
}

void handleMouseInput(const SDL_Event& event) {
    U16 code = 0;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        // Absolute positions are posted for a free pointer only. A locked one is reported as
        // relative axis movement by recentreLockedMouse.
        if (!gInput.mouseLocked) {
            queueMouseMoveEvent(event.motion.x, event.motion.y, modifierByte());
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (mouseButtonCode(event.button.button, code)) {
            postMouseButtonEvent(event.type == SDL_MOUSEBUTTONDOWN, code);
        }
        break;
    case SDL_MOUSEWHEEL:
        postMouseWheelEvent(event.wheel);
        break;
    default:
        break;
    }
}

// The drag's modifiers in pairs, from the keys the system reports.
U8 dragModifiers() {
    const SDL_Keymod system = SDL_GetModState();
    U8 modifiers = 0;
    modifiers |= (system & KMOD_SHIFT) ? InputEvent::Shift : 0;
    modifiers |= (system & KMOD_CTRL) ? InputEvent::Ctrl : 0;
    modifiers |= (system & KMOD_ALT) ? InputEvent::Alt : 0;
    return modifiers;
}

// Needs canvas hooks with a dispatchDrop, which handleDrop checks beforehand. The event points at
// the caller's text instead of holding a copy.
bool offerDrop(const char* text, U8 action, F32 x, F32 y) {
    DropEvent drop;
    drop.input.deviceType = InputEvent::MouseDevice;
    drop.input.objType = InputEvent::DragDropObject;
    drop.input.action = action;
    drop.input.modifier = dragModifiers();
    drop.text = text;
    drop.x = x;
    drop.y = y;
    return gInput.canvas->dispatchDrop(drop);
}

// The window system reports only the drop itself, so the canvas sees the drag arrive over
// the point, then the drop there.
void handleDrop(const SDL_DropEvent& drop) {
    if (!drop.file || !gInput.canvas || !gInput.canvas->dispatchDrop) {
        return;
    }
    Vector<char> text;
    if (!droppedText(drop.type == SDL_DROPFILE, drop.file, text)) {
        return;
    }
    S32 globalX = 0;
    S32 globalY = 0;
    S32 windowX = 0;
    S32 windowY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    if (SDL_Window* window = mainSdlWindow()) {
        SDL_GetWindowPosition(window, &windowX, &windowY);
    }
    // The point is relative to the window's client area: a pointer at 700 on the desktop over a
    // window at 200 gives 500. Without a window the desktop position is used as it is.
    const F32 x = F32(globalX - windowX);
    const F32 y = F32(globalY - windowY);
    // The Break is offered only if the canvas returned true for the Move at the same point.
    if (offerDrop(text.data(), InputEvent::Move, x, y)) {
        offerDrop(text.data(), InputEvent::Break, x, y);
    }
}

} // namespace

void handleWindowInput(const SDL_Event& event) {
    const bool queueing = isQueueingWindowInput();
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (queueing) {
            postKeyEvent(event.key);
        }
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        if (queueing && !inputDevicesOwnMouse()) {
            handleMouseInput(event);
        }
        break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
        if (queueing) {
            handleDrop(event.drop);
        }
        // Freed even when the drop was not handled, and only after handleDrop has returned, so
        // nothing may keep this pointer beyond that call.
        SDL_free(event.drop.file); // the receiver owns the text
        break;
    default:
        break;
    }
}

void initKeyboardState() {
    // Hooks or a mouse lock set before this call are lost, so setCanvasHooks has to come after it.
    gInput = WindowInputState();
    gInput.capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
    // The variable is bound to the field's address, so a script that writes it changes the
    // modifiers of later events. Assigning gInput anew keeps the address valid.
    Con::bindNativeVariable("Keyboard::modifierKeys", TypeS32, &gInput.modifierKeys);
}

void resetModifiersFromSystem() {
    // With the flags cleared, the release of a key that went down earlier posts no event.
    for (bool& pressed : gInput.pressed) {
        pressed = false;
    }
    gInput.modifierKeys = 0;
    const SDL_Keymod system = SDL_GetModState();
    gInput.capsLock = (system & KMOD_CAPS) != 0;
    for (const ModifierKey& key : kModifierKeys) {
        if (system & key.systemBit) {
            setModifierBit(key.bit, true);
        }
    }
}

void applyMouseClip() {
    SDL_Window* window = mainSdlWindow();
    if (!window) {
        return;
    }
    // The grab is released before the checks, so losing the focus or the lock leaves the cursor
    // free even though the function then returns early.
    SDL_SetWindowGrab(window, SDL_FALSE);
    if (!isWindowActive() || !gInput.mouseLocked) {
        return;
    }
    S32 width = 0;
    S32 height = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_SetWindowGrab(window, SDL_TRUE);
    SDL_WarpMouseInWindow(window, width / 2, height / 2);
}

// The pointer is asked of the window system itself, so movement not yet seen as events
// counts too; it is moved back only when it moved.
void recentreLockedMouse() {
    SDL_Window* window = mainSdlWindow();
    if (!window || !gInput.mouseLocked || !isWindowActive()) {
        return;
    }
    S32 width = 0;
    S32 height = 0;
    S32 windowX = 0;
    S32 windowY = 0;
    S32 x = 0;
    S32 y = 0;
    SDL_GetWindowSize(window, &width, &height);
    SDL_GetWindowPosition(window, &windowX, &windowY);
    SDL_GetGlobalMouseState(&x, &y);
    // The distance from the centre, in pixels: with the window at 100 and 800 wide, a pointer at
    // 510 gives 510 - 100 - 400 = 10. The halves round exactly as in the warp below, so a pointer
    // just put back measures 0 even in a window of odd size.
    const S32 dx = x - windowX - width / 2;
    const S32 dy = y - windowY - height / 2;
    if (dx != 0) {
        queueMouseAxisEvent(InputEvent::XAxis, F32(dx));
    }
    if (dy != 0) {
        queueMouseAxisEvent(InputEvent::YAxis, F32(dy));
    }
    if (dx != 0 || dy != 0) {
        SDL_WarpMouseInWindow(window, width / 2, height / 2);
    }
}

void releaseHeldMouseButtons() {
    for (U32 button = 0; button < LinuxWindowInputMouseButtonCount; ++button) {
        if (gInput.mouseButtons[button]) {
            // Posting the release also clears the button's flag, so a second call in a row posts
            // nothing.
            postMouseButtonEvent(false, U16(InputEvent::Button0 + button));
        }
    }
}

U8 currentModifiers() {
    return modifierByte();
}

void setModifierState(U8 modifiers) {
    gInput.modifierKeys = modifiers;
}

void applyMouseLock(bool on) {
    // The flag has to be set first, because applyMouseClip reads it to choose between confining
    // and freeing the cursor.
    gInput.mouseLocked = on;
    applyMouseClip();
}

bool isMouseLocked() {
    return gInput.mouseLocked;
}

void setCanvasHooks(const CanvasHooks* hooks) {
    gInput.canvas = hooks;
}

const CanvasHooks* canvasHooks() {
    return gInput.canvas;
}
