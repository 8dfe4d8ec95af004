// The GL entry table: its stubs, the libraries it binds from (opened with dlopen), and the
// binders that fill the driver pointers by name.
#include "platform/glEntryTable.h"

#include "core/log.h"
#include "platform/glCapabilities.h"
#include "platform/platformString.h"
#include "platformLinux/linuxWgl.h"

#include <dlfcn.h>

#include <cstring>

namespace {

// The loaded GL and GLU libraries, or null.
void* gGLLibrary = nullptr;
// The two handles are also the load state: loadLibraries returns early only when both are set, and
// a lookup through a null handle finds nothing.
void* gGLULibrary = nullptr;

constexpr U32 WglNameSize = 200;
constexpr U32 WglPrefixLength = 3; // "wgl", which the prefixed entries' names begin with

// The stubs' line names the whole context function, also for the entries bound by prefix.
void reportStubCall(GLEntryGroup group, const char* name) {
    // Names in this group start with "wgl", so skipping three characters and printing the literal
    // "wgl" yields the full name again.
    if (group == GLEntryGroup::WglPrefixed) {
        Con::logInfo("This shouldn't happen: wgl%s", name + WglPrefixLength);
    } else {
        Con::logInfo("This shouldn't happen: %s", name);
    }
}

// The entry list is expanded once per inclusion, each time through the GL_ENTRY defined just
// before it. Here every entry becomes a function with its own exact signature, so a call through
// an unbound pointer logs a line and returns zero instead of jumping to a null address. For a void
// result the cast gives (void)0, which a void function may return.
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    result stub_##name parameters {                                                                \
        reportStubCall(GLEntryGroup::group, #name);                                                \
        return (result)0;                                                                          \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY

// Turns an entry's group into its bit in the mask built during extension detection. Groups without
// a bit give 0, which no mask can select, so bindExtensionEntries passes over them.
constexpr U32 extensionGroupBit(GLEntryGroup group) {
    switch (group) {
    case GLEntryGroup::Multitexture:
        return MultitextureGroup;
    case GLEntryGroup::TextureCompression:
        return TextureCompressionGroup;
    case GLEntryGroup::CompiledVertexArray:
        return CompiledVertexArrayGroup;
    case GLEntryGroup::FogCoord:
        return FogCoordGroup;
    case GLEntryGroup::PalettedTexture:
        return PalettedTextureGroup;
    case GLEntryGroup::VertexArrayRange:
        return VertexArrayRangeGroup;
    default:
        return 0;
    }
}

// The groups that resetGLEntries puts back together. WglExtension has no bit and is not named
// here, so it falls outside both this set and isWGLGroup and needs a reset of its own.
constexpr bool isGLGroup(GLEntryGroup group) {
    return group == GLEntryGroup::Core || group == GLEntryGroup::VertexBuffer ||
           group == GLEntryGroup::Glu || extensionGroupBit(group) != 0;
}

constexpr bool isWGLGroup(GLEntryGroup group) {
    return group == GLEntryGroup::WglPrefixed || group == GLEntryGroup::Wgl;
}

// Found: the driver pointer becomes the function. Either way the active pointer follows the
// driver pointer.
template <typename Function> bool takeFunction(GLEntry<Function>& entry, void* function) {
    // When nothing was found, the driver pointer keeps what it held: the stub, or a function from
    // an earlier successful bind.
    if (function) {
        entry.driverPointer = reinterpret_cast<Function>(function);
    }
    entry.activePointer = entry.driverPointer;
    return function != nullptr;
}

// Both pointers must go back, since the debugging modes restore the active pointer from the driver
// pointer.
template <typename Function> void resetEntry(GLEntry<Function>& entry, Function stub) {
    entry.activePointer = stub;
    entry.driverPointer = stub;
}

void* findIn(void* library, const char* name) {
    // The null test is needed because dlsym on Linux treats a null handle as RTLD_DEFAULT and
    // would search the symbols already loaded into the process.
    return library ? dlsym(library, name) : nullptr;
}

// Core and vertex-buffer entries from the GL library; a missing vertex-buffer function is
// not reported and counts as found.
template <typename Function> bool bindGLFunction(const char* name, GLEntry<Function>& entry) {
    if (takeFunction(entry, findIn(gGLLibrary, name))) {
        return true;
    }
    // The entry keeps its stub in this case; callers learn that the functions are absent from
    // vertexBufferSupported, which bindCoreEntries sets.
    if (GLEntryTable::isVertexBufferFunction(name)) {
        return true;
    }
    Con::logErrorIn(Con::LogSystem::General, " Missing OpenGL function '%s'", name);
    return false;
}

template <typename Function> bool bindGLUFunction(const char* name, GLEntry<Function>& entry) {
    if (takeFunction(entry, findIn(gGLULibrary, name))) {
        return true;
    }
    Con::logErrorIn(Con::LogSystem::General, " Missing GLU function '%s'", name);
    return false;
}

// The GL library's own context functions when it has them, else this platform's.
template <typename Function> bool bindWGLFunction(const char* name, GLEntry<Function>& entry) {
    void* function = findIn(gGLLibrary, name);
    if (!function) {
        // The cast brings both sources to the same pointer type, so takeFunction can handle either
        // result.
        function = reinterpret_cast<void*>(findPlatformContextFunction(name));
    }
    if (takeFunction(entry, function)) {
        return true;
    }
    Con::logErrorIn(Con::LogSystem::General, " Missing WGL function '%s'", name);
    return false;
}

// Needs the WGL entries bound first. While wglGetProcAddress still holds its stub, each lookup
// logs the stub's line and returns null, and the extension entry counts as missing.
void* findThroughProcAddress(const char* name) {
    return reinterpret_cast<void*>(gGLEntries.wglGetProcAddress.activePointer(name));
}

template <typename Function>
bool bindExtensionFunction(const char* name, GLEntry<Function>& entry) {
    if (takeFunction(entry, findThroughProcAddress(name))) {
        return true;
    }
    Con::logErrorIn(Con::LogSystem::General, " Missing OpenGL extension '%s'", name);
    return false;
}

template <typename Function>
bool bindWGLExtensionFunction(const char* name, GLEntry<Function>& entry) {
    if (takeFunction(entry, findThroughProcAddress(name))) {
        return true;
    }
    Con::logErrorIn(Con::LogSystem::General, " Missing WGLEXT function '%s'", name);
    return false;
}

void* openLibrary(const char* name) {
    // RTLD_NOW resolves the library's undefined symbols while opening it, so an unusable library
    // fails here and not in a later call. RTLD_LOCAL keeps its symbols out of the global scope, so
    // they are reached through the handle.
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        Con::logDebug("GLEntryTable::loadLibraries: %s", dlerror());
    }
    return library;
}

// Takes the handle by reference to null it after closing, so a second call does nothing and
// loadLibraries will open the library again.
void closeLibrary(void*& library) {
    if (library) {
        dlclose(library);
        library = nullptr;
    }
}

} // namespace

