// GBitmap storage, mip chains, pixel access and format conversion.
#include "dgl/gBitmap.h"

#include "core/log.h"
#include "core/stream.h"
#include "platform/gameInterface.h"
#include "platform/platformMemory.h"

#include <utility>

// Manages a picture's one owned block of memory, where the mip levels lie back to back, and the
// fields that describe it. computeLayout turns a size into level offsets and a byte total;
// allocateStorage makes the block and sets those fields together, which pixelAddress relies on.
// buildMipChain fills smaller levels from larger ones, while readPixel and writePixel go through
// hasPixelAccess to reach level 0. convertFormat rewrites the pixels in place and then redoes the
// layout. A bitmap can have a size but no block after discardPixelsIfDedicated, so test pixels,
// not width, before touching memory.
S32 GBitmap::jpegQuality = GBitmap::DefaultJpegQuality;

namespace {

void clearOffsets(U32 offsets[GBitmap::MaxMipLevels]) {
    for (U32 i = 0; i < GBitmap::MaxMipLevels; ++i) {
        offsets[i] = GBitmap::NoLevel;
    }
}

} // namespace

GBitmap::GBitmap() {
    clearOffsets(mipLevelOffset);
}

GBitmap::GBitmap(U32 newWidth, U32 newHeight, bool withMips, BitmapFormat format) {
    clearOffsets(mipLevelOffset);
    allocateStorage(newWidth, newHeight, withMips, format);
}

// The block and the palette are duplicated because each bitmap frees its own. The resource base
// starts fresh, so the copy does not take over the other's resource entry. A new field has to be
// added here and in swapContents.
GBitmap::GBitmap(const GBitmap& other)
    : ResourceInstance(), internalFormat(other.internalFormat), byteSize(other.byteSize),
      width(other.width), height(other.height), bytesPerPixel(other.bytesPerPixel),
      glInternalFormat(other.glInternalFormat), numMipLevels(other.numMipLevels) {
    for (U32 i = 0; i < MaxMipLevels; ++i) {
        mipLevelOffset[i] = other.mipLevelOffset[i];
    }
    if (other.pixels) {
        pixels = static_cast<U8*>(ENV_ALLOC(byteSize));
        memoryCopy(pixels, other.pixels, byteSize);
    }
    if (other.palette) {
        palette = std::make_unique<GPalette>(*other.palette);
    }
}

GBitmap::~GBitmap() {
    freeData();
}

// The format and the level offsets keep their last values; a level count of 0 is what says that no
// level exists.
void GBitmap::freeData() {
    memoryFree(pixels);
    pixels = nullptr;
    palette.reset();
    byteSize = 0;
    width = 0;
    height = 0;
    numMipLevels = 0;
}

U32 GBitmap::bytesPerPixelOf(U32 format) {
    switch (format) {
    case RGB:
        return 3;
    case RGBA:
        return 4;
    case RGB565:
    case RGB5551:
        return 2;
    // One byte suits the palettized and single-channel formats. Compressed formats land here too,
    // although their levels have no bytes per pixel.
    default:
        return 1;
    }
}

bool GBitmap::isStoredFormat(U32 format) {
    // Relies on the enum running without a gap from 0 to Luminance (7). GreyRequest (8) is
    // refused, and the two compressed formats above it are let in by name.
    return format <= Luminance || isCompressedFormat(format);
}

U32 GBitmap::mipChainLength(U32 width, U32 height) {
    U32 levels = 1;
    // A side that reaches 1 stays there while the other goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x
    // 1 makes 4 levels. A 2048 side uses all 12 levels, so the chain of a 4096 x 4096 picture
    // stops at 2 x 2.
    while ((width > 1 || height > 1) && levels < MaxMipLevels) {
        width = width > 1 ? width >> 1 : 1;
        height = height > 1 ? height >> 1 : 1;
        ++levels;
    }
    return levels;
}

bool GBitmap::computeLayout(U32 width, U32 height, U32 bytesPerPixel, U32 levels,
                            U32 offsets[MaxMipLevels], U32& totalBytes) {
    clearOffsets(offsets);
    // A 4 x 2 RGB picture with 3 levels takes 24, 6 and 3 bytes, giving offsets 0, 24 and 30 and a
    // total of 33. The 64-bit sum lets a picture such as 40000 x 40000 RGB (4.8 billion bytes) be
    // refused instead of wrapping. On failure some offsets may already be set, but totalBytes is
    // not.
    U64 total = 0;
    for (U32 level = 0; level < levels && level < MaxMipLevels; ++level) {
        offsets[level] = U32(total);
        const U64 levelWidth = width >> level ? width >> level : 1;
        const U64 levelHeight = height >> level ? height >> level : 1;
        total += levelWidth * levelHeight * bytesPerPixel;
        if (total > U32_MAX) {
            return false;
        }
    }
    totalBytes = U32(total);
    return true;
}

