// Where a window goes when the display device gives it a new client size: the rule is pure
// so that it can be checked without a window system.
#pragma once

#include "platform/types.h"

struct WindowRect {
    S32 x;
    S32 y;
    S32 width;
    S32 height;
};

// The outer rectangle for a window of that outer size: a new window (previous null) centred
// on the desktop, an existing one centred on its previous centre with its top not above 0;
// then moved inside the work area, the right edge first, then the left, the bottom first,
// then the top.
WindowRect placeWindow(S32 outerWidth, S32 outerHeight, const WindowRect* previous,
                       S32 desktopWidth, S32 desktopHeight, const WindowRect& workArea);
