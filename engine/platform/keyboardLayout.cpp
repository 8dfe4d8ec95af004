// The keyboard layout table and its US start.
#include "platform/keyboardLayout.h"

#include "platform/inputEvent.h"

#include <initializer_list>

namespace {

// One key's three characters; 0 in a field means that the key gives none in that state.
struct LayoutEntry {
    U16 plain;
    U16 shifted;
    U16 controlAlt;
};

// Key codes index the table directly, so it has 129 slots, 0 to 128. Slots 0 to 8 exist only to
// keep that indexing simple and stay zero.
constexpr U32 EntryCount = LastLayoutKeyCode + 1;

struct KeyCharacterRow {
    U16 keyCode;
    U16 plain;
};

// The keys of the US layout that give a character other than a digit or a letter. The
// numeric pad's digits and decimal point give none: with num lock off they are the
// navigation keys.
const KeyCharacterRow kUsKeys[] = {
    {InputEvent::KeyEscape, 27},        {InputEvent::KeySpace, ' '},
    {InputEvent::KeyTilde, '`'},        {InputEvent::KeyMinus, '-'},
    {InputEvent::KeyEquals, '='},       {InputEvent::KeyLBracket, '['},
    {InputEvent::KeyRBracket, ']'},     {InputEvent::KeyBackslash, '\\'},
    {InputEvent::KeySemicolon, ';'},    {InputEvent::KeyApostrophe, '\''},
    {InputEvent::KeyComma, ','},        {InputEvent::KeyPeriod, '.'},
    {InputEvent::KeySlash, '/'},        {InputEvent::KeyNumpadMult, '*'},
    {InputEvent::KeyNumpadAdd, '+'},    {InputEvent::KeyNumpadMinus, '-'},
    {InputEvent::KeyNumpadDivide, '/'}, {InputEvent::KeyLessThan, '<'},
};

struct ShiftPair {
    char plain;
    char shifted;
};

// Searched by the plain character, not by key, and applied once: ',' gives '<', while a key whose
// plain character is '<' gives '>'.
const ShiftPair kUsShiftPairs[] = {
    {'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'},  {'5', '%'}, {'6', '^'},
    {'7', '&'}, {'8', '*'}, {'9', '('}, {'0', ')'},  {'`', '~'}, {'-', '_'},
    {'=', '+'}, {'[', '{'}, {']', '}'}, {'\\', '|'}, {';', ':'}, {'\'', '"'},
    {',', '<'}, {'.', '>'}, {'/', '?'}, {'<', '>'},
};

constexpr U16 Cp1252SmallAGrave = 0xE0;
constexpr U16 Cp1252SmallThorn = 0xFE;
// The division sign lies among the small accented letters but is no letter; subtracting 0x20 would
// turn it into the multiplication sign, 0xD7.
constexpr U16 Cp1252Divide = 0xF7;
constexpr U16 Cp1252CaseOffset = 0x20;

// Relies on the letter codes running without a gap from 33 to 58.
bool isLetterKey(U16 keyCode) {
    return keyCode >= InputEvent::KeyA && keyCode <= InputEvent::KeyZ;
}

U16 charactersOf(const LayoutEntry& entry, KeyCharacter which) {
    switch (which) {
    case KeyCharacter::Plain:
        return entry.plain;
    case KeyCharacter::Shifted:
        return entry.shifted;
    case KeyCharacter::ControlAlt:
        return entry.controlAlt;
    }
    return 0;
}

void fillUsLayout(LayoutEntry (&entries)[EntryCount]) {
    for (U16 code = 0; code < EntryCount; ++code) {
        // A key without a plain character gets 0 for shifted as well, since usShiftedCharacter
        // hands 0 back unchanged. The US layout has no control-alt characters.
        const U16 plain = code >= FirstLayoutKeyCode ? usPlainCharacter(code) : 0;
        entries[code] = LayoutEntry{plain, usShiftedCharacter(plain), 0};
    }
}

// Made on first use, holding the US layout until something rebuilds it.
struct LayoutTable {
    LayoutTable() { fillUsLayout(entries); }
    LayoutEntry entries[EntryCount];
};

// Returns the array by reference with its length in the type, as fillUsLayout requires. The static
// local builds the table at the first call, whichever function makes it.
LayoutEntry (&layout())[EntryCount] {
    static LayoutTable table;
    return table.entries;
}

// The lowest code wins when several keys share a character: '-' is found at KeyMinus (60) before
// KeyNumpadMinus (83). The search starts at 9, so 0 can't be mistaken for a found key.
U16 findKeyWith(U16 c, KeyCharacter which) {
    for (U16 code = FirstLayoutKeyCode; code <= LastLayoutKeyCode; ++code) {
        if (charactersOf(layout()[code], which) == c) {
            return code;
        }
    }
    return 0;
}

} // namespace