// Every pointer holds its stub from program start, before any code runs.
GLEntryTable gGLEntries = {
#define GL_ENTRY(group, result, name, parameters, arguments) {stub_##name, stub_##name},
#include "platform/glEntryList.h"
#undef GL_ENTRY
};

// Returns false only when a library cannot be opened; missing functions are logged and the result
// is still true. Once both libraries are open, a further call returns at once, without looking at
// the names or binding again.
bool GLEntryTable::loadLibraries(const char* glLibraryName, const char* gluLibraryName) {
    if (gGLLibrary && gGLULibrary) {
        return true;
    }
    // If GL opens but GLU does not, the GL handle is kept and the next call tries only GLU. No
    // entry is bound until both are open.
    if (!gGLLibrary && !(gGLLibrary = openLibrary(glLibraryName))) {
        return false;
    }
    if (!gGLULibrary && !(gGLULibrary = openLibrary(gluLibraryName))) {
        return false;
    }
    if (!bindCoreEntries()) {
        Con::logError("You are missing some OpenGL functions.  That's bad.");
    }
    if (!bindGLUEntries()) {
        Con::logError("You are missing some GLU functions.  That's bad.");
    }
    // The library name selects the prefix: one containing "d3d" has its prefixed functions looked
    // up as "wd3d" names, any other as "wgl" names.
    if (stringFindSubstring(glLibraryName, "d3d")) {
        if (!bindWGLEntries("wd3d")) {
            Con::logError("You are missing some WD3D Functions.  That's REALLY bad.");
        }
    } else if (!bindWGLEntries("wgl")) {
        Con::logError("You are missing some WGL Functions.  That's REALLY bad.");
    }
    return true;
}

void GLEntryTable::unloadLibraries() {
    closeLibrary(gGLLibrary);
    closeLibrary(gGLULibrary);
    // The entries still hold addresses inside the closed libraries, so they must return to their
    // stubs before anything calls through them again.
    resetGLEntries();
    resetWGLEntries();
    resetWGLExtensionEntries();
    gGLCapabilities.swapIntervalSupported = false;
    gGLCapabilities.vertexBufferSupported = false;
}

