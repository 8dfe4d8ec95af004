#include "support/offscreenGL.h"

#include "platform/gameInterface.h"
#include "platform/glEntryTable.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/openGLDevice.h"
#include "support/keptLibraries.h"

#include <cstdlib>

namespace {
bool gWindowOpen = false;
} // namespace

bool openOffscreenGL(U32 width, U32 height) {
    if (gWindowOpen) {
        return true;
    }
    gWindowOpen = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    initWindowsPlatform(*GameInterface::get());
    if (!Video::addDevice(OpenGLDevice::create()) ||
        !Video::selectDevice("OpenGL", width, height, 32, false)) {
        return false;
    }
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
