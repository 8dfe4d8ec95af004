// The OpenGL display device: detection, modes, activation, screen-mode changes, shutdown,
// gamma and vertical sync. The card profiling is in cardProfile.cpp.
#include "platformLinux/openGLDevice.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "dgl/shaderManager.h"
#include "platform/gameInterface.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "platform/pixelFormat.h"
#include "platform/platformMessageBox.h"
#include "platform/platformString.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWgl.h"

#include <cmath>
#include <cstring>

// Brings up, changes and takes down an OpenGL display on top of the wgl-style calls. Detection
// loads the driver's libraries just long enough to look for an accelerated format; activation
// loads them again and goes through setScreenMode, which makes whatever is absent in the order
// window, device context, pixel format, rendering context. The handles live in the shared
// glWindowState, where a null handle means "make a new one", so the release functions must clear
// what they release. Textures and shaders are given up before their context goes and are rebuilt
// once a new one is current.
bool OpenGLDevice::smCanSwitchDepth = true;
// Written by detectAcceleratedFormat, so it says nothing about the driver before create has got as
// far as the format check.
bool OpenGLDevice::smSixteenBitOnly = false;
// Limits the windowed profiling pass in activateDevice to one per run. It is set even when
// profileIfNewCard found a known card and did nothing.
bool OpenGLDevice::smCardProfiled = false;

namespace {

const char* const DefaultGLLibrary = "libGL.so.1";
const char* const DefaultGLULibrary = "libGLU.so.1";

constexpr U32 DetectionColourBits = 16;
constexpr U32 DetectionDepthBits = 16;
constexpr U32 WindowDepthBits = 24;
constexpr U32 StencilBits = 8;
constexpr U32 MinModeWidth = 640;
constexpr U32 MinModeHeight = 480;
constexpr U32 ProfileWindowWidth = 640;
constexpr U32 ProfileWindowHeight = 480;
// Three U32 values of up to ten digits, two spaces and the zero need 33 characters, so the longest
// text fits.
constexpr U32 OpenGLDeviceResolutionTextSize = 48;
constexpr F64 RampScale = 65535.0;

// Answers false while no game object exists, so a format can be requested before the game is
// there.
bool usesAlphaBuffer() {
    const GameInterface* application = GameInterface::existing();
    return application && application->usesAlphaBuffer();
}

// The result can be null, as glGetString gives null when it fails; callers test it before using it
// as text.
const char* glText(GLenum name) {
    return reinterpret_cast<const char*>(glGetString(name));
}

Resolution desktopResolution() {
    Resolution desktop;
    getDesktopResolution(desktop.width, desktop.height, desktop.bpp);
    return desktop;
}

// Back to the desktop's own mode, logged with the desktop's size.
void restoreDesktop(const char* message) {
    // The message is a format that must take three unsigned values: width, height and depth, in
    // that order.
    const Resolution desktop = desktopResolution();
    Con::logInfo(message, desktop.width, desktop.height, desktop.bpp);
    restoreDesktopDisplaySettings();
}

void releaseDeviceContext() {
    GLWindowState& gl = glWindowState();
    if (gl.deviceContext) {
        Con::logInfo("Releasing the device context...");
        releaseWindowDeviceContext(gl.deviceContext);
        // Clearing the handle makes a second call harmless and tells setScreenMode to acquire a
        // new device context.
        gl.deviceContext = nullptr;
    }
}

// Looks for a format without a window, hence the null device. On success the request in format has
// been overwritten with the description of the format found, so callers read the real bit counts
// from it.
bool chooseFormat(U32 colourBits, U32 depthBits, PixelFormatDescriptor& format) {
    describePixelFormat(format, colourBits, depthBits, StencilBits, false, usesAlphaBuffer());
    const GLint index = wglChoosePixelFormat(nullptr, &format);
    return index > 0 && wglDescribePixelFormat(nullptr, index, sizeof(format), &format) > 0;
}

// An accelerated format exists. EGL offers 16-bit formats beside 32-bit ones, so the driver
// counts as 16-bit only when even a 32-bit request gets 16 bits.
bool detectAcceleratedFormat() {
    PixelFormatDescriptor format;
    if (!chooseFormat(DetectionColourBits, DetectionDepthBits, format) ||
        (format.flags & PixelFormatDescriptor::Generic)) {
        return false;
    }
    PixelFormatDescriptor deep;
    // A 32-bit request that finds no format counts as 16-bit too. Example on a 32-bit desktop: if
    // the first request gets 16 bits and this one gets 32, the driver is not 16-bit only; if both
    // get 16, it is. A 16-bit desktop decides the matter alone.
    const bool deepIs16 = !chooseFormat(32, WindowDepthBits, deep) || deep.colorBits <= 16;
    OpenGLDevice::smSixteenBitOnly = desktopResolution().bpp == 16 || (format.colorBits == 16 && deepIs16);
    return true;
}

const char* displayChangeReason(DisplayChange change) {
    switch (change) {
    case DisplayChange::RestartNeeded:
        return "You must restart your machine to get the specified mode.";
    case DisplayChange::BadMode:
        return "The specified mode is not supported by this device.";
    default:
        return "Hardware failed to switch to the specified mode.";
    }
}

void setUserResolution(U32 width, U32 height, U32 bpp) {
    char text[OpenGLDeviceResolutionTextSize];
    // Width, height and depth separated by spaces, as in "1024 768 32"; applyProfiledMode scans
    // the same layout back.
    formatBuffer(text, sizeof(text), "%u %u %u", width, height, bpp);
    Con::setVariableValue("$UserPref::Video::resolution", text);
}

// The light texture suspension that brackets a mode change: undone when the change ends,
// also after a failure that leaves a context to rebuild them in.
class LightSuspension {
public:
    LightSuspension() { suspendTextures(true); }
    ~LightSuspension() { end(); }
    void end() {
        // Without a rendering context there is nothing to rebuild the textures in, so a change
        // that failed after losing its context leaves them suspended. Clearing the flag below lets
        // the destructor run after an explicit end without resurrecting twice.
        if (mPending && glWindowState().renderContext) {
            resurrectTextures(true);
        }
        mPending = false;
    }
    // A full resurrection has rebuilt everything.
    void skip() { mPending = false; }

private:
    bool mPending = true;
};

} // namespace

