// GuiInputCtrl's wake and sleep and the raw input it reports as "onInputEvent".
#include "gui/guiInputCtrl.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "platform/inputEvent.h"
#include "platform/platformMemory.h"
#include "sim/actionMap.h"

// Takes the mouse and first responder on waking, gives both back on sleeping, and in between turns
// raw input events into script calls of "onInputEvent". The last script argument is "1" for a
// press and "0" for the release of a modifier key.
IMPLEMENT_CONOBJECT(GuiInputCtrl);

namespace {

// Relies on the modifier key codes lying in one unbroken run from KeyLControl to KeyRShift.
bool isModifierKey(U16 code) {
    return code >= InputEvent::KeyLControl && code <= InputEvent::KeyRShift;
}

} // namespace

bool GuiInputCtrl::onWake() {
    // The fallback profile has to be in place before the parent wakes, since the parent's onWake
    // runs with whatever profile is set.
    if (!getProfile()) {
        if (auto* profile =
                dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiInputCtrlProfile"))) {
            setProfile(profile);
        }
    }
    if (!Parent::onWake()) {
        return false;
    }
    captureMouse();
    becomeFirstResponder(false);
    return true;
}

void GuiInputCtrl::onSleep() {
    Parent::onSleep();
    releaseMouse();
    releaseFirstResponder(false);
}

bool GuiInputCtrl::onInputEvent(const InputEvent& event) {
    const bool key = event.objType == InputEvent::KeyObject;
    // A modifier going down is not a press, so it can still become part of a combination; it is
    // reported by itself on release.
    const bool press = event.action == InputEvent::Make &&
                       (event.objType == InputEvent::ButtonObject ||
                        event.objType == InputEvent::HatObject ||
                        (key && !isModifierKey(event.objInst)));
    if (press) {
        char device[ActionMap::DeviceNameSize];
        if (!ActionMap::getDeviceName(event.deviceType, event.deviceInst, device)) {
            return false;
        }
        char* input = ActionMap::getEventKeyText(event);
        Con::executeObjectMethod(this, 4, "onInputEvent", device, input, "1");
        // The key text belongs to this method and must live until the script call has returned.
        memoryFree(input);
        return true;
    }
    if (event.action == InputEvent::Break && key && isModifierKey(event.objInst)) {
        char name[ActionMap::KeyNameSize];
        if (ActionMap::getKeyString(event.objInst, name)) {
            Con::executeObjectMethod(this, 4, "onInputEvent", "keyboard", name, "0");
            return true;
        }
    }
    return false;
}
