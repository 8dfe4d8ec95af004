// The input devices over SDL: the manager that finds them, the mouse read as relative
// movement while the display runs full screen, joysticks and game pads read by polling, the
// activation that follows the main window, and the script switches.
#include "platform/platformInput.h"

#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/keyboardLayout.h"
#include "platform/platformString.h"
#include "platform/platformWindow.h"
#include "platformLinux/inputDevice.h"

#include <SDL.h>

namespace {

// Fixes the layout of the mouse's control list: two axes at 0 and 1, then this many buttons from
// index 2.
constexpr U32 MouseButtonCount = 5;
// Joystick axes 0 to 5 map onto consecutive axis types, and those from 6 on count as sliders.
constexpr U32 FirstSliderAxis = 6;
// Size in bytes of the return string getJoystickAxes builds, terminator included.
constexpr U32 AxesTextSize = 256;

// ---- The mouse ----------------------------------------------------------------------------

// Movement as relative X and Y, and five buttons; events only for changes.
class SdlMouseDevice : public InputDevice {
public:
    // The order of insertion is a contract with process(), which finds X at index 0, Y at index 1
    // and button n at index 2 + n. Adding a control in front of the buttons would shift the events
    // they send.
    explicit SdlMouseDevice(U8 instance)
        : InputDevice(InputEvent::MouseDevice, instance, "mouse%u") {
        for (U16 axis : {U16(InputEvent::XAxis), U16(InputEvent::YAxis)}) {
            Control control;
            control.objType = axis;
            mControls.pushBack(control);
        }
        for (U32 button = 0; button < MouseButtonCount; ++button) {
            Control control;
            control.objType = InputEvent::ButtonObject;
            control.objInst = U16(InputEvent::Button0 + button);
            mControls.pushBack(control);
        }
    }

    // Calling this again while acquired changes nothing and returns true. If SDL refuses relative
    // mode, the device stays unacquired and no state is touched.
    bool acquire() override {
        if (!mAcquired && SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
            Con::logWarning("%s input device NOT acquired: %s", name(), SDL_GetError());
            return false;
        }
        if (!mAcquired) {
            // SDL returns the movement gathered since the previous call, so reading it once here
            // empties the total; otherwise the first process() would report a jump.
            SDL_GetRelativeMouseState(nullptr, nullptr); // movement before now is not ours
            // Buttons already down are taken as the starting state: one held during acquisition
            // sends no press, only its release later.
            mButtons = SDL_GetMouseState(nullptr, nullptr);
        }
        mAcquired = true;
        return true;
    }

    void unacquire() override {
        if (mAcquired) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            mAcquired = false;
        }
    }

    // Reading the relative state also resets it, so each movement is reported once. Axes that did
    // not move queue nothing.
    void process() override {
        if (!mAcquired) {
            return;
        }
        S32 dx = 0;
        S32 dy = 0;
        SDL_GetRelativeMouseState(&dx, &dy);
        if (dx != 0) {
            queueAxis(mControls[0], dx);
        }
        if (dy != 0) {
            queueAxis(mControls[1], dy);
        }
        const U32 buttons = SDL_GetMouseState(nullptr, nullptr);
        for (U32 button = 0; button < MouseButtonCount; ++button) {
            // SDL numbers buttons from 1, hence the + 1.
            const U32 mask = SDL_BUTTON(button + 1);
            // The exclusive or leaves only the bits that differ from the last poll. With mButtons
            // at binary 001 and buttons at 101 the result is 100, so only button index 2 is
            // queued, through mControls[4], as a press.
            if ((buttons ^ mButtons) & mask) {
                queueButton(mControls[2 + button], (buttons & mask) != 0);
            }
        }
        mButtons = buttons;
    }

    U32 axisCount() const override { return 2; }

private:
    // Button mask of the last poll, or of the acquisition when no poll has followed; process()
    // compares against it.
    U32 mButtons = 0;
};

// ---- Joysticks ----------------------------------------------------------------------------

// The state of one poll: a value per control.
typedef Vector<S32> PollState;

// Pairs one SDL hat value with its angle; right-up, for example, is 4500, which is 45 degrees.
struct HatPosition {
    U8 sdlHat;
    U32 hundredths; // of a degree, clockwise from up
};