// Each entry of a pure gamma curve satisfies value / 65535 = (i / GammaRampSize) ^ gamma, so the
// quotient of the logarithms gives the gamma back; the answer is the average over the usable
// entries. Halfway up the ramp, a value of 16384 is about a quarter of full scale, and log(0.25) /
// log(0.5) gives 2. Only the red channel is read. With no usable entry the result is false and
// gamma is left as it was.
bool gammaFromRamp(const GammaRamp& ramp, F32& gamma) {
    F64 sum = 0.0;
    U32 used = 0;
    // Entry 0 is left out because the logarithm of zero is not finite; the last index stays below
    // GammaRampSize, so the divisor is never log(1), which is zero.
    for (U32 i = 1; i < GammaRampSize; ++i) {
        const U16 value = ramp.red[i];
        // A zero value has no finite logarithm, and a full-scale one would add a quotient of 0
        // whatever the gamma is, pulling the average down.
        if (value == 0 || value == U16_MAX) {
            continue;
        }
        sum += std::log(value / RampScale) / std::log(i / F64(GammaRampSize));
        ++used;
    }
    if (used == 0) {
        return false;
    }
    gamma = F32(sum / used);
    return true;
}

void rampFromGamma(F32 gamma, GammaRamp& ramp) {
    for (U32 i = 0; i < GammaRampSize; ++i) {
        // With a gamma of zero or more the power stays within 0 to 1, so the product fits a U16.
        // The fraction is cut off: with gamma 1 the entry halfway up is 32767.5 and is stored as
        // 32767. All three channels get the same curve.
        const U16 value = U16(std::pow(i / F64(GammaRampSize), F64(gamma)) * RampScale);
        ramp.red[i] = value;
        ramp.green[i] = value;
        ramp.blue[i] = value;
    }
}

const char* OpenGLDevice::glLibraryName() {
    const char* name = Con::getVariableValue("$Video::openGLLibrary");
    // An empty variable selects the default library, so scripts can override the name without
    // having to supply one.
    return name[0] ? name : DefaultGLLibrary;
}

const char* OpenGLDevice::gluLibraryName() {
    const char* name = Con::getVariableValue("$Video::gluLibrary");
    return name[0] ? name : DefaultGLULibrary;
}

