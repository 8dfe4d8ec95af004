// The plug-in tests' fixture: one plug-in instance in a browser window, hosting the
// recording control.
#pragma once

#include "testBrowser.h"

#include <gtest/gtest.h>

class PluginFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    NPError setWindow(void* handle, U32 width, U32 height);
    NPError attach() { return setWindow(handleValue(), 640, 480); }
    void* handleValue() const { return reinterpret_cast<void*>(uintptr_t{browserHandle}); }
    NPObject* scriptable();

    NPPluginFuncs plugin = {};
    NPP_t instance = {};
    NPWindow window = {};
    BrowserWindow browserWindow;
    WindowHandle browserHandle = 0;
    bool created = false;
};