bool GLEntryTable::isGLLibraryLoaded() {
    return gGLLibrary != nullptr;
}

// Gives null both when the library is not loaded and when it lacks the name.
GLProc GLEntryTable::findLibraryFunction(const char* name) {
    return reinterpret_cast<GLProc>(findIn(gGLLibrary, name));
}

bool GLEntryTable::isVertexBufferFunction(const char* name) {
// The macro parameter is called entryName here because one called name would also replace the
// function's own argument inside strcmp.
#define GL_ENTRY(group, result, entryName, parameters, arguments)                                  \
    if (GLEntryGroup::group == GLEntryGroup::VertexBuffer && std::strcmp(name, #entryName) == 0) { \
        return true;                                                                               \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
    return false;
}

// Every entry is attempted, also after a failure.
bool GLEntryTable::bindCoreEntries() {
    bool found = true;
    bool vertexBuffers = true;
// The bind call stands to the left of && so that it runs for each entry; the other way round, the
// first miss would end the binding. A missing vertex-buffer function does not clear found, so a
// second lookup tracks that group, and one absent function is enough to leave
// vertexBufferSupported false.
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    if (GLEntryGroup::group == GLEntryGroup::Core ||                                               \
        GLEntryGroup::group == GLEntryGroup::VertexBuffer) {                                       \
        found = bindGLFunction(#name, gGLEntries.name) && found;                                   \
    }                                                                                              \
    if (GLEntryGroup::group == GLEntryGroup::VertexBuffer) {                                       \
        vertexBuffers = vertexBuffers && findIn(gGLLibrary, #name) != nullptr;                     \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
    gGLCapabilities.vertexBufferSupported = vertexBuffers;
    return found;
}

bool GLEntryTable::bindGLUEntries() {
    bool found = true;
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    if (GLEntryGroup::group == GLEntryGroup::Glu) {                                                \
        found = bindGLUFunction(#name, gGLEntries.name) && found;                                  \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
    return found;
}

// The nine prefixed entries under the prefix, then the five bound by their full names.
bool GLEntryTable::bindWGLEntries(const char* prefix) {
    bool found = true;
    char composed[WglNameSize];
// Drops the first three characters of the entry's name and puts the prefix in their place, so
// "wgl" restores the name and "wd3d" changes only its start. One buffer serves all the entries
// because each name is looked up before the next is composed.
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    if (GLEntryGroup::group == GLEntryGroup::WglPrefixed) {                                        \
        formatBuffer(composed, WglNameSize, "%s%s", prefix, #name + WglPrefixLength);              \
        found = bindWGLFunction(composed, gGLEntries.name) && found;                               \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
// The prefix plays no part for this group, so these names are the same for either kind of library.
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    if (GLEntryGroup::group == GLEntryGroup::Wgl) {                                                \
        found = bindWGLFunction(#name, gGLEntries.name) && found;                                  \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
    return found;
}

// Binds the entries whose group bit is in the mask and leaves the others as they are. A mask of 0
// binds nothing and returns true.
bool GLEntryTable::bindExtensionEntries(U32 groupBits) {
    bool found = true;
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    if (extensionGroupBit(GLEntryGroup::group) & groupBits) {                                      \
        found = bindExtensionFunction(#name, gGLEntries.name) && found;                            \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
    return found;
}

bool GLEntryTable::bindWGLExtensionEntries(bool swapControl) {
    // With no swap control there is nothing to look up, and that counts as success, so the
    // caller's warning is kept for functions missing from a feature reported as present.
    if (!swapControl) {
        return true;
    }
    bool found = true;
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    if (GLEntryGroup::group == GLEntryGroup::WglExtension) {                                       \
        found = bindWGLExtensionFunction(#name, gGLEntries.name) && found;                         \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
    return found;
}

// This also drops any wrappers of the debugging modes, which keep their own flags.
void GLEntryTable::resetGLEntries() {
// Pasting stub_ onto the entry's name picks the stub generated for it at the top, which has the
// matching signature.
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    if (isGLGroup(GLEntryGroup::group)) {                                                          \
        resetEntry(gGLEntries.name, stub_##name);                                                  \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
}

void GLEntryTable::resetWGLEntries() {
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    if (isWGLGroup(GLEntryGroup::group)) {                                                         \
        resetEntry(gGLEntries.name, stub_##name);                                                  \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
}

void GLEntryTable::resetWGLExtensionEntries() {
// Tests the group directly, as neither group helper includes it.
#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    if (GLEntryGroup::group == GLEntryGroup::WglExtension) {                                       \
        resetEntry(gGLEntries.name, stub_##name);                                                  \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
}
