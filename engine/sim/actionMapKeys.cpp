// The names of binding texts: device names, key and control names, named characters and
// modifier words, read by bind and written by save and the GUI's key capture.
#include "sim/actionMap.h"

#include "core/log.h"
#include "platform/keyboardLayout.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

// Translates both ways between the text of a binding and its numeric device, control and modifier
// values. Reading goes through parseKeyDescriptor, which cuts the text at its first blank, turns
// the words before it into modifier bits and resolves the rest against the keyboard layout, then
// against fixed tables. Writing goes through getKeyString and getModifierString, which likewise
// ask the layout before the tables, and getEventKeyText joins the two for an input event. The
// tables are constant and nothing is kept between calls, but results follow the layout behind
// asciiToKeyCode and keyCodeToAscii.
struct NamedKey {
    const char* name;
    U32 objType;
    U32 code;
};

constexpr U32 KeyRow = InputEvent::KeyObject;
constexpr U32 ButtonRow = InputEvent::ButtonObject;
constexpr U32 AxisRow = InputEvent::HatObject; // axis and hat rows share the column value

// Where two rows share a code ("return"/"enter", "alt"/"cmd") the first names it.
const NamedKey kNamedKeys[] = {
    {"backspace", KeyRow, 1},     {"tab", KeyRow, 2},           {"return", KeyRow, 3},
    {"enter", KeyRow, 3},         {"shift", KeyRow, 6},         {"ctrl", KeyRow, 4},
    {"alt", KeyRow, 5},           {"pause", KeyRow, 7},         {"capslock", KeyRow, 8},
    {"escape", KeyRow, 9},        {"space", KeyRow, 10},        {"pagedown", KeyRow, 11},
    {"pageup", KeyRow, 12},       {"end", KeyRow, 13},          {"home", KeyRow, 14},
    {"left", KeyRow, 15},         {"up", KeyRow, 16},           {"right", KeyRow, 17},
    {"down", KeyRow, 18},         {"print", KeyRow, 19},        {"insert", KeyRow, 20},
    {"delete", KeyRow, 21},       {"help", KeyRow, 22},         {"win_lwindow", KeyRow, 119},
    {"win_rwindow", KeyRow, 120}, {"win_apps", KeyRow, 121},    {"cmd", KeyRow, 5},
    {"opt", KeyRow, 144},         {"lopt", KeyRow, 145},        {"ropt", KeyRow, 146},
    {"numpad0", KeyRow, 70},      {"numpad1", KeyRow, 71},      {"numpad2", KeyRow, 72},
    {"numpad3", KeyRow, 73},      {"numpad4", KeyRow, 74},      {"numpad5", KeyRow, 75},
    {"numpad6", KeyRow, 76},      {"numpad7", KeyRow, 77},      {"numpad8", KeyRow, 78},
    {"numpad9", KeyRow, 79},      {"numpadmult", KeyRow, 80},   {"numpadadd", KeyRow, 81},
    {"numpadsep", KeyRow, 82},    {"numpadminus", KeyRow, 83},  {"numpaddecimal", KeyRow, 84},
    {"numpaddivide", KeyRow, 85}, {"numpadenter", KeyRow, 86},  {"f1", KeyRow, 87},
    {"f2", KeyRow, 88},           {"f3", KeyRow, 89},           {"f4", KeyRow, 90},
    {"f5", KeyRow, 91},           {"f6", KeyRow, 92},           {"f7", KeyRow, 93},
    {"f8", KeyRow, 94},           {"f9", KeyRow, 95},           {"f10", KeyRow, 96},
    {"f11", KeyRow, 97},          {"f12", KeyRow, 98},          {"f13", KeyRow, 99},
    {"f14", KeyRow, 100},         {"f15", KeyRow, 101},         {"f16", KeyRow, 102},
    {"f17", KeyRow, 103},         {"f18", KeyRow, 104},         {"f19", KeyRow, 105},
    {"f20", KeyRow, 106},         {"f21", KeyRow, 107},         {"f22", KeyRow, 108},
    {"f23", KeyRow, 109},         {"f24", KeyRow, 110},         {"numlock", KeyRow, 111},
    {"scrolllock", KeyRow, 112},  {"lshift", KeyRow, 117},      {"rshift", KeyRow, 118},
    {"lcontrol", KeyRow, 113},    {"rcontrol", KeyRow, 114},    {"lalt", KeyRow, 115},
    {"ralt", KeyRow, 116},        {"tilde", KeyRow, 59},        {"minus", KeyRow, 60},
    {"equals", KeyRow, 61},       {"lbracket", KeyRow, 62},     {"rbracket", KeyRow, 63},
    {"backslash", KeyRow, 64},    {"semicolon", KeyRow, 65},    {"apostrophe", KeyRow, 66},
    {"comma", KeyRow, 67},        {"period", KeyRow, 68},       {"slash", KeyRow, 69},
    {"lessthan", KeyRow, 128},    {"button0", ButtonRow, 256},  {"button1", ButtonRow, 257},
    {"button2", ButtonRow, 258},  {"button3", ButtonRow, 259},  {"button4", ButtonRow, 260},
    {"button5", ButtonRow, 261},  {"button6", ButtonRow, 262},  {"button7", ButtonRow, 263},
    {"button8", ButtonRow, 264},  {"button9", ButtonRow, 265},  {"button10", ButtonRow, 266},
    {"button11", ButtonRow, 267}, {"button12", ButtonRow, 268}, {"button13", ButtonRow, 269},
    {"button14", ButtonRow, 270}, {"button15", ButtonRow, 271}, {"button16", ButtonRow, 272},
    {"button17", ButtonRow, 273}, {"button18", ButtonRow, 274}, {"button19", ButtonRow, 275},
    {"button20", ButtonRow, 276}, {"button21", ButtonRow, 277}, {"button22", ButtonRow, 278},
    {"button23", ButtonRow, 279}, {"button24", ButtonRow, 280}, {"button25", ButtonRow, 281},
    {"button26", ButtonRow, 282}, {"button27", ButtonRow, 283}, {"button28", ButtonRow, 284},
    {"button29", ButtonRow, 285}, {"button30", ButtonRow, 286}, {"button31", ButtonRow, 287},
    {"xaxis", AxisRow, 523},      {"yaxis", AxisRow, 524},      {"zaxis", AxisRow, 525},
    {"rxaxis", AxisRow, 526},     {"ryaxis", AxisRow, 527},     {"rzaxis", AxisRow, 528},
    {"slider", AxisRow, 529},     {"xpov", AxisRow, 516},       {"ypov", AxisRow, 517},
    {"upov", AxisRow, 518},       {"dpov", AxisRow, 519},       {"lpov", AxisRow, 520},
    {"rpov", AxisRow, 521},       {"xpov2", AxisRow, 530},      {"ypov2", AxisRow, 531},
    {"upov2", AxisRow, 532},      {"dpov2", AxisRow, 533},      {"lpov2", AxisRow, 534},
    {"rpov2", AxisRow, 535},      {"anykey", KeyRow, 65534},
};
// The array takes its length from its rows, so a row added or dropped by accident stops the build;
// a deliberate change must alter this count too.
static_assert(sizeof(kNamedKeys) / sizeof(kNamedKeys[0]) == 143, "the named-key table");

