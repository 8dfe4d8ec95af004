// Where the hosted control comes from: its class identifier and the library that makes
// controls of that class, both settings of the plug-in read from the environment.
#pragma once

#include "dispatchControl.h"

// "NPMQBROWSER_CONTROL_CLASS", else "Moonquill.WorldControl".
const char* controlClassSetting();
// "NPMQBROWSER_CONTROL_LIBRARY": the path of the control library; null when unset.
const char* controlLibrarySetting();

// An opened control library; closed when destroyed.
class ControlLibrary {
public:
    ControlLibrary() = default;
    ~ControlLibrary();
    ControlLibrary(const ControlLibrary&) = delete;
    ControlLibrary& operator=(const ControlLibrary&) = delete;

    bool open(const char* path);
    // A new control of the class in the window, or null.
    DispatchControl* createControl(const char* classId, WindowHandle window) const;

private:
    void* mHandle = nullptr;
    CreateDispatchControlFn mCreate = nullptr;
};
