// The mip filters and pixel conversions, and the table processor start-up fills with them.
#include "dgl/bitmapRoutines.h"

#include "core/log.h"
#include "core/processor.h"
#include "platform/platformMemory.h"

namespace {

using BitmapRoutines::loadPixelWord;
using BitmapRoutines::storePixelWord;

// A side of 1 stays 1 and an odd side loses its remainder, so a 5 x 1 level is followed by a 2 x 1
// one.
U32 halved(U32 side) {
    return side > 1 ? side >> 1 : 1;
}

// A level one pixel wide or high is a single line: each destination pixel averages a pair.
void filterLine(const U8* source, U8* destination, U32 pairs, U32 channels) {
    for (U32 i = 0; i < pairs; ++i) {
        // One destination pixel takes two source pixels, so pair i starts 2 * i pixels in.
        const U8* first = source + 2 * i * channels;
        for (U32 c = 0; c < channels; ++c) {
            // The added 1 rounds halves up: 10 and 13 give 24 >> 1 = 12. The sum is formed in int,
            // so two bytes of 255 do not wrap.
            destination[i * channels + c] = U8((first[c] + first[c + channels] + 1) >> 1);
        }
    }
}

// Each destination channel is (a + b + c + d + rounding) >> 2 over a 2 x 2 block; an odd
// last row or column of the source has no block and is dropped.
void filterBlocks(const U8* source, U8* destination, U32 sourceWidth, U32 sourceHeight,
                  U32 channels, U32 rounding) {
    const U32 destinationWidth = sourceWidth >> 1;
    const U32 destinationHeight = sourceHeight >> 1;
    // The row step uses the full source width, so an odd last column is stepped over: an RGB level
    // 5 wide has 15-byte rows, of which the first 12 bytes are read.
    const U32 sourceRow = sourceWidth * channels;
    for (U32 y = 0; y < destinationHeight; ++y) {
        const U8* top = source + 2 * y * sourceRow;
        const U8* bottom = top + sourceRow;
        U8* out = destination + y * destinationWidth * channels;
        for (U32 x = 0; x < destinationWidth * channels; x += channels) {
            for (U32 c = 0; c < channels; ++c) {
                // x counts destination bytes, not pixels, so doubling it lands on the left pixel
                // of the source block: for RGB, x = 3 and c = 1 give byte 7, channel 1 of source
                // pixel 2.
                const U32 left = 2 * x + c;
                const U32 sum = top[left] + top[left + channels] + bottom[left] +
                                bottom[left + channels] + rounding;
                // With the rounding of 2 the largest sum is 4 * 255 + 2 = 1022, which shifts down
                // to 255 and still fits the byte.
                out[x + c] = U8(sum >> 2);
            }
        }
    }
}

// Levels with a side of 1 must not reach filterBlocks: that side would halve to 0 there and
// nothing would be written. The rounding argument applies to blocks; lines round up whatever it
// is.
void filterLevel(const U8* source, U8* destination, U32 sourceWidth, U32 sourceHeight, U32 channels,
                 U32 rounding) {
    if (sourceWidth == 1 || sourceHeight == 1) {
        // One side is 1, so the product is the length of the line; an odd length drops its last
        // pixel.
        filterLine(source, destination, (sourceWidth * sourceHeight) >> 1, channels);
        return;
    }
    filterBlocks(source, destination, sourceWidth, sourceHeight, channels, rounding);
}

// The three 5-bit channels of an RGB5551 word, red first.
void splitWord(U16 word, U32 channels[3]) {
    // Red needs no mask, since a 16-bit word shifted by 11 has five bits left. Bit 0, the alpha
    // bit, goes into no channel.
    channels[0] = word >> 11;
    channels[1] = (word >> 6) & 31;
    channels[2] = (word >> 1) & 31;
}

// The inverse of splitWord, with alpha bit 0. Each channel must be at most 31, or it spills into
// its neighbour: 31, 0, 1 gives 0xF802.
U16 joinChannels(const U32 channels[3]) {
    return U16(((channels[0] << 5 | channels[1]) << 5 | channels[2]) << 1);
}

// The 5-bit channel sums of count words, each shifted right by shift.
U16 averageWords(const U8* const* words, U32 count, U32 shift) {
    // The shift has to match the count (2 words with 1, 4 words with 2) to give an average that
    // fits five bits again. The remainder is cut off: 1, 2, 2, 2 sums to 7 and gives 1, where the
    // byte filters with rounding 2 give 2.
    U32 sums[3] = {0, 0, 0};
    for (U32 i = 0; i < count; ++i) {
        U32 channels[3];
        splitWord(loadPixelWord(words[i]), channels);
        for (U32 c = 0; c < 3; ++c) {
            sums[c] += channels[c];
        }
    }
    for (U32& sum : sums) {
        sum >>= shift;
    }
    return joinChannels(sums);
}

} // namespace

