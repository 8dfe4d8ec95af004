// The scan-code table, and the keyboard layout table built from the system's layout.
#include "platformLinux/sdlKeyCodes.h"

#include "platform/inputEvent.h"
#include "platform/keyboardLayout.h"
#include "platform/textEncoding.h"

namespace {

// Translates SDL scan codes to the engine's key codes and back, and fills the keyboard layout
// table. scancodeToKeyCode computes the letters, digits and function keys and searches kScancodes
// for the rest; keyCodeToScancode inverts it by trying every scan code. buildKeyboardLayoutTable
// goes from key code to scan code to the character systemCharacter reports. SDL's video part must
// be running before it is called, or the system's layout is not used.
struct ScancodeRow {
    SDL_Scancode scancode;
    U16 keyCode;
};

// Keys of the same meaning; the digits and letters follow in code order below.
const ScancodeRow kScancodes[] = {
    {SDL_SCANCODE_BACKSPACE, InputEvent::KeyBackspace},
    {SDL_SCANCODE_TAB, InputEvent::KeyTab},
    {SDL_SCANCODE_RETURN, InputEvent::KeyReturn},
    {SDL_SCANCODE_PAUSE, InputEvent::KeyPause},
    {SDL_SCANCODE_CAPSLOCK, InputEvent::KeyCapsLock},
    {SDL_SCANCODE_ESCAPE, InputEvent::KeyEscape},
    {SDL_SCANCODE_SPACE, InputEvent::KeySpace},
    {SDL_SCANCODE_PAGEDOWN, InputEvent::KeyPageDown},
    {SDL_SCANCODE_PAGEUP, InputEvent::KeyPageUp},
    {SDL_SCANCODE_END, InputEvent::KeyEnd},
    {SDL_SCANCODE_HOME, InputEvent::KeyHome},
    {SDL_SCANCODE_LEFT, InputEvent::KeyLeft},
    {SDL_SCANCODE_UP, InputEvent::KeyUp},
    {SDL_SCANCODE_RIGHT, InputEvent::KeyRight},
    {SDL_SCANCODE_DOWN, InputEvent::KeyDown},
    {SDL_SCANCODE_PRINTSCREEN, InputEvent::KeyPrint},
    {SDL_SCANCODE_INSERT, InputEvent::KeyInsert},
    {SDL_SCANCODE_DELETE, InputEvent::KeyDelete},
    {SDL_SCANCODE_HELP, InputEvent::KeyHelp},
    {SDL_SCANCODE_GRAVE, InputEvent::KeyTilde},
    {SDL_SCANCODE_MINUS, InputEvent::KeyMinus},
    {SDL_SCANCODE_EQUALS, InputEvent::KeyEquals},
    {SDL_SCANCODE_LEFTBRACKET, InputEvent::KeyLBracket},
    {SDL_SCANCODE_RIGHTBRACKET, InputEvent::KeyRBracket},
    {SDL_SCANCODE_BACKSLASH, InputEvent::KeyBackslash},
    {SDL_SCANCODE_NONUSHASH, InputEvent::KeyBackslash},
    {SDL_SCANCODE_SEMICOLON, InputEvent::KeySemicolon},
    {SDL_SCANCODE_APOSTROPHE, InputEvent::KeyApostrophe},
    {SDL_SCANCODE_COMMA, InputEvent::KeyComma},
    {SDL_SCANCODE_PERIOD, InputEvent::KeyPeriod},
    {SDL_SCANCODE_SLASH, InputEvent::KeySlash},
    {SDL_SCANCODE_KP_0, InputEvent::KeyNumpad0},
    {SDL_SCANCODE_KP_1, InputEvent::KeyNumpad0 + 1},
    {SDL_SCANCODE_KP_2, InputEvent::KeyNumpad0 + 2},
    {SDL_SCANCODE_KP_3, InputEvent::KeyNumpad0 + 3},
    {SDL_SCANCODE_KP_4, InputEvent::KeyNumpad0 + 4},
    {SDL_SCANCODE_KP_5, InputEvent::KeyNumpad0 + 5},
    {SDL_SCANCODE_KP_6, InputEvent::KeyNumpad0 + 6},
    {SDL_SCANCODE_KP_7, InputEvent::KeyNumpad0 + 7},
    {SDL_SCANCODE_KP_8, InputEvent::KeyNumpad0 + 8},
    {SDL_SCANCODE_KP_9, InputEvent::KeyNumpad0 + 9},
    {SDL_SCANCODE_KP_MULTIPLY, InputEvent::KeyNumpadMult},
    {SDL_SCANCODE_KP_PLUS, InputEvent::KeyNumpadAdd},
    {SDL_SCANCODE_KP_COMMA, InputEvent::KeyNumpadSep},
    {SDL_SCANCODE_KP_MINUS, InputEvent::KeyNumpadMinus},
    {SDL_SCANCODE_KP_PERIOD, InputEvent::KeyNumpadDecimal},
    {SDL_SCANCODE_KP_DIVIDE, InputEvent::KeyNumpadDivide},
    {SDL_SCANCODE_KP_ENTER, InputEvent::KeyNumpadEnter},
    {SDL_SCANCODE_NUMLOCKCLEAR, InputEvent::KeyNumLock},
    {SDL_SCANCODE_SCROLLLOCK, InputEvent::KeyScrollLock},
    {SDL_SCANCODE_LCTRL, InputEvent::KeyLControl},
    {SDL_SCANCODE_RCTRL, InputEvent::KeyRControl},
    {SDL_SCANCODE_LALT, InputEvent::KeyLAlt},
    {SDL_SCANCODE_RALT, InputEvent::KeyRAlt},
    {SDL_SCANCODE_LSHIFT, InputEvent::KeyLShift},
    {SDL_SCANCODE_RSHIFT, InputEvent::KeyRShift},
    {SDL_SCANCODE_LGUI, InputEvent::KeyWinLWindow},
    {SDL_SCANCODE_RGUI, InputEvent::KeyWinRWindow},
    {SDL_SCANCODE_APPLICATION, InputEvent::KeyWinApps},
    {SDL_SCANCODE_NONUSBACKSLASH, InputEvent::KeyLessThan},
};

// The printable character of the system's layout for a key, in code page 1252; 0 when the
// key gives none there (function keys, the numeric pad).
U16 systemCharacter(SDL_Scancode scancode) {
    const SDL_Keycode key = SDL_GetKeyFromScancode(scancode);
    // Escape is the one control character let through; Tab (9) and Return (13) give 0, as does
    // Delete (0x7F).
    if (key == 27 || (key >= 0x20 && key < 0x7F)) {
        return U16(key);
    }
    // SDL marks keys without a character with a high bit, which puts their codes above 0xFFFF, so
    // F1 gives 0. The range 0x80 to 0x9F holds control characters and is left out too.
    return key >= 0xA0 && key <= 0xFFFF ? unicodeToWindows1252(U32(key)) : 0;
}

} // namespace

