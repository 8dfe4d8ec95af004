// The display layer: the device list, selection by the video preferences, activation loss
// and gain, gamma correction and the window-size toggle.
#include "platform/platformVideo.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "core/vector.h"
#include "platform/gameInterface.h"
#include "platform/platformString.h"
#include "platform/platformWindow.h"

#include <cstring>
#include <memory>

namespace {

// Keeps the installed display devices and the current one, and forwards mode changes, frames and
// gamma to it. Everything works on the shared gVideo: devices enter through addDevice,
// selectDevice shuts down the old one, applies the preferences and activates the new one, and
// destroyDevices ends it all. The resolution and full-screen flag are records set through
// setCurrentResolution and setFullScreen; the mode functions here do not write them. Losing and
// regaining activation shuts down and reactivates the device in full screen only.
const char* const OpenGLName = "OpenGL";
const char* const D3DName = "D3D";

struct VideoState {
    // The list owns the devices; current only points into it, so it must be cleared before its
    // device is erased.
    Vector<std::unique_ptr<DisplayDevice>> devices;
    DisplayDevice* current = nullptr;
    bool fullScreen = false;
    Resolution currentResolution;
    bool inDeviceCall = false;
    bool texturesSuspended = false;
    // 0.5 minus the clamped setting, so it lies between -0.5 and 0.5, and 0 leaves the hardware
    // gamma as it was read.
    F32 gammaCorrection = 0.0f;
    bool gammaRead = false; // the hardware gamma has been read into gammaBase
    F32 gammaBase = -1.0f;
};

VideoState gVideo;

// Every call into a device's activation, shutdown and mode changes runs inside one, so the
// activation messages those calls cause are ignored.
class DeviceCall {
public:
    DeviceCall() { gVideo.inDeviceCall = true; }
    // The flag is cleared, not restored to its earlier value, so these guards must not be nested:
    // the inner one would end the protection of the outer.
    ~DeviceCall() { gVideo.inDeviceCall = false; }
};

bool platformVideoIsStereo() {
    const GameInterface* application = GameInterface::existing();
    return application && application->isStereo();
}

bool isNamed(const DisplayDevice* device, const char* name) {
    return device && std::strcmp(device->name(), name) == 0;
}

// The numbers of "$UserPref::Video::resolution" over the given ones; missing ones stay.
void readUserResolution(U32& width, U32& height, U32& bpp) {
    // The scan needs signed integers, and starting from the caller's numbers is what keeps those
    // the preference leaves out.
    S32 values[3] = {S32(width), S32(height), S32(bpp)};
    scanString(Con::getVariableValue("$UserPref::Video::resolution"), "%d %d %d", &values[0],
               &values[1], &values[2]);
    width = U32(values[0]);
    height = U32(values[1]);
    bpp = U32(values[2]);
}

// Erasing deletes the device without calling its shutdownDevice. Only the first device of that
// name goes, and the loop must end there because the erase moves the later entries.
void destroyDevice(const char* name) {
    for (U32 i = 0; i < gVideo.devices.size(); ++i) {
        if (isNamed(gVideo.devices[i].get(), name)) {
            if (gVideo.current == gVideo.devices[i].get()) {
                gVideo.current = nullptr;
            }
            gVideo.devices.eraseAt(i);
            return;
        }
    }
}

// Needs a current device; the callers check for one and decide themselves whether to clear the
// pointer afterwards.
void shutdownCurrentDevice() {
    DeviceCall call;
    gVideo.current->shutdownDevice();
}

// Reads the hardware gamma once, then applies it with the correction.
void applyGamma(F32 correction) {
    if (!gVideo.current) {
        return;
    }
    if (!gVideo.gammaRead) {
        // A failed read leaves gammaRead false, so the next call tries again and no gamma is set
        // from the placeholder base.
        gVideo.gammaRead = gVideo.current->getGamma(gVideo.gammaBase);
    }
    if (gVideo.gammaRead) {
        // The correction is added to the saved base, not to the present gamma, so repeated calls
        // do not add up: base 1.0 with correction 0.2 gives 1.2 however often it is applied.
        gVideo.current->setGamma(gVideo.gammaBase + correction);
    }
}

struct Redirect {
    const char* name = nullptr; // the device the request goes to instead; null when none
    bool fullScreen = false;
};

// The allow and prefer preferences. A device that is not allowed leaves the list for the rest
// of the run; Direct3D is preferred once, on the first selection of OpenGL, unless OpenGL is
// preferred. A preference pointing at a device that was never installed is ignored, so the
// one device there is stays usable.
Redirect applyDevicePreferences(const char* name) {
    Redirect redirect;
    const bool hasOpenGL = Video::findDevice(OpenGLName) != nullptr;
    const bool hasD3D = Video::findDevice(D3DName) != nullptr;
    if (hasOpenGL && hasD3D && !Con::getVariableBool("$pref::Video::allowOpenGL", false)) {
        if (std::strcmp(name, OpenGLName) == 0) {
            // OpenGL is not erased yet: the repeated selection arrives with the name D3D and takes
            // the other branch, which removes it.
            redirect.name = D3DName;
            redirect.fullScreen = Con::getVariableBool("$pref::Video::fullScreen", false);
        } else {
            destroyDevice(OpenGLName);
        }
    } else if (hasD3D) {
        if (!Con::getVariableBool("$pref::Video::allowD3D", false)) {
            if (std::strcmp(name, D3DName) == 0) {
                redirect.name = OpenGLName;
                redirect.fullScreen = Con::getVariableBool("$pref::Video::fullScreen", true);
            } else {
                destroyDevice(D3DName);
            }
        } else if (std::strcmp(name, OpenGLName) == 0 &&
                   !Con::getVariableBool("$pref::Video::preferOpenGL", false) &&
                   !Con::getVariableBool("$pref::Video::appliedPref", false)) {
            // Set before the redirect is returned, so a later request for OpenGL reaches the last
            // branch and is honoured.
            Con::setVariableBool("$pref::Video::appliedPref", true);
            redirect.name = D3DName;
            redirect.fullScreen = Con::getVariableBool("$pref::Video::fullScreen", true);
        } else {
            Con::setVariableBool("$pref::Video::appliedPref", true);
        }
    } else {
        Con::setVariableBool("$pref::Video::appliedPref", true);
    }
    return redirect;
}

bool activate(DisplayDevice* device, U32 width, U32 height, U32 bpp, bool fullScreen) {
    Con::logInfo("Activating the %s display device...", device->name());
    gVideo.current = device;
    {
        DeviceCall call;
        if (!device->activateDevice(width, height, bpp, fullScreen)) {
            return false; // the failed device stays current
        }
    }
    // Only a change of device sets this flag. After a failed activation it stays set, so the next
    // successful one brings the textures back.
    if (gVideo.texturesSuspended) {
        resurrectTextures(false);
        gVideo.texturesSuspended = false;
    }
    applyGamma(gVideo.gammaCorrection);
    // Runs last, outside the device call, when the device is active and its textures are back.
    Con::evaluateScript("resetCanvas();", false, nullptr);
    return true;
}

} // namespace

