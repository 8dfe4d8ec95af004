// The display start behind "createCanvas", and the texture and input switches the display
// devices pull around activation changes.
#pragma once

#include "platform/types.h"

// The default mode text ("$Defaults::UserPref::Video::resolution" and its full-screen twin)
// split at blanks and "x": width (960), height (544), then colour depth (32) when missing.
void parseDefaultResolution(const char* text, U32& width, U32& height, U32& bpp);