// Names a character and not a key: which key it means depends on the layout, so asciiToKeyCode has
// to find the key each time a text is parsed.
struct NamedCharacter {
    const char* name;
    U16 character; // code page 1252
};

// The characters that cannot stand alone in a binding text.
const NamedCharacter kNamedCharacters[] = {
    {"space", 32},         {"exclamation", 33},   {"doublequote", 34},  {"pound", 35},
    {"ampersand", 38},     {"apostrophe", 39},    {"lparen", 40},       {"rparen", 41},
    {"comma", 44},         {"minus", 45},         {"period", 46},       {"slash", 47},
    {"colon", 58},         {"semicolon", 59},     {"lessthan", 60},     {"equals", 61},
    {"morethan", 62},      {"lbracket", 91},      {"backslash", 92},    {"rbracket", 93},
    {"circumflex", 94},    {"underscore", 95},    {"grave", 96},        {"tilde", 126},
    {"vertbar", 124},      {"exclamdown", 161},   {"cent", 162},        {"sterling", 163},
    {"currency", 164},     {"brokenbar", 166},    {"ring", 176},        {"plusminus", 177},
    {"super2", 178},       {"super3", 179},       {"acute", 180},       {"mu", 181},
    {"ordmasculine", 186}, {"questiondown", 191}, {"gemandbls", 223},   {"agrave", 224},
    {"aacute", 225},       {"acircumflex", 226},  {"atilde", 227},      {"adieresis", 228},
    {"aring", 229},        {"ae", 230},           {"ccedille", 231},    {"egrave", 232},
    {"eacute", 233},       {"ecircumflex", 234},  {"edieresis", 235},   {"igrave", 236},
    {"iacute", 237},       {"icircumflex", 238},  {"idieresis", 239},   {"ntilde", 241},
    {"ograve", 242},       {"oacute", 243},       {"ocircumflex", 244}, {"otilde", 245},
    {"odieresis", 246},    {"divide", 247},       {"oslash", 248},      {"ugrave", 249},
    {"uacute", 250},       {"ucircumflex", 251},  {"udieresis", 252},   {"ygrave", 253},
    {"thorn", 254},        {"ydieresis", 255},
};
static_assert(sizeof(kNamedCharacters) / sizeof(kNamedCharacters[0]) == 70,
              "the named-character table");

