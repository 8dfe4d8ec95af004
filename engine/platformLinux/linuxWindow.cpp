// The game window over SDL: platform start and shutdown of the window layer, the main window
// with its OpenGL context, the curtain, the window procedure, and the window's script
// functions.
#include "platform/platformWindow.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "game/moveManager.h"
#include "platform/gameInterface.h"
#include "platformLinux/machineDescription.h"
#include "platform/pixelFormat.h"
#include "platform/platformCrash.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"
#include "platform/platformVideo.h"
#include "platform/redBook.h"
#include "platformLinux/linuxWindow.h"
#include "platformLinux/consoleControl.h"
#include "platformLinux/linuxWindowInput.h"
#include "platformLinux/winConsole.h"
#include "platformLinux/windowSizing.h"

#include <sys/utsname.h>

namespace {

constexpr U8 CurtainGrey = 128;
// Room for three U32 values of up to ten digits, two spaces and the terminator, 33 characters at
// worst.
constexpr U32 DesktopTextSize = 64;
constexpr U32 WindowNameSize = 256;

struct WindowState {
    bool videoReady = false;
    // Goes one way: disableDisplay clears it and nothing sets it again, so from then on
    // createMainWindow fails for the life of the process.
    bool displayEnabled = true;
    bool renderEnabled = false;
    bool queueWindowInput = false;
    SDL_Window* window = nullptr;
    // Holds meaningful data only while hasWindowFormat is set; destroyMainWindow clears the flag
    // and leaves the old values here.
    PixelFormatDescriptor windowFormat; // the buffers the window was created with
    bool hasWindowFormat = false;
    SDL_Window* curtain = nullptr;
    // Kept for getWindowState alone. Creating or resizing the window uses the sizes passed in and
    // never touches these.
    U32 requestedWidth = 0;
    U32 requestedHeight = 0;
    U32 desktopWidth = 0;
    U32 desktopHeight = 0;
    U32 desktopDepth = 0;
    // The last size accepted for the main window, and the base from which onWindowResized works
    // out the aspect to keep.
    ClientSize lastClientSize = {0, 0};
    char name[WindowNameSize] = "Nightforge Window";
    const DisplayDeviceHooks* displayHooks = nullptr;
};

WindowState gWindow;

void setPlatformVariables() {
    // Scripts written for the system compare against this name.
    Con::setVariableValue("$Platform", "windows");
    utsname system;
    // Both stay 0 when uname fails, so the script variables are set either way. A release
    // beginning "6.8.0" gives major 6 and minor 8.
    S32 major = 0;
    S32 minor = 0;
    if (uname(&system) == 0) {
        scanString(system.release, "%d.%d", &major, &minor);
    }
    Con::setVariableInt("$Platform::Version::Major", major);
    Con::setVariableInt("$Platform::Version::Minor", minor);
}

// Our own console control handlers own the signals, the scripts decide what closing the
// window means, the screen saver is held off only while the window is in front, a click that
// activates the window is a click too, and the curtain's plain surface needs no renderer.
void setVideoHints() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

// Asks about display 0 only. On failure the three desktop values keep their zeros, and
// getDesktopResolution then reports zeros.
void readDesktopMetrics() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return;
    }
    gWindow.desktopWidth = U32(mode.w);
    gWindow.desktopHeight = U32(mode.h);
    // Counts the bytes a pixel takes, not its colour bits: a format with 24 colour bits stored in
    // four bytes gives 32, a 5-6-5 format in two bytes gives 16.
    gWindow.desktopDepth = U32(SDL_BYTESPERPIXEL(mode.format)) * 8;
}

// Drivers that draw without a screen count only when asked for by name (SDL_VIDEODRIVER), as
// the tests do for OpenGL without a display.
const char* const kHeadlessDrivers[] = {"offscreen", "dummy", "evdev"};

// Works by exclusion: a driver name not in the list counts as a window system.
bool isWindowSystemDriver(const char* driver) {
    for (const char* headless : kHeadlessDrivers) {
        if (stringCompare(driver, headless) == 0) {
            return false;
        }
    }
    return true;
}

