// The script calls that hand the window keys, mouse movement and buttons: each becomes the
// input event the window's own keyboard and mouse give, once the window's events are pumped;
// a key or button that does not exist is refused with a line in the log.
#include "gameFixture.h"
#include "console/consoleCall.h"
#include "platform/inputEvent.h"
#include "platform/platformInput.h"
#include "platform/platformPump.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindowInput.h"
#include "support/capturedLog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test hands script statements to the console and compares what reaches the game's event
// handlers with an expected list. Both handlers append one line of text per event to gSeen, and
// the expected key and button lines are built by the same describe(), so both sides always share
// one format. The handlers see the result of a call only after pumpMessages has taken the window's
// events and drainEvents has delivered them, in that order. gSeen is shared by the tests in this
// file, so it is cleared before each run of calls.
std::vector<std::string> gSeen;

// The position is read at offsets 4 and 8 as unsigned words; the casts to S32 let a point left of
// or above the window print as a negative number.
bool noteMouseMove(const PlatformEvent& event) {
    gSeen.push_back("move " + std::to_string(S32(event.u32At(4))) + " " +
                    std::to_string(S32(event.u32At(8))));
    return true;
}

// The text holds device, object and code, then the action after "a" and the modifiers after "m". A
// plain press ends in "a1 m0".
std::string describe(U16 device, U16 object, U16 code, U8 action, U8 modifiers) {
    return std::to_string(device) + " " + std::to_string(object) + " " + std::to_string(code) +
           " a" + std::to_string(action) + " m" + std::to_string(modifiers);
}

// The modifiers are those of the event itself: Left Ctrl's own press and release are expected with
// 0, and the Z between them with LControl.
std::string key(U16 code, U8 action, U8 modifiers) {
    return describe(InputEvent::KeyboardDevice, InputEvent::KeyObject, code, action, modifiers);
}

std::string button(U16 code, U8 action) {
    return describe(InputEvent::MouseDevice, InputEvent::ButtonObject, code, action, 0);
}

bool noteInput(const PlatformEvent& event) {
    const InputEvent input = readInputEvent(event);
    gSeen.push_back(
        describe(input.deviceType, input.objType, input.objInst, input.action, input.modifier));
    return true;
}

class WindowInputScripting : public GameInterfaceTest {
protected:
    void SetUp() override {
        GameInterfaceTest::SetUp();
        gSeen.clear();
        // Keys and buttons come by one route and mouse moves by another. Both handlers write to
        // the same list, so the order between moves and clicks can be checked too.
        GameInterface::setEventHandler(GameInterface::EventRoute::GlobalActionMap, noteInput);
        GameInterface::setEventHandler(GameInterface::EventRoute::CanvasMouseMove, noteMouseMove);
        initWindowsPlatform(*mApp);
    }
    void TearDown() override {
        shutdownWindowsPlatform();
        GameInterfaceTest::TearDown();
    }
    static std::string call(const std::string& statement) {
        // The statement is wrapped so that its result comes back as text: windowMouseMove(120, 45)
        // is run as "return windowMouseMove(120, 45);" and yields "1" when accepted.
        return Con::evaluateScript(("return " + statement + ";").c_str(), false, nullptr);
    }
    // The input events the calls became once the window's events were pumped.
    std::vector<std::string> seenAfter(const std::vector<std::string>& calls) {
        gSeen.clear();
        // All calls are made before the single pump, so the returned list also shows that the
        // events keep the order of the calls.
        for (const std::string& statement : calls) {
            EXPECT_EQ(call(statement), "1") << statement;
        }
        S32 exitCode = 0;
        pumpMessages(exitCode);
        mApp->drainEvents();
        return gSeen;
    }
};

} // namespace

TEST_F(WindowInputScripting, CallsBecomeTheWindowsOwnInputEvents) {
    // The accepted calls travel through SDL's event queue, so without it there would be nothing to
    // compare.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        GTEST_SKIP() << "no window event system";
    }
    // Keys by the window system's names; Ctrl held marks the key under it. The mouse moves
    // to window points; buttons 0, 1 and 2 are left, right and middle.
    EXPECT_EQ(
        seenAfter({"windowKeyEvent(\"F11\", 1)", "windowKeyEvent(\"F11\", 0)",
                   "windowKeyEvent(\"Left Ctrl\", 1)", "windowKeyEvent(\"Z\", 1)",
                   "windowKeyEvent(\"Z\", 0)", "windowKeyEvent(\"Left Ctrl\", 0)"}),
        (std::vector<std::string>{
            key(InputEvent::KeyF1 + 10, 1, 0), key(InputEvent::KeyF1 + 10, 2, 0),
            key(InputEvent::KeyLControl, 1, 0), key(InputEvent::KeyZ, 1, InputEvent::LControl),
            key(InputEvent::KeyZ, 2, InputEvent::LControl), key(InputEvent::KeyLControl, 2, 0)}));
    // The script's 1 and 0 for down and up come out as actions 1 and 2. The middle button is
    // pressed and not released, so four calls give exactly four events.
    EXPECT_EQ(seenAfter({"windowMouseMove(120, 45)", "windowMouseButton(0, 1)",
                         "windowMouseButton(0, 0)", "windowMouseButton(2, 1)"}),
              (std::vector<std::string>{"move 120 45", button(InputEvent::Button0, 1),
                                        button(InputEvent::Button0, 2),
                                        button(InputEvent::Button0 + 2, 1)}));
}

TEST_F(WindowInputScripting, KeysAndButtonsThatDoNotExistAreRefused) {
    struct Case {
        const char* statement;
        const char* logged;
    };
    // The button rows lie just outside the valid range 0 to 2 on either side, and an empty key
    // name is refused like an unknown one.
    const Case cases[] = {
        {"windowKeyEvent(\"NoSuchKey\", 1)", "windowKeyEvent: unknown key 'NoSuchKey'"},
        {"windowKeyEvent(\"\", 1)", "windowKeyEvent: unknown key ''"},
        {"windowMouseButton(3, 1)", "windowMouseButton: no mouse button 3"},
        {"windowMouseButton(-1, 0)", "windowMouseButton: no mouse button -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        // A new capture for each row keeps the count below to the lines of this one call.
        CapturedLog log;
        gSeen.clear();
        EXPECT_EQ(call(c.statement), "0");
        EXPECT_EQ(log.containing(c.logged).size(), 1u);
        S32 exitCode = 0;
        // The events are pumped although none is expected: one queued by mistake would not show up
        // in gSeen before this.
        pumpMessages(exitCode);
        mApp->drainEvents();
        EXPECT_TRUE(gSeen.empty());
    }
}
