// The game window: the platform start and stop of the window layer, the one main window with
// its OpenGL context (opened by the display device once a canvas is created), the curtain
// behind a full-screen window, the window's title, frame and state, cursors, and the
// display switch. A run without a display (dedicated, no video device, or "disableDisplay")
// opens no window and runs the same main loop.
#pragma once

#include "platform/types.h"

class GameInterface;
struct PixelFormatDescriptor;

// Platform start (after math start) and shutdown (before the tagged-string table goes).
void initWindowsPlatform(const GameInterface& application);
void shutdownWindowsPlatform();

// True once the window layer found a video device that can show windows.
bool hasVideoDevice();
// False after "disableDisplay": no window and no rendering.
bool isDisplayEnabled();
void disableDisplay();
// The process-wide render switch, off until the run turns it on with a display before the
// main loop (and off again while the display device pauses rendering). Nothing is drawn
// while it is off.
bool isRenderEnabled();
void setRenderEnabled(bool on);

// The main window at (0, 0), ready for OpenGL; the pixel format, when given, sets the buffer
// sizes of the contexts made for it (the display device creates those through the GL entry
// table). False, with the reason logged, when there is no video device or the window cannot
// be made. A window that exists is replaced.
bool createMainWindow(U32 width, U32 height, bool fullScreen,
                      const PixelFormatDescriptor* format = nullptr);
void destroyMainWindow();
bool hasMainWindow();
void swapMainWindowBuffers();
// An OpenGL entry point of the current context by name; null when no context is current.
void* getGLProcAddress(const char* name);
// Changes the main window's size and mode; false without a window.
bool resizeMainWindow(U32 width, U32 height, bool fullScreen);
bool isMainWindowFullScreen();

// Gives the main window its client size and position: in a window, centred on the desktop
// when new or on its old centre otherwise, then moved inside the work area of its monitor;
// full screen at (0, 0). False when the window cannot be moved.
bool placeMainWindow(U32 width, U32 height, bool fullScreen, bool isNew);
// The main window's style for full screen or for a window (with caption); false when the
// window system refuses. The window goes full screen with the next changeDisplaySettings.
bool setMainWindowFullScreen(bool fullScreen);
// Shows the main window, brings it to the front and gives it the keyboard.
void showMainWindow();

// The display's modes, numbered from 0: width, height and colour depth.
U32 getDisplayModeCount();
bool getDisplayMode(U32 index, U32& width, U32& height, U32& bpp);
enum class DisplayChange : U32 {
    Done = 0,
    RestartNeeded = 1,
    BadMode = 2,
    Failed = 3,
};
// Switches the display to a full-screen mode, which the main window takes when it goes full
// screen; a mode the display does not offer is a bad mode.
DisplayChange changeDisplaySettings(U32 width, U32 height, U32 bpp);
// Back to the desktop's own mode: the main window leaves full screen.
void restoreDesktopDisplaySettings();
// The main window's gamma ramp, 256 entries per channel; false without a window or when the
// display keeps none.
bool readGammaRamp(U16* red, U16* green, U16* blue);
bool writeGammaRamp(const U16* red, const U16* green, const U16* blue);

// The untitled grey window that covers the desktop behind a full-screen main window.
bool createCurtainWindow(U32 width, U32 height);
void destroyCurtainWindow();

// Window title and frame. The name is the title a main window takes when it is created
// ("Nightforge Window" until the canvas is created with its own).
void setWindowName(const char* name);
bool setWindowTitle(const char* text);
// Adds or removes the sizing border; the client area keeps its size.
void setWindowResizable(bool on);
void minimizeWindow();
bool isWindowMinimized();
void flashMainWindow();
bool isMainWindowForeground();
// Brings the main window to the front and gives it the keyboard.
void reactivateMainWindow();

// The window size the display devices ask for (800 x 600 once a canvas is created).
void getWindowState(U32& width, U32& height);
void setRequestedWindowSize(U32 width, U32 height);
// Desktop width, height and colour depth, read at platform start; zeros without a display.
void getDesktopResolution(U32& width, U32& height, U32& depth);

// What the window layer forwards to the display device; installed by the graphics layer.
struct DisplayDeviceHooks {
    void (*reactivate)();       // the application got the focus back
    void (*deactivate)();       // the application lost the focus
    bool (*toggleWindowSize)(); // the window's maximise request
    // The user finished resizing the window to this client size.
    bool (*setResolution)(U32 width, U32 height);
};
// Null removes the hooks; the hooks must outlive their installation.
void setDisplayDeviceHooks(const DisplayDeviceHooks* hooks);

// "createCanvas"'s display start: records the window title and the 800 x 600 request, installs
// the display devices and selects one by the video preferences. True at once while the
// display is disabled; false, after telling the user and asking the program to quit, when no
// device could be activated.
bool createDisplay(const char* windowTitle);

// Texture release and rebuild around device and mode changes: every GL texture, or with
// cubeMapsOnly the quick pair that rebuilds the cube maps alone.
void suspendTextures(bool cubeMapsOnly);
void resurrectTextures(bool cubeMapsOnly);
// Losing and regaining activation: the input devices, and with stopRendering the rendering,
// which also marks the rendering context as not ready.
void pauseInputAndRendering(bool stopRendering);
void resumeInputAndRendering();
// True while the rendering context can be used (it starts true); the texture manager makes GL
// calls only then.
bool renderContextReady();

// Cursors. A cursor belongs to the caller until destroyCursor.
struct PlatformCursor;
void showCursor(bool show);
// The system cursor for the engine's hand, arrow and drag names, else the file name +
// ".cur"; null, with a warning, when neither can be had.
PlatformCursor* loadCursor(const char* name);
bool destroyCursor(PlatformCursor* cursor);
// Null is ignored.
void setCursor(PlatformCursor* cursor);