bool isRequestedDriver(const char* driver) {
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    return requested && stringCompareNoCase(requested, driver) == 0;
}

// Without a display to reach and no driver asked for, probing the drivers only prints the
// window systems' complaints.
bool hasDisplayToReach() {
    return SDL_getenv("SDL_VIDEODRIVER") || SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
}

// True only when a usable video driver is running. A false result is no fatal error: the platform
// carries on without windows, and hasVideoDevice reports it.
bool startVideo(bool dedicated) {
    // Events start before the dedicated check, so a dedicated run has an event system too, even
    // though this function returns false for it.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        Con::logError("initWindowsPlatform: no event system: %s", SDL_GetError());
        return false;
    }
    if (dedicated) {
        return false;
    }
    if (!hasDisplayToReach()) {
        Con::logInfo("Window platform: no video device (no display)");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Con::logInfo("Window platform: no video device (%s)", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // An offscreen driver that SDL picked by itself is turned down, while the same driver is kept
    // when SDL_VIDEODRIVER is "offscreen".
    if (!isWindowSystemDriver(driver) && !isRequestedDriver(driver)) {
        Con::logInfo("Window platform: no video device (only the %s driver)", driver);
        // Ends video alone. SDL counts each subsystem's starts, so the event system started above
        // keeps running.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    Con::logInfo("Window platform: video driver %s", driver);
    return true;
}

// SDL keeps these attributes as global state and reads them when it creates an OpenGL window, so
// this must run before SDL_CreateWindow. The reset drops what an earlier window asked for; a null
// format leaves SDL's defaults plus double buffering.
void applyGLAttributes(const PixelFormatDescriptor* format) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!format) {
        return;
    }
    // SDL treats channel sizes as minimums. Colour depths of 24 and 32 ask for 8 bits a channel;
    // 16 asks for 5, which a 5-6-5 buffer also meets with its wider green.
    const U32 channelBits = format->colorBits >= 24 ? 8 : 5;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, S32(channelBits));
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, S32(channelBits));
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, S32(channelBits));
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, format->alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format->depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, format->stencilBits);
    SDL_GL_SetAttribute(SDL_GL_STEREO, (format->flags & PixelFormatDescriptor::Stereo) ? 1 : 0);
}

// With the constraint the window keeps its aspect and limits; without it, anything goes.
void applySizeLimits() {
    // Read afresh on each call, and onWindowResized calls this first, so a changed preference
    // reaches an open window at its next resize.
    const bool constrained =
        Con::getVariableBool("$UserPref::Video::ConstrainWindowDimensions", false);
    // SDL accepts only positive limits, so an unconstrained window is expressed as 1 to 16384
    // rather than as zeros.
    const ClientSize low = constrained ? MinConstrainedClientSize : ClientSize{1, 1};
    const ClientSize high = constrained ? MaxConstrainedClientSize : ClientSize{16384, 16384};
    SDL_SetWindowMinimumSize(gWindow.window, S32(low.width), S32(low.height));
    SDL_SetWindowMaximumSize(gWindow.window, S32(high.width), S32(high.height));
}

void rememberClientSize() {
    S32 width = 0;
    S32 height = 0;
    SDL_GetWindowSize(gWindow.window, &width, &height);
    gWindow.lastClientSize = ClientSize{U32(width), U32(height)};
}

void onWindowClose() {
    // Restored before the script runs, so a minimised window is back on screen for whatever the
    // script shows in answer.
    SDL_RestoreWindow(gWindow.window);
    Con::executeFunction(1, "onAppCloseButton"); // the window stays; the scripts decide
}

void onWindowMoved() {
    const CanvasHooks* hooks = canvasHooks();
    if (hooks && hooks->resetUpdateRegions) {
        hooks->resetUpdateRegions();
    }
}

// Activation forgets the modifiers; the system's own state comes back right after.
void onFocusGained() {
    resetMoveTriggers();
    SDL_DisableScreenSaver();
    applyMouseClip();
    activateInput();
    resetModifiersFromSystem();
    applyMouseClip();
    // While the fault handler reports a crash the display stays as it is.
    if (gWindow.displayHooks && gWindow.displayHooks->reactivate && !isCrashing()) {
        gWindow.displayHooks->reactivate();
    }
}

