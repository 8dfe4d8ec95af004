// The window-system context functions over SDL. A device context stands for the main window
// while a display device holds it; a rendering context is an SDL GL context. SDL fixes a
// window's buffer sizes when it creates the window, so the display device creates the window
// with the format it then sets, and setting another format is refused.
#include "platformLinux/linuxWgl.h"

#include "core/log.h"
#include "platform/glEntryTable.h"
#include "platform/pixelFormat.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindow.h"

#include <SDL.h>

#include <cstring>

struct GLDeviceContext {
    U32 windowId = 0;    // the window it stands for (SDL never reuses an id)
    S32 pixelFormat = 0; // of that window; 0 until set
};

namespace {

GLDeviceContext gMainWindowContext;
bool gMainWindowContextHeld = false;

SDL_GLContext toSdl(GLRenderContext* context) {
    return static_cast<SDL_GLContext>(context);
}

GLRenderContext* fromSdl(SDL_GLContext context) {
    return static_cast<GLRenderContext*>(context);
}

bool isMainWindowContext(const GLDeviceContext* device) {
    return device == &gMainWindowContext && gMainWindowContextHeld && mainSdlWindow() &&
           device->windowId == SDL_GetWindowID(mainSdlWindow());
}

bool sameBuffers(const PixelFormatDescriptor& a, const PixelFormatDescriptor& b) {
    return a.colorBits == b.colorBits && a.alphaBits == b.alphaBits && a.depthBits == b.depthBits &&
           a.stencilBits == b.stencilBits;
}

GLboolean copyContext(GLRenderContext*, GLRenderContext*, GLuint) {
    return GL_FALSE; // contexts share nothing on this platform
}

GLRenderContext* createContext(GLDeviceContext* device) {
    if (!isMainWindowContext(device)) {
        return nullptr;
    }
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(mainSdlWindow());
    if (!context) {
        Con::logError("wglCreateContext: %s", SDL_GetError());
        return nullptr;
    }
    // Creating makes the new context current; the caller makes it current when it wants it.
    SDL_GL_MakeCurrent(previous ? previousWindow : nullptr, previous);
    return fromSdl(context);
}

GLboolean deleteContext(GLRenderContext* context) {
    if (!context) {
        return GL_FALSE;
    }
    if (SDL_GL_GetCurrentContext() == toSdl(context)) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
    }
    SDL_GL_DeleteContext(toSdl(context));
    return GL_TRUE;
}

GLRenderContext* getCurrentContext() {
    return fromSdl(SDL_GL_GetCurrentContext());
}

GLDeviceContext* getCurrentDC() {
    return SDL_GL_GetCurrentContext() && gMainWindowContextHeld ? &gMainWindowContext : nullptr;
}

GLboolean makeCurrent(GLDeviceContext* device, GLRenderContext* context) {
    if (!device && !context) {
        return SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr) == 0 ? GL_TRUE : GL_FALSE;
    }
    if (!isMainWindowContext(device) || !context) {
        return GL_FALSE;
    }
    if (SDL_GL_MakeCurrent(mainSdlWindow(), toSdl(context)) != 0) {
        Con::logError("wglMakeCurrent: %s", SDL_GetError());
        return GL_FALSE;
    }
    return GL_TRUE;
}

GLboolean shareLists(GLRenderContext*, GLRenderContext*) {
    return GL_FALSE;
}

GLboolean describeLayerPlane(GLDeviceContext*, GLint, GLint, GLuint, GLLayerPlaneDescriptor*) {
    return GL_FALSE; // no overlay planes
}

GLint choosePixelFormatEntry(GLDeviceContext*, const PixelFormatDescriptor* descriptor) {
    if (!descriptor) {
        return 0;
    }
    PixelFormatDescriptor wanted = *descriptor;
    return GLint(choosePixelFormat(platformPixelFormats(), wanted));
}

// The number of formats; fills the descriptor of the one asked for when given.
GLint describePixelFormatEntry(GLDeviceContext*, GLint pixelFormat, GLuint bytes,
                               PixelFormatDescriptor* descriptor) {
    const PixelFormatSource& formats = platformPixelFormats();
    if (descriptor) {
        if (bytes < sizeof(PixelFormatDescriptor) || pixelFormat <= 0 ||
            !formats.describeFormat(U32(pixelFormat), *descriptor)) {
            return 0;
        }
    }
    return GLint(formats.formatCount());
}

GLint getPixelFormat(GLDeviceContext* device) {
    return isMainWindowContext(device) ? device->pixelFormat : 0;
}

