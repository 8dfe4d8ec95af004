// The shared body of the picture reader fuzz targets: the input as a memory stream, read by
// one of GBitmap's readers into a fresh bitmap; and the pictures their seeds are written from.
#pragma once

#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include "memoryWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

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

// A picture whose bytes follow a pattern, every level filled; palettized ones get a palette
// of their own.
inline std::unique_ptr<GBitmap> patternedBitmap(U32 width, U32 height,
                                                GBitmap::BitmapFormat format, bool withMips) {
    auto bitmap = std::make_unique<GBitmap>(width, height, withMips, format);
    for (U32 i = 0; i < bitmap->byteSize; ++i) {
        bitmap->pixels[i] = U8(i * 7 + 3);
    }
    if (format == GBitmap::Palettized) {
        bitmap->palette = std::make_unique<GPalette>();
        for (U32 i = 0; i < GPalette::ColorCount; ++i) {
            bitmap->palette->colors[i] = ColorI(U8(i), U8(255 - i), U8(i * 3), 255);
        }
    }
    return bitmap;
}
