// Window input from SDL events handed in as the pump hands them: key codes by position, the
// modifier state and what each key event carries, repeats, releases without presses, mouse
// buttons and the wheel, and drops reaching the canvas hooks.
#include "platformLinux/linuxWindowInput.h"

#include "gameFixture.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"
#include "support/tempDir.h"

#include <string>

namespace {

// Filled by captureWindowInput during drainEvents; inputsOf clears it before each batch.
std::vector<InputEvent> gWindowInputs;
std::vector<std::string> gDrops;

bool captureWindowInput(const PlatformEvent& event) {
    gWindowInputs.push_back(readInputEvent(event));
    return true;
}

// Notes each drop as object type, action, modifier and text, so one string comparison covers all
// four.
bool captureDrop(const DropEvent& drop) {
    gDrops.push_back(std::to_string(drop.input.objType) + " " + std::to_string(drop.input.action) +
                     " " + std::to_string(drop.input.modifier) + " " + drop.text);
    return true;
}

// Only the drop hook is filled in; the other one stays null.
const CanvasHooks kCanvas = {nullptr, captureDrop};

// Sets the scancode and leaves the key symbol zero, so the codes and characters the tests expect
// can only come from the key's position.
SDL_Event keyEvent(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.keysym.scancode = scancode;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

SDL_Event buttonEvent(U8 button, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    return event;
}

SDL_Event wheelEvent(F32 notches) {
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    // The whole-number field wheel.y stays 0, so the expected steps can only come from the precise
    // value.
    event.wheel.preciseY = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return event;
}

SDL_Event dropEvent(U32 type, const std::string& text) {
    SDL_Event event = {};
    event.type = type;
    event.drop.type = type;
    // The text of an SDL drop event belongs to whoever receives it and is released with SDL_free,
    // so it has to come from SDL's allocator and not from the std::string.
    event.drop.file = SDL_strdup(text.c_str());
    return event;
}

// For example "2 10 49 a1 m32 c113 v1.000000": device type, object type and instance, then action,
// modifiers, character and value behind their letters.
std::string describeWindowInput(const InputEvent& event) {
    return std::to_string(event.deviceType) + " " + std::to_string(event.objType) + " " +
           std::to_string(event.objInst) + " a" + std::to_string(event.action) + " m" +
           std::to_string(event.modifier) + " c" + std::to_string(event.ascii) + " v" +
           std::to_string(event.fValue);
}

class WindowInput : public GameInterfaceTest {
protected:
    void SetUp() override {
        GameInterfaceTest::SetUp();
        gWindowInputs.clear();
        gDrops.clear();
        GameInterface::setEventHandler(GameInterface::EventRoute::GlobalActionMap,
                                       captureWindowInput);
        initWindowsPlatform(*mApp);
        // SDL keeps its modifier state for the whole process, so it is reset here lest a test
        // inherit keys from the one before.
        SDL_SetModState(KMOD_NONE);
    }
    void TearDown() override {
        setCanvasHooks(nullptr);
        shutdownWindowsPlatform();
        GameInterfaceTest::TearDown();
    }

    // The events the handed-in SDL events became, one line each.
    std::vector<std::string> inputsOf(const std::vector<SDL_Event>& events) {
        gWindowInputs.clear();
        for (const SDL_Event& event : events) {
            handleWindowInput(event);
        }
        // handleWindowInput only queues events; they reach captureWindowInput here, after the
        // whole batch has been handled.
        mApp->drainEvents();
        std::vector<std::string> lines;
        for (const InputEvent& event : gWindowInputs) {
            lines.push_back(describeWindowInput(event));
        }
        return lines;
    }
};

} // namespace

TEST_F(WindowInput, ModifierKeysCarryNoModifiersAndSetTheirBits) {
    // The key's own press carries m0, although its bit is set as soon as the press has been
    // handled, as the next two lines show.
    EXPECT_EQ(inputsOf({keyEvent(SDL_SCANCODE_RALT, true)}),
              (std::vector<std::string>{"2 10 116 a1 m0 c0 v1.000000"}));
    EXPECT_EQ(currentModifiers(), InputEvent::RAlt);
    EXPECT_EQ(Con::getVariableInt("Keyboard::modifierKeys", -1), InputEvent::RAlt);
    // With right Alt down, Q carries its bit (m32) and still the plain character: 113 is 'q'.
    EXPECT_EQ(inputsOf({keyEvent(SDL_SCANCODE_Q, true)}),
              (std::vector<std::string>{"2 10 49 a1 m32 c113 v1.000000"}));
    // Alt goes up first, so the release of Q no longer carries the bit, but it keeps its
    // character.
    EXPECT_EQ(
        inputsOf({keyEvent(SDL_SCANCODE_RALT, false), keyEvent(SDL_SCANCODE_Q, false)}),
        (std::vector<std::string>{"2 10 116 a2 m0 c0 v0.000000", "2 10 49 a2 m0 c113 v0.000000"}));
    EXPECT_EQ(currentModifiers(), 0);
}

TEST_F(WindowInput, ShiftGivesTheShiftedCharacterWhileTheSystemHoldsIt) {
    // The shift has to be in SDL's own state as well as in the key event, because the input code
    // checks what the system holds.
    SDL_SetModState(KMOD_LSHIFT);
    EXPECT_EQ(
        inputsOf({keyEvent(SDL_SCANCODE_LSHIFT, true), keyEvent(SDL_SCANCODE_2, true)}),
        (std::vector<std::string>{"2 10 117 a1 m0 c0 v1.000000", "2 10 25 a1 m1 c64 v1.000000"}));
    // A shift the system no longer holds is dropped, whatever was seen.
    SDL_SetModState(KMOD_NONE);
    // The release still carries the shift and '@' (64), as its press did. The press after it
    // follows the cleared state and gives m0 and '2' (50).
    EXPECT_EQ(
        inputsOf({keyEvent(SDL_SCANCODE_2, false), keyEvent(SDL_SCANCODE_2, true)}),
        (std::vector<std::string>{"2 10 25 a2 m1 c64 v0.000000", "2 10 25 a1 m0 c50 v1.000000"}));
}

TEST_F(WindowInput, HeldKeysRepeatAndReleasesWithoutAPressPostNothing) {
    // Six key events give three lines: press (a1), repeat (a4) and release (a2) of F13. The
    // release of the keypad Enter and the second release of F13 have no press before them, and the
    // mute key posts nothing.
    EXPECT_EQ(inputsOf({keyEvent(SDL_SCANCODE_KP_ENTER, false), keyEvent(SDL_SCANCODE_F13, true),
                        keyEvent(SDL_SCANCODE_F13, true, true), keyEvent(SDL_SCANCODE_F13, false),
                        keyEvent(SDL_SCANCODE_F13, false), keyEvent(SDL_SCANCODE_MUTE, true)}),
              (std::vector<std::string>{"2 10 99 a1 m0 c0 v1.000000", "2 10 99 a4 m0 c0 v1.000000",
                                        "2 10 99 a2 m0 c0 v0.000000"}));
}

TEST_F(WindowInput, ButtonsAndWheelStepsBecomeMouseEvents) {
    // A wheel notch counts 120, so -1 gives -120 and 2 gives 240. The half notch posts nothing and
    // leaves the next step unchanged. The extra button X1 posts nothing either.
    EXPECT_EQ(
        inputsOf({buttonEvent(SDL_BUTTON_RIGHT, true), buttonEvent(SDL_BUTTON_RIGHT, false),
                  buttonEvent(SDL_BUTTON_MIDDLE, true), buttonEvent(SDL_BUTTON_X1, true),
                  wheelEvent(0.5f), wheelEvent(-1.0f), wheelEvent(2.0f)}),
        (std::vector<std::string>{"1 2 257 a1 m0 c0 v1.000000", "1 2 257 a2 m0 c0 v0.000000",
                                  "1 2 258 a1 m0 c0 v1.000000", "1 525 0 a3 m0 c0 v-120.000000",
                                  "1 525 0 a3 m0 c0 v240.000000"}));
    // Losing the window releases what is still held.
    EXPECT_EQ(inputsOf({}), std::vector<std::string>{});
    gWindowInputs.clear();
    releaseHeldMouseButtons();
    mApp->drainEvents();
    // Only the middle button (258) was left down; the right one had its release, so it must not
    // get a second.
    ASSERT_EQ(gWindowInputs.size(), 1u);
    EXPECT_EQ(describeWindowInput(gWindowInputs[0]), "1 2 258 a2 m0 c0 v0.000000");
}

TEST_F(WindowInput, DropsReachTheCanvasAsTheirTextOrTheShortcutsAddress) {
    TempDir folder;
    // The address counts only under [InternetShortcut]; the url line in the section before it must
    // be passed over. The lines end in CR LF, and none of that may stay on the address.
    const std::string shortcut = folder.write("Site.URL", "[Other]\r\nurl=http://wrong/\r\n"
                                                          "[InternetShortcut]\r\n"
                                                          "URL=http://example.org/page\r\n");
    const std::string plain = folder.write("notes.txt", "text");
    handleWindowInput(dropEvent(SDL_DROPFILE, plain)); // no canvas: nothing
    setCanvasHooks(&kCanvas);
    // Only SDL's state changes and no key event is sent, so the modifier 12 on the first drop
    // comes from that state.
    SDL_SetModState(KMOD_LCTRL);
    handleWindowInput(dropEvent(SDL_DROPFILE, plain));
    SDL_SetModState(KMOD_NONE);
    handleWindowInput(dropEvent(SDL_DROPFILE, shortcut));
    // Only the first line of dropped text is used, and the UTF-8 pair C3 A9 arrives as the single
    // byte E9 of code page 1252.
    handleWindowInput(dropEvent(SDL_DROPTEXT, "http://example.org/\xc3\xa9\nsecond line"));
    // Each drop calls the hook twice, with action 3 and then with action 2, both with the same
    // text and modifier.
    EXPECT_EQ(gDrops, (std::vector<std::string>{
                          "11 3 12 " + plain, "11 2 12 " + plain, "11 3 0 http://example.org/page",
                          "11 2 0 http://example.org/page", "11 3 0 http://example.org/\xe9",
                          "11 2 0 http://example.org/\xe9"}));
}
