// The platform's font rasterizer: renders the character codes 32 to 255 of an installed face
// at a pixel height into a new GFont. Started at program start and stopped at exit; fonts are
// made on one thread at a time.
#pragma once

#include "platform/types.h"

class GFont;

void initFontRasterizer();
void shutdownFontRasterizer();
// A new font (the caller owns it), or null for a null face, a height of 0 or a face that is
// not installed.
GFont* createFont(const char* face, U32 height);
