// BitmapRoutines: the process-wide pixel routines (mip filters and conversions) that
// processor start-up specialises, and the portable versions they start as.
#pragma once

#include "platform/types.h"

#include <cstring>

namespace BitmapRoutines {

// 16-bit pixels are words in the machine's byte order, as GL takes them.
inline U16 loadPixelWord(const U8* at) {
    U16 word;
    std::memcpy(&word, at, sizeof(word));
    return word;
}

inline void storePixelWord(U8* at, U16 word) {
    std::memcpy(at, &word, sizeof(word));
}

// Fills the next mip level from a level of sourceWidth x sourceHeight pixels (not 1 x 1).
// The destination is max(1, w / 2) x max(1, h / 2) pixels.
typedef void (*ExtrudeFunction)(const U8* source, U8* destination, U32 sourceWidth,
                                U32 sourceHeight);
// Converts pixelCount pixels in place.
typedef void (*ConvertFunction)(U8* pixels, U32 pixelCount);

extern ExtrudeFunction extrude5551;
extern ExtrudeFunction extrudeRGB;
extern ExtrudeFunction extrudeRGBA;
extern ExtrudeFunction extrudePalettized;
// RGB bytes to RGB5551 words (each channel / 8, alpha bit 1), packed from the block's start.
extern ConvertFunction convertRGBTo5551;
// Each RGB pixel's three bytes become (r + g + b) / 3.
extern ConvertFunction convertRGBToGrey;

// The box filters: each channel of a 2 x 2 block is (a + b + c + d + 2) >> 2, of a pair in a
// 1-pixel-wide or -high level (a + b + 1) >> 1.
void extrudeRGBPortable(const U8* source, U8* destination, U32 sourceWidth, U32 sourceHeight);
void extrudeRGBAPortable(const U8* source, U8* destination, U32 sourceWidth, U32 sourceHeight);
// The filter of processors with MMX: 2 x 2 blocks of levels at least 4 wide and 2 high are
// (a + b + c + d) >> 2, truncated; other levels take the portable filter.
void extrudeRGBTruncating(const U8* source, U8* destination, U32 sourceWidth, U32 sourceHeight);
// Five-bit channel sums shifted right (by 2 for a block, 1 for a pair); alpha bit 0.
void extrude5551Portable(const U8* source, U8* destination, U32 sourceWidth, U32 sourceHeight);
// The next level of a palettized picture holds index 0 everywhere.
void extrudePalettizedPortable(const U8* source, U8* destination, U32 sourceWidth,
                               U32 sourceHeight);
void convertRGBTo5551Portable(U8* pixels, U32 pixelCount);
void convertRGBToGreyPortable(U8* pixels, U32 pixelCount);

// Puts back the portable versions (tests).
void installPortableRoutines();

} // namespace BitmapRoutines

// Installs the routines this processor runs fastest, from the processor description: the
// truncating RGB filter with MMX. The 5551 filter and the 5551 conversion have one version
// each, already the fastest.
void installBitmapRoutines();
