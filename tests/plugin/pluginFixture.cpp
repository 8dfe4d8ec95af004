// The instance fixture of the plug-in tests.
#include "pluginFixture.h"

// Sets up the browser window, then the plug-in instance, and takes them down in reverse. created
// is set only once newp has succeeded, so TearDown never destroys an instance that was not made; a
// test that destroys it for good clears the flag. TearDown then checks that no control or browser
// string is left.
void PluginFixture::SetUp() {
    ASSERT_TRUE(startPluginLibrary(plugin));
    browserHandle = WindowSystem::createWindow(&browserWindow, 0, 0, {0, 0, 640, 480});
    ASSERT_EQ(plugin.newp("model/vrml", &instance, 1, 0, nullptr, nullptr, nullptr),
              NPERR_NO_ERROR);
    created = true;
}

void PluginFixture::TearDown() {
    if (created) {
        EXPECT_EQ(plugin.destroy(&instance, nullptr), NPERR_NO_ERROR);
    }
    WindowSystem::destroyWindow(browserHandle);
    EXPECT_EQ(controlRecord().alive, 0);
    EXPECT_TRUE(testBrowser().allocations.empty()) << "strings handed out were not freed";
}

NPError PluginFixture::setWindow(void* handle, U32 width, U32 height) {
    window.window = handle;
    window.width = width;
    window.height = height;
    return plugin.setwindow(&instance, &window);
}

// Each call adds a reference that the caller must release.
NPObject* PluginFixture::scriptable() {
    NPObject* object = nullptr;
    EXPECT_EQ(plugin.getvalue(&instance, NPPVpluginScriptableNPObject, &object), NPERR_NO_ERROR);
    return object;
}