const HatPosition kHatPositions[] = {
    {SDL_HAT_UP, 0},       {SDL_HAT_RIGHTUP, 4500},
    {SDL_HAT_RIGHT, 9000}, {SDL_HAT_RIGHTDOWN, 13500},
    {SDL_HAT_DOWN, 18000}, {SDL_HAT_LEFTDOWN, 22500},
    {SDL_HAT_LEFT, 27000}, {SDL_HAT_LEFTUP, 31500},
};

// Values not in the table, the centred hat among them, come back as HatCentred.
U32 hatHundredths(U8 hat) {
    for (const HatPosition& position : kHatPositions) {
        if (position.sdlHat == hat) {
            return position.hundredths;
        }
    }
    return InputDevice::HatCentred;
}

// Axes first (X, Y, Z, Rx, Ry, Rz, then sliders), then buttons, then hat switches. Buttons
// and hats report changes from the previous poll; axes report on every poll.
class SdlJoystickDevice : public InputDevice {
public:
    // Takes ownership of an open joystick, which the destructor closes. The controls of each kind
    // are added in SDL's index order, and readState() relies on that to match controls to SDL
    // indices by counting.
    SdlJoystickDevice(U8 instance, SDL_Joystick* joystick)
        : InputDevice(InputEvent::JoystickDevice, instance, "joystick%u"), mJoystick(joystick) {
        addAxes(U32(SDL_JoystickNumAxes(joystick)));
        for (S32 button = 0; button < SDL_JoystickNumButtons(joystick); ++button) {
            Control control;
            control.objType = InputEvent::ButtonObject;
            control.objInst = U16(InputEvent::Button0 + button);
            mControls.pushBack(control);
        }
        for (S32 hat = 0; hat < SDL_JoystickNumHats(joystick); ++hat) {
            Control control;
            control.objType = InputEvent::HatObject;
            control.objInst = U16(hat);
            mControls.pushBack(control);
        }
    }

    ~SdlJoystickDevice() override { SDL_JoystickClose(mJoystick); }

    // Acquiring needs nothing from SDL and always succeeds. Dropping the previous poll on a fresh
    // acquisition keeps changes made while unacquired from being reported as new events.
    bool acquire() override {
        if (!mAcquired) {
            mHasPrevious = false;
        }
        mAcquired = true;
        return true;
    }

    void unacquire() override { mAcquired = false; }

    // Polling is explicit because joystick events are switched off in SdlInputManager::enable();
    // without SDL_JoystickUpdate() the values read would not be refreshed here.
    void process() override {
        if (!mAcquired) {
            return;
        }
        SDL_JoystickUpdate();
        PollState current;
        readState(current);
        for (U32 i = 0; i < mControls.size(); ++i) {
            // On the first poll after an acquisition there is nothing to compare with, so null is
            // passed: axes are still reported, while buttons and hats are only recorded. Index i
            // is valid in all three lists because readState() adds one value per control.
            reportControl(mControls[i], current[i], mHasPrevious ? &mPrevious[i] : nullptr);
        }
        mPrevious = current;
        mHasPrevious = true;
    }

    U32 axisCount() const override { return mAxisCount; }

private:
    // Axis 1 becomes XAxis + 1 with instance 0, while axis 7 becomes a slider with instance 7 - 6
    // = 1. The range is SDL's signed 16-bit range, -32768 to 32767.
    void addAxes(U32 count) {
        mAxisCount = count;
        for (U32 axis = 0; axis < count; ++axis) {
            Control control;
            const bool slider = axis >= FirstSliderAxis;
            control.objType = slider ? U16(InputEvent::Slider) : U16(InputEvent::XAxis + axis);
            control.objInst = U16(slider ? axis - FirstSliderAxis : 0);
            control.rangeMin = SDL_JOYSTICK_AXIS_MIN;
            control.rangeMax = SDL_JOYSTICK_AXIS_MAX;
            mControls.pushBack(control);
        }
    }

    // Appends to state, so the caller must pass it empty. Each kind has its own counter, since SDL
    // numbers axes, buttons and hats separately, each from 0.
    void readState(PollState& state) const {
        S32 axis = 0;
        S32 button = 0;
        S32 hat = 0;
        for (const Control& control : mControls) {
            if (control.objType == InputEvent::ButtonObject) {
                state.pushBack(SDL_JoystickGetButton(mJoystick, button++));
            } else if (control.objType == InputEvent::HatObject) {
                state.pushBack(S32(hatHundredths(SDL_JoystickGetHat(mJoystick, hat++))));
            } else {
                state.pushBack(SDL_JoystickGetAxis(mJoystick, axis++));
            }
        }
    }