U16 usPlainCharacter(U16 keyCode) {
    if (keyCode >= InputEvent::Key0 && keyCode <= InputEvent::Key9) {
        return U16('0' + (keyCode - InputEvent::Key0));
    }
    if (isLetterKey(keyCode)) {
        return U16('a' + (keyCode - InputEvent::KeyA));
    }
    for (const KeyCharacterRow& row : kUsKeys) {
        if (row.keyCode == keyCode) {
            return row.plain;
        }
    }
    return 0;
}

// Letters are tested first, then the pairs, then the accented range, where 0xE9 becomes 0xC9.
// Codes 0xDF and 0xFF fall outside that range and come back unchanged.
U16 usShiftedCharacter(U16 plain) {
    if (plain >= 'a' && plain <= 'z') {
        return U16(plain - 'a' + 'A');
    }
    for (const ShiftPair& pair : kUsShiftPairs) {
        if (U16(U8(pair.plain)) == plain) {
            return U8(pair.shifted);
        }
    }
    if (plain >= Cp1252SmallAGrave && plain <= Cp1252SmallThorn && plain != Cp1252Divide) {
        return U16(plain - Cp1252CaseOffset);
    }
    return plain;
}

// Overwrites every slot, so entries set from another layout, control-alt characters included, are
// lost.
void resetKeyboardLayout() {
    fillUsLayout(layout());
}

// Replaces all three characters at once; a caller changing one must pass the other two again.
void setKeyboardLayoutEntry(U16 keyCode, U16 plain, U16 shifted, U16 controlAlt) {
    if (keyCode < FirstLayoutKeyCode || keyCode > LastLayoutKeyCode) {
        return;
    }
    layout()[keyCode] = LayoutEntry{plain, shifted, controlAlt};
}

U16 keyCodeToAscii(U16 keyCode, KeyCharacter which) {
    // Only the upper bound needs a test: codes 0 to 8 are inside the array and read as 0, because
    // setKeyboardLayoutEntry refuses to fill them.
    if (keyCode > LastLayoutKeyCode) {
        return 0;
    }
    return charactersOf(layout()[keyCode], which);
}

U16 asciiToKeyCode(U16 c) {
    // The whole table is searched for one kind before the next, so a plain match at a high code
    // beats a shifted match at a low one. In the US layout '*' gives KeyNumpadMult (80), not the 8
    // key (31).
    for (KeyCharacter which :
         {KeyCharacter::Plain, KeyCharacter::Shifted, KeyCharacter::ControlAlt}) {
        if (const U16 code = findKeyWith(c, which)) {
            return code;
        }
    }
    return 0;
}

U16 keyEventCharacter(U16 keyCode, U8 modifiers, bool capsLock) {
    const bool control = (modifiers & InputEvent::Ctrl) != 0;
    const bool alt = (modifiers & InputEvent::Alt) != 0;
    // Must come before the test for control alone, which would otherwise take these keys. Either
    // side's bit is enough for each modifier.
    if (control && alt) {
        return keyCodeToAscii(keyCode, KeyCharacter::ControlAlt);
    }
    if (control) {
        // Letters map to 1 to 26 by key code, whatever the layout holds: the C key, 35, gives 3.
        // Other keys with control give 0.
        return isLetterKey(keyCode) ? U16(keyCode - InputEvent::KeyA + 1) : 0;
    }
    bool shifted = (modifiers & InputEvent::Shift) != 0;
    // Caps lock inverts shift rather than adding to it, so both together give the plain letter
    // again. Digits and punctuation follow shift alone.
    if (capsLock && isLetterKey(keyCode)) {
        shifted = !shifted;
    }
    return keyCodeToAscii(keyCode, shifted ? KeyCharacter::Shifted : KeyCharacter::Plain);
}