// One word accepted in front of a key name. "cmd" carries the same bits as "alt" and has no text
// of its own below, so a binding read with "cmd" is written back with "alt".
struct ModifierWord {
    const char* word;
    U8 bits;
};

const ModifierWord kModifierWords[] = {
    {"shift", InputEvent::Shift}, {"ctrl", InputEvent::Ctrl}, {"alt", InputEvent::Alt},
    {"cmd", InputEvent::Alt},     {"opt", InputEvent::Opt},
};

// Each modifier owns a pair of bits: 0x03 shift, 0x0C ctrl, 0x30 alt, 0xC0 opt. Rows are compared
// for equality, so a combination needs both bits of each pair, as in 0x33 = 0x03 | 0x30 for
// "shift-alt ". The blank that ends each text is the separator parseKeyDescriptor cuts at, so the
// key name can follow directly.
struct ModifierText {
    U8 bits;
    const char* text;
};

// Every combination not listed (alt together with opt) has no text.
const ModifierText kModifierTexts[] = {
    {0x03, "shift "},     {0x0C, "ctrl "},     {0x0F, "shift-ctrl "},     {0x30, "alt "},
    {0x33, "shift-alt "}, {0x3C, "ctrl-alt "}, {0x3F, "shift-ctrl-alt "}, {0xC0, "opt "},
    {0xC3, "shift-opt "}, {0xCC, "ctrl-opt "}, {0xCF, "shift-ctrl-opt "},
};

// Words are compared as prefixes of a device name, and the first match wins; a new word must not
// begin with one listed before it.
struct DeviceWord {
    const char* word;
    U32 deviceType;
};

const DeviceWord kDeviceWords[] = {
    {"keyboard", InputEvent::KeyboardDevice},
    {"mouse", InputEvent::MouseDevice},
    {"joystick", InputEvent::JoystickDevice},
};

// Key names resolve to key codes only from this code on: lower codes of the layout table
// (escape and space) are no character keys.
constexpr U16 FirstCharacterKeyCode = InputEvent::Key0;
// Room for the longest accepted text and its NUL; parseKeyDescriptor checks the length against the
// same limit before it copies.
constexpr U32 ModifierListSize = ActionMap::MaxBindingTextLength + 1;