void onFocusLost() {
    resetMoveTriggers();
    applyMouseClip();
    // A window without focus may never see a button's release, so held buttons are let go here.
    // Ask about ownership before deactivateInput, while input is still in its active state.
    if (!inputDevicesOwnMouse()) {
        releaseHeldMouseButtons();
    }
    deactivateInput();
    applyMouseClip();
    SDL_EnableScreenSaver();
    if (gWindow.displayHooks && gWindow.displayHooks->deactivate) {
        gWindow.displayHooks->deactivate();
    }
}

void onWindowResized(U32 width, U32 height) {
    applySizeLimits();
    ClientSize size = {width, height};
    if (Con::getVariableBool("$UserPref::Video::ConstrainWindowDimensions", false)) {
        // Needs the previous size, so lastClientSize must not be overwritten until this has run.
        size = keepClientAspect(gWindow.lastClientSize, size);
        if (size.width != width || size.height != height) {
            SDL_SetWindowSize(gWindow.window, S32(size.width), S32(size.height));
        }
    }
    // Remember and pass on the corrected size, not the event's. If 1000x600 was corrected to
    // 800x600, the display gets 800x600, the size just asked of the window.
    gWindow.lastClientSize = size;
    if (gWindow.displayHooks && gWindow.displayHooks->setResolution) {
        gWindow.displayHooks->setResolution(size.width, size.height);
    }
}

// A maximise request toggles the display's window size instead.
void onWindowMaximized() {
    // Leaves the maximised state first, so the hook's size change applies to an ordinary window.
    SDL_RestoreWindow(gWindow.window);
    if (gWindow.displayHooks && gWindow.displayHooks->toggleWindowSize) {
        gWindow.displayHooks->toggleWindowSize();
    }
}

// Drawing into or destroying a window of its own may leave another context current (the
// offscreen driver draws window surfaces through GL); the display device's stays current.
class KeepCurrentGLContext {
public:
    // Records the current pair at construction, so the object has to be declared before the SDL
    // call that may disturb it. The destructor then restores the pair on every way out of the
    // scope.
    KeepCurrentGLContext()
        : mWindow(SDL_GL_GetCurrentWindow()), mContext(SDL_GL_GetCurrentContext()) {}
    ~KeepCurrentGLContext() {
        // Switching is skipped when nothing changed. If no context was current before, mContext is
        // null and the restore leaves none current.
        if (SDL_GL_GetCurrentContext() != mContext) {
            SDL_GL_MakeCurrent(mWindow, mContext);
        }
    }

private:
    SDL_Window* mWindow;
    SDL_GLContext mContext;
};

SDL_MessageBoxFlags boxFlags(WindowBoxButtons buttons) {
    return buttons == WindowBoxButtons::Ok ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_WARNING;
}

} // namespace

// ---- Platform start and shutdown ----------------------------------------------------------

void initWindowsPlatform(const GameInterface& application) {
    setPlatformVariables();
    WinConsole::create(isConsoleEnabled());
    // Must come before startVideo: SDL reads some hints while its subsystems start, among them the
    // one that keeps it from installing signal handlers.
    setVideoHints();
    gWindow.videoReady = startVideo(application.isDedicated());
    if (gWindow.videoReady) {
        readDesktopMetrics();
    }
    initInput(); // builds the layout table, from the system's layout once video runs
    initKeyboardState();
    installRedBookDevices();
    // Set once the input and keyboard state exist, and cleared first in shutdownWindowsPlatform,
    // so the flag is never on while these are being built or torn down.
    gWindow.queueWindowInput = true;
    if (!application.isDedicated() && !application.isStandalone()) {
        startSystemPropertiesThread();
    }
}

