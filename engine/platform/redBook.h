// CD audio (Red Book): the device-independent drive interface, the process-wide list of
// drives in drive order, the current drive and the last error text, and the "redbook*"
// script functions over them. Every failure answers false (or 0 or an empty text) and leaves
// its reason in the last error text; nothing is logged.
//
// This platform has no CD audio layer: installRedBookDevices finds no drive, so the script
// functions answer as on a machine without one.
#pragma once

#include "platform/types.h"

class RedBookDevice {
public:
    // The notification code of a play that reached its end.
    static constexpr U32 NotifySuccessful = 1;
    // The volume value range of a drive's volume control.
    static constexpr U32 MaxVolumeValue = 65535;

    RedBookDevice() = default;
    RedBookDevice(const RedBookDevice&) = delete;
    RedBookDevice& operator=(const RedBookDevice&) = delete;

    // ---- Virtual operations, in their fixed order ----
    virtual ~RedBookDevice();
    virtual bool open() = 0;
    virtual bool close() = 0;
    // Track 0 is the first.
    virtual bool play(U32 track) = 0;
    virtual bool stop() = 0;
    virtual bool getTrackCount(U32* count) = 0;
    // 0 to 1.
    virtual bool getVolume(F32* volume) = 0;
    virtual bool setVolume(F32 volume) = 0;

    bool isAcquired() const { return mAcquired; }
    // The drive's root path.
    const char* deviceName() const { return mDeviceName ? mDeviceName : ""; }
    void setDeviceName(const char* name);
    // The platform's id of the open drive, which its play notifications name.
    U32 notifyId() const { return mNotifyId; }

    // A volume of 0..1 as a control value: times 65536, truncated, limited to 0..65535.
    static U32 volumeToValue(F32 volume);
    // The low 16 bits of a control value as a volume of 0..1.
    static F32 valueToVolume(U32 value);

protected:
    bool mAcquired = false;
    U32 mNotifyId = 0;

private:
    char* mDeviceName = nullptr;
};

namespace RedBook {

// The last error text, empty after every successful operation. Null or a text of 1024
// characters or more leaves "Invalid error string passed" instead.
void setLastError(const char* text);
const char* getLastError();

// Appends a drive to the list, which owns it from then on.
void addDevice(RedBookDevice* device);
U32 getDeviceCount();
RedBookDevice* getDevice(U32 index);
RedBookDevice* getCurrentDevice();

// Opens the drive of that name (compared without regard to case), closing the current one
// first; null: "Invalid device name"; no such drive: "Failed to find device".
bool openDevice(const char* name);
// Closes the current drive; none: "No device is currently open".
bool closeDevice();

} // namespace RedBook

// Platform start: one device per CD drive of the machine.
void installRedBookDevices();
// Shutdown: closes the current drive and destroys every device.
void destroyRedBookDevices();
// A play notification: a successful one for the current drive calls the script function
// "RedBookCallback" with "PlayFinished".
void onRedBookNotify(U32 code, U32 notifyId);
