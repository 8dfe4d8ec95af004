// The input-device manager and its devices: the mouse (read directly only while the display
// runs full screen) and the joysticks and game pads SDL finds. The manager lives from platform
// start to platform shutdown, across the whole life of the object model, so it and its devices
// are plain objects rather than members of the object tree.
#pragma once

#include "core/vector.h"
#include "platform/inputEvent.h"
#include "platform/types.h"

#include <memory>

class InputDevice {
public:
    // One control of a device; the range is absent when both ends are equal.
    struct Control {
        U16 objType = InputEvent::OtherObject;
        U16 objInst = 0;
        S32 rangeMin = 0;
        S32 rangeMax = 0;
    };

    // A hat switch centred, as hundredths of a degree hold it in their low 16 bits.
    static constexpr U32 HatCentred = 0xFFFF;

    InputDevice(U8 deviceType, U8 deviceInst, const char* nameFormat);
    virtual ~InputDevice() = default;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    virtual bool acquire() = 0;
    virtual void unacquire() = 0;
    // Reads the device once per platform step while acquired and queues its events.
    virtual void process() = 0;
    virtual U32 axisCount() const = 0;

    U8 deviceType() const { return mDeviceType; }
    U8 deviceInst() const { return mDeviceInst; }
    const char* name() const { return mName; }
    bool isAcquired() const { return mAcquired; }
    const Vector<Control>& controls() const { return mControls; }

    // The position scaled to -1..1 over the range; false, leaving the raw value, when the
    // range is absent. Wide arithmetic: the ends may be anywhere in the S32 range.
    static bool scaleAxisValue(S32 value, S32 rangeMin, S32 rangeMax, F32& scaled);
    // 0 up, 1 right, 2 down, 3 left; -1 when centred. value is in hundredths of a degree.
    static S32 hatDirection(U32 value);
    // The direction's code: upov, rpov, dpov, lpov for the first hat, the second hat's
    // codes for every further one.
    static U16 hatDirectionCode(S32 direction, U32 hatIndex);
    // The letter of an axis kind in joystick axis lists (X, Y, Z, R, U, V, S).
    static char axisLetter(U16 objType);

protected:
    void queueEvent(const Control& control, U8 action, F32 value) const;
    // Make (value 1) or break (value 0) of a button.
    void queueButton(const Control& control, bool down) const;
    // The break of the old direction and the make of the new one, as far as each is not
    // centred, when the direction changed.
    void queueHatChange(const Control& control, U32 previous, U32 current) const;
    void queueAxis(const Control& control, S32 value) const;

    U8 mDeviceType;
    U8 mDeviceInst;
    char mName[32];
    bool mAcquired = false;
    Vector<Control> mControls;
};

class InputManager {
public:
    virtual ~InputManager() = default;
    virtual bool enable() = 0;
    virtual void disable() = 0;
    virtual void process() = 0;
};
