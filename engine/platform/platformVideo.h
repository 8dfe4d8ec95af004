// The display layer: the list of display devices, the current device and mode, device
// selection by the video preferences, activation loss and gain, gamma correction and frame
// presentation. Every change of device or mode ends with the script text "resetCanvas();".
// Main thread only.
#pragma once

#include "platform/displayDevice.h"
#include "platform/types.h"

#include <string>

namespace Video {

// Takes ownership; false (and nothing kept) for null.
bool addDevice(DisplayDevice* device);
// The first device of that name (case-sensitive); null when none.
DisplayDevice* findDevice(const char* name);
DisplayDevice* currentDevice();
// The device names joined with tabs, in list order.
std::string getDeviceList();
// Forgets the current mode (0 x 0 x 0, windowed).
void reset();
// Activates the named device after the allow and prefer preferences, which may redirect the
// request to the other device once.
bool selectDevice(const char* name, U32 width, U32 height, U32 bpp, bool fullScreen);
bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen);
// A depth of 0 keeps the current one.
bool setResolution(U32 width, U32 height, U32 bpp);
bool toggleFullScreen();
bool prevResolution();
bool nextResolution();
Resolution getResolution();
bool isFullScreen();
void presentFrame();
// False (empty) without a current device.
bool getDriverInfo(std::string& info);
bool getGamma(F32& gamma);
bool setGamma(F32 gamma);
bool setVerticalSync(bool on);
// The script's gamma correction (0..1, 0.5 restores the hardware gamma).
void setGammaCorrection(F32 value);
void onAppDeactivated();
void onAppReactivated();
// The window's maximise request: 960 x 544 and 1260 x 714 windows swap.
bool toggleWindowSize();
// Shuts the current device down and destroys every device.
void destroyDevices();

// What the devices record while they change modes.
void setCurrentResolution(const Resolution& resolution);
void setFullScreen(bool fullScreen);
// True from a device switch's shutdown of the old device until the new one is active.
bool areTexturesSuspended();

} // namespace Video
