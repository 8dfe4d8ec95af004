// The GL entry table: every GL, GLU and window-system context function the program calls,
// bound by name at run time from the libraries a display device chooses. Each entry keeps an
// active pointer, which every caller calls through, and a driver pointer, the function the
// library gave; the GL debugging modes put wrappers in the active pointers and call the
// driver pointers. Until a library is bound, and again after it is unloaded, both hold the
// entry's stub, which logs "This shouldn't happen: <name>" and returns false, zero or null.
//
// Callers write the GL names as functions (glClear(GL_COLOR_BUFFER_BIT)); each is an inline
// call through the entry's active pointer and nothing more. Everything here runs on the main
// thread.
#pragma once

#include "platform/glTypes.h"
#include "platform/types.h"

// Where an entry is bound from.
enum class GLEntryGroup : U32 {
    Core,         // by name from the GL library
    VertexBuffer, // by name from the GL library; absence tolerated
    Multitexture, // the extension groups, through the procedure-address entry
    TextureCompression,
    CompiledVertexArray,
    FogCoord,
    PalettedTexture,
    VertexArrayRange,
    Glu,          // by name from the GLU library
    WglPrefixed,  // by the library's prefix ("wgl" or "wd3d") and the name's suffix
    Wgl,          // by the full name
    WglExtension, // swap control, through the procedure-address entry
};

// The extension group bits initExtensions collects and bindExtensionEntries receives.
enum GLExtensionGroupBit : U32 {
    MultitextureGroup = 1,
    TextureCompressionGroup = 2,
    CompiledVertexArrayGroup = 4,
    FogCoordGroup = 8,
    PalettedTextureGroup = 16,
    VertexArrayRangeGroup = 32,
};

template <typename Function> struct GLEntry {
    Function activePointer;
    Function driverPointer;
};

struct GLEntryTable {
#define GL_ENTRY(group, result, name, parameters, arguments) GLEntry<result(*) parameters> name;
#include "platform/glEntryList.h"
#undef GL_ENTRY

    static constexpr U32 EntryCount = 389;

    // Loads the pair (nothing when both are loaded) and binds the core, vertex-buffer, GLU
    // and context entries; the prefix is "wd3d" when the GL library's name contains "d3d",
    // else "wgl". False only when a library does not load; missing functions are logged.
    static bool loadLibraries(const char* glLibraryName, const char* gluLibraryName);
    // Frees both libraries, returns every entry to its stub and clears swap control.
    static void unloadLibraries();
    static bool isGLLibraryLoaded();
    // Reads the driver's extensions into the capabilities, binds the groups present and logs
    // the lists. Needs a current rendering context; always true.
    static bool initExtensions();

    static bool bindCoreEntries();
    static bool bindGLUEntries();
    static bool bindWGLEntries(const char* prefix);
    static bool bindExtensionEntries(U32 groupBits);
    static bool bindWGLExtensionEntries(bool swapControl);
    static void resetGLEntries();
    static void resetWGLEntries();
    static void resetWGLExtensionEntries();
    // True for the eight vertex-buffer names, compared exactly.
    static bool isVertexBufferFunction(const char* name);
    // The function of that name in the loaded GL library; null when none is loaded or it
    // lacks the name.
    static GLProc findLibraryFunction(const char* name);
};

extern GLEntryTable gGLEntries;

#define GL_ENTRY(group, result, name, parameters, arguments)                                       \
    static inline result name parameters {                                                         \
        return gGLEntries.name.activePointer arguments;                                            \
    }
#include "platform/glEntryList.h"
#undef GL_ENTRY