    // A null previous means no earlier poll exists.
    void reportControl(const Control& control, S32 value, const S32* previous) const {
        if (control.objType == InputEvent::ButtonObject) {
            if (previous && *previous != value) {
                queueButton(control, value != 0);
            }
        } else if (control.objType == InputEvent::HatObject) {
            if (previous) {
                // Both positions are handed over without comparing them here. They were stored as
                // S32 to share the poll list with the other controls and are turned back to U32.
                queueHatChange(control, U32(*previous), U32(value));
            }
        } else {
            queueAxis(control, value);
        }
    }

    // Owned by this device, and must be closed before the joystick subsystem is shut down.
    SDL_Joystick* mJoystick;
    U32 mAxisCount = 0;
    PollState mPrevious;
    bool mHasPrevious = false;
};

// ---- The manager --------------------------------------------------------------------------

class SdlInputManager : public InputManager {
public:
    ~SdlInputManager() override { disable(); }

    // Starts from a clean state by disabling first, so enabling twice rebuilds the device list.
    // When the subsystem cannot start, the manager stays disabled with no devices. A missing video
    // device only leaves out the mouse.
    bool enable() override {
        disable();
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            Con::logWarning("SdlInputManager::enable: no joystick system: %s", SDL_GetError());
            return false;
        }
        SDL_JoystickEventState(SDL_IGNORE); // polled, not queued
        if (hasVideoDevice()) {
            mDevices.pushBack(std::unique_ptr<InputDevice>(new SdlMouseDevice(0)));
        }
        enumerateJoysticks();
        mEnabled = true;
        return true;
    }

    void disable() override {
        if (!mEnabled) {
            return;
        }
        // OtherDevice matches every device, so the mouse leaves relative mode first. Clearing the
        // list then closes the joysticks, which has to happen while the SDL subsystem is still
        // running.
        unacquire(InputEvent::OtherDevice);
        mDevices.clear();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        mEnabled = false;
        mouseActive = false;
        joystickActive = false;
    }

    void process() override {
        for (const std::unique_ptr<InputDevice>& device : mDevices) {
            device->process();
        }
    }

    // Every device of the type (OtherDevice: of every type); true when any was acquired.
    bool acquire(U8 deviceType) {
        bool any = false;
        for (const std::unique_ptr<InputDevice>& device : mDevices) {
            if (deviceType == InputEvent::OtherDevice || device->deviceType() == deviceType) {
                // The call stands before the "or" on purpose: with any first, short-circuiting
                // would skip every device after the first success.
                any = device->acquire() || any;
            }
        }
        return any;
    }

    void unacquire(U8 deviceType) {
        for (const std::unique_ptr<InputDevice>& device : mDevices) {
            if (deviceType == InputEvent::OtherDevice || device->deviceType() == deviceType) {
                device->unacquire();
            }
        }
    }

    // The pointer is borrowed from the list and is valid only until the manager is disabled.
    const InputDevice* findDevice(U8 deviceType, U32 instance) const {
        for (const std::unique_ptr<InputDevice>& device : mDevices) {
            if (device->deviceType() == deviceType && device->deviceInst() == instance) {
                return device.get();
            }
        }
        return nullptr;
    }

    bool isEnabled() const { return mEnabled; }
    bool joystickDetected() const { return mJoystickDetected; }

    // Whether the type was acquired at the last attempt; set by the functions outside the class,
    // not by acquire() or unacquire(), so callers must keep it in step.
    bool mouseActive = false;
    bool joystickActive = false;

private:
    void enumerateJoysticks() {
        // Advances only for joysticks that open, so instance numbers have no gaps: if SDL index 0
        // fails and index 1 opens, the latter is joystick0.
        U8 instance = 0;
        mJoystickDetected = false;
        for (S32 index = 0; index < SDL_NumJoysticks(); ++index) {
            SDL_Joystick* joystick = SDL_JoystickOpen(index);
            if (!joystick) {
                Con::logInfo("  CreateDevice failed for the joystick%u input device!",
                             U32(instance));
                continue;
            }
            mDevices.pushBack(
                std::unique_ptr<InputDevice>(new SdlJoystickDevice(instance++, joystick)));
            mJoystickDetected = true;
        }
    }

    Vector<std::unique_ptr<InputDevice>> mDevices;
    bool mEnabled = false;
    bool mJoystickDetected = false;
};

