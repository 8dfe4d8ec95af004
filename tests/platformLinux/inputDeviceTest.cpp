// The input devices: axis scaling and hat directions, then a joystick for real (SDL's virtual
// joystick) found by the manager, switched on by script and polled into input events.
#include "platformLinux/inputDevice.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "gameFixture.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"
#include "support/capturedLog.h"

#include <SDL.h>

#include <string>

namespace {

// Filled by captureInput while the application drains its queue. SetUp and poll clear it, so after
// a poll it holds that poll's events alone.
std::vector<InputEvent> gInputs;

bool captureInput(const PlatformEvent& event) {
    gInputs.push_back(readInputEvent(event));
    return true;
}

// One line per event, such as "3:0 2 256 a1 v1.000000": device type and instance, object type and
// instance, action, value. std::to_string prints a float with six decimals, and the expected
// strings below depend on that.
std::string describe(const InputEvent& event) {
    return std::to_string(event.deviceType) + ":" + std::to_string(event.deviceInst) + " " +
           std::to_string(event.objType) + " " + std::to_string(event.objInst) + " a" +
           std::to_string(event.action) + " v" + std::to_string(event.fValue);
}

// Wraps the expression as "return ...;" so that its value comes back as text, and copies it into a
// string of its own.
std::string evaluate(const char* expression) {
    return Con::evaluateScript((std::string("return ") + expression + ";").c_str(), false, nullptr);
}

} // namespace

TEST(InputDeviceValues, AxesScaleOverTheirRangeInWideArithmetic) {
    struct Case {
        S32 value;
        S32 low;
        S32 high;
        bool scaled;
        F32 expected;
    };
    // The range maps linearly onto -1 to 1: 50 in 0..100 is 2 * 50 / 100 - 1 = 0. Over the whole
    // S32 range high - low is 4294967295, which overflows 32-bit signed arithmetic, so the last
    // two scaled cases hold only if the subtraction is done in a wider type.
    const Case cases[] = {
        {-32768, -32768, 32767, true, -1.0f},
        {32767, -32768, 32767, true, 1.0f},
        {0, 0, 100, true, -1.0f},
        {50, 0, 100, true, 0.0f},
        {S32_MIN, S32_MIN, S32_MAX, true, -1.0f},
        {S32_MAX, S32_MIN, S32_MAX, true, 1.0f},
        {7, 5, 5, false, 7.0f}, // equal ends: no range, the raw value stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.low) + ".." +
                     std::to_string(c.high));
        // Starts as the raw value, because with equal ends the call returns false and the 7 has to
        // be found unchanged afterwards.
        F32 value = F32(c.value);
        EXPECT_EQ(InputDevice::scaleAxisValue(c.value, c.low, c.high, value), c.scaled);
        EXPECT_NEAR(value, c.expected, 1e-6f);
    }
}

TEST(InputDeviceValues, HatValuesGiveDirectionsAndCodes) {
    struct Case {
        U32 hundredths;
        S32 direction;
        U16 firstHat;
        U16 secondHat;
    };
    // Each direction covers 9000 hundredths of a degree centred on its axis, and a diagonal goes
    // to the next direction clockwise: 4500 gives 1, 13500 gives 2, and 31500 wraps round to 0. A
    // value whose low 16 bits are all set means centred and gives -1, whatever the upper bits
    // hold, as 0x1FFFF shows.
    const Case cases[] = {
        {0, 0, 518, 532},     {4500, 1, 521, 535},  {9000, 1, 521, 535},
        {13500, 2, 519, 533}, {18000, 2, 519, 533}, {27000, 3, 520, 534},
        {31500, 0, 518, 532}, {0xFFFF, -1, 0, 0},   {0x1FFFF, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hundredths);
        EXPECT_EQ(InputDevice::hatDirection(c.hundredths), c.direction);
        // A centred hat has no direction code; the zeros in those two rows only fill the table and
        // are not compared.
        if (c.direction >= 0) {
            EXPECT_EQ(InputDevice::hatDirectionCode(c.direction, 0), c.firstHat);
            EXPECT_EQ(InputDevice::hatDirectionCode(c.direction, 1), c.secondHat);
            // Hat 3 gets the codes of hat 1: hats after the first share one set.
            EXPECT_EQ(InputDevice::hatDirectionCode(c.direction, 3), c.secondHat);
        }
    }
}

// A virtual joystick with 7 axes (the last a slider), 2 buttons and 1 hat.
class Joystick : public GameInterfaceTest {
protected:
    void SetUp() override {
        GameInterfaceTest::SetUp();
        gInputs.clear();
        GameInterface::setEventHandler(GameInterface::EventRoute::GlobalActionMap, captureInput);
        initWindowsPlatform(*mApp);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
        // The stick is attached and opened before the input manager is enabled, so it is already
        // present when the manager starts.
        const S32 index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 7, 2, 1);
        ASSERT_GE(index, 0) << SDL_GetError();
        mStick = SDL_JoystickOpen(index);
        ASSERT_NE(mStick, nullptr);
        enableInputManager();
        // The last test clears this again before activateInput, which then leaves the input
        // inactive.
        Con::setVariableBool("$enableDirectInput", true);
    }
    void TearDown() override {
        shutdownInput();
        // GoogleTest runs TearDown even after a failed ASSERT in SetUp, so the stick may never
        // have been opened.
        if (mStick) {
            SDL_JoystickClose(mStick);
        }
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        shutdownWindowsPlatform();
        Con::setVariableBool("$enableDirectInput", false);
        GameInterfaceTest::TearDown();
    }

    // One round of input: processInput reads the devices and posts events, drainEvents delivers
    // them to captureInput, and the lines come back in order of arrival.
    std::vector<std::string> poll() {
        gInputs.clear();
        processInput();
        mApp->drainEvents();
        std::vector<std::string> lines;
        for (const InputEvent& event : gInputs) {
            lines.push_back(describe(event));
        }
        return lines;
    }

    SDL_Joystick* mStick = nullptr;
};

