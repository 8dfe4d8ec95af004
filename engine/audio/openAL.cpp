// The OpenAL table's stubs and the run-time loading of the library into it.
#include "audio/openAL.h"

#include "core/log.h"

#include <dlfcn.h>

namespace {

// The stub of a function of type F: it takes the function's arguments, does nothing and
// answers the zero of its result type (false, 0, 0.0 or none).
template <typename F> struct Stub;
template <typename R, typename... A> struct Stub<R (*)(A...)> {
    static R answerNothing(A...) { return R(); }
};

// The three stubs that answer an error code instead.
ALenum stubGetError() {
    return AL_INVALID_VALUE;
}
ALenum stubGetEnumValue(const ALchar*) {
    return AL_INVALID_ENUM;
}
ALCenum stubGetContextError(ALCdevice*) {
    return ALC_INVALID_DEVICE;
}

OpenALTable makeStubTable() {
    OpenALTable table;
    installOpenALStubs(table);
    return table;
}

void* gLibrary = nullptr;

void closeLibrary() {
    if (gLibrary) {
        dlclose(gLibrary);
        gLibrary = nullptr;
    }
}

// Looks every core function up in table order; false when any is missing, each missing
// one logged.
bool resolveCoreFunctions(void* library) {
    bool complete = true;
#define OPENAL_RESOLVE_ENTRY(name, pointerType)                                                    \
    gOpenAL.name = reinterpret_cast<pointerType>(dlsym(library, #name));                           \
    if (!gOpenAL.name) {                                                                           \
        Con::logError(" Missing OpenAL function '%s'", #name);                                     \
        complete = false;                                                                          \
    }
    OPENAL_CORE_FUNCTIONS(OPENAL_RESOLVE_ENTRY)
#undef OPENAL_RESOLVE_ENTRY
    return complete;
}

// The EAX entries come through the library's own lookup; a missing one keeps its stub.
void resolveExtensionFunctions() {
    if (!gOpenAL.alIsExtensionPresent("EAX")) {
        return;
    }
    if (void* set = gOpenAL.alGetProcAddress("EAXSet")) {
        gOpenAL.EAXSet = reinterpret_cast<EAXSetFunction>(set);
    } else {
        Con::logError(" Missing OpenAL Extension function '%s'", "EAXSet");
    }
    if (void* get = gOpenAL.alGetProcAddress("EAXGet")) {
        gOpenAL.EAXGet = reinterpret_cast<EAXGetFunction>(get);
    } else {
        Con::logError(" Missing OpenAL Extension function '%s'", "EAXGet");
    }
}

} // namespace

OpenALTable gOpenAL = makeStubTable();

void installOpenALStubs(OpenALTable& table) {
#define OPENAL_STUB_ENTRY(name, pointerType) table.name = &Stub<pointerType>::answerNothing;
    OPENAL_CORE_FUNCTIONS(OPENAL_STUB_ENTRY)
#undef OPENAL_STUB_ENTRY
    table.alGetError = &stubGetError;
    table.alGetEnumValue = &stubGetEnumValue;
    table.alcGetError = &stubGetContextError;
    table.EAXSet = &Stub<EAXSetFunction>::answerNothing;
    table.EAXGet = &Stub<EAXGetFunction>::answerNothing;
}

bool loadOpenAL() {
    return loadOpenALLibrary(OpenALLibraryName);
}

bool loadOpenALLibrary(const char* libraryName) {
    unloadOpenAL();
    // Kept mapped after dlclose: the library's own threads and exit handlers may outlive
    // an unload, and a reload then finds it in place.
    gLibrary = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!gLibrary) {
        return false;
    }
    if (!resolveCoreFunctions(gLibrary)) {
        unloadOpenAL();
        return false;
    }
    resolveExtensionFunctions();
    return true;
}

void unloadOpenAL() {
    closeLibrary();
    installOpenALStubs(gOpenAL);
}

bool isOpenALLoaded() {
    return gLibrary != nullptr;
}