// Shared by all the functions below. The two enabled flags are the script's wishes and survive
// deactivation and even a new manager; whether a device is really held is kept in the manager's
// active flags.
struct InputState {
    std::unique_ptr<SdlInputManager> manager;
    bool inputActive = false;
    bool mouseEnabled = false;
    bool joystickEnabled = false;
};

InputState gDevices;

// The common gate: null both when no manager exists and when it is disabled.
SdlInputManager* enabledManager() {
    SdlInputManager* manager = gDevices.manager.get();
    return manager && manager->isEnabled() ? manager : nullptr;
}

// Acquires a device type when the manager is enabled, input is active and the switch is on.
bool acquireIfActive(U8 deviceType, bool enabled) {
    SdlInputManager* manager = enabledManager();
    // The acquisition comes last, so no device is touched unless the other conditions hold.
    return manager && gDevices.inputActive && enabled && manager->acquire(deviceType);
}

const char* enabledWord(bool on) {
    return on ? "en" : "dis";
}

const char* activeWord(bool on) {
    return on ? "" : "in";
}

} // namespace

// The new manager starts disabled, so input stays off until enableInputManager() is called.
void initInput() {
    shutdownInput();
    gDevices.inputActive = false;
    gDevices.manager.reset(new SdlInputManager);
    buildKeyboardLayoutTable();
}

void shutdownInput() {
    // Destroying the manager disables it, which releases and closes its devices.
    gDevices.manager.reset();
    gDevices.inputActive = false;
}

void enableInputManager() {
    if (gDevices.manager && !gDevices.manager->isEnabled()) {
        gDevices.manager->enable();
    }
}

void disableInputManager() {
    if (SdlInputManager* manager = enabledManager()) {
        manager->disable();
        // Cleared along with the devices; left set, it would make activateInput() return early
        // after the manager is enabled again.
        gDevices.inputActive = false;
    }
}

void activateInput() {
    // Runs ahead of the checks, so the modifiers are reset even when activation goes no further.
    setModifierState(0);
    SdlInputManager* manager = enabledManager();
    if (!Con::getVariableBool("$enableDirectInput", false) || !manager || gDevices.inputActive) {
        return;
    }
    // Must be set before the acquisitions, since acquireIfActive() refuses while it is false.
    gDevices.inputActive = true;
    if (isMainWindowFullScreen()) {
        manager->mouseActive = acquireIfActive(InputEvent::MouseDevice, gDevices.mouseEnabled);
    } else {
        // In a window the mouse is left unacquired, though mouseEnabled keeps its value for a
        // later full screen activation.
        manager->unacquire(InputEvent::MouseDevice);
        manager->mouseActive = false;
    }
    manager->joystickActive = acquireIfActive(InputEvent::JoystickDevice, gDevices.joystickEnabled);
}

// Releases the devices but leaves the script switches alone, so the next activateInput() can take
// them back.
void deactivateInput() {
    SdlInputManager* manager = enabledManager();
    if (!manager || !gDevices.inputActive) {
        return;
    }
    manager->unacquire(InputEvent::MouseDevice);
    manager->unacquire(InputEvent::JoystickDevice);
    manager->mouseActive = false;
    manager->joystickActive = false;
    gDevices.inputActive = false;
}

void processInput() {
    SdlInputManager* manager = enabledManager();
    if (manager && gDevices.inputActive) {
        manager->process();
    }
}

bool isInputEnabled() {
    return enabledManager() != nullptr;
}

bool isInputActive() {
    return gDevices.inputActive;
}

bool inputDevicesOwnMouse() {
    SdlInputManager* manager = enabledManager();
    return manager && gDevices.inputActive && manager->mouseActive;
}

// ---- Script functions ---------------------------------------------------------------------

ConsoleFunction(activateKeyboard, bool, 1, 1, "") {
    return false; // keys come from the window
}

ConsoleFunction(deactivateKeyboard, void, 1, 1, "") {}

