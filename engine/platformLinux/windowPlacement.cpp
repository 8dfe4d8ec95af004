// Window placement on a mode change.
#include "platformLinux/windowPlacement.h"

// Works out a window's outer rectangle by centring it, then pushing it into the work area. Keeping
// the centre, a window at x 100 and 640 wide that becomes 800 wide moves to 100 + 320 - 400 = 20.
// Left and top are corrected last, so an oversized window keeps its top left corner visible.
WindowRect placeWindow(S32 outerWidth, S32 outerHeight, const WindowRect* previous,
                       S32 desktopWidth, S32 desktopHeight, const WindowRect& workArea) {
    WindowRect placed = {0, 0, outerWidth, outerHeight};
    if (previous) {
        placed.x = previous->x + previous->width / 2 - outerWidth / 2;
        placed.y = previous->y + previous->height / 2 - outerHeight / 2;
        if (placed.y < 0) {
            placed.y = 0;
        }
    } else {
        placed.x = (desktopWidth - outerWidth) / 2;
        placed.y = (desktopHeight - outerHeight) / 2;
    }
    if (placed.x + outerWidth > workArea.x + workArea.width) {
        placed.x = workArea.x + workArea.width - outerWidth;
    }
    if (placed.x < workArea.x) {
        placed.x = workArea.x;
    }
    if (placed.y + outerHeight > workArea.y + workArea.height) {
        placed.y = workArea.y + workArea.height - outerHeight;
    }
    if (placed.y < workArea.y) {
        placed.y = workArea.y;
    }
    return placed;
}
