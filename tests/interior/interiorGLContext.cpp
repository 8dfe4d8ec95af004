// The interior tests' GL context.
#include "interiorGLContext.h"

#include "platform/gameInterface.h"
#include "platform/glEntryTable.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/openGLDevice.h"
#include "support/keptLibraries.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool gContextOpen = false;

class GLContextEnvironment : public testing::Environment {
public:
    void TearDown() override {
        if (!gContextOpen) {
            return;
        }
        gContextOpen = false;
        shutdownWindowsPlatform();
        GLEntryTable::unloadLibraries();
        GameInterface::destroy();
        unsetenv("SDL_VIDEODRIVER");
    }
};

testing::Environment* const gGLEnvironment =
    testing::AddGlobalTestEnvironment(new GLContextEnvironment);

} // namespace

void openInteriorGLContext() {
    if (gContextOpen) {
        return;
    }
    gContextOpen = true;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    initWindowsPlatform(*GameInterface::get());
    ASSERT_TRUE(Video::addDevice(OpenGLDevice::create()));
    ASSERT_TRUE(Video::selectDevice("OpenGL", 320, 240, 32, false));
    keepLoadedLibraries();
}
