// The drawing tests' one OpenGL window: SDL's offscreen driver over Mesa, opened at first use
// and kept for the rest of the program. Closing it ends the window, SDL and the GL libraries,
// so that the driver joins its threads before the leak check at exit.
#pragma once

#include "platform/types.h"

// Opens the window at this size once per program; later calls keep the first window.
bool openOffscreenGL(U32 width, U32 height);
// Closes the window when one is open; the program's test environment calls it at its end.
void closeOffscreenGL();
