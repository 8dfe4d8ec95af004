// Windows cursor files (".cur"): the first image of the file as RGBA pixels with its hot
// spot. Images are device-independent bitmaps of 1, 4, 8, 24 or 32 bits per pixel with
// their transparency mask; compressed images are not read.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

struct CursorImage {
    U32 width = 0;
    U32 height = 0;
    U32 hotX = 0;
    U32 hotY = 0;
    Vector<U8> rgba; // rows from the top, 4 bytes a pixel
};

// False, leaving image empty, when the bytes are not a cursor this reads.
bool readCursorFile(const U8* bytes, U32 size, CursorImage& image);