GLboolean setPixelFormat(GLDeviceContext* device, GLint pixelFormat, const PixelFormatDescriptor*) {
    PixelFormatDescriptor format;
    const PixelFormatDescriptor* windowFormat = mainWindowPixelFormat();
    if (!isMainWindowContext(device) || device->pixelFormat != 0 || pixelFormat <= 0 ||
        !platformPixelFormats().describeFormat(U32(pixelFormat), format)) {
        return GL_FALSE;
    }
    if (windowFormat && !sameBuffers(format, *windowFormat)) {
        Con::logError("wglSetPixelFormat: format %d differs from the window's buffers",
                      pixelFormat);
        return GL_FALSE;
    }
    device->pixelFormat = pixelFormat;
    return GL_TRUE;
}

GLboolean swapBuffers(GLDeviceContext* device) {
    if (!isMainWindowContext(device)) {
        return GL_FALSE;
    }
    SDL_GL_SwapWindow(mainSdlWindow());
    return GL_TRUE;
}

GLboolean swapInterval(GLint interval) {
    return SDL_GL_SetSwapInterval(interval) == 0 ? GL_TRUE : GL_FALSE;
}

GLint getSwapInterval() {
    return SDL_GL_GetSwapInterval();
}

struct NamedFunction {
    const char* name;
    GLProc function;
};

template <typename Function> GLProc asProc(Function function) {
    return reinterpret_cast<GLProc>(function);
}

// The swap-control pair is reached through the procedure-address entry, as extensions are.
const NamedFunction kExtensionFunctions[] = {
    {"wglSwapIntervalEXT", asProc(swapInterval)},
    {"wglGetSwapIntervalEXT", asProc(getSwapInterval)},
};

GLProc findNamed(const NamedFunction* table, U32 count, const char* name) {
    for (U32 i = 0; i < count; ++i) {
        if (std::strcmp(table[i].name, name) == 0) {
            return table[i].function;
        }
    }
    return nullptr;
}

// The current context's function when one is current; without one, the loaded GL library's
// export of that name.
GLProc getProcAddress(const char* name) {
    if (!name) {
        return nullptr;
    }
    if (GLProc own = findNamed(kExtensionFunctions, 2, name)) {
        return own;
    }
    if (SDL_GL_GetCurrentContext()) {
        return reinterpret_cast<GLProc>(getGLProcAddress(name));
    }
    return GLEntryTable::findLibraryFunction(name);
}

const NamedFunction kContextFunctions[] = {
    {"wglCopyContext", asProc(copyContext)},
    {"wglCreateContext", asProc(createContext)},
    {"wglDeleteContext", asProc(deleteContext)},
    {"wglGetCurrentContext", asProc(getCurrentContext)},
    {"wglGetCurrentDC", asProc(getCurrentDC)},
    {"wglGetProcAddress", asProc(getProcAddress)},
    {"wglMakeCurrent", asProc(makeCurrent)},
    {"wglShareLists", asProc(shareLists)},
    {"wglDescribeLayerPlane", asProc(describeLayerPlane)},
    {"wglChoosePixelFormat", asProc(choosePixelFormatEntry)},
    {"wglDescribePixelFormat", asProc(describePixelFormatEntry)},
    {"wglGetPixelFormat", asProc(getPixelFormat)},
    {"wglSetPixelFormat", asProc(setPixelFormat)},
    {"wglSwapBuffers", asProc(swapBuffers)},
};

} // namespace

GLProc findPlatformContextFunction(const char* name) {
    return findNamed(kContextFunctions, sizeof(kContextFunctions) / sizeof(kContextFunctions[0]),
                     name);
}

GLDeviceContext* acquireWindowDeviceContext() {
    if (!mainSdlWindow()) {
        return nullptr;
    }
    const U32 windowId = SDL_GetWindowID(mainSdlWindow());
    if (gMainWindowContext.windowId != windowId) {
        gMainWindowContext.windowId = windowId; // a new window has no format yet
        gMainWindowContext.pixelFormat = 0;
    }
    gMainWindowContextHeld = true;
    return &gMainWindowContext;
}

void releaseWindowDeviceContext(GLDeviceContext* device) {
    if (device == &gMainWindowContext) {
        gMainWindowContextHeld = false;
    }
}

bool platformHasSwapControl() {
    return SDL_GL_GetCurrentContext() && SDL_GL_SetSwapInterval(SDL_GL_GetSwapInterval()) == 0;
}

GLWindowState& glWindowState() {
    static GLWindowState state;
    return state;
}
