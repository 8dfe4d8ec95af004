// The plug-in's window layer: windows numbered by handle, each with a message target that
// can be replaced (subclassing), message numbers registered by name, a posted-message
// queue, and named manual-reset events. Process-wide, used on the browser's plug-in thread.
#pragma once

#include "platform/types.h"

#include <cstdint>

typedef U32 WindowHandle; // 0 is no window; handles fit the controls' 32-bit arguments

// Receives a window's messages.
class WindowTarget {
public:
    virtual ~WindowTarget() = default;
    virtual intptr_t windowProc(WindowHandle window, U32 message, uintptr_t wParam,
                                intptr_t lParam) = 0;
};

struct WindowBounds {
    S32 x = 0;
    S32 y = 0;
    U32 width = 0;
    U32 height = 0;
};

namespace WindowSystem {

// Message numbers for names start here, as registered messages do on Windows.
constexpr U32 FirstRegisteredMessage = 0xC000;

WindowHandle createWindow(WindowTarget* target, WindowHandle parent, U32 childId,
                          const WindowBounds& rect);
void destroyWindow(WindowHandle window);
bool isWindow(WindowHandle window);
bool windowBounds(WindowHandle window, WindowBounds& rect);
bool moveWindow(WindowHandle window, const WindowBounds& rect);
WindowHandle windowParent(WindowHandle window);
U32 windowChildId(WindowHandle window);

// Replaces the window's target; answers the one it had (null for no such window).
WindowTarget* subclassWindow(WindowHandle window, WindowTarget* target);

intptr_t sendMessage(WindowHandle window, U32 message, uintptr_t wParam, intptr_t lParam);
bool postMessage(WindowHandle window, U32 message, uintptr_t wParam, intptr_t lParam);
// Delivers the queued messages in order; answers how many reached a window.
U32 dispatchPostedMessages();

// The same name always gives the same number; null or empty names give 0.
U32 registerWindowMessage(const char* name);

// Creates the named event, or opens it when it exists (keeping its state). It lives as
// long as the process.
bool createNamedEvent(const char* name, bool manualReset, bool initiallySet);
bool namedEventExists(const char* name);
bool namedEventIsSet(const char* name);

} // namespace WindowSystem
