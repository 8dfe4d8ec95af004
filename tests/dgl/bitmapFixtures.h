// Picture files made in memory by the test through libpng, libjpeg and giflib themselves,
// and the memory streams the readers and writers under test use.
#pragma once

#include "core/memStream.h"
#include "dgl/gBitmap.h"

#include <gif_lib.h>
#include <png.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

typedef std::vector<U8> Bytes;

struct PngFixture {
    U32 width = 1;
    U32 height = 1;
    S32 colorType = PNG_COLOR_TYPE_RGB;
    S32 bitDepth = 8;
    bool interlaced = false;
    Bytes samples; // rows top to bottom, as the file's packed samples
    std::vector<png_color> palette;
    Bytes paletteAlpha;           // a tRNS chunk for a palette picture when not empty
    bool greyOrColourKey = false; // a tRNS chunk for a grey or RGB picture
    png_color_16 key = {};
};
Bytes makePng(const PngFixture& fixture);

// samples: rows top to bottom, components bytes per pixel in the colour space given.
Bytes makeJpeg(U32 width, U32 height, S32 components, S32 colorSpace, const Bytes& samples);

struct GifFixture {
    U32 screenWidth = 4;
    U32 screenHeight = 4;
    S32 background = 0;
    std::vector<GifColorType> globalMap; // none when empty; 2, 4, 8 ... entries
    bool graphicControl = false;         // a graphic-control extension before the image
    U32 left = 0;
    U32 top = 0;
    U32 width = 4;
    U32 height = 4;
    bool interlaced = false;
    std::vector<GifColorType> localMap;
    Bytes indices; // picture order, width x height
};
Bytes makeGif(const GifFixture& fixture);

// A palette file: entry i is (i, i + 1, i + 2, i + 3), except entry 0's red.
Bytes paletteFile(U32 version, U32 kind, U8 firstRed);
// ".bm8": byte size, width, height, bytes per pixel, levels, offsets, a palette of kind 5
// whose entry 0 is (200, 1, 2, 3), then pixel i = i x 3.
Bytes makeBm8(U32 width, U32 height, bool withMips);
// ".dbmc": version, levels, width, height, format, GL format 0x83F1, sizes, total, then
// total bytes i.
Bytes makeDbmc(U32 version, U32 width, U32 height, U32 format, const std::vector<U32>& sizes,
               U32 total);

// Runs one of GBitmap's readers over the bytes.
template <typename Reader> bool readWith(const Bytes& bytes, GBitmap& bitmap, Reader reader) {
    return readFromMemory(bytes, [&](Stream& stream) { return (bitmap.*reader)(stream); });
}

// What a writer put into memory; the test fails when the writer reports failure.
Bytes writeToMemory(const std::function<bool(Stream&)>& writer);
// Runs a reader over the bytes (copied, so a reader may not look past them).
bool readFromMemory(const Bytes& bytes, const std::function<bool(Stream&)>& reader);

// A bitmap whose channel bytes follow (x * 7 + y * 13 + channel * 29) modulo 256.
std::unique_ptr<GBitmap> patterned(U32 width, U32 height, GBitmap::BitmapFormat format);

// Every byte of level 0, for comparisons.
Bytes levelZero(const GBitmap& bitmap);

inline void putU32(Bytes& bytes, U32 value) {
    for (U32 i = 0; i < 4; ++i) {
        bytes.push_back(U8(value >> (8 * i)));
    }
}

inline void setU32(Bytes& bytes, size_t at, U32 value) {
    for (U32 i = 0; i < 4; ++i) {
        bytes[at + i] = U8(value >> (8 * i));
    }
}
