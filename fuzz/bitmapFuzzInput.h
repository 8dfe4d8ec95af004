// The shared body of the picture reader fuzz targets: the input as a memory stream, read by
// one of GBitmap's readers into a fresh bitmap.
#pragma once

#include "core/memStream.h"
#include "dgl/gBitmap.h"

#include <cstddef>
#include <cstdint>

inline int fuzzBitmapReader(const uint8_t* data, size_t size, bool (GBitmap::*reader)(Stream&)) {
    if (size > U32_MAX) {
        return 0;
    }
    MemStream stream(U32(size), const_cast<uint8_t*>(data), true, false);
    GBitmap bitmap;
    if ((bitmap.*reader)(stream) && bitmap.pixels) {
        // What a reader accepts must be safe to use.
        ColorI color;
        bitmap.readPixel(bitmap.width - 1, bitmap.height - 1, color);
    }
    return 0;
}