namespace Video {

// Takes ownership of the device. Null is refused, so the result of OpenGLDevice::create can be
// passed straight in and the list holds no empty entries.
bool addDevice(DisplayDevice* device) {
    if (!device) {
        return false;
    }
    gVideo.devices.pushBack(std::unique_ptr<DisplayDevice>(device));
    return true;
}

DisplayDevice* findDevice(const char* name) {
    for (const std::unique_ptr<DisplayDevice>& device : gVideo.devices) {
        if (isNamed(device.get(), name)) {
            return device.get();
        }
    }
    return nullptr;
}

DisplayDevice* currentDevice() {
    return gVideo.current;
}

// Names are separated by single tabs, with none at the end; no devices give an empty string.
std::string getDeviceList() {
    std::string list;
    for (const std::unique_ptr<DisplayDevice>& device : gVideo.devices) {
        if (!list.empty()) {
            list += '\t';
        }
        list += device->name();
    }
    return list;
}

// Clears the records only; the device is not touched.
void reset() {
    gVideo.currentResolution = Resolution();
    gVideo.fullScreen = false;
}

// The old device is shut down once and forgotten before any redirect, so a redirected request
// neither shuts it down twice nor leaves a destroyed device current.
bool selectDevice(const char* name, U32 width, U32 height, U32 bpp, bool fullScreen) {
    // Looked up before anything is shut down, so an unknown name leaves the current device
    // running.
    DisplayDevice* device = findDevice(name);
    if (!device) {
        Con::logWarning("\"%s\" display device not found!", name);
        return false;
    }
    U32 passedWidth = width;
    U32 passedHeight = height;
    U32 passedBpp = bpp;
    if (!platformVideoIsStereo()) {
        // The user's resolution serves only a redirected request. With 800x600 asked for and "1024
        // 768 32" as the preference, a redirect activates 1024x768, while a direct activation
        // keeps 800x600.
        readUserResolution(passedWidth, passedHeight, passedBpp);
    }
    // Selecting the device that is already current skips the shutdown and activates it again.
    if (gVideo.current && gVideo.current != device) {
        Con::logInfo("Deactivating the previous display device...");
        suspendTextures(false);
        gVideo.texturesSuspended = true;
        shutdownCurrentDevice();
        gVideo.current = nullptr;
    }
    // This erases only a device other than the one asked for, so the device pointer is still valid
    // when no redirect comes back.
    const Redirect redirect = applyDevicePreferences(name);
    if (redirect.name) {
        return selectDevice(redirect.name, passedWidth, passedHeight, passedBpp,
                            redirect.fullScreen);
    }
    return activate(device, width, height, bpp, fullScreen);
}

bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen) {
    if (!gVideo.current || platformVideoIsStereo()) {
        return false;
    }
    DeviceCall call;
    return gVideo.current->setScreenMode(width, height, bpp, fullScreen, false, true);
}

