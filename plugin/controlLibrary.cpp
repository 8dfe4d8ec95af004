// Opening the control library and creating controls through its exported entry.
#include "controlLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

// Reads two settings from the environment, treating an empty variable like an unset one, then
// loads the control library and makes controls through the entry it exports. open must succeed
// before createControl can return a control.
const char* controlClassSetting() {
    const char* value = std::getenv("NPMQBROWSER_CONTROL_CLASS");
    return (value && *value) ? value : "Moonquill.WorldControl";
}

const char* controlLibrarySetting() {
    const char* value = std::getenv("NPMQBROWSER_CONTROL_LIBRARY");
    return (value && *value) ? value : nullptr;
}

// Unloading unmaps the controls' code, so controls made here must be gone before this object is.
ControlLibrary::~ControlLibrary() {
    if (mHandle) {
        dlclose(mHandle);
    }
}

bool ControlLibrary::open(const char* path) {
    if (!path) {
        std::fprintf(stderr, "ControlLibrary::open: no control library is set\n");
        return false;
    }
    // RTLD_NOW makes unresolved symbols fail here, not in a later call; RTLD_LOCAL keeps the
    // library's symbols out of other libraries' lookups.
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "ControlLibrary::open: cannot load %s: %s\n", path, dlerror());
        return false;
    }
    void* entry = dlsym(handle, "createDispatchControl");
    if (!entry) {
        std::fprintf(stderr, "ControlLibrary::open: %s has no createDispatchControl\n", path);
        dlclose(handle);
        return false;
    }
    // Stored only once both lookups succeed, so a first open that fails leaves createControl
    // answering null.
    mHandle = handle;
    mCreate = reinterpret_cast<CreateDispatchControlFn>(entry);
    return true;
}

DispatchControl* ControlLibrary::createControl(const char* classId, WindowHandle window) const {
    return mCreate ? mCreate(classId, window) : nullptr;
}