U16 scancodeToKeyCode(SDL_Scancode scancode) {
    // SDL numbers the letters in a row, so the offset carries over: C becomes KeyA + 2.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return U16(InputEvent::KeyA + (scancode - SDL_SCANCODE_A));
    }
    // SDL places 0 after 9, while the key codes start at 0, so 0 has its own case below. The 3 key
    // gives Key0 + 1 + 2.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return U16(InputEvent::Key0 + 1 + (scancode - SDL_SCANCODE_1));
    }
    if (scancode == SDL_SCANCODE_0) {
        return InputEvent::Key0;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return U16(InputEvent::KeyF1 + (scancode - SDL_SCANCODE_F1));
    }
    // SDL's F13 does not follow its F12 directly, but the key codes run on: F12 is KeyF1 + 11 and
    // F13 is KeyF1 + 12.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        return U16(InputEvent::KeyF1 + 12 + (scancode - SDL_SCANCODE_F13));
    }
    for (const ScancodeRow& row : kScancodes) {
        if (row.scancode == scancode) {
            return row.keyCode;
        }
    }
    // No key code belongs to this key.
    return 0;
}

// The lowest matching scan code wins when two keys share a key code: KeyBackslash gives
// SDL_SCANCODE_BACKSLASH, not SDL_SCANCODE_NONUSHASH. Key code 0 matches at once on scan code 0,
// which is SDL_SCANCODE_UNKNOWN. Each call may walk the whole range, which suits building a table
// better than handling each key press.
SDL_Scancode keyCodeToScancode(U16 keyCode) {
    for (U32 scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        if (scancodeToKeyCode(SDL_Scancode(scancode)) == keyCode) {
            return SDL_Scancode(scancode);
        }
    }
    return SDL_SCANCODE_UNKNOWN;
}

// Each key takes its character from the system's layout where it gives one, else the US
// layout's; the shifted character follows from it. Without a display the table stays US.
void buildKeyboardLayoutTable() {
    // Comes before the display check, so the early return leaves a complete table.
    resetKeyboardLayout();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        return;
    }
    // The range includes its last code, so LastLayoutKeyCode must stay below 65535 or the U16
    // counter would wrap and never end.
    for (U16 code = FirstLayoutKeyCode; code <= LastLayoutKeyCode; ++code) {
        const SDL_Scancode scancode = keyCodeToScancode(code);
        if (scancode == SDL_SCANCODE_UNKNOWN) {
            // A code without a key keeps the entry the reset gave it.
            continue;
        }
        U16 plain = systemCharacter(scancode);
        if (plain == 0) {
            plain = usPlainCharacter(code);
        }
        // The shifted character is looked up from the plain character, not from the key: where a
        // French layout gives q on the key SDL calls A, the entry gets the shifted form of q.
        setKeyboardLayoutEntry(code, plain, usShiftedCharacter(plain), 0);
    }
}
