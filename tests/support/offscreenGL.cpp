/*
 * Opens the drawing tests' window through the engine's video device on SDL's offscreen driver, and
 * shuts it down again. Opening pins the driver's libraries before the platform starts and again
 * once a mode is selected. One flag, shared by opening and closing, makes a repeated call of
 * either return early.
 */
#include "support/offscreenGL.h"

#include "platform/gameInterface.h"
#include "platform/glEntryTable.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/openGLDevice.h"
#include "support/keptLibraries.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace {
bool gWindowOpen = false;
} // namespace

// A context made once through SDL's offscreen driver has the driver's libraries loaded while
// they are pinned; SDL's video is left as it was.
void pinGLDriver() {
    static bool pinned = false;
    if (pinned) {
        return;
    }
    pinned = true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned.
    std::string previous = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL counts subsystem starts, so the matching quit below leaves video running if it already
    // was.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        if (SDL_GL_LoadLibrary(nullptr) == 0) {
            SDL_Window* window =
                SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
            // Must come before the unload: RTLD_NOLOAD finds only libraries that are still loaded.
            keepLoadedLibraries();
            if (context) {
                SDL_GL_DeleteContext(context);
            }
            if (window) {
                SDL_DestroyWindow(window);
            }
            SDL_GL_UnloadLibrary();
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (driver) {
        setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}

bool openOffscreenGL(U32 width, U32 height) {
    if (gWindowOpen) {
        return true;
    }
    gWindowOpen = true;
    // Set before pinning, which then restores "offscreen" rather than unsetting the variable.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    pinGLDriver();
    initWindowsPlatform(*GameInterface::get());
    if (!Video::addDevice(OpenGLDevice::create()) ||
        !Video::selectDevice("OpenGL", width, height, 32, false)) {
        return false;
    }
    // Pins whatever was loaded since the first pinning.
    keepLoadedLibraries();
    return true;
}

void closeOffscreenGL() {
    if (!gWindowOpen) {
        return;
    }
    gWindowOpen = false;
    shutdownWindowsPlatform();
    GLEntryTable::unloadLibraries();
    GameInterface::destroy();
    unsetenv("SDL_VIDEODRIVER");
}
