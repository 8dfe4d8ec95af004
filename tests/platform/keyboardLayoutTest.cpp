// The keyboard layout table: the US start, finding keys by character, and the character a
// key event carries under its modifiers.
#include "platform/keyboardLayout.h"

#include "platform/inputEvent.h"

#include <gtest/gtest.h>

// Exercises the layout table in both directions, then the character chosen for a key event from
// its modifiers and caps lock. The table is shared between tests and keeps its changes, so each
// test starts by resetting it.
TEST(KeyboardLayout, CharactersFindTheirKeysPlainFirst) {
    resetKeyboardLayout();
    struct Case {
        U16 character;
        U16 keyCode;
    };
    // '*' and '+' are also shifted characters of the US main keys, but the numpad keys carry them
    // plain and win. A character that no key gives, such as 0xE9, finds key code 0.
    const Case cases[] = {
        {'a', InputEvent::KeyA},          {'A', InputEvent::KeyA},
        {'0', InputEvent::Key0},          {')', InputEvent::Key0},
        {'*', InputEvent::KeyNumpadMult}, {'+', InputEvent::KeyNumpadAdd},
        {'_', InputEvent::KeyMinus},      {'<', InputEvent::KeyLessThan},
        {'~', InputEvent::KeyTilde},      {' ', InputEvent::KeySpace},
        {27, InputEvent::KeyEscape},      {0xE9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(asciiToKeyCode(c.character), c.keyCode);
    }
    EXPECT_EQ(keyCodeToAscii(InputEvent::KeyA, KeyCharacter::Shifted), 'A');
    // The value 0 means that the key gives no character.
    EXPECT_EQ(keyCodeToAscii(InputEvent::KeyF1, KeyCharacter::Plain), 0);
    EXPECT_EQ(keyCodeToAscii(200, KeyCharacter::Plain), 0);
}

TEST(KeyboardLayout, KeyEventsCarryTheCharacterTheirModifiersGive) {
    resetKeyboardLayout();
    // Letter key codes are consecutive, so this is KeyA + 4, the key used with Control and right
    // Alt below.
    setKeyboardLayoutEntry(InputEvent::KeyA + ('e' - 'a'), 'e', 'E', 0x80); // euro with AltGr
    struct Case {
        U16 keyCode;
        U8 modifiers;
        bool capsLock;
        U16 character;
    };
    // Shift and caps lock cancel out on letters. Control turns a letter into its place in the
    // alphabet, C into 3, and gives nothing for a digit. Control with right Alt counts as AltGr
    // and selects the third character instead.
    const Case cases[] = {
        {InputEvent::KeyA, 0, false, 'a'},
        {InputEvent::KeyA, InputEvent::RShift, false, 'A'},
        {InputEvent::KeyA, 0, true, 'A'},
        {InputEvent::KeyA, InputEvent::LShift, true, 'a'},
        {InputEvent::Key0 + 1, 0, true, '1'}, // caps lock leaves digits alone
        {InputEvent::Key0 + 1, InputEvent::LShift, false, '!'},
        {InputEvent::KeyA + 2, InputEvent::LControl, false, 3},
        {InputEvent::Key0 + 1, InputEvent::LControl, false, 0},
        {InputEvent::KeyA + 4, InputEvent::LControl | InputEvent::RAlt, false, 0x80},
        {InputEvent::KeyA, InputEvent::LAlt, false, 'a'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keyCode) + " " + std::to_string(c.modifiers));
        EXPECT_EQ(keyEventCharacter(c.keyCode, c.modifiers, c.capsLock), c.character);
    }
    // Restores the changed E key for tests that run later in the same process.
    resetKeyboardLayout();
}
