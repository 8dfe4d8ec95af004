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

// The main window at (0, 0) with an OpenGL context, made current; the pixel format, when
// given, sets the context's buffer sizes. False, with the reason logged, when there is no
// video device or the window or context cannot be made. A window that exists is replaced.
bool createMainWindow(U32 width, U32 height, bool fullScreen,
                      const PixelFormatDescriptor* format = nullptr);
void destroyMainWindow();
bool hasMainWindow();
void swapMainWindowBuffers();
// An OpenGL entry point of the current context by name; null when there is none.
void* getGLProcAddress(const char* name);
// Changes the main window's size and mode; false without a window.
bool resizeMainWindow(U32 width, U32 height, bool fullScreen);
bool isMainWindowFullScreen();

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

// Cursors. A cursor belongs to the caller until destroyCursor.
struct PlatformCursor;
void showCursor(bool show);
// The system cursor for the engine's hand, arrow and drag names, else the file name +
// ".cur"; null, with a warning, when neither can be had.
PlatformCursor* loadCursor(const char* name);
bool destroyCursor(PlatformCursor* cursor);
// Null is ignored.
void setCursor(PlatformCursor* cursor);