// Needs a video device, the driver's libraries and an accelerated pixel format.
DisplayDevice* OpenGLDevice::create() {
    if (!hasVideoDevice() || !isDisplayEnabled()) {
        return nullptr;
    }
    // Libraries left loaded by an earlier device are dropped first, so the check runs against the
    // names the script variables give now.
    if (GLEntryTable::isGLLibraryLoaded()) {
        GLEntryTable::unloadLibraries();
    }
    if (!GLEntryTable::loadLibraries(glLibraryName(), gluLibraryName())) {
        return nullptr;
    }
    const bool accelerated = detectAcceleratedFormat();
    // Detection keeps nothing loaded, whatever its outcome; activateDevice loads the libraries
    // again.
    GLEntryTable::unloadLibraries();
    if (!accelerated) {
        return nullptr;
    }
    OpenGLDevice* device = new OpenGLDevice;
    device->setFullScreenOnly(false);
    return device;
}

OpenGLDevice::OpenGLDevice() {
    enumerateModes();
}

void OpenGLDevice::enumerateModes() {
    mName = "OpenGL";
    mModes.clear();
    const U32 desktop = desktopResolution().bpp;
    for (U32 index = 0; index < getDisplayModeCount(); ++index) {
        Resolution mode;
        if (!getDisplayMode(index, mode.width, mode.height, mode.bpp)) {
            continue;
        }
        // Keeps modes of at least 640x480 in 16 or 32 bits and skips those the list already
        // supports, so repeated entries of the system appear once. When the depth cannot be
        // switched, only the desktop's depth remains: on a 32-bit desktop, 800x600x16 is then
        // dropped.
        if (mode.width < MinModeWidth || mode.height < MinModeHeight ||
            (mode.bpp != 16 && mode.bpp != 32) || (!smCanSwitchDepth && mode.bpp != desktop) ||
            supportsResolution(mode.width, mode.height, mode.bpp)) {
            continue;
        }
        mModes.push_back(mode);
    }
    fillResolutionList();
    appendResolutions(mWindowSizes);
}

// ---- Activation and shutdown ---------------------------------------------------------------

bool OpenGLDevice::activateDevice(U32 width, U32 height, U32 bpp, bool fullScreen) {
    Con::logInfo("Activating the OpenGL display device...");
    GLWindowState& gl = glWindowState();
    bool texturesKilled = false;
    if (gl.renderContext) {
        Con::logInfo("Killing the texture manager...");
        suspendTextures(false);
        texturesKilled = true;
        // Shaders go while their context is still current; releaseContext takes it away next.
        ShaderManager::shutdown();
        if (!releaseContext("Deleting the rendering context ...", true)) {
            return false;
        }
    }
    releaseWindow();
    if (GLEntryTable::isGLLibraryLoaded()) {
        GLEntryTable::unloadLibraries();
    }
    GLEntryTable::loadLibraries(glLibraryName(), gluLibraryName());
    bool profiled = false;
    // The first full-screen activation opens a 640x480 window to profile the card in before the
    // display is switched. A device that is full screen only skips this and is profiled after its
    // mode is set, further down.
    if (!isFullScreenOnly() && fullScreen && !smCardProfiled) {
        if (!setScreenMode(ProfileWindowWidth, ProfileWindowHeight, bpp, false, true, false)) {
            return false;
        }
        profileIfNewCard(profiled);
        smCardProfiled = true;
    }
    // Forced, because the recorded resolution may equal the wanted one although the window and
    // context were released above.
    if (!setScreenMode(width, height, bpp, fullScreen || isFullScreenOnly(), true, false)) {
        return false;
    }
    // Taken so that shutdownDevice can put the ramp back; when reading fails, the flag keeps it
    // from writing an unread ramp.
    mGammaSaved = readGammaRamp(mSavedGammaRamp.red, mSavedGammaRamp.green, mSavedGammaRamp.blue);
    Con::logInfo("OpenGL driver information:");
    if (const char* vendor = glText(GL_VENDOR)) {
        Con::logInfo("  Vendor: %s", vendor);
    }
    if (const char* renderer = glText(GL_RENDERER)) {
        Con::logInfo("  Renderer: %s", renderer);
    }
    if (const char* version = glText(GL_VERSION)) {
        Con::logInfo("  Version: %s", version);
    }
    // setScreenMode found no context to release and so resurrected nothing in full; the suspension
    // made at the top is undone here, now that a context is current.
    if (texturesKilled) {
        Con::logInfo("Resurrecting the texture manager...");
        resurrectTextures(false);
    }
    GLEntryTable::initExtensions();
    Con::setVariableValue("$pref::Video::displayDevice", "OpenGL");
    // Reached unprofiled when the windowed pass was skipped or found a known card. Only a profile
    // taken at this point is followed by applyProfiledMode.
    if (!profiled) {
        profileIfNewCard(profiled);
        if (profiled) {
            applyProfiledMode();
        }
    }
    // Asked for again here because the check inside setScreenMode came before initExtensions.
    if (gGLCapabilities.swapIntervalSupported) {
        setVerticalSync(!Con::getVariableBool("$pref::Video::disableVerticalSync", false));
    }
    Con::setVariableBool("$pref::OpenGL::allowTexGen", true);
    return true;
}

