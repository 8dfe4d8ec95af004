// What every input device shares: its name, and turning control values into input events.
#include "platformLinux/inputDevice.h"

#include "platform/platformInput.h"
#include "platform/platformString.h"

namespace {

// Turns raw control values into queued input events. The queue methods compare or scale a value
// and pass it to queueEvent, which stamps it with the device's type and instance and the current
// modifiers. Buttons and hats become makes and breaks, axes become moves. The conversion helpers
// are static and keep no state.
constexpr U32 HatValueMask = 0xFFFF;
constexpr U32 HundredthsPerQuarter = 9000;
constexpr U32 HatRoundingOffset = 31500;

const U16 kHatCodes[4] = {InputEvent::UPov, InputEvent::RPov, InputEvent::DPov, InputEvent::LPov};

struct AxisLetter {
    U16 objType;
    char letter;
};

const AxisLetter kAxisLetters[] = {
    {InputEvent::XAxis, 'X'},  {InputEvent::YAxis, 'Y'},  {InputEvent::ZAxis, 'Z'},
    {InputEvent::RXAxis, 'R'}, {InputEvent::RYAxis, 'U'}, {InputEvent::RZAxis, 'V'},
    {InputEvent::Slider, 'S'},
};

} // namespace

InputDevice::InputDevice(U8 deviceType, U8 deviceInst, const char* nameFormat)
    : mDeviceType(deviceType), mDeviceInst(deviceInst) {
    formatBuffer(mName, sizeof(mName), nameFormat, U32(deviceInst));
}

bool InputDevice::scaleAxisValue(S32 value, S32 rangeMin, S32 rangeMax, F32& scaled) {
    if (rangeMin == rangeMax) {
        return false;
    }
    // Twice the distance from the middle over the full width, in F64 so that wide ranges cannot
    // overflow: 150 in 0..200 gives 100 / 200 = 0.5.
    const F64 twice = 2.0 * F64(value) - F64(rangeMin) - F64(rangeMax);
    scaled = F32(twice / (F64(rangeMax) - F64(rangeMin)));
    return true;
}

S32 InputDevice::hatDirection(U32 value) {
    if ((value & HatValueMask) == HatCentred) {
        return -1;
    }
    // Each direction covers the quarter centred on it: 4499 gives 3 + 1 = 4, so 0 (up), and 4500
    // gives 4 + 1 = 5, so 1 (right).
    return S32(((value & HatValueMask) + HatRoundingOffset) / HundredthsPerQuarter + 1) % 4;
}

U16 InputDevice::hatDirectionCode(S32 direction, U32 hatIndex) {
    // The mask keeps the index inside the table but turns -1 into 3, so callers must sort out a
    // centred hat first.
    const U16 code = kHatCodes[direction & 3];
    return hatIndex == 0 ? code : U16(code + InputEvent::SecondHatOffset);
}

char InputDevice::axisLetter(U16 objType) {
    for (const AxisLetter& row : kAxisLetters) {
        if (row.objType == objType) {
            return row.letter;
        }
    }
    return 0;
}

void InputDevice::queueEvent(const Control& control, U8 action, F32 value) const {
    InputEvent event;
    event.deviceType = mDeviceType;
    event.deviceInst = mDeviceInst;
    event.objType = control.objType;
    event.objInst = control.objInst;
    event.action = action;
    event.modifier = currentModifiers();
    event.fValue = value;
    queueInputEvent(event);
}

void InputDevice::queueButton(const Control& control, bool down) const {
    queueEvent(control, down ? InputEvent::Make : InputEvent::Break, down ? 1.0f : 0.0f);
}

void InputDevice::queueHatChange(const Control& control, U32 previous, U32 current) const {
    const S32 before = hatDirection(previous);
    const S32 after = hatDirection(current);
    if (before == after) {
        return;
    }
    Control direction = control;
    // The old direction is released before the new one is pressed; from a centred hat only the
    // make is sent.
    if (before >= 0) {
        direction.objInst = hatDirectionCode(before, control.objInst);
        queueEvent(direction, InputEvent::Break, 0.0f);
    }
    if (after >= 0) {
        direction.objInst = hatDirectionCode(after, control.objInst);
        queueEvent(direction, InputEvent::Make, 1.0f);
    }
}

void InputDevice::queueAxis(const Control& control, S32 value) const {
    // Preset to the raw value, because scaleAxisValue leaves it untouched when the range is
    // absent.
    F32 scaled = F32(value);
    if (mDeviceType != InputEvent::MouseDevice) {
        scaleAxisValue(value, control.rangeMin, control.rangeMax, scaled);
    }
    queueEvent(control, InputEvent::Move, scaled);
}
