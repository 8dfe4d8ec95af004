// The SDL side of the window layer, shared by the platform folder's window, input, device and
// pump files (and their tests).
#pragma once

#include "platform/types.h"

#include <SDL.h>

struct PixelFormatDescriptor;

SDL_Window* mainSdlWindow();
// The buffers the main window was created with; null when it was created without a format.
const PixelFormatDescriptor* mainWindowPixelFormat();
// Puts the main window in the full-screen mode last switched to, if any.
void applyFullScreenMode();
// Window input is handled from the end of platform start to the start of its shutdown.
bool isQueueingWindowInput();
// The window procedure: closing, moving, activation, sizing and maximising.
void mainWindowProc(const SDL_WindowEvent& event);
// The colour depth of the desktop, for the display devices' default mode.
U32 desktopColourDepth();

enum class WindowBoxButtons : U32 {
    Ok = 0,
    OkCancel = 1,
    RetryCancel = 2,
};
// A task-modal box of the window system; false when none can be shown (no display), else
// accepted tells whether OK or Retry was chosen.
bool showWindowMessageBox(WindowBoxButtons buttons, const char* title, const char* text,
                          bool& accepted);
