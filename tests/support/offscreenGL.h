// The drawing tests' one OpenGL window: SDL's offscreen driver over Mesa, opened at first use
// and kept for the rest of the program. Closing it ends the window, SDL and the GL libraries,
// so that the driver joins its threads before the leak check at exit.
#pragma once

#include "platform/types.h"

// Loads the GL driver once and keeps its libraries mapped to the end of the program. The
// device's creation loads the driver to probe its pixel formats and unloads it again, and
// some drivers keep memory of their start for good, reachable only from their own data
// (Mesa's processor topology on AMD processors), which the leak checker reports once that
// data is unmapped.
void pinGLDriver();
// Opens the window at this size once per program; later calls keep the first window.
bool openOffscreenGL(U32 width, U32 height);
// Closes the window when one is open; the program's test environment calls it at its end.
void closeOffscreenGL();
