// Script functions that hand the main window key presses, mouse movement and mouse buttons
// as its window system does, so that a driving script (a scripted tour or a test) works the
// program through the same path a person's keyboard and mouse take.
#include "console/consoleFunctions.h"
#include "core/log.h"
#include "platform/platformString.h"
#include "platformLinux/linuxWindow.h"

#include <SDL.h>

namespace {

// The event starts like one the window system sends to the main window.
SDL_Event windowEvent(U32 type) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    SDL_Window* window = mainSdlWindow();
    event.key.windowID = window ? SDL_GetWindowID(window) : 0;
    event.key.timestamp = SDL_GetTicks();
    return event;
}

bool pushWindowEvent(const char* caller, SDL_Event& event) {
    if (SDL_PushEvent(&event) < 0) {
        Con::logError("%s: the window's event queue refused the event: %s", caller, SDL_GetError());
        return false;
    }
    return true;
}

// 0 left, 1 right, 2 middle, as the input events number the buttons.
bool sdlMouseButton(S32 index, U8& button) {
    static const U8 buttons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    if (index < 0 || index > 2) {
        return false;
    }
    button = buttons[index];
    return true;
}

} // namespace

// windowKeyEvent(keyName, down): the key named as the window system names it ("F11", "A",
// "Left Ctrl", "Return") goes down or up.
ConsoleFunction(windowKeyEvent, bool, 3, 3, "windowKeyEvent(keyName, down)") {
    const SDL_Scancode scancode = SDL_GetScancodeFromName(argv[1]);
    if (scancode == SDL_SCANCODE_UNKNOWN) {
        Con::logError("windowKeyEvent: unknown key '%s'", argv[1]);
        return false;
    }
    const bool down = stringToBool(argv[2]);
    SDL_Event event = windowEvent(down ? SDL_KEYDOWN : SDL_KEYUP);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    return pushWindowEvent("windowKeyEvent", event);
}

// windowMouseMove(x, y): the pointer moves to the window point.
ConsoleFunction(windowMouseMove, bool, 3, 3, "windowMouseMove(x, y)") {
    SDL_Event event = windowEvent(SDL_MOUSEMOTION);
    event.motion.x = stringToInt(argv[1]);
    event.motion.y = stringToInt(argv[2]);
    return pushWindowEvent("windowMouseMove", event);
}

// windowMouseButton(button, down): button 0 (left), 1 (right) or 2 (middle) goes down or up.
ConsoleFunction(windowMouseButton, bool, 3, 3, "windowMouseButton(button, down)") {
    U8 button = 0;
    if (!sdlMouseButton(stringToInt(argv[1]), button)) {
        Con::logError("windowMouseButton: no mouse button %s", argv[1]);
        return false;
    }
    const bool down = stringToBool(argv[2]);
    SDL_Event event = windowEvent(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    return pushWindowEvent("windowMouseButton", event);
}
