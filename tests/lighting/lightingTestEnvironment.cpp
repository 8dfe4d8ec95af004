// Start of the lighting tests: the console as the program starts it, and the GL context
// (SDL's offscreen driver over Mesa) that the object-lighting tests install lights into,
// opened on first use and closed before the console stops.
#include "lightingTestEnvironment.h"

#include "platform/gameInterface.h"
#include "platform/glEntryTable.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/openGLDevice.h"
#include "support/consoleTestStart.h"
#include "support/keptLibraries.h"

#include <cstdlib>

namespace {
bool gContextOpen = false;

class LightingEnvironment : public ConsoleTestEnvironment {
public:
    void TearDown() override {
        if (gContextOpen) {
            gContextOpen = false;
            shutdownWindowsPlatform();
            GLEntryTable::unloadLibraries();
            GameInterface::destroy();
            unsetenv("SDL_VIDEODRIVER");
        }
        ConsoleTestEnvironment::TearDown();
    }
};

testing::Environment* const gLightingEnvironment =
    testing::AddGlobalTestEnvironment(new LightingEnvironment);
} // namespace

void openLightingGLContext() {
    if (gContextOpen) {
        return;
    }
    gContextOpen = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    initWindowsPlatform(*GameInterface::get());
    ASSERT_TRUE(Video::addDevice(OpenGLDevice::create()));
    ASSERT_TRUE(Video::selectDevice("OpenGL", 64, 64, 32, false));
    keepLoadedLibraries();
}
