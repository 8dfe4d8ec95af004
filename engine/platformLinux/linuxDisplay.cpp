// "createCanvas" and the display start: the devices are detected and installed, the default
// mode is read and a device is selected; also the texture suspension and the input and
// rendering pause the display devices use around mode changes and activation.
#include "platformLinux/linuxDisplay.h"

#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "dgl/textureManager.h"
#include "gui/guiCanvas.h"
#include "platform/gameInterface.h"
#include "platform/platformAssert.h"
#include "platform/platformBrowser.h"
#include "platform/platformInput.h"
#include "platform/platformMessageBox.h"
#include "platform/platformString.h"
#include "platform/platformUtil.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/d3dDevice.h"
#include "platformLinux/openGLDevice.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr U32 DefaultWidth = 960;
constexpr U32 DefaultHeight = 544;
constexpr U32 DefaultBpp = 32;
constexpr U32 RequestedWidth = 800;
constexpr U32 RequestedHeight = 600;
constexpr U32 ResolutionTextSize = 128;

// Cleared only by a pause that stops rendering, and set again by every resume.
bool gRenderContextReady = true;

const char* const NoDeviceTitle = "Could not find a compatible display device";
const char* const NoDeviceText =
    "Sorry, a compatible display device could not be found!\r\n"
    "This probably means you should install the latest drivers from your\r\n"
    "computer or graphics adapter manufacturer.\r\n\r\n"
    "Click \"OK\" to visit our website for more information, or \"Cancel\" to quit.";

bool onResized(U32 width, U32 height) {
    return Video::setResolution(width, height, 0);
}

// The table is handed over by address, so it has static storage.
const DisplayDeviceHooks kDisplayHooks = {
    Video::onAppReactivated,
    Video::onAppDeactivated,
    Video::toggleWindowSize,
    onResized,
};

// Earlier devices are destroyed first, so a repeated start does not add a second set. A failed
// detection is only logged; createDisplay notices a lack of devices when no selection succeeds.
void installDevices() {
    Video::destroyDevices();
    if (Video::addDevice(OpenGLDevice::create())) {
        Con::logInfo("   Accelerated OpenGL display device detected.");
    } else {
        Con::logInfo("   Accelerated OpenGL display device not detected.");
    }
    if (Video::addDevice(D3DDevice::create())) {
        Con::logInfo("   Accelerated D3D device detected.");
    } else {
        Con::logInfo("   Accelerated D3D device not detected.");
    }
    Con::logInfo("%s", "");
}

bool isStereo() {
    const GameInterface* application = GameInterface::existing();
    return application && application->isStereo();
}

} // namespace

// Values are filled from the left and keep their defaults where the text ends. For "1024x768"
// strtoul reads 1024 and stops at the "x", the next round skips it and reads 768, and the third
// finds the end, so the depth stays 32.
void parseDefaultResolution(const char* text, U32& width, U32& height, U32& bpp) {
    char copy[ResolutionTextSize];
    // Null is read as empty text and gives all three defaults. Text beyond 127 characters is cut,
    // and the next line terminates the copy in that case.
    stringCopyN(copy, text ? text : "", ResolutionTextSize - 1);
    copy[ResolutionTextSize - 1] = '\0';
    U32 values[3] = {DefaultWidth, DefaultHeight, DefaultBpp};
    char* rest = copy;
    for (U32& value : values) {
        rest += std::strspn(rest, " x");
        if (!*rest) {
            break;
        }
        // strtoul moves rest behind the digits it used, which is where the next round goes on.
        value = U32(std::strtoul(rest, &rest, 10));
    }
    width = values[0];
    height = values[1];
    bpp = values[2];
}

