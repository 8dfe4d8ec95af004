// The GL context of the interior tests that draw or read GL matrices: SDL's offscreen driver
// over Mesa, 320 x 240, opened on first use and closed when the test program ends.
#pragma once

void openInteriorGLContext();