void shutdownWindowsPlatform() {
    gWindow.queueWindowInput = false;
    applyMouseLock(false);
    // Detached before the devices are destroyed, so a focus or resize event can no longer call
    // into a display device that is going away.
    setDisplayDeviceHooks(nullptr);
    // The devices go before the window, because a rendering context they hold belongs to that
    // window.
    Video::destroyDevices();
    destroyMainWindow();
    destroyCurtainWindow();
    shutdownInput();
    gWindow.videoReady = false;
    // Tests for any subsystem rather than videoReady, since a dedicated run has events started
    // without video. SDL_Quit follows the window destruction because it ends the layer those calls
    // need.
    if (SDL_WasInit(SDL_INIT_EVERYTHING)) {
        SDL_Quit();
    }
    WinConsole::destroy();
}

bool hasVideoDevice() {
    return gWindow.videoReady;
}

bool isDisplayEnabled() {
    return gWindow.displayEnabled;
}

// Leaves an open window alone; what it stops is the next createMainWindow.
void disableDisplay() {
    gWindow.displayEnabled = false;
}

bool isRenderEnabled() {
    return gWindow.renderEnabled;
}

void setRenderEnabled(bool on) {
    gWindow.renderEnabled = on;
}

// The pointer is good until the next destroyMainWindow or createMainWindow. Ask again at each use,
// as the context functions do, instead of keeping it.
SDL_Window* mainSdlWindow() {
    return gWindow.window;
}

bool isQueueingWindowInput() {
    return gWindow.queueWindowInput;
}

U32 desktopColourDepth() {
    return gWindow.desktopDepth;
}

// ---- The main window and the curtain ------------------------------------------------------

bool createMainWindow(U32 width, U32 height, bool fullScreen, const PixelFormatDescriptor* format) {
    if (!gWindow.videoReady || !gWindow.displayEnabled) {
        Con::logError("createMainWindow: no video device");
        return false;
    }
    // Buffer sizes are fixed at creation, so a new format needs a new window. The old one goes
    // first, which means a failure below leaves no main window at all. A format pointer obtained
    // from mainWindowPixelFormat survives this call, as only the flag is cleared.
    destroyMainWindow();
    applyGLAttributes(format);
    const U32 flags = SDL_WINDOW_OPENGL | (fullScreen ? SDL_WINDOW_FULLSCREEN : 0);
    gWindow.window = SDL_CreateWindow(gWindow.name, 0, 0, S32(width), S32(height), flags);
    if (!gWindow.window) {
        Con::logError("createMainWindow: window %ux%u failed: %s", width, height, SDL_GetError());
        return false;
    }
    if (fullScreen) {
        applyFullScreenMode();
    }
    // Without a format mainWindowPixelFormat returns null, and setPixelFormat then has no buffers
    // to compare against and skips that check.
    gWindow.hasWindowFormat = format != nullptr;
    if (format) {
        gWindow.windowFormat = *format;
    }
    applySizeLimits();
    rememberClientSize();
    enableInputManager(); // the display is active
    return true;
}

void destroyMainWindow() {
    if (!gWindow.window) {
        return;
    }
    // Pairs with enableInputManager at the end of createMainWindow, and runs while the window
    // still exists.
    disableInputManager();
    SDL_DestroyWindow(gWindow.window);
    // With this null, isMainWindowContext rejects the old device context. A later window has a
    // different id, so acquireWindowDeviceContext starts it with no pixel format.
    gWindow.window = nullptr;
    gWindow.hasWindowFormat = false;
}

bool hasMainWindow() {
    return gWindow.window != nullptr;
}

void swapMainWindowBuffers() {
    if (gWindow.window) {
        SDL_GL_SwapWindow(gWindow.window);
    }
}

// Returns null when no context is current, whatever the name. The context table's getProcAddress
// checks for that case itself and turns to the loaded library.
void* getGLProcAddress(const char* name) {
    return SDL_GL_GetCurrentContext() ? SDL_GL_GetProcAddress(name) : nullptr;
}

// Null both without a window and for a window created without a format. The result points into
// shared state that the next createMainWindow may overwrite.
const PixelFormatDescriptor* mainWindowPixelFormat() {
    return gWindow.hasWindowFormat ? &gWindow.windowFormat : nullptr;
}

