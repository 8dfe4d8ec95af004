// The main window's modes over SDL: the display's full-screen modes and the switch to one,
// placement on a mode change, the full-screen style, and the gamma ramp.
#include "platform/platformWindow.h"

#include "core/log.h"
#include "platformLinux/linuxWindow.h"
#include "platformLinux/windowPlacement.h"

namespace {

constexpr S32 DisplayIndex = 0;

// The mode the main window takes in full screen; SDL ties display modes to windows, so a
// window asked to go full screen waits for the mode (wantsFullScreen).
SDL_DisplayMode gFullScreenMode = {};
// While this is false, gFullScreenMode holds nothing usable and applyFullScreenMode leaves the
// window alone.
bool gHasFullScreenMode = false;
bool gWantsFullScreen = false;

// Counts the bytes a pixel occupies, not its colour bits, so a format with 24 colour bits stored
// in four bytes reports 32. Listing and searching both use it, so a depth from getDisplayMode can
// be passed back to changeDisplaySettings.
U32 modeDepth(const SDL_DisplayMode& mode) {
    return U32(SDL_BYTESPERPIXEL(mode.format)) * 8;
}

// Takes the first mode whose size and depth match exactly, with no regard to refresh rate. The
// output is written only on success.
bool findDisplayMode(U32 width, U32 height, U32 bpp, SDL_DisplayMode& found) {
    const S32 count = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumDisplayModes(DisplayIndex) : 0;
    for (S32 i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(DisplayIndex, i, &mode) == 0 && U32(mode.w) == width &&
            U32(mode.h) == height && modeDepth(mode) == bpp) {
            found = mode;
            return true;
        }
    }
    return false;
}

WindowRect workAreaOf(SDL_Window* window) {
    SDL_Rect bounds = {0, 0, 0, 0};
    const S32 display = SDL_GetWindowDisplayIndex(window);
    // A window whose display cannot be told counts as being on the first one. If the usable bounds
    // cannot be had either, the whole desktop resolution stands in, placed at 0, 0.
    if (SDL_GetDisplayUsableBounds(display < 0 ? DisplayIndex : display, &bounds) != 0) {
        U32 width = 0;
        U32 height = 0;
        U32 depth = 0;
        getDesktopResolution(width, height, depth);
        bounds = {0, 0, S32(width), S32(height)};
    }
    return {bounds.x, bounds.y, bounds.w, bounds.h};
}

} // namespace

void applyFullScreenMode() {
    if (mainSdlWindow() && gHasFullScreenMode) {
        SDL_SetWindowDisplayMode(mainSdlWindow(), &gFullScreenMode);
    }
}

U32 getDisplayModeCount() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        return 0;
    }
    const S32 count = SDL_GetNumDisplayModes(DisplayIndex);
    return count > 0 ? U32(count) : 0;
}

bool getDisplayMode(U32 index, U32& width, U32& height, U32& bpp) {
    SDL_DisplayMode mode;
    // SDL returns 0 for success, so a nonzero result fails here and leaves the outputs untouched.
    if (index >= getDisplayModeCount() || SDL_GetDisplayMode(DisplayIndex, S32(index), &mode)) {
        return false;
    }
    width = U32(mode.w);
    height = U32(mode.h);
    bpp = modeDepth(mode);
    return true;
}

DisplayChange changeDisplaySettings(U32 width, U32 height, U32 bpp) {
    SDL_DisplayMode mode;
    if (!findDisplayMode(width, height, bpp, mode)) {
        return DisplayChange::BadMode;
    }
    // The mode is kept even when there is no window or it is not to go full screen, so that
    // applyFullScreenMode can hand it to the window later.
    gFullScreenMode = mode;
    gHasFullScreenMode = true;
    SDL_Window* window = mainSdlWindow();
    if (window && (gWantsFullScreen || isMainWindowFullScreen())) {
        // The request is used up before the switch is tried, so a failure does not leave it
        // pending.
        gWantsFullScreen = false;
        // The mode goes first, since SDL takes the window's display mode when the window enters
        // full screen.
        if (SDL_SetWindowDisplayMode(window, &mode) != 0 ||
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
            Con::logError("changeDisplaySettings: %s", SDL_GetError());
            return DisplayChange::Failed;
        }
    }
    return DisplayChange::Done;
}

void restoreDesktopDisplaySettings() {
    // Both flags are dropped even when the window is not full screen, which also cancels a switch
    // that is still waiting for its mode.
    gHasFullScreenMode = false;
    gWantsFullScreen = false;
    if (isMainWindowFullScreen()) {
        SDL_SetWindowFullscreen(mainSdlWindow(), 0);
    }
}

// Going full screen waits for changeDisplaySettings, which follows with the mode.
bool setMainWindowFullScreen(bool fullScreen) {
    SDL_Window* window = mainSdlWindow();
    if (!window) {
        return false;
    }
    gWantsFullScreen = fullScreen;
    return fullScreen || SDL_SetWindowFullscreen(window, 0) == 0;
}

// SDL places and sizes the client area; the frame around it is the window manager's.
bool placeMainWindow(U32 width, U32 height, bool fullScreen, bool isNew) {
    SDL_Window* window = mainSdlWindow();
    if (!window) {
        return false;
    }
    if (fullScreen) {
        SDL_SetWindowPosition(window, 0, 0);
        SDL_SetWindowSize(window, S32(width), S32(height));
        return true;
    }
    S32 top = 0;
    S32 left = 0;
    S32 bottom = 0;
    S32 right = 0;
    // Without known borders the frame counts as having no thickness, and the placement works on
    // the client area alone.
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0;
    }
    WindowRect previous;
    SDL_GetWindowPosition(window, &previous.x, &previous.y);
    SDL_GetWindowSize(window, &previous.width, &previous.height);
    // Widened from the client area to the outer frame, because placeWindow is given outer sizes: a
    // client area at 104 and 800 wide with borders of 4 becomes 100 and 808.
    previous = {previous.x - left, previous.y - top, previous.width + left + right,
                previous.height + top + bottom};
    U32 desktopWidth = 0;
    U32 desktopHeight = 0;
    U32 desktopDepth = 0;
    getDesktopResolution(desktopWidth, desktopHeight, desktopDepth);
    const WindowRect placed = placeWindow(S32(width) + left + right, S32(height) + top + bottom,
                                          isNew ? nullptr : &previous, S32(desktopWidth),
                                          S32(desktopHeight), workAreaOf(window));
    SDL_SetWindowSize(window, S32(width), S32(height));
    // Back from the frame to the client area: a frame placed at 100 with a left border of 4 puts
    // the client area at 104.
    SDL_SetWindowPosition(window, placed.x + left, placed.y + top);
    return true;
}

void showMainWindow() {
    if (mainSdlWindow()) {
        SDL_ShowWindow(mainSdlWindow());
        reactivateMainWindow();
    }
}

bool readGammaRamp(U16* red, U16* green, U16* blue) {
    return mainSdlWindow() && SDL_GetWindowGammaRamp(mainSdlWindow(), red, green, blue) == 0;
}

bool writeGammaRamp(const U16* red, const U16* green, const U16* blue) {
    return mainSdlWindow() && SDL_SetWindowGammaRamp(mainSdlWindow(), red, green, blue) == 0;
}
