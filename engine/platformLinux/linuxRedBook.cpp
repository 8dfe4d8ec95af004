// CD audio: the drive list, the current drive, the last error text and the script
// functions. This platform has no CD audio layer, so no drive is ever installed.
#include "platform/redBook.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "core/vector.h"
#include "platform/platformString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Keeps the registered drives, the current one and the last error text in one shared state, and
// offers them to scripts. openDevice picks a drive by name and makes it current; the script
// functions that act on a drive get it from requireCurrent, which records an error and returns
// null when there is none. Scripts then see false or 0 and can fetch the text with
// redbookGetLastError.
constexpr size_t ErrorTextSize = 1024;

struct RedBookState {
    // Owns the drives; current merely points at one of them and must be cleared before they are
    // deleted.
    Vector<std::unique_ptr<RedBookDevice>> devices;
    RedBookDevice* current = nullptr;
    char lastError[ErrorTextSize] = {};
};

RedBookState& state() {
    static RedBookState redBook;
    return redBook;
}

// The current drive, or false with "No device is currently open".
RedBookDevice* requireCurrent() {
    RedBookDevice* device = state().current;
    if (!device) {
        RedBook::setLastError("No device is currently open");
    }
    return device;
}

} // namespace

RedBookDevice::~RedBookDevice() {
    delete[] mDeviceName;
}

// Stores a private copy, or null for a null name. The old copy is freed first, so name must not
// point into it.
void RedBookDevice::setDeviceName(const char* name) {
    delete[] mDeviceName;
    mDeviceName = nullptr;
    if (name) {
        const size_t length = std::strlen(name);
        mDeviceName = new char[length + 1];
        std::memcpy(mDeviceName, name, length + 1);
    }
}

// Negative volumes give 0: a wrapped unsigned comparison would turn them into full volume.
U32 RedBookDevice::volumeToValue(F32 volume) {
    // Phrased as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(volume > 0.0f)) {
        return 0;
    }
    // 0.5 scales to 32768. Large results are capped before the cast, because converting a float
    // too big for U32 is undefined.
    const F32 scaled = volume * 65536.0f;
    return scaled >= F32(MaxVolumeValue) ? MaxVolumeValue : U32(scaled);
}

F32 RedBookDevice::valueToVolume(U32 value) {
    // Only the low 16 bits count, so 0x18000 reads the same as 0x8000.
    return F32(value & 0xFFFF) / F32(MaxVolumeValue);
}

namespace RedBook {

void setLastError(const char* text) {
    // The terminator needs a place too, so the longest text kept is 1023 characters; a longer one
    // is replaced, not cut.
    if (!text || std::strlen(text) >= ErrorTextSize) {
        text = "Invalid error string passed";
    }
    std::strcpy(state().lastError, text);
}

const char* getLastError() {
    return state().lastError;
}

// Takes ownership, so device must come from new and must not be deleted by the caller.
void addDevice(RedBookDevice* device) {
    if (device) {
        state().devices.pushBack(std::unique_ptr<RedBookDevice>(device));
    }
}

U32 getDeviceCount() {
    return state().devices.size();
}

RedBookDevice* getDevice(U32 index) {
    return index < state().devices.size() ? state().devices[index].get() : nullptr;
}

RedBookDevice* getCurrentDevice() {
    return state().current;
}

bool openDevice(const char* name) {
    if (!name) {
        setLastError("Invalid device name");
        return false;
    }
    for (const std::unique_ptr<RedBookDevice>& device : state().devices) {
        // Letter case is ignored, and of several drives with the same name the one added first
        // wins.
        if (stringCompareNoCase(device->deviceName(), name) == 0) {
            closeDevice(); // with none open, only the error text changes
            // Selected before it is opened, so the drive stays current even when open fails.
            state().current = device.get();
            return device->open();
        }
    }
    setLastError("Failed to find device");
    return false;
}

// Closing does not deselect: the drive remains current until openDevice picks another or
// destroyRedBookDevices clears it.
bool closeDevice() {
    RedBookDevice* device = requireCurrent();
    return device && device->close();
}

} // namespace RedBook

void installRedBookDevices() {}

void destroyRedBookDevices() {
    // The drive is closed while it still exists, and the pointer is cleared before the list
    // deletes what it points at.
    RedBook::closeDevice();
    state().current = nullptr;
    state().devices.clear();
}

void onRedBookNotify(U32 code, U32 notifyId) {
    RedBookDevice* device = state().current;
    // The id must match the current drive's, so a late notice carrying another id does not tell
    // scripts that the present track has finished.
    if (code == RedBookDevice::NotifySuccessful && device && device->isAcquired() &&
        device->notifyId() == notifyId) {
        Con::executeFunction(2, "RedBookCallback", "PlayFinished");
    }
}

ConsoleFunction(redbookOpen, bool, 1, 2, "([device])") {
    // argc counts the function name, so 1 means no argument and the first drive is chosen.
    if (argc == 1) {
        RedBookDevice* first = RedBook::getDevice(0);
        return RedBook::openDevice(first ? first->deviceName() : "");
    }
    return RedBook::openDevice(argv[1]);
}

ConsoleFunction(redbookClose, bool, 1, 1, "()") {
    return RedBook::closeDevice();
}

ConsoleFunction(redbookPlay, bool, 2, 2, "(track)") {
    RedBookDevice* device = requireCurrent();
    return device && device->play(U32(std::strtoul(argv[1], nullptr, 10)));
}

ConsoleFunction(redbookStop, bool, 1, 1, "()") {
    RedBookDevice* device = requireCurrent();
    return device && device->stop();
}

ConsoleFunction(redbookGetTrackCount, S32, 1, 1, "()") {
    RedBookDevice* device = requireCurrent();
    U32 count = 0;
    // 0 can mean no current drive or a failed query as well as no tracks.
    return device && device->getTrackCount(&count) ? S32(count) : 0;
}

ConsoleFunction(redbookGetVolume, F32, 1, 1, "()") {
    RedBookDevice* device = requireCurrent();
    F32 volume = 0.0f;
    return device && device->getVolume(&volume) ? volume : 0.0f;
}

ConsoleFunction(redbookSetVolume, bool, 2, 2, "(volume)") {
    RedBookDevice* device = requireCurrent();
    return device && device->setVolume(F32(std::atof(argv[1])));
}

ConsoleFunction(redbookGetDeviceCount, S32, 1, 1, "()") {
    return S32(RedBook::getDeviceCount());
}

ConsoleFunction(redbookGetDeviceName, const char*, 2, 2, "(index)") {
    const S32 index = std::atoi(argv[1]);
    // Negative numbers are refused before the unsigned cast, and getDevice checks the upper end.
    // Text that is not a number parses as 0 and so names the first drive.
    RedBookDevice* device = index >= 0 ? RedBook::getDevice(U32(index)) : nullptr;
    if (!device) {
        RedBook::setLastError("Invalid device index");
        return "";
    }
    // The drive's own buffer, valid only until it is renamed or destroyed.
    return device->deviceName();
}

ConsoleFunction(redbookGetLastError, const char*, 1, 1, "()") {
    return RedBook::getLastError();
}