bool GBitmap::allocateStorage(U32 newWidth, U32 newHeight, bool withMips, BitmapFormat format) {
    const U32 newBytesPerPixel = bytesPerPixelOf(format);
    const U32 levels = withMips ? mipChainLength(newWidth, newHeight) : 1;
    // The layout goes into locals first, so a refusal leaves the bitmap's own fields as they were.
    U32 offsets[MaxMipLevels];
    U32 total = 0;
    if (newWidth == 0 || newHeight == 0 ||
        !computeLayout(newWidth, newHeight, newBytesPerPixel, levels, offsets, total)) {
        Con::logError("GBitmap::allocateStorage: cannot lay out %u x %u pixels of format %u",
                      newWidth, newHeight, U32(format));
        return false;
    }
    U8* block = static_cast<U8*>(ENV_ALLOC(total));
    memorySet(block, 255, total);
    // The old bytes are copied as they stand, without regard to format or row width, so the
    // picture survives only when both are unchanged. Adding mips to a 2 x 2 RGB picture copies 12
    // bytes to the front of a 15-byte block, and the last 3 stay 255.
    if (pixels) {
        memoryCopy(block, pixels, byteSize < total ? byteSize : total);
        memoryFree(pixels);
    }
    pixels = block;
    byteSize = total;
    internalFormat = format;
    width = newWidth;
    height = newHeight;
    bytesPerPixel = newBytesPerPixel;
    numMipLevels = levels;
    for (U32 i = 0; i < MaxMipLevels; ++i) {
        mipLevelOffset[i] = offsets[i];
    }
    return true;
}

void GBitmap::buildMipChain(bool clearBorders) {
    // Compressed levels have no pixel layout to filter or clear.
    if (!pixels || isCompressed()) {
        return;
    }
    if (numMipLevels == 1 && !allocateStorage(width, height, true, internalFormat)) {
        return;
    }
    BitmapRoutines::ExtrudeFunction extrude = nullptr;
    switch (internalFormat) {
    case Palettized:
        extrude = BitmapRoutines::extrudePalettized;
        break;
    case RGB:
        extrude = BitmapRoutines::extrudeRGB;
        break;
    case RGBA:
        extrude = BitmapRoutines::extrudeRGBA;
        break;
    case RGB5551:
        extrude = BitmapRoutines::extrude5551;
        break;
    default:
        break; // smaller levels keep the 255 fill
    }
    // Goes from the top down because each level is filtered from the one just above it. Writing
    // the test as level + 1 also keeps a level count of 0 from wrapping round.
    for (U32 level = 0; extrude && level + 1 < numMipLevels; ++level) {
        extrude(pixels + mipLevelOffset[level], pixels + mipLevelOffset[level + 1], mipWidth(level),
                mipHeight(level));
    }
    // Runs as a second pass: a ring zeroed during filtering would be averaged into the next
    // smaller level. Level 0 keeps its border.
    for (U32 level = 1; clearBorders && level < numMipLevels; ++level) {
        clearLevelBorders(level);
    }
}

void GBitmap::clearLevelBorders(U32 level) {
    const U32 levelWidth = mipWidth(level);
    const U32 levelHeight = mipHeight(level);
    const U32 rowBytes = levelWidth * bytesPerPixel;
    U8* base = pixels + mipLevelOffset[level];
    // A level this small has no inner pixels, so the whole of it is border.
    if (levelWidth <= 2 || levelHeight <= 2) {
        memorySet(base, 0, std::size_t(rowBytes) * levelHeight);
        return;
    }
    memorySet(base, 0, rowBytes);
    memorySet(base + std::size_t(rowBytes) * (levelHeight - 1), 0, rowBytes);
    // The first and last rows are already zero, which leaves the end pixels of the rows between.
    // In a 4 x 3 RGB level, row 1 loses bytes 0-2 and 9-11. In a palettized level, zero means
    // palette index 0.
    for (U32 y = 1; y + 1 < levelHeight; ++y) {
        U8* row = base + std::size_t(rowBytes) * y;
        memorySet(row, 0, bytesPerPixel);
        memorySet(row + rowBytes - bytesPerPixel, 0, bytesPerPixel);
    }
}

U8* GBitmap::pixelAddress(U32 x, U32 y, U32 level) {
    // Nothing is checked here: the caller must have a block, an existing level and a position
    // inside it. For a 4 x 4 RGB picture with mips, pixel (1, 1) of level 1 is at 48 + (1 x 2 + 1)
    // x 3 = 57. Widening y keeps the product from wrapping at 32 bits.
    return pixels + mipLevelOffset[level] + (std::size_t(y) * mipWidth(level) + x) * bytesPerPixel;
}

const U8* GBitmap::pixelAddress(U32 x, U32 y, U32 level) const {
    return pixels + mipLevelOffset[level] + (std::size_t(y) * mipWidth(level) + x) * bytesPerPixel;
}

bool GBitmap::hasPixelAccess(U32 x, U32 y) const {
    // 565 and compressed levels have no pixel routines (compressed ones no pixel layout).
    const bool accessible = internalFormat != RGB565 && internalFormat != CompressedRGB &&
                            internalFormat != CompressedRGBA;
    return accessible && pixels && x < width && y < height;
}

