// The scan-code table: keys by position, both ways.
#include "platformLinux/sdlKeyCodes.h"

#include "platform/inputEvent.h"

#include <gtest/gtest.h>

// Checks that scancodeToKeyCode and keyCodeToScancode are inverses for a table of sample keys,
// then that keys without a partner give 0 or SDL_SCANCODE_UNKNOWN. The samples sit mostly at the
// ends of runs, where an offset error would show.
TEST(SdlKeyCodes, PositionsMapToKeyCodesAndBack) {
    struct Case {
        SDL_Scancode scancode;
        U16 keyCode;
    };
    // SDL places 0 after 9 and splits the function keys between F12 and F13, while the key codes
    // run on from Key0 and KeyF1. Both sides of each break are therefore listed.
    const Case cases[] = {
        {SDL_SCANCODE_A, InputEvent::KeyA},
        {SDL_SCANCODE_Z, InputEvent::KeyZ},
        {SDL_SCANCODE_0, InputEvent::Key0},
        {SDL_SCANCODE_1, InputEvent::Key0 + 1},
        {SDL_SCANCODE_9, InputEvent::Key9},
        {SDL_SCANCODE_F1, InputEvent::KeyF1},
        {SDL_SCANCODE_F12, InputEvent::KeyF1 + 11},
        {SDL_SCANCODE_F13, InputEvent::KeyF1 + 12},
        {SDL_SCANCODE_F24, InputEvent::KeyF24},
        {SDL_SCANCODE_GRAVE, InputEvent::KeyTilde},
        {SDL_SCANCODE_PRINTSCREEN, InputEvent::KeyPrint},
        {SDL_SCANCODE_KP_ENTER, InputEvent::KeyNumpadEnter},
        {SDL_SCANCODE_KP_COMMA, InputEvent::KeyNumpadSep},
        {SDL_SCANCODE_RCTRL, InputEvent::KeyRControl},
        {SDL_SCANCODE_RALT, InputEvent::KeyRAlt},
        {SDL_SCANCODE_RSHIFT, InputEvent::KeyRShift},
        {SDL_SCANCODE_LGUI, InputEvent::KeyWinLWindow},
        {SDL_SCANCODE_APPLICATION, InputEvent::KeyWinApps},
        {SDL_SCANCODE_NONUSBACKSLASH, InputEvent::KeyLessThan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scancode);
        EXPECT_EQ(scancodeToKeyCode(c.scancode), c.keyCode);
        EXPECT_EQ(keyCodeToScancode(c.keyCode), c.scancode);
    }
    EXPECT_EQ(scancodeToKeyCode(SDL_SCANCODE_MUTE), 0);
    // These key codes have no scan code of their own; the right control key is reached through
    // KeyRControl.
    EXPECT_EQ(keyCodeToScancode(InputEvent::KeyOpt), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(keyCodeToScancode(InputEvent::KeyControl), SDL_SCANCODE_UNKNOWN);
}