TEST_F(Joystick, ScriptSwitchesAndActivationDecideWhetherItIsRead) {
    EXPECT_EQ(evaluate("isJoystickDetected()"), "1");
    // The axis count comes first, then the axis names, separated by tabs. An index without a
    // joystick, as on the next line, gives an empty string.
    EXPECT_EQ(evaluate("getJoystickAxes(0)"), "7\tX\tY\tZ\tR\tU\tV\tS");
    EXPECT_EQ(evaluate("getJoystickAxes(1)"), "");
    activateInput();
    EXPECT_TRUE(poll().empty()); // not enabled by script
    CapturedLog log;
    EXPECT_EQ(evaluate("enableJoystick()"), "1");
    EXPECT_EQ(log.containing("DirectInput joystick enabled.").size(), 1u);
    // Nothing has been moved, yet each of the seven axes reports; buttons and hat stay silent.
    EXPECT_EQ(poll().size(), 7u); // every axis on every poll
    deactivateInput();
    EXPECT_TRUE(poll().empty());
    Con::evaluateScript("echoInputState();", false, nullptr);
    EXPECT_EQ(log.containing("DirectInput is enabled but inactive.").size(), 1u);
    EXPECT_EQ(log.containing("- Joystick is enabled and inactive.").size(), 1u);
    EXPECT_EQ(log.containing("- Keyboard is enabled and inactive.").size(), 1u);
}

TEST_F(Joystick, PollsReportAxesAlwaysAndButtonsAndHatsWhenTheyChange) {
    Con::evaluateScript("enableJoystick();", false, nullptr);
    activateInput();
    SDL_JoystickSetVirtualAxis(mStick, 0, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualAxis(mStick, 1, SDL_JOYSTICK_AXIS_MAX);
    SDL_JoystickSetVirtualAxis(mStick, 6, SDL_JOYSTICK_AXIS_MAX);
    SDL_JoystickSetVirtualButton(mStick, 1, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(mStick, 0, SDL_HAT_UP);
    const std::vector<std::string> first = poll(); // no buttons or hats on the first poll
    // Axis n reports as object 523 + n. A resting axis is 0 in -32768..32767, which is half a step
    // above the middle: 2 * 32768 / 65535 - 1 = 0.000015.
    EXPECT_EQ(first, (std::vector<std::string>{"3:0 523 0 a3 v-1.000000", "3:0 524 0 a3 v1.000000",
                                               "3:0 525 0 a3 v0.000015", "3:0 526 0 a3 v0.000015",
                                               "3:0 527 0 a3 v0.000015", "3:0 528 0 a3 v0.000015",
                                               "3:0 529 0 a3 v1.000000"}));
    SDL_JoystickSetVirtualButton(mStick, 1, SDL_RELEASED);
    SDL_JoystickSetVirtualButton(mStick, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(mStick, 0, SDL_HAT_RIGHT);
    std::vector<std::string> second = poll();
    // The seven axis lines come first in each poll; dropping them leaves the buttons and hats.
    second.erase(second.begin(), second.begin() + 7);
    // Button 1 and the upward hat were never reported as pressed, but the first poll stored them,
    // so their releases appear here. Lines follow the button index, not the order of the calls
    // above, and a turning hat releases its old direction (518) before it presses the new one
    // (521).
    EXPECT_EQ(second,
              (std::vector<std::string>{"3:0 2 256 a1 v1.000000", "3:0 2 257 a2 v0.000000",
                                        "3:0 3 518 a2 v0.000000", "3:0 3 521 a1 v1.000000"}));
    SDL_JoystickSetVirtualHat(mStick, 0, SDL_HAT_CENTERED);
    std::vector<std::string> third = poll();
    third.erase(third.begin(), third.begin() + 7);
    // Centring releases the last direction and presses nothing.
    EXPECT_EQ(third, (std::vector<std::string>{"3:0 3 521 a2 v0.000000"}));
}

TEST_F(Joystick, WithoutDirectInputEnabledNothingIsAcquired) {
    Con::setVariableBool("$enableDirectInput", false);
    EXPECT_EQ(evaluate("enableJoystick()"), "1"); // the manager is enabled
    activateInput();
    EXPECT_FALSE(isInputActive());
    EXPECT_TRUE(poll().empty());
    disableInputManager();
    // With the manager disabled the script calls fail, although the stick is still attached.
    EXPECT_EQ(evaluate("enableJoystick()"), "0");
    EXPECT_EQ(evaluate("getJoystickAxes(0)"), "");
}