bool GBitmap::readPixel(U32 x, U32 y, ColorI& color) const {
    if (!hasPixelAccess(x, y)) {
        return false;
    }
    const U8* at = pixelAddress(x, y);
    switch (internalFormat) {
    case Palettized:
        if (!palette) {
            return false;
        }
        color = palette->colors[at[0]];
        return true;
    case Intensity:
    case Alpha:
    case Luminance:
        color = ColorI(at[0], at[0], at[0], at[0]);
        return true;
    case RGB:
        color = ColorI(at[0], at[1], at[2], 255);
        return true;
    case RGBA:
        color = ColorI(at[0], at[1], at[2], at[3]);
        return true;
    case RGB5551: {
        const U16 word = BitmapRoutines::loadPixelWord(at);
        color = ColorI(U8(word >> 11), U8((word >> 6) & 31), U8((word >> 1) & 31),
                       (word & 1) ? 255 : 0);
        return true;
    }
    default:
        return false;
    }
}

bool GBitmap::readPixelBGR(U32 x, U32 y, ColorI& color) const {
    if (!readPixel(x, y, color)) {
        return false;
    }
    // Swapped only after a successful read, so a failed one leaves the caller's colour alone.
    std::swap(color.red, color.blue);
    return true;
}

bool GBitmap::writePixel(U32 x, U32 y, const ColorI& color) {
    if (!hasPixelAccess(x, y)) {
        return false;
    }
    U8* at = pixelAddress(x, y);
    switch (internalFormat) {
    case RGBA:
        at[3] = color.alpha;
        // RGBA differs from RGB just by its fourth byte, so it shares the three stores below.
        [[fallthrough]];
    case RGB:
        at[0] = color.red;
        at[1] = color.green;
        at[2] = color.blue;
        return true;
    case Intensity:
    case Alpha:
    case Luminance:
        // The single byte is taken from alpha, and readPixel hands it back in all four channels.
        at[0] = color.alpha;
        return true;
    case RGB5551: {
        // Each channel gives its low 5 bits, so callers pass 0-31, the scale readPixel returns.
        // Red 31, green 0, blue 1 with a nonzero alpha packs to (31745 x 2) + 1 = 0xF803.
        const U32 word =
            ((U32(color.red & 31) << 5 | (color.green & 31)) << 5 | (color.blue & 31)) * 2 +
            (color.alpha ? 1 : 0);
        BitmapRoutines::storePixelWord(at, U16(word));
        return true;
    }
    default:
        return false; // palettized pixels are not written one by one
    }
}

bool GBitmap::convertFormat(U32 format) {
    if (format == internalFormat) {
        return true;
    }
    if (internalFormat != RGB || (format != RGB5551 && format != GreyRequest) || !pixels) {
        Con::logError("GBitmap::convertFormat: cannot convert format %u to %u", U32(internalFormat),
                      format);
        return false;
    }
    // Counts the pixels of all levels, which lie without gaps, so one call converts the whole
    // chain.
    const U32 pixelCount = byteSize / 3;
    if (format == GreyRequest) {
        BitmapRoutines::convertRGBToGrey(pixels, pixelCount);
        return true;
    }
    BitmapRoutines::convertRGBTo5551(pixels, pixelCount);
    internalFormat = RGB5551;
    bytesPerPixel = 2;
    // The block is kept and only its used size shrinks. A 4 x 4 picture with 3 levels has 21
    // pixels: 63 bytes become 42, and the offsets move from 0, 48, 60 to 0, 32, 40.
    computeLayout(width, height, bytesPerPixel, numMipLevels, mipLevelOffset, byteSize);
    return true;
}

void GBitmap::discardPixelsIfDedicated() {
    const GameInterface* application = GameInterface::existing();
    if (!application || !application->isDedicated()) {
        return;
    }
    // Level count and offsets stay as well, but hasPixelAccess now refuses every pixel because the
    // block is gone.
    memoryFree(pixels);
    pixels = nullptr;
    byteSize = 0;
}

bool GBitmap::streamHolds(const Stream& stream, U64 bytes) {
    const U32 size = stream.size();
    const U32 position = stream.tell();
    // The position is compared first because size - position would wrap to a huge number if it lay
    // past the end.
    return position <= size && bytes <= U64(size - position);
}

// The other bitmap leaves with this one's former block and palette, and its destructor frees them.
void GBitmap::swapContents(GBitmap& other) {
    std::swap(internalFormat, other.internalFormat);
    std::swap(pixels, other.pixels);
    std::swap(byteSize, other.byteSize);
    std::swap(width, other.width);
    std::swap(height, other.height);
    std::swap(bytesPerPixel, other.bytesPerPixel);
    std::swap(glInternalFormat, other.glInternalFormat);
    std::swap(numMipLevels, other.numMipLevels);
    std::swap(mipLevelOffset, other.mipLevelOffset);
    std::swap(palette, other.palette);
}