// Profiles the card unless profiling is off or the driver names the card profiled last.
void OpenGLDevice::profileIfNewCard(bool& profiled) {
    const char* vendor = glText(GL_VENDOR);
    const char* renderer = glText(GL_RENDERER);
    vendor = vendor ? vendor : "";
    renderer = renderer ? renderer : "";
    // Both names must match the stored ones to skip the work: the same vendor with another
    // renderer is profiled anew. A missing driver string is compared as empty text. The flag is
    // only ever raised, so the caller must start it at false.
    if (Con::getVariableBool("$DisableSystemProfiling", false) ||
        (std::strcmp(vendor, Con::getVariableValue("$pref::Video::profiledVendor")) == 0 &&
         std::strcmp(renderer, Con::getVariableValue("$pref::Video::profiledRenderer")) == 0)) {
        return;
    }
    profileCard(vendor, renderer);
    profiled = true;
}

// The profile may have clipped the modes or changed the mode preferences.
void OpenGLDevice::applyProfiledMode() {
    clipModes(Con::getVariableBool("$pref::Video::clipHigh", false),
              Con::getVariableBool("$pref::Video::only16", false));
    S32 values[3] = {0, 0, 0};
    scanString(Con::getVariableValue("$UserPref::Video::resolution"), "%d %d %d", &values[0],
               &values[1], &values[2]);
    // Not forced, so when the profile left the mode as it is, setScreenMode returns early without
    // touching the window.
    setScreenMode(U32(values[0]), U32(values[1]), U32(values[2]),
                  Con::getVariableBool("$pref::Video::fullScreen", true), false, false);
}

void OpenGLDevice::shutdownDevice() {
    Con::logInfo("Shutting down the OpenGL display device...");
    GLWindowState& gl = glWindowState();
    if (gl.renderContext) {
        // The player's gamma is put back only when activation managed to read it.
        if (mGammaSaved) {
            writeGammaRamp(mSavedGammaRamp.red, mSavedGammaRamp.green, mSavedGammaRamp.blue);
        }
        ShaderManager::shutdown();
        const bool deleteIt = Con::getVariableBool("$pref::Video::deleteContext", true);
        Con::logInfo("Making the GL rendering context not current...");
        wglMakeCurrent(nullptr, nullptr);
        if (deleteIt) {
            Con::logInfo("Deleting the GL rendering context...");
            wglDeleteContext(gl.renderContext);
        }
        gl.renderContext = nullptr;
    }
    // The device context goes after the rendering context that was made from it, and the desktop
    // mode comes back last.
    releaseDeviceContext();
    if (Video::isFullScreen()) {
        restoreDesktop("Restoring the desktop display settings (%ux%ux%u)...");
    }
}

// Makes no context current and deletes the context (when deleteIt); the context is
// forgotten either way.
bool OpenGLDevice::releaseContext(const char* deleteMessage, bool deleteIt) {
    GLWindowState& gl = glWindowState();
    Con::logInfo("Making the rendering context not current...");
    if (!wglMakeCurrent(nullptr, nullptr)) {
        return false;
    }
    Con::logInfo("%s", deleteMessage);
    if (deleteIt && !wglDeleteContext(gl.renderContext)) {
        return false;
    }
    gl.renderContext = nullptr;
    return true;
}

// Expects the rendering context to be gone already: the device context is released first, then the
// window it belongs to.
void OpenGLDevice::releaseWindow() {
    releaseDeviceContext();
    if (hasMainWindow()) {
        Con::logInfo("Destroying the window...");
        destroyMainWindow();
    }
}

// ---- Screen modes --------------------------------------------------------------------------