// Ignores case and returns a pointer into the constant table, or null when no row has the name.
const NamedCharacter* findNamedCharacter(const char* name) {
    for (const NamedCharacter& row : kNamedCharacters) {
        if (stringCompareNoCase(row.name, name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

// Unlike the search by name this one takes the character itself, and null is an ordinary answer:
// letters and digits, for example, have no row and are written as themselves.
const char* nameOfCharacter(U16 character) {
    for (const NamedCharacter& row : kNamedCharacters) {
        if (row.character == character) {
            return row.name;
        }
    }
    return nullptr;
}

const NamedKey* findNamedKey(const char* name) {
    for (const NamedKey& row : kNamedKeys) {
        if (stringCompareNoCase(row.name, name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

// Compares the code alone and not the object type, so codes must stay distinct across key, button
// and axis rows. A code shared by two such rows would give the name of whichever comes first.
const char* nameOfCode(U32 code) {
    for (const NamedKey& row : kNamedKeys) {
        if (row.code == code) {
            return row.name;
        }
    }
    return nullptr;
}

// The modifier words before the first blank, separated by "-"; unknown words are ignored.
U8 parseModifierWords(char* words) {
    // Starts from no modifiers and only adds bits, so the order of the words and repeated words
    // make no difference.
    U8 modifiers = 0;
    // Works inside the caller's buffer, overwriting each "-" with a NUL. For "shift-ctrl" the
    // first pass sees "shift" and leaves next at "ctrl"; the second finds no "-", so next is null
    // and the loop ends after that word. An empty word matches no row.
    for (char* word = words; word;) {
        char* next = stringFindChar(word, '-');
        if (next) {
            *next++ = '\0';
        }
        for (const ModifierWord& row : kModifierWords) {
            if (stringCompareNoCase(row.word, word) == 0) {
                modifiers |= row.bits;
            }
        }
        word = next;
    }
    return modifiers;
}

// singleCharacterKey := printable character, found on the layout, else a letter or digit.
bool parseSingleCharacterKey(ActionMap::KeyDescriptor& descriptor, U8 c) {
    // Refuses control characters and the like before the layout is asked, leaving the descriptor
    // as it was.
    if (!ActionMap::isBindableCharacter(c)) {
        return false;
    }
    descriptor.objType = InputEvent::KeyObject;
    const U16 code = asciiToKeyCode(c);
    // The layout has the first say, so a character is bound to the key that produces it; the
    // arithmetic below serves only characters for which the layout gives no character key.
    if (code >= FirstCharacterKeyCode) {
        descriptor.action = code;
        return true;
    }
    if (isAlphaChar(c)) {
        // Setting bit 0x20 folds upper case into lower case, so both bind the same key: 'W' is 87,
        // becomes 119 and gives code 55. getKeyString adds the 64 back.
        descriptor.action = U16((c | 0x20) - 64);
        return true;
    }
    if (isDigitChar(c)) {
        // '0' is 48 and gives code 23, '7' is 55 and gives 30; getKeyString reverses this by
        // adding 25.
        descriptor.action = U16(c - 25);
        return true;
    }
    return false;
}

// namedKey := named character that this layout produces, else a named key or control.
bool parseNamedKey(ActionMap::KeyDescriptor& descriptor, const char* name) {
    // Some names stand in both tables, such as "minus" and "space". The character is tried first,
    // so "minus" means whichever key types "-" on this layout, and the fixed code 60 is used only
    // when there is none.
    if (const NamedCharacter* character = findNamedCharacter(name)) {
        const U16 code = asciiToKeyCode(character->character);
        // A miss here is no failure: "space" is a named character, but its key code lies below the
        // limit, so the search goes on to the named key with code 10.
        if (code >= FirstCharacterKeyCode) {
            descriptor.objType = InputEvent::KeyObject;
            descriptor.action = code;
            return true;
        }
    }
    const NamedKey* key = findNamedKey(name);
    if (!key) {
        return false;
    }
    // The row decides the kind of control, so the same path yields keys, buttons and axes. Both
    // casts narrow the table's 32-bit values: a new row must keep its type within 8 bits and its
    // code within 16, as 65534 for "anykey" does.
    descriptor.objType = U8(key->objType);
    descriptor.action = U16(key->code);
    return true;
}

// The name of a key's character; none when the key produces no printable character, or
// when the character reads back as another key (the numeric pad's minus is "minus" only
// when no other key gives "-" first), so that every name parses back to its key.
const char* characterNameOfKey(U32 code, char (&single)[2]) {
    // Asks for the character typed without modifiers, since those are written separately by
    // getModifierString.
    const U16 c = keyCodeToAscii(U16(code), KeyCharacter::Plain);
    if (c == 0 || !ActionMap::isBindableCharacter(U8(c)) || asciiToKeyCode(c) != code) {
        return nullptr;
    }
    // The name goes before the bare character, so the key that types "-" is written as "minus".
    if (const char* name = nameOfCharacter(c)) {
        return name;
    }
    // This result lives in the caller's array while a name lives in the constant table, so the
    // caller must use or copy the text before its array goes out of scope.
    single[0] = char(U8(c));
    single[1] = '\0';
    return single;
}

} // namespace

bool ActionMap::isBindableCharacter(U8 c) {
    // Takes printable ASCII without the blank, the two code page 1252 quotation marks 0x91 and
    // 0x92, and everything from 0xA0 up. The blank (0x20) has to stay out because it separates
    // modifiers from the key name; its key is bound by the name "space".
    return (c >= 0x21 && c <= 0x7E) || c == 0x91 || c == 0x92 || c >= 0xA0;
}

// Splits a name such as "joystick2" into the device type and instance 2, ignoring case. When no
// word matches it returns false and leaves both outputs untouched.
bool ActionMap::getDeviceTypeAndInstance(const char* name, U32& deviceType, U32& deviceInst) {
    for (const DeviceWord& row : kDeviceWords) {
        const U32 length = stringLength(row.word);
        if (stringCompareNoCaseN(name, row.word, length) != 0) {
            continue;
        }
        // A bare "mouse" means instance 0, the same as "mouse0", and a negative number is also
        // taken as 0.
        const S32 number = name[length] ? stringToInt(name + length) : 0;
        deviceType = row.deviceType;
        deviceInst = number < 0 ? 0 : U32(number);
        return true;
    }
    return false;
}

// The buffer must hold DeviceNameSize characters. An unknown type is logged and returns false with
// the buffer unwritten, so callers must check the result before using it.
bool ActionMap::getDeviceName(U32 deviceType, U32 deviceInst, char* buffer) {
    switch (deviceType) {
    case InputEvent::KeyboardDevice:
        stringCopy(buffer, "keyboard"); // one keyboard, whatever its instance
        return true;
    case InputEvent::MouseDevice:
        formatBuffer(buffer, DeviceNameSize, "mouse%u", deviceInst);
        return true;
    case InputEvent::JoystickDevice:
        formatBuffer(buffer, DeviceNameSize, "joystick%u", deviceInst);
        return true;
    default:
        Con::logError("ActionMap::getDeviceName: unknown device type specified, %u (inst: %u)",
                      deviceType, deviceInst);
        return false;
    }
}

// descriptor := [modifierWord {"-" modifierWord} " "] keyName
bool ActionMap::parseKeyDescriptor(KeyDescriptor& descriptor, const char* text) {
    // A null or overlong text is turned away before the descriptor is reset, so it keeps its old
    // content; after any later failure it may be partly filled and must not be used.
    if (!text || stringLength(text) > MaxBindingTextLength) {
        return false;
    }
    char copy[ModifierListSize];
    stringCopy(copy, text);
    descriptor = KeyDescriptor();
    const char* keyName = copy;
    // Cutting at the blank before looking for "-" keeps the two uses of the dash apart: in "ctrl
    // -" the dash is the key. For "shift-ctrl w" the words become "shift-ctrl" and the key name
    // "w". Without a blank the whole text is the key name, so "shift-w" finds no key.
    if (char* blank = stringFindChar(copy, ' ')) {
        *blank = '\0';
        descriptor.modifiers = parseModifierWords(copy);
        keyName = blank + 1;
    }
    // Exactly one character is taken as itself. An empty key name goes on to parseNamedKey,
    // matches no row and fails.
    if (keyName[0] && !keyName[1]) {
        return parseSingleCharacterKey(descriptor, U8(keyName[0]));
    }
    return parseNamedKey(descriptor, keyName);
}

// Tries the layout's character, then the fixed letter and digit codes, then the named keys. The
// buffer must hold KeyNameSize characters; when nothing matches, the code is logged and the buffer
// stays unwritten.
bool ActionMap::getKeyString(U32 code, char* buffer) {
    char single[2];
    if (const char* name = characterNameOfKey(code, single)) {
        stringCopy(buffer, name);
        return true;
    }
    // Reached when the layout gave no usable character: code 55 plus 64 is 119, written as "w".
    if (code >= InputEvent::KeyA && code <= InputEvent::KeyZ) {
        formatBuffer(buffer, KeyNameSize, "%c", char(code + 64));
        return true;
    }
    if (code >= InputEvent::Key0 && code <= InputEvent::Key9) {
        formatBuffer(buffer, KeyNameSize, "%c", char(code + 25));
        return true;
    }
    if (const char* name = nameOfCode(code)) {
        stringCopy(buffer, name);
        return true;
    }
    Con::logError("ActionMap::getKeyString: no string for action %u", code);
    return false;
}

const char* ActionMap::getModifierString(U32 modifiers) {
    // Rows list whole pairs, so the modifiers are normalized before they are compared.
    const U8 pairs = normalizeModifiers(modifiers);
    for (const ModifierText& row : kModifierTexts) {
        if (row.bits == pairs) {
            return row.text;
        }
    }
    // Also the answer for no modifiers at all, so the result can be put before a key name without
    // a check.
    return "";
}

// Returns newly allocated text that passes to the caller. A key without a name yields an empty
// string, not null, and its modifiers are dropped too.
char* ActionMap::getEventKeyText(const InputEvent& event) {
    char key[KeyNameSize];
    const char* modifiers = "";
    if (getKeyString(event.objInst, key)) {
        modifiers = getModifierString(event.modifier);
    } else {
        key[0] = '\0';
    }
    // The extra 1 is for the NUL: "shift " and "w" need 6 + 1 + 1 = 8. The null pointer in the
    // call below ends the list of parts.
    const U32 size = stringLength(modifiers) + stringLength(key) + 1;
    char* text = static_cast<char*>(ENV_ALLOC(size));
    stringConcat(text, size, modifiers, key, static_cast<const char*>(nullptr));
    return text;
}