// True means the caller may go on, which includes a disabled display, where nothing is installed
// or selected. On false the quit has already been posted.
bool createDisplay(const char* windowTitle) {
    if (!isDisplayEnabled()) {
        return true;
    }
    Con::logInfo("Video Init:");
    // The devices must be installed before the selection loop below can choose among them.
    installDevices();
    setWindowName(windowTitle);
    setRequestedWindowSize(RequestedWidth, RequestedHeight);
    setDisplayDeviceHooks(&kDisplayHooks);
    Video::reset();
    bool fullScreen = Con::getVariableBool("$pref::Video::fullScreen", false);
    U32 width = 0;
    U32 height = 0;
    U32 bpp = 0;
    parseDefaultResolution(
        Con::getVariableValue(fullScreen ? "$Defaults::UserPref::Video::FullscreenResolution"
                                         : "$Defaults::UserPref::Video::resolution"),
        width, height, bpp);
    // Stereo output replaces the parsed size by that of the desktop and forces D3D in full screen.
    // The desktop's colour depth lands in a local that is not used further, so bpp keeps the
    // parsed value.
    if (isStereo()) {
        U32 depth = 0;
        getDesktopResolution(width, height, depth);
        Con::setVariableValue("$pref::Video::displayDevice", "D3D");
        Con::setVariableBool("$pref::Video::allowOpenGL", false);
        Con::setVariableBool("$pref::Video::allowD3D", true);
        Con::setVariableBool("$pref::Video::preferOpenGL", false);
        fullScreen = true;
    }
    // Built after the stereo branch, so the first name is already "D3D" there. The preferred
    // device is tried first, then both known ones, and the first success ends the search; a
    // preferred device that failed is simply tried again under its own name.
    const char* const names[] = {Con::getVariableValue("$pref::Video::displayDevice"), "OpenGL",
                                 "D3D"};
    for (const char* name : names) {
        if (Video::selectDevice(name, width, height, bpp, fullScreen)) {
            return true;
        }
    }
    // Either answer quits; OK first shows the help page on display drivers.
    if (askOkCancel(NoDeviceTitle, NoDeviceText)) {
        openUrlInBrowser(Con::getVariableValue("$Net::HelpURL_displayDevice"), false);
    }
    postAppQuit(0);
    return false;
}

// ---- Texture suspension, input and rendering ---------------------------------------------

void suspendTextures(bool cubeMapsOnly) {
    // The same flag has to be given to resurrectTextures later, since cube maps and the full set
    // are suspended and restored by separate calls.
    if (cubeMapsOnly) {
        TextureManager::suspendCubeMaps();
    } else {
        TextureManager::zombify();
    }
}

void resurrectTextures(bool cubeMapsOnly) {
    if (cubeMapsOnly) {
        TextureManager::resurrectCubeMaps();
    } else {
        TextureManager::resurrect();
    }
}

// Each step checks its own state, so pausing twice does no harm. Input is deactivated before its
// manager is disabled, and resumeInputAndRendering goes the other way round.
void pauseInputAndRendering(bool stopRendering) {
    if (isInputActive()) {
        deactivateInput();
    }
    if (isInputEnabled()) {
        disableInputManager();
    }
    // Without this flag drawing goes on, and renderContextReady keeps its answer.
    if (stopRendering) {
        setRenderEnabled(false);
        gRenderContextReady = false;
    }
}

// Cube maps are suspended first and resurrected last, so they are out of use while input and
// rendering come back. Rendering is switched on whether or not the pause had stopped it.
void resumeInputAndRendering() {
    suspendTextures(true);
    if (!isInputEnabled()) {
        enableInputManager();
    }
    // The main window is reactivated before input is activated, and both are skipped when input is
    // already active.
    if (!isInputActive()) {
        reactivateMainWindow();
        activateInput();
    }
    setRenderEnabled(true);
    gRenderContextReady = true;
    // The canvas hooks are optional, both the table and the single entry.
    const CanvasHooks* hooks = canvasHooks();
    if (hooks && hooks->resetUpdateRegions) {
        hooks->resetUpdateRegions();
    }
    resurrectTextures(true);
}

bool renderContextReady() {
    return gRenderContextReady;
}

// ---- Script functions ----------------------------------------------------------------------

ConsoleFunction(createCanvas, bool, 2, 2, "") {
    // Only one canvas may exist; a second call reports an assert and leaves the first untouched.
    if (Canvas) {
        reportAssert(AssertFatalIsv, __FILE__, __LINE__,
                     "cCreateCanvas: canvas has already been instantiated");
        return false;
    }
    // The display comes before the canvas, so a failed start leaves no object to clean up. argv[1]
    // is the window title, as argv[0] holds the function name.
    if (!createDisplay(argv[1])) {
        return false;
    }
    GuiCanvas* canvas = new GuiCanvas;
    // Until it is registered the canvas belongs to this function, which therefore deletes it on
    // failure.
    if (!canvas->addToSimNamed("Canvas")) {
        delete canvas;
        return false;
    }
    return true;
}
