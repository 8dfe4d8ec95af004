// Loading the advertising engine's library and calling its export.
#include "game/net/dfEngine.h"

#include "console/consoleVariables.h"

#include <dlfcn.h>

DFEngine* createDFEngine() {
    const char* name = Con::getVariableValue("Pref::DF::EngineLibrary");
    // The library stays loaded: the engine's code runs until the program ends.
    void* library = dlopen(name[0] ? name : "libDfEngine.so", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        return nullptr;
    }
    CreateDFEngineFunction create =
        reinterpret_cast<CreateDFEngineFunction>(dlsym(library, "CreateDFEngine"));
    return create ? create() : nullptr;
}
