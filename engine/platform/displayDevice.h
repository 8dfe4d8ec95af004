// Display devices: the base every device (the system OpenGL driver, OpenGL over Direct3D)
// derives from, with the device's resolution lists and the stepping between them. The Video
// layer (platform/platformVideo.h) chooses, activates and drives them.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

struct Resolution {
    U32 width = 0;
    U32 height = 0;
    U32 bpp = 0; // colour depth in bits: 16 or 32

    bool operator==(const Resolution& other) const {
        return width == other.width && height == other.height && bpp == other.bpp;
    }
};

class DisplayDevice {
public:
    virtual ~DisplayDevice() = default;

    // Fills name and modes, then fillResolutionList and appendResolutions(windowSizes).
    virtual void enumerateModes() = 0;
    virtual bool activateDevice(U32 width, U32 height, U32 bpp, bool fullScreen) = 0;
    virtual void shutdownDevice() = 0;
    virtual bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool force,
                               bool repaint) = 0;
    // setScreenMode keeping the current full-screen flag.
    virtual bool setRes(U32 width, U32 height, U32 bpp);
    // setScreenMode with the current mode and the other full-screen flag.
    virtual bool toggleFullScreen();
    virtual void presentFrame() = 0;
    // Vendor, renderer, version and extensions, separated by tabs.
    virtual std::string getVideoDriverInfo() = 0;
    virtual bool getGamma(F32& gamma) = 0;
    virtual bool setGamma(F32 gamma) = 0;
    virtual bool setVerticalSync(bool on) = 0;
    // True when an entry of the list (modes when none is given) equals all three values.
    virtual bool supportsResolution(U32 width, U32 height, U32 bpp,
                                    const std::vector<Resolution>* list = nullptr) const;
    // Appends the entries of list that modes lacks; returns how many were appended.
    virtual U32 appendResolutions(const std::vector<Resolution>& list);
    // Copies modes into hardwareModes, then adds the fixed window sizes to windowSizes.
    virtual void fillResolutionList();

    // The neighbouring resolution of the current one on modes, at the current depth.
    bool prevResolution();
    bool nextResolution();
    // Removes from modes, for the rest of the run, the modes above 1152 x 864 (clipHigh) and
    // the 32-bit ones (only16).
    void clipModes(bool clipHigh, bool only16);
    // "%d %d %d" per mode, separated by tabs; empty for no modes. Clips modes first.
    std::string getResolutionListText(bool clipHigh, bool only16);

    const char* name() const { return mName; }
    const std::vector<Resolution>& modes() const { return mModes; }
    const std::vector<Resolution>& hardwareModes() const { return mHardwareModes; }
    const std::vector<Resolution>& windowSizes() const { return mWindowSizes; }
    bool isFullScreenOnly() const { return mFullScreenOnly; }
    void setFullScreenOnly(bool on) { mFullScreenOnly = on; }

protected:
    const char* mName = "";
    std::vector<Resolution> mModes;
    bool mFullScreenOnly = false;
    std::vector<Resolution> mHardwareModes;
    std::vector<Resolution> mWindowSizes;

private:
    bool stepTo(const Resolution& chosen);
};