bool resizeMainWindow(U32 width, U32 height, bool fullScreen) {
    if (!gWindow.window) {
        return false;
    }
    // The mode changes before the size, because leaving full screen brings back the earlier
    // windowed size, which would undo a size set first.
    SDL_SetWindowFullscreen(gWindow.window, fullScreen ? SDL_WINDOW_FULLSCREEN : 0);
    SDL_SetWindowSize(gWindow.window, S32(width), S32(height));
    // Reads the size back from SDL instead of storing the arguments, since the window's limits may
    // have altered the request.
    rememberClientSize();
    return true;
}

bool isMainWindowFullScreen() {
    return gWindow.window && (SDL_GetWindowFlags(gWindow.window) & SDL_WINDOW_FULLSCREEN);
}

bool createCurtainWindow(U32 width, U32 height) {
    if (!gWindow.videoReady) {
        return false;
    }
    destroyCurtainWindow();
    // Declared ahead of the window creation so that both the failure return and the normal one put
    // the display's context back.
    KeepCurrentGLContext keep;
    gWindow.curtain = SDL_CreateWindow("", 0, 0, S32(width), S32(height),
                                       SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
    if (!gWindow.curtain) {
        Con::logError("createCurtainWindow: %s", SDL_GetError());
        return false;
    }
    // A missing surface is tolerated: the curtain then stays unpainted, yet the function still
    // succeeds.
    if (SDL_Surface* surface = SDL_GetWindowSurface(gWindow.curtain)) {
        SDL_FillRect(surface, nullptr,
                     SDL_MapRGB(surface->format, CurtainGrey, CurtainGrey, CurtainGrey));
        SDL_UpdateWindowSurface(gWindow.curtain);
    }
    return true;
}

void destroyCurtainWindow() {
    if (gWindow.curtain) {
        KeepCurrentGLContext keep;
        SDL_DestroyWindow(gWindow.curtain);
        gWindow.curtain = nullptr;
    }
}

// ---- Title, frame and state ---------------------------------------------------------------

void setWindowName(const char* name) {
    // Takes effect at the next createMainWindow; the title of an open window does not change. At
    // most 255 characters are kept, and the line below ends the text even when the copy filled all
    // of them.
    stringCopyN(gWindow.name, name ? name : "", WindowNameSize - 1);
    gWindow.name[WindowNameSize - 1] = '\0';
}

bool setWindowTitle(const char* text) {
    if (!gWindow.window) {
        return false;
    }
    // The text is not stored in gWindow.name, so a recreated window starts again with that name.
    SDL_SetWindowTitle(gWindow.window, text ? text : "");
    return true;
}

void setWindowResizable(bool on) {
    if (gWindow.window) {
        SDL_SetWindowResizable(gWindow.window, on ? SDL_TRUE : SDL_FALSE);
    }
}

void minimizeWindow() {
    if (gWindow.window) {
        SDL_MinimizeWindow(gWindow.window);
    }
}

bool isWindowMinimized() {
    return gWindow.window && (SDL_GetWindowFlags(gWindow.window) & SDL_WINDOW_MINIMIZED);
}

void flashMainWindow() {
    if (gWindow.window) {
        SDL_FlashWindow(gWindow.window, SDL_FLASH_BRIEFLY);
    }
}

bool isMainWindowForeground() {
    return gWindow.window && (SDL_GetWindowFlags(gWindow.window) & SDL_WINDOW_INPUT_FOCUS);
}

void reactivateMainWindow() {
    if (gWindow.window) {
        SDL_RaiseWindow(gWindow.window);
        SDL_SetWindowInputFocus(gWindow.window);
    }
}

// Gives the size last passed to setRequestedWindowSize, zeros before that, and not the window's
// actual size.
void getWindowState(U32& width, U32& height) {
    width = gWindow.requestedWidth;
    height = gWindow.requestedHeight;
}

void setRequestedWindowSize(U32 width, U32 height) {
    gWindow.requestedWidth = width;
    gWindow.requestedHeight = height;
}

void getDesktopResolution(U32& width, U32& height, U32& depth) {
    width = gWindow.desktopWidth;
    height = gWindow.desktopHeight;
    depth = gWindow.desktopDepth;
}

// Keeps the pointer without copying the table, so the table must outlive its registration. Null
// detaches it, and the event handlers check both the table and the entry they call.
void setDisplayDeviceHooks(const DisplayDeviceHooks* hooks) {
    gWindow.displayHooks = hooks;
}

// ---- The window procedure -----------------------------------------------------------------

void mainWindowProc(const SDL_WindowEvent& event) {
    // Also drops late events of a destroyed main window, since SDL never reuses an id.
    if (!gWindow.window || event.windowID != SDL_GetWindowID(gWindow.window)) {
        return; // the curtain has no procedure of its own
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        onWindowClose();
        break;
    case SDL_WINDOWEVENT_MOVED:
        onWindowMoved();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        onFocusGained();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        onFocusLost();
        break;
    case SDL_WINDOWEVENT_RESIZED:
        onWindowResized(U32(event.data1), U32(event.data2));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        onWindowMaximized();
        break;
    default:
        break;
    }
}

// ---- Message boxes ------------------------------------------------------------------------

// Only a display of the window system can show a box; the offscreen driver cannot.
bool showWindowMessageBox(WindowBoxButtons buttons, const char* title, const char* text,
                          bool& accepted) {
    // False means no box was shown, and accepted is then left untouched, so the caller has to look
    // at the result first.
    const char* driver = gWindow.videoReady ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || !isWindowSystemDriver(driver)) {
        return false;
    }
    // The game may have hidden the cursor, and the buttons need it. It is not hidden again
    // afterwards.
    SDL_ShowCursor(SDL_ENABLE);
    // In all three sets id 1 accepts and id 0 declines, which is what the test on chosen relies
    // on. The box points into these arrays, so they must live until SDL_ShowMessageBox returns.
    const SDL_MessageBoxButtonData okCancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
    };
    const SDL_MessageBoxButtonData retryCancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Retry"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
    };
    const SDL_MessageBoxButtonData ok[] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"}};
    SDL_MessageBoxData box = {};
    box.flags = boxFlags(buttons);
    box.title = title ? title : "";
    box.message = text ? text : "";
    // Has to match the array chosen below: the Ok set has one entry, the other two have two.
    box.numbuttons = buttons == WindowBoxButtons::Ok ? 1 : 2;
    box.buttons = buttons == WindowBoxButtons::Ok         ? ok
                  : buttons == WindowBoxButtons::OkCancel ? okCancel
                                                          : retryCancel;
    S32 chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        return false;
    }
    // SDL reports -1 when the box is closed without a button, so that counts as declined, like
    // Cancel.
    accepted = chosen == 1;
    return true;
}

// ---- Script functions ---------------------------------------------------------------------

ConsoleFunction(disableDisplay, void, 1, 1, "") {
    disableDisplay();
}

ConsoleFunction(lockMouse, void, 2, 2, "") {
    // argv[0] is the function's own name, so the 2, 2 above means exactly one script argument.
    applyMouseLock(stringToBool(argv[1]));
}

ConsoleFunction(flashWindow, void, 2, 2, "") {
    // A true argument flashes in any case; a false one flashes only while the window is in the
    // background.
    if (!stringToBool(argv[1]) && isMainWindowForeground()) {
        return;
    }
    flashMainWindow();
}

ConsoleFunction(isForegroundWindow, bool, 1, 1, "") {
    return isMainWindowForeground();
}

ConsoleFunction(getDesktopResolution, const char*, 1, 1, "") {
    U32 width = 0;
    U32 height = 0;
    U32 depth = 0;
    getDesktopResolution(width, height, depth);
    char* text = Con::allocReturnString(DesktopTextSize);
    // A 1920 by 1080 desktop at 32 bits gives "1920 1080 32"; without video the result is "0 0 0".
    formatBuffer(text, DesktopTextSize, "%u %u %u", width, height, depth);
    return text;
}