namespace BitmapRoutines {

// The table starts with the portable versions, so calls through it work before
// installBitmapRoutines has run.
ExtrudeFunction extrude5551 = extrude5551Portable;
ExtrudeFunction extrudeRGB = extrudeRGBPortable;
ExtrudeFunction extrudeRGBA = extrudeRGBAPortable;
ExtrudeFunction extrudePalettized = extrudePalettizedPortable;
ConvertFunction convertRGBTo5551 = convertRGBTo5551Portable;
ConvertFunction convertRGBToGrey = convertRGBToGreyPortable;

void extrudeRGBPortable(const U8* source, U8* destination, U32 sourceWidth, U32 sourceHeight) {
    filterLevel(source, destination, sourceWidth, sourceHeight, 3, 2);
}

void extrudeRGBAPortable(const U8* source, U8* destination, U32 sourceWidth, U32 sourceHeight) {
    filterLevel(source, destination, sourceWidth, sourceHeight, 4, 2);
}

// The same block can come out one lower here than in the portable filter: 1, 2, 2, 2 gives 1 in a
// level 4 wide, but 2 in a level 2 wide, which still takes the rounding path.
void extrudeRGBTruncating(const U8* source, U8* destination, U32 sourceWidth, U32 sourceHeight) {
    if (sourceWidth < 4 || sourceHeight < 2) {
        extrudeRGBPortable(source, destination, sourceWidth, sourceHeight);
        return;
    }
    filterBlocks(source, destination, sourceWidth, sourceHeight, 3, 0);
}

void extrude5551Portable(const U8* source, U8* destination, U32 sourceWidth, U32 sourceHeight) {
    if (sourceWidth == 1 || sourceHeight == 1) {
        const U32 pairs = (sourceWidth * sourceHeight) >> 1;
        for (U32 i = 0; i < pairs; ++i) {
            // Pixels are two bytes, so a pair spans four and its second word starts at offset 2.
            const U8* pair[2] = {source + 4 * i, source + 4 * i + 2};
            storePixelWord(destination + 2 * i, averageWords(pair, 2, 1));
        }
        return;
    }
    const U32 destinationWidth = sourceWidth >> 1;
    const U32 sourceRow = sourceWidth * 2;
    for (U32 y = 0; y < (sourceHeight >> 1); ++y) {
        const U8* top = source + 2 * y * sourceRow;
        for (U32 x = 0; x < destinationWidth; ++x) {
            const U8* block[4] = {top + 4 * x, top + 4 * x + 2, top + sourceRow + 4 * x,
                                  top + sourceRow + 4 * x + 2};
            storePixelWord(destination + 2 * (y * destinationWidth + x), averageWords(block, 4, 2));
        }
    }
}

// The source is not read: averaged palette indices would name unrelated colours. An index is one
// byte, so the pixel count is also the byte count.
void extrudePalettizedPortable(const U8* source, U8* destination, U32 sourceWidth,
                               U32 sourceHeight) {
    memorySet(destination, 0, std::size_t(halved(sourceWidth)) * halved(sourceHeight));
}

void convertRGBTo5551Portable(U8* pixels, U32 pixelCount) {
    // Front to back: word i ends at byte 2i + 1, before pixel i + 1 starts at 3i + 3.
    for (U32 i = 0; i < pixelCount; ++i) {
        const U8* rgb = pixels + 3 * i;
        // All three bytes are read before the store, because the word may overwrite its own pixel:
        // word 0 covers bytes 0 and 1, the red and green of pixel 0.
        const U32 channels[3] = {U32(rgb[0] >> 3), U32(rgb[1] >> 3), U32(rgb[2] >> 3)};
        storePixelWord(pixels + 2 * i, U16(joinChannels(channels) | 1));
    }
}

// Pixels stay three bytes wide, so the block keeps its size. The division truncates: 10, 20, 31
// sums to 61 and gives 20.
void convertRGBToGreyPortable(U8* pixels, U32 pixelCount) {
    for (U32 i = 0; i < pixelCount; ++i) {
        U8* rgb = pixels + 3 * i;
        const U8 grey = U8((rgb[0] + rgb[1] + rgb[2]) / 3);
        rgb[0] = rgb[1] = rgb[2] = grey;
    }
}

// Resets all six pointers, so it undoes installBitmapRoutines whatever that chose.
void installPortableRoutines() {
    extrude5551 = extrude5551Portable;
    extrudeRGB = extrudeRGBPortable;
    extrudeRGBA = extrudeRGBAPortable;
    extrudePalettized = extrudePalettizedPortable;
    convertRGBTo5551 = convertRGBTo5551Portable;
    convertRGBToGrey = convertRGBToGreyPortable;
}

} // namespace BitmapRoutines

void installBitmapRoutines() {
    Con::logDebugIn(Con::LogSystem::Initialization, "installBitmapRoutines");
    // Without the MMX flag nothing is assigned and the table keeps what it held; this is not a
    // reset.
    if (processorDescription().properties & ProcessorDescription::Mmx) {
        BitmapRoutines::extrudeRGB = BitmapRoutines::extrudeRGBTruncating;
    }
}
