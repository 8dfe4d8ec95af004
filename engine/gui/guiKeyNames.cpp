// The names of key codes and modifier masks that controls offer to script.
#include "gui/guiControl.h"

#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <cstring>
#include <iterator>

namespace {

// Key codes 0 to 121 in order; the codes past them are listed in the switch below.
const char* const LowKeyNames[] = {
    "null", "backspace", "\t", "\r", "control", "alt", "shift", "pause", "capslock", "escape",
    " ", "page_down", "page_up", "end", "home", "left", "up", "right", "down", "print",
    "insert", "delete", "help",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "~", "-", "=", "[", "]", "/", ";", "'", ",", ".", "\\",
    "numpad_0", "numpad_1", "numpad_2", "numpad_3", "numpad_4", "numpad_5", "numpad_6",
    "numpad_7", "numpad_8", "numpad_9", "*", "+", "|", "-", ".", "/", "numpad_enter",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14",
    "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
    "numlock", "scrolllock", "lcontrol", "rcontrol", "lalt", "ralt", "lshift", "rshift",
    "win_lwindow", "win_rwindow", "win_apps",
};
// The key code is the index, so an entry added or dropped in the middle would rename the codes
// after it. The count check does not notice two swapped entries. Names are not unique: codes 60
// and 83 are both "-", so a name cannot be turned back into one code.
static_assert(std::size(LowKeyNames) == 122, "one name for each key code 0 to 121");

const char* const ButtonNames[] = {
    "button0",  "button1",  "button2",  "button3",  "button4",  "button5",  "button6",
    "button7",  "button8",  "button9",  "button10", "button11", "button12", "button13",
    "button14", "button15", "button16", "button17", "button18", "button19", "button20",
    "button21", "button22", "button23", "button24", "button25", "button26", "button27",
    "button28", "button29", "button30", "button31",
};
static_assert(std::size(ButtonNames) == 32, "one name for each mouse button");

// Each word ends with a space, which serves as the separator, so a non-empty result ends with one
// too unless it was cut.
struct ModifierWord {
    U32 mask;
    const char* word;
};

// The table order is the order of the words in the result, whatever the values of the masks.
const ModifierWord ModifierWords[] = {
    {InputEvent::Shift, "shift "},
    {InputEvent::Ctrl, "ctrl "},
    {InputEvent::Alt, "alt "},
    {InputEvent::Opt, "mac_opt "},
};

const ModifierWord SideSpecificWords[] = {
    {InputEvent::LShift, "lshift "},     {InputEvent::RShift, "rshift "},
    {InputEvent::LControl, "lctrl "},    {InputEvent::RControl, "rctrl "},
    {InputEvent::LAlt, "lalt "},         {InputEvent::RAlt, "ralt "},
    {InputEvent::LOpt, "mac_lopt "},     {InputEvent::ROpt, "mac_ropt "},
};

// The words of the set bits, cut when the buffer is full.
const char* joinWords(const ModifierWord* words, size_t count, U32 modifiers, char* buffer,
                      U32 size) {
    // Written before size is looked at, so the buffer must hold at least one byte. No set bits
    // leave an empty string.
    buffer[0] = '\0';
    U32 used = 0;
    for (const ModifierWord* entry = words; entry != words + count && used + 1 < size; ++entry) {
        if (modifiers & entry->mask) {
            formatBuffer(buffer + used, size - used, "%s", entry->word);
            // Counts what was really stored, so a cut word cannot push used past the end. Shift
            // and alt in 8 bytes give "shift a": used goes from 6 to 7 and the loop stops.
            used += U32(std::strlen(buffer + used));
        }
    }
    return buffer;
}

} // namespace

// The returned strings are constants that the caller must not free. A code outside the table, the
// button range and the switch gives an empty string, not null.
const char* GuiControl::keyCodeName(U32 keyCode) {
    if (keyCode < std::size(LowKeyNames)) {
        return LowKeyNames[keyCode];
    }
    if (keyCode >= InputEvent::Button0 && keyCode <= InputEvent::Button31) {
        // Relies on the button codes being consecutive: Button0 + 3 gives "button3".
        return ButtonNames[keyCode - InputEvent::Button0];
    }
    switch (keyCode) {
    case InputEvent::KeyLessThan:
        return "oem_102";
    case InputEvent::KeyOpt:
        return "mac_opt";
    case InputEvent::KeyLOpt:
        return "mac_lopt";
    case InputEvent::KeyROpt:
        return "mac_ropt";
    case InputEvent::AnyKey:
        return "anykey";
    default:
        return "";
    }
}

// Returns the caller's own buffer, so the result lasts as long as that buffer does.
const char* GuiControl::modifierNames(U32 modifiers, char* buffer, U32 bufferSize) {
    return joinWords(ModifierWords, std::size(ModifierWords), modifiers, buffer, bufferSize);
}

const char* GuiControl::modifierNamesSideSpecific(U32 modifiers, char* buffer, U32 bufferSize) {
    return joinWords(SideSpecificWords, std::size(SideSpecificWords), modifiers, buffer,
                     bufferSize);
}