// While input is inactive this only sets the switch and returns true; the device is tried at the
// next activation. While active it is acquired at once, and a failure turns the switch off again.
ConsoleFunction(enableMouse, bool, 1, 1, "") {
    SdlInputManager* manager = enabledManager();
    if (!manager) {
        return false;
    }
    if (gDevices.mouseEnabled && manager->mouseActive) {
        return true;
    }
    gDevices.mouseEnabled = true;
    if (gDevices.inputActive) {
        manager->mouseActive = acquireIfActive(InputEvent::MouseDevice, true);
        gDevices.mouseEnabled = manager->mouseActive;
    }
    if (gDevices.mouseEnabled) {
        Con::logInfo("DirectInput mouse enabled.");
    } else {
        Con::logWarning("DirectInput mouse failed to enable!");
    }
    return gDevices.mouseEnabled;
}

ConsoleFunction(disableMouse, void, 1, 1, "") {
    SdlInputManager* manager = enabledManager();
    if (!manager || !gDevices.mouseEnabled) {
        return;
    }
    manager->unacquire(InputEvent::MouseDevice);
    manager->mouseActive = false;
    gDevices.mouseEnabled = false;
    Con::logInfo("DirectInput mouse disabled.");
}

// Follows the same steps as enableMouse. As a joystick device never refuses acquisition, failure
// while input is active means that none was found.
ConsoleFunction(enableJoystick, bool, 1, 1, "") {
    SdlInputManager* manager = enabledManager();
    if (!manager) {
        return false;
    }
    if (gDevices.joystickEnabled && manager->joystickActive) {
        return true;
    }
    gDevices.joystickEnabled = true;
    if (gDevices.inputActive) {
        manager->joystickActive = acquireIfActive(InputEvent::JoystickDevice, true);
        gDevices.joystickEnabled = manager->joystickActive;
    }
    if (gDevices.joystickEnabled) {
        Con::logInfo("DirectInput joystick enabled.");
    } else {
        Con::logWarning("DirectInput joystick failed to enable!");
    }
    return gDevices.joystickEnabled;
}

ConsoleFunction(disableJoystick, void, 1, 1, "") {
    SdlInputManager* manager = enabledManager();
    if (!manager || !gDevices.joystickEnabled) {
        return;
    }
    manager->unacquire(InputEvent::JoystickDevice);
    manager->joystickActive = false;
    gDevices.joystickEnabled = false;
    Con::logInfo("DirectInput joystick disabled.");
}

ConsoleFunction(echoInputState, void, 1, 1, "") {
    SdlInputManager* manager = enabledManager();
    if (!manager) {
        Con::logInfo("DirectInput is not enabled.");
        return;
    }
    Con::logInfo("DirectInput is enabled %s.",
                 gDevices.inputActive ? "and active" : "but inactive");
    // Fixed words, as the keyboard is not one of the manager's devices.
    Con::logInfo("- Keyboard is %sabled and %sactive.", enabledWord(true), activeWord(false));
    Con::logInfo("- Mouse is %sabled and %sactive.", enabledWord(gDevices.mouseEnabled),
                 activeWord(manager->mouseActive));
    Con::logInfo("- Joystick is %sabled and %sactive.", enabledWord(gDevices.joystickEnabled),
                 activeWord(manager->joystickActive));
}

ConsoleFunction(isJoystickDetected, bool, 1, 1, "") {
    SdlInputManager* manager = enabledManager();
    return manager && manager->joystickDetected();
}

// Returns the axis count followed by a tab and a letter for each control that has one; an unknown
// instance or a disabled manager gives an empty string.
ConsoleFunction(getJoystickAxes, const char*, 2, 2, "") {
    SdlInputManager* manager = enabledManager();
    const InputDevice* device =
        manager ? manager->findDevice(InputEvent::JoystickDevice, U32(stringToInt(argv[1])))
                : nullptr;
    if (!device) {
        return "";
    }
    char* text = Con::allocReturnString(AxesTextSize);
    formatBuffer(text, AxesTextSize, "%u", device->axisCount());
    for (const InputDevice::Control& control : device->controls()) {
        const char letter = InputDevice::axisLetter(control.objType);
        const U32 length = stringLength(text);
        // Three more bytes are needed: tab, letter and terminator. At length 253 they just fit in
        // 256; beyond that, letters are dropped.
        if (letter && length + 3 <= AxesTextSize) {
            text[length] = '\t';
            text[length + 1] = letter;
            text[length + 2] = '\0';
        }
    }
    return text;
}
