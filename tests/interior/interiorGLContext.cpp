// The interior tests' GL context.
#include "interiorGLContext.h"

#include "platform/gameInterface.h"
#include "platform/glEntryTable.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/openGLDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <link.h>

namespace {

bool gContextOpen = false;

// Keeps every library loaded now (the GL driver among them) loaded to the end of the run,
// so that the driver's own leftovers stay attributed to its library's leak suppression.
int pinLibrary(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0]) {
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
    return 0;
}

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
    dl_iterate_phdr(pinLibrary, nullptr);
}
