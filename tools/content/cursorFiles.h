// Cursor files (".cur") for generated content: one 32-bit image with its transparency mask
// and hot spot, as the platform layer's cursor reader takes them.
#pragma once

#include "dgl/gBitmap.h"
#include "platform/types.h"

#include <string>

namespace CursorFiles {

// The RGBA picture (at most 256 x 256) as a cursor file; pixels of alpha 0 are masked out.
std::string buildCursorFile(const GBitmap& picture, U32 hotX, U32 hotY);

} // namespace CursorFiles
