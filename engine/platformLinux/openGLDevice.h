// OpenGLDevice: the display device that renders through the system OpenGL driver. It detects
// an accelerated driver, lists the full-screen modes, creates and re-creates the window,
// pixel format and GL context on mode changes, keeps the hardware gamma ramp, and profiles a
// graphics card the first time it meets it.
#pragma once

#include "platform/displayDevice.h"
#include "platform/pixelFormat.h"
#include "platform/types.h"

#include <string>

constexpr U32 GammaRampSize = 256;

// A gamma ramp: red, green and blue, 256 entries each.
struct GammaRamp {
    U16 red[GammaRampSize];
    U16 green[GammaRampSize];
    U16 blue[GammaRampSize];
};

// The gamma the red channel shows: the mean of ln(v / 65535) / ln(i / 256) over the entries
// 1..255 that are neither 0 nor 65535; false when no entry is usable.
bool gammaFromRamp(const GammaRamp& ramp, F32& gamma);
// Entry i = pow(i / 256, gamma) x 65535, truncated, in all three channels.
void rampFromGamma(F32 gamma, GammaRamp& ramp);

class OpenGLDevice : public DisplayDevice {
public:
    // The device when an accelerated OpenGL driver and a video device exist; null otherwise.
    static DisplayDevice* create();
    OpenGLDevice();

    void enumerateModes() override;
    bool activateDevice(U32 width, U32 height, U32 bpp, bool fullScreen) override;
    void shutdownDevice() override;
    bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool force,
                       bool repaint) override;
    void presentFrame() override;
    std::string getVideoDriverInfo() override;
    bool getGamma(F32& gamma) override;
    bool setGamma(F32 gamma) override;
    bool setVerticalSync(bool on) override;

    // Runs the card-profile scripts and sets the rendering preferences for this card.
    static void profileCard(const char* vendor, const char* renderer);

    // The GL and GLU libraries: "$Video::openGLLibrary" and "$Video::gluLibrary", by default
    // the system's.
    static const char* glLibraryName();
    static const char* gluLibraryName();

    // Shared with the Direct3D device: whether the desktop depth can change, whether the
    // driver only offers 16-bit colour, and whether this run has profiled the card.
    static bool smCanSwitchDepth;
    static bool smSixteenBitOnly;
    static bool smCardProfiled;

private:
    bool releaseContext(const char* deleteMessage, bool deleteIt);
    void releaseWindow();
    bool switchDisplay(U32 width, U32 height, U32 bpp, bool fullScreen);
    bool createWindowIfNeeded(U32 width, U32 height, U32 bpp, bool fullScreen, bool& isNew);
    bool setPixelFormat(U32 bpp);
    bool createContext(bool resurrectAfter);
    void profileIfNewCard(bool& profiled);
    void applyProfiledMode();

    bool mGammaSaved = false;
    GammaRamp mSavedGammaRamp = {};
    PixelFormatDescriptor mWindowFormat; // the format a new window is made with
    bool mHasWindowFormat = false;
};