bool OpenGLDevice::setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool force,
                                 bool repaint) {
    if (!fullScreen && isFullScreenOnly()) {
        Con::logWarning("OpenGLDevice::setScreenMode - device or desktop color depth does not "
                        "allow windowed mode!");
        fullScreen = true;
    }
    const Resolution current = Video::getResolution();
    const Resolution wanted = {width, height, bpp};
    if (!force && wanted == current && fullScreen == Video::isFullScreen()) {
        return true;
    }
    Con::logInfo("Setting screen mode to %ux%ux%u (%s)...", width, height, bpp,
                 fullScreen ? "fs" : "w");
    LightSuspension lightSuspension;
    GLWindowState& gl = glWindowState();
    bool texturesKilled = false;
    const bool safeMode = Con::getVariableBool("$pref::Video::safeModeOn", false);
    // The pixel format is set only on a new window, so a change of depth rebuilds window and
    // context. Going from 1024x768x32 to 1280x1024x32 normally keeps both. In safe mode any change
    // to, from or within full screen rebuilds them too, and only a windowed change at the same
    // depth keeps them.
    if (bpp != current.bpp || (safeMode && (fullScreen != Video::isFullScreen() || fullScreen))) {
        if (gl.renderContext) {
            // When the textures are already suspended, whoever did that must resurrect them; the
            // flag stays false and this change leaves them alone.
            if (!Video::areTexturesSuspended()) {
                suspendTextures(false);
                texturesKilled = true;
            }
            ShaderManager::shutdown();
            if (!releaseContext("Deleting the rendering context...",
                                Con::getVariableBool("$pref::Video::deleteContext", true))) {
                return false;
            }
        }
        releaseWindow();
    } else if (fullScreen != Video::isFullScreen() && hasMainWindow()) {
        Con::logInfo("Changing the window style...");
        // A failed style change is logged, and the mode change carries on with the existing
        // window.
        if (!setMainWindowFullScreen(fullScreen)) {
            Con::logError("SetWindowLong failed to change the window style!");
        }
    }
    if (!switchDisplay(width, height, bpp, fullScreen)) {
        return false;
    }
    Con::setVariableBool("$pref::Video::fullScreen", fullScreen);
    bool isNew = false;
    if (!createWindowIfNeeded(width, height, bpp, fullScreen, isNew) ||
        !placeMainWindow(width, height, fullScreen, isNew)) {
        destroyCurtainWindow();
        return false;
    }
    bool newDeviceContext = false;
    if (!gl.deviceContext) {
        Con::logInfo("Acquiring a new device context...");
        gl.deviceContext = acquireWindowDeviceContext();
        newDeviceContext = true;
    }
    // The order matters: the format needs the device context, and the rendering context is created
    // for the format already set. A kept window skips the format and a kept context skips the
    // creation.
    if (!gl.deviceContext || (isNew && !setPixelFormat(bpp)) ||
        (!gl.renderContext && !createContext(texturesKilled))) {
        destroyCurtainWindow();
        return false;
    }
    if (texturesKilled) {
        // createContext has already resurrected everything in full, so the light resurrection
        // would repeat work.
        lightSuspension.skip();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (newDeviceContext && gGLCapabilities.swapIntervalSupported) {
        setVerticalSync(!Con::getVariableBool("$pref::Video::disableVerticalSync", false));
    }
    // The resolution and its preference are recorded only once window and context stand, so a
    // failed change leaves the former values in place.
    Video::setCurrentResolution(wanted);
    setRequestedWindowSize(width, height);
    setUserResolution(width, height, bpp);
    // SDL delivers drops to every window it makes, so a new window needs no registration.
    destroyCurtainWindow();
    showMainWindow();
    // Ended by hand rather than by the destructor, so the textures are back before the script
    // below resets the canvas.
    lightSuspension.end();
    if (repaint) {
        Con::evaluateScript("resetCanvas();", false, nullptr);
    }
    return true;
}

// Full screen: the display switches to the mode, with the curtain over the desktop until the
// change is done. A window leaving full screen gets the desktop's own mode back.
bool OpenGLDevice::switchDisplay(U32 width, U32 height, U32 bpp, bool fullScreen) {
    if (fullScreen) {
        Con::logInfo("Changing the display settings to %ux%ux%u...", width, height, bpp);
        createCurtainWindow(width, height);
        const DisplayChange change = changeDisplaySettings(width, height, bpp);
        if (change != DisplayChange::Done) {
            Video::setFullScreen(false);
            Con::setVariableBool("$pref::Video::fullScreen", false);
            restoreDesktopDisplaySettings();
            Con::logError("OpenGLDevice::setScreenMode - ChangeDisplaySettings failed.");
            showInfoMessageBox("Display Change Failed", displayChangeReason(change));
            destroyCurtainWindow();
            return false;
        }
        Video::setFullScreen(true);
    } else if (Video::isFullScreen()) {
        restoreDesktop("Changing to the desktop display settings (%ux%ux%u)...");
        Video::setFullScreen(false);
    }
    return true;
}

// The window is made with the buffers of the format it is then given.
bool OpenGLDevice::createWindowIfNeeded(U32 width, U32 height, U32 bpp, bool fullScreen,
                                        bool& isNew) {
    // isNew keeps the caller's false for an existing window, which is how setScreenMode knows not
    // to set a pixel format again.
    if (hasMainWindow()) {
        return true;
    }
    Con::logInfo("Creating a new %swindow...", fullScreen ? "full-screen " : "");
    mHasWindowFormat = chooseFormat(bpp, WindowDepthBits, mWindowFormat);
    // When no format was found, the window is made without one.
    if (!createMainWindow(width, height, fullScreen, mHasWindowFormat ? &mWindowFormat : nullptr)) {
        return false;
    }
    isNew = true;
    return true;
}

bool OpenGLDevice::setPixelFormat(U32 bpp) {
    GLDeviceContext* device = glWindowState().deviceContext;
    PixelFormatDescriptor format;
    describePixelFormat(format, bpp, WindowDepthBits, StencilBits, false, usesAlphaBuffer());
    const GLint index = wglChoosePixelFormat(device, &format);
    // The description replaces the request in format, so the alpha test and the log below show
    // what was obtained, not what was asked for.
    if (index <= 0 || wglDescribePixelFormat(device, index, sizeof(format), &format) <= 0 ||
        !wglSetPixelFormat(device, index, &format)) {
        Con::logError("OpenGLDevice::setScreenMode: no pixel format for %u-bit colour", bpp);
        return false;
    }
    // The request may have asked for alpha bits; the game is told when the chosen format has none.
    if (format.alphaBits == 0 && GameInterface::existing()) {
        GameInterface::existing()->clearAlphaBuffer();
    }
    Con::logInfo("Pixel format set:");
    Con::logInfo("  %u color bits, %u depth bits, %u stencil bits, %u alpha bits",
                 U32(format.colorBits), U32(format.depthBits), U32(format.stencilBits),
                 U32(format.alphaBits));
    return true;
}

bool OpenGLDevice::createContext(bool resurrectAfter) {
    GLWindowState& gl = glWindowState();
    Con::logInfo("Creating a new rendering context...");
    gl.renderContext = wglCreateContext(gl.deviceContext);
    if (!gl.renderContext) {
        return false;
    }
    Con::logInfo("Making the new rendering context current...");
    if (!wglMakeCurrent(gl.deviceContext, gl.renderContext)) {
        return false;
    }
    // A new context starts with rows aligned to 4 bytes. Tightly packed images need 1: five pixels
    // of 3 bytes make a 15-byte row, which would otherwise be read as 16. It has to be set before
    // the textures are uploaded again.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ShaderManager::init();
    if (resurrectAfter) {
        Con::logInfo("Resurrecting the texture manager...");
        resurrectTextures(false);
    }
    return true;
}

// ---- Frames, driver strings, gamma and vertical sync ---------------------------------------

void OpenGLDevice::presentFrame() {
    if (GLDeviceContext* device = glWindowState().deviceContext) {
        wglSwapBuffers(device);
    }
}

// Four fields in the order vendor, renderer, version, extensions, with three tabs between them. A
// string the driver does not give leaves its field empty, so the positions never shift.
std::string OpenGLDevice::getVideoDriverInfo() {
    const GLenum names[] = {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_EXTENSIONS};
    std::string info;
    for (GLenum name : names) {
        if (name != GL_VENDOR) {
            info += '\t';
        }
        if (const char* text = glText(name)) {
            info += text;
        }
    }
    return info;
}

// False when the ramp cannot be read or has no entry to compute from; gamma is unchanged in both
// cases.
bool OpenGLDevice::getGamma(F32& gamma) {
    GammaRamp ramp;
    return readGammaRamp(ramp.red, ramp.green, ramp.blue) && gammaFromRamp(ramp, gamma);
}

bool OpenGLDevice::setGamma(F32 gamma) {
    GammaRamp ramp;
    rampFromGamma(gamma, ramp);
    return writeGammaRamp(ramp.red, ramp.green, ramp.blue);
}

// Without the swap interval extension the entry point is not called and the answer is false. An
// interval of 1 waits for one vertical retrace per swap, 0 for none.
bool OpenGLDevice::setVerticalSync(bool on) {
    return gGLCapabilities.swapIntervalSupported && wglSwapIntervalEXT(on ? 1 : 0);
}