bool setResolution(U32 width, U32 height, U32 bpp) {
    if (!gVideo.current) {
        return false;
    }
    DeviceCall call;
    // A depth of 0 means the recorded one: 1024x768x0 at 32 bits asks for 32.
    return gVideo.current->setRes(width, height, bpp ? bpp : gVideo.currentResolution.bpp);
}

bool toggleFullScreen() {
    if (!gVideo.current) {
        return false;
    }
    DeviceCall call;
    return gVideo.current->toggleFullScreen();
}

bool prevResolution() {
    if (!gVideo.current) {
        return false;
    }
    DeviceCall call;
    return gVideo.current->prevResolution();
}

bool nextResolution() {
    if (!gVideo.current) {
        return false;
    }
    DeviceCall call;
    return gVideo.current->nextResolution();
}

Resolution getResolution() {
    return gVideo.currentResolution;
}

bool isFullScreen() {
    return gVideo.fullScreen;
}

void presentFrame() {
    if (gVideo.current) {
        gVideo.current->presentFrame();
    }
}

bool getDriverInfo(std::string& info) {
    info.clear();
    if (!gVideo.current) {
        return false;
    }
    info = gVideo.current->getVideoDriverInfo();
    return true;
}

bool getGamma(F32& gamma) {
    return gVideo.current && gVideo.current->getGamma(gamma);
}

// Sets the gamma outright and leaves the saved base and correction alone, so a later applyGamma
// can replace it.
bool setGamma(F32 gamma) {
    return gVideo.current && gVideo.current->setGamma(gamma);
}

bool setVerticalSync(bool on) {
    return gVideo.current && gVideo.current->setVerticalSync(on);
}

void setGammaCorrection(F32 value) {
    // A setting of 0.5 gives correction 0, 1 or more gives -0.5, and 0 or less gives 0.5. A NaN
    // fails both comparisons and counts as 0.
    const F32 clamped = value > 1.0f ? 1.0f : value > 0.0f ? value : 0.0f;
    const F32 correction = 0.5f - clamped;
    if (correction != gVideo.gammaCorrection) {
        applyGamma(correction);
    }
    // Stored even without a device, so that activate can apply it later.
    gVideo.gammaCorrection = correction;
}

void onAppDeactivated() {
    if (gVideo.inDeviceCall) {
        return;
    }
    Con::executeFunction(1, "onVideoDeactivate");
    pauseInputAndRendering(gVideo.fullScreen);
    if (gVideo.current && gVideo.fullScreen) {
        // texturesSuspended is not set here; onAppReactivated resurrects the textures itself in
        // full screen.
        suspendTextures(false);
        shutdownCurrentDevice();
        minimizeWindow();
    }
}

void onAppReactivated() {
    if (gVideo.inDeviceCall) {
        return;
    }
    Con::executeFunction(1, "onVideoReactivate");
    if (gVideo.current && gVideo.fullScreen) {
        // The shutdown left both the current device and the recorded mode in place, so the same
        // mode can be asked for again.
        const Resolution mode = gVideo.currentResolution;
        {
            DeviceCall call;
            gVideo.current->activateDevice(mode.width, mode.height, mode.bpp, true);
        }
        resurrectTextures(false);
        if (gVideo.gammaRead) {
            // Uses the base read earlier instead of reading the hardware again.
            gVideo.current->setGamma(gVideo.gammaBase + gVideo.gammaCorrection);
        }
    }
    resumeInputAndRendering();
}

bool toggleWindowSize() {
    if (!Con::getVariableBool("$Video::allowResize", false)) {
        return false;
    }
    if (platformVideoIsStereo()) {
        return true;
    }
    const U32 bpp = gVideo.currentResolution.bpp;
    // From a width of 960 it tries 1260x714; any other width, or a refusal, leads to 960x544. Both
    // are windowed and keep the depth.
    if (gVideo.currentResolution.width == 960 && setScreenMode(1260, 714, bpp, false)) {
        return true;
    }
    return setScreenMode(960, 544, bpp, false);
}

// The next devices read the hardware gamma again.
void destroyDevices() {
    // The device is shut down while it still exists, since clearing the list deletes it. The gamma
    // correction is kept for the next device.
    if (gVideo.current) {
        shutdownCurrentDevice();
        gVideo.current = nullptr;
    }
    gVideo.devices.clear();
    gVideo.gammaRead = false;
    gVideo.gammaBase = -1.0f;
}

void setCurrentResolution(const Resolution& resolution) {
    gVideo.currentResolution = resolution;
}

void setFullScreen(bool fullScreen) {
    gVideo.fullScreen = fullScreen;
}

bool areTexturesSuspended() {
    return gVideo.texturesSuspended;
}

} // namespace Video
