// This platform's context functions behind the GL entry table's window-system entries: the
// main window's drawing surface (its device context), rendering contexts, pixel formats,
// buffer swaps, procedure addresses and swap control, all over the SDL window layer.
#pragma once

#include "platform/glTypes.h"
#include "platform/types.h"

// The platform's function of that context-entry name ("wglCreateContext", ...); null for a
// name it does not offer.
GLProc findPlatformContextFunction(const char* name);

// The main window's device context; null without a main window. A window's pixel format
// stays with the window.
GLDeviceContext* acquireWindowDeviceContext();
void releaseWindowDeviceContext(GLDeviceContext* device);

// Whether the current context can change its swap interval.
bool platformHasSwapControl();

// The rendering context and the main window's device context the display devices hold, one
// per process; null when there is none.
struct GLWindowState {
    GLDeviceContext* deviceContext = nullptr;
    GLRenderContext* renderContext = nullptr;
};
GLWindowState& glWindowState();
