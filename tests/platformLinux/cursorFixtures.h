// Cursor files made byte by byte for the cursor reader's tests and fuzz seeds (the program
// writes none).
#pragma once

#include "platform/types.h"

#include <vector>

// A one-image cursor 2 x 2 with its hot spot at (1, 0): the palette (4 bytes a colour), the
// colour rows and the mask rows as given, bottom up, each row padded to 4 bytes.
std::vector<U8> makeCursorFile(U32 bitsPerPixel, const std::vector<U8>& palette,
                               const std::vector<U8>& pixels, const std::vector<U8>& mask,
                               U32 compression = 0);
