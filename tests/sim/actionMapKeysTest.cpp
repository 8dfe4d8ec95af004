// Binding texts: parsing key descriptors, printing them back, device names, modifier texts,
// and what a different keyboard layout changes.
#include "sim/actionMap.h"

#include "platform/keyboardLayout.h"
#include "platform/platformMemory.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The modifier text ends in its own space, so it joins the key directly: 0x03 and 33 give "shift "
// and "a". A code without a name yields a fixed text, so the unfilled buffer is never read.
std::string printed(const ActionMap::KeyDescriptor& descriptor) {
    char key[ActionMap::KeyNameSize];
    if (!ActionMap::getKeyString(descriptor.action, key)) {
        return "(no name)";
    }
    return std::string(ActionMap::getModifierString(descriptor.modifiers)) + key;
}

} // namespace

TEST(ActionMapKeys, DescriptorsParseAndPrintBack) {
    struct Case {
        const char* text;
        // Each modifier owns a pair of bits, and parsing sets both: shift 0x03, ctrl 0x0C, alt or
        // cmd 0x30, opt 0xC0. So "shift-ctrl" gives 0x0F in either order.
        U8 modifiers;
        U8 objType;
        // Codes run on within a group: letters from 33 for a to 58 for z, digits from 23 for 0 to
        // 32 for 9, buttons from 256. "$" therefore gives 27, the key of the digit 4.
        U16 action;
        const char* printedAs;
    };
    const Case cases[] = {
        {"a", 0, 10, 33, "a"},
        {"A", 0, 10, 33, "a"},
        {"z", 0, 10, 58, "z"},
        {"0", 0, 10, 23, "0"},
        {"9", 0, 10, 32, "9"},
        {"shift a", 0x03, 10, 33, "shift a"},
        {"SHIFT-Ctrl x", 0x0F, 10, 56, "shift-ctrl x"},
        {"ctrl-shift x", 0x0F, 10, 56, "shift-ctrl x"},
        {"cmd f", 0x30, 10, 38, "alt f"},
        {"alt-opt f", 0xF0, 10, 38, "f"}, // alt with opt has no modifier text
        {"opt tab", 0xC0, 10, 2, "opt tab"},
        {"hyper-shift a", 0x03, 10, 33, "shift a"}, // unknown words are ignored
        {"enter", 0, 10, 3, "return"},
        {"Return", 0, 10, 3, "return"},
        {"space", 0, 10, 10, "space"},
        {"escape", 0, 10, 9, "escape"},
        {"-", 0, 10, 60, "minus"},
        {"minus", 0, 10, 60, "minus"},
        {"comma", 0, 10, 67, "comma"},
        {"tilde", 0, 10, 59, "grave"}, // the key is named by its plain character
        {"/", 0, 10, 69, "slash"},
        {"*", 0, 10, 80, "*"},
        {"$", 0, 10, 27, "4"}, // the key that gives "$" with shift
        {"<", 0, 10, 128, "lessthan"},
        {"lessthan", 0, 10, 128, "lessthan"},
        {"numpadminus", 0, 10, 83, "numpadminus"},
        {"numpaddivide", 0, 10, 85, "numpaddivide"},
        {"numpad7", 0, 10, 77, "numpad7"},
        {"f24", 0, 10, 110, "f24"},
        {"lcontrol", 0, 10, 113, "lcontrol"},
        {"win_apps", 0, 10, 121, "win_apps"},
        {"button0", 0, 2, 256, "button0"},
        {"button31", 0, 2, 287, "button31"},
        {"xaxis", 0, 3, 523, "xaxis"},
        {"slider", 0, 3, 529, "slider"},
        {"upov", 0, 3, 518, "upov"},
        {"rpov2", 0, 3, 535, "rpov2"},
        {"anykey", 0, 10, 65534, "anykey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ActionMap::KeyDescriptor descriptor;
        // The fields are read right after, so a text that fails to parse ends the test here.
        ASSERT_TRUE(ActionMap::parseKeyDescriptor(descriptor, c.text));
        EXPECT_EQ(descriptor.modifiers, c.modifiers);
        EXPECT_EQ(descriptor.objType, c.objType);
        EXPECT_EQ(descriptor.action, c.action);
        EXPECT_EQ(printed(descriptor), c.printedAs);
        // What is printed reads back as the same binding.
        ActionMap::KeyDescriptor again;
        ASSERT_TRUE(ActionMap::parseKeyDescriptor(again, printed(descriptor).c_str()));
        // Only the action is compared, since the modifiers can be lost in print: "alt-opt f"
        // prints as "f" and reads back without any.
        EXPECT_EQ(again.action, descriptor.action);
    }
}

TEST(ActionMapKeys, TextsThatNameNoKeyAreRefused) {
    // Six characters and 250 more make 256. The string is a named variable because the table below
    // keeps a pointer into it.
    const std::string tooLong = "shift " + std::string(250, 'a');
    // A valid modifier does not save an unknown key, as "shift foo" shows. Names are refused as
    // well when empty, blank, or a single byte that no key in the table produces.
    const char* const texts[] = {
        "", "foo", "shift foo", "\x7f", "\xe9", "eacute", tooLong.c_str(), " ",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ActionMap::KeyDescriptor descriptor;
        EXPECT_FALSE(ActionMap::parseKeyDescriptor(descriptor, text));
    }
}

// Either bit of a pair is enough for its word: 0x01 and 0x02 both give "shift ". The words come in
// the fixed order shift, ctrl, alt, opt. Alt together with opt gives an empty text, whatever else
// is set, so 0xFF has none.
TEST(ActionMapKeys, ModifierTextsComeInNormalisedPairs) {
    struct Case {
        U32 bits;
        const char* text;
    };
    const Case cases[] = {
        {0x00, ""},
        {0x01, "shift "},
        {0x02, "shift "},
        {0x04, "ctrl "},
        {0x05, "shift-ctrl "},
        {0x20, "alt "},
        {0x33, "shift-alt "},
        {0x3C, "ctrl-alt "},
        {0x2A, "shift-ctrl-alt "},
        {0x80, "opt "},
        {0xC3, "shift-opt "},
        {0x4C, "ctrl-opt "},
        {0xCF, "shift-ctrl-opt "},
        {0x70, ""},
        {0xFF, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_STREQ(ActionMap::getModifierString(c.bits), c.text);
    }
}

TEST(ActionMapKeys, CodesWithoutANameFailWithAnError) {
    // Several of these sit at the edges of named ranges: 122 follows win_apps at 121, 522 precedes
    // xaxis at 523, and 65533 precedes anykey at 65534.
    for (U32 code : {0u, 122u, 127u, 200u, 522u, 65533u}) {
        SCOPED_TRACE(code);
        // A new capture for each code, so that the count of one line below belongs to this code
        // alone.
        CapturedLog log;
        char key[ActionMap::KeyNameSize];
        EXPECT_FALSE(ActionMap::getKeyString(code, key));
        EXPECT_EQ(
            log.containing("ActionMap::getKeyString: no string for action " + std::to_string(code))
                .size(),
            1u);
    }
}

// Names are read without regard to case, and a number after them is the instance. A tail that is
// not a plain number, as in "joystickx" or "joystick-2", gives instance 0 and not a refusal.
// Writing a keyboard's name drops its instance, so "Keyboard1" comes back as "keyboard".
TEST(ActionMapKeys, DeviceNamesReadAndWrite) {
    struct Case {
        const char* name;
        bool ok;
        U32 type;
        U32 instance;
        const char* written;
    };
    const Case cases[] = {
        {"keyboard", true, 2, 0, "keyboard"},
        {"Keyboard1", true, 2, 1, "keyboard"},
        {"mouse", true, 1, 0, "mouse0"},
        {"MOUSE2", true, 1, 2, "mouse2"},
        {"joystick3", true, 3, 3, "joystick3"},
        {"joystick-2", true, 3, 0, "joystick0"},
        {"joystickx", true, 3, 0, "joystick0"},
        {"pad", false, 0, 0, ""},
        {"", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 99 is no expected value, so an output that was left unset fails the comparison below.
        U32 type = 99;
        U32 instance = 99;
        ASSERT_EQ(ActionMap::getDeviceTypeAndInstance(c.name, type, instance), c.ok);
        // For a refused name only the return value is checked; the zeros in its row are fillers.
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(instance, c.instance);
        char written[ActionMap::DeviceNameSize];
        ASSERT_TRUE(ActionMap::getDeviceName(type, instance, written));
        EXPECT_STREQ(written, c.written);
    }
    CapturedLog log;
    char written[ActionMap::DeviceNameSize];
    // Type 0 matches none of the devices above. The call returns false and logs one error with
    // both the type and the instance.
    EXPECT_FALSE(ActionMap::getDeviceName(0, 4, written));
    EXPECT_EQ(log.containing("ActionMap::getDeviceName: unknown device type specified, 0 "
                             "(inst: 4)")
                  .size(),
              1u);
}

// A layout with the a and q keys swapped: texts name the key that produces the character.
TEST(ActionMapKeys, TextsFollowTheKeyboardLayout) {
    // The arguments after the key are its plain and its shifted character. 'q' - 'a' is 16, so the
    // second call addresses the key 16 places after KeyA, where q normally sits.
    setKeyboardLayoutEntry(InputEvent::KeyA, 'q', 'Q', 0);
    setKeyboardLayoutEntry(InputEvent::KeyA + ('q' - 'a'), 'a', 'A', 0);
    ActionMap::KeyDescriptor descriptor;
    // The checks up to the reset are EXPECT and not ASSERT: an ASSERT that failed would leave the
    // function with the swapped layout still in place.
    EXPECT_TRUE(ActionMap::parseKeyDescriptor(descriptor, "a"));
    EXPECT_EQ(descriptor.action, InputEvent::KeyA + ('q' - 'a'));
    char key[ActionMap::KeyNameSize];
    EXPECT_TRUE(ActionMap::getKeyString(InputEvent::KeyA, key));
    EXPECT_STREQ(key, "q");
    // The layout is shared by the whole program, so it is put back for the tests that follow; the
    // last two checks prove that it is.
    resetKeyboardLayout();
    EXPECT_TRUE(ActionMap::getKeyString(InputEvent::KeyA, key));
    EXPECT_STREQ(key, "a");
}

// One bit of a pair suffices here too: 0x11 is one shift bit and one alt bit. For a code without a
// name the whole text is empty, so the shift of the last case is not left standing alone.
TEST(ActionMapKeys, EventKeyTextJoinsModifiersAndKey) {
    struct Case {
        U16 code;
        U8 modifiers;
        const char* text;
    };
    const Case cases[] = {
        {InputEvent::KeyA + 2, 0x04, "ctrl c"},
        {InputEvent::KeyF1, 0x11, "shift-alt f1"},
        {122, 0x01, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        InputEvent event;
        event.objInst = c.code;
        event.modifier = c.modifiers;
        char* text = ActionMap::getEventKeyText(event);
        EXPECT_STREQ(text, c.text);
        // The caller owns the returned text and frees it with memoryFree.
        memoryFree(text);
    }
}
