// The keyboard layout table: for every key code from 9 to 128 the character the key
// produces alone, with shift, and with control and alt together (code page 1252). It starts
// as the US layout and is rebuilt from the system's layout when the input devices start
// (buildKeyboardLayoutTable, implemented by the platform folder).
#pragma once

#include "platform/types.h"

// Which character of a layout entry.
enum class KeyCharacter : U32 {
    Plain = 0,
    Shifted = 1,
    ControlAlt = 2,
};

constexpr U16 FirstLayoutKeyCode = 9;
constexpr U16 LastLayoutKeyCode = 128;

// The character from the layout table; 0 for codes without an entry.
U16 keyCodeToAscii(U16 keyCode, KeyCharacter which);
// The first key code from 9 to 128 whose plain character is c, else the first whose shifted
// character is c, else the first whose control-alt character is c; 0 when none.
U16 asciiToKeyCode(U16 c);

// The character a key event carries: control-alt character with both held, a control
// character for a letter with control alone, the shifted character when shift (or, for
// letters, caps lock) says so, else the plain one. modifiers are event modifier bits.
U16 keyEventCharacter(U16 keyCode, U8 modifiers, bool capsLock);

// The US layout again.
void resetKeyboardLayout();
// Sets one entry; codes outside 9..128 are ignored.
void setKeyboardLayoutEntry(U16 keyCode, U16 plain, U16 shifted, U16 controlAlt);
// The character shift gives on a US keyboard for a plain character (letters upper-cased,
// digits and punctuation to their pairs, accented small letters of code page 1252 to their
// capitals); the character itself when shift changes nothing.
U16 usShiftedCharacter(U16 plain);
// The plain character of a key on the US layout; 0 when it gives none.
U16 usPlainCharacter(U16 keyCode);

// Fills the table from the system's current layout.
void buildKeyboardLayoutTable();
