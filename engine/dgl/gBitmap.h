// GBitmap: the engine's in-memory picture (one pixel format, a size, up to 12 mip levels in
// one block, an optional palette), its file readers and writers, and the resource create
// functions of the picture extensions.
#pragma once

#include "core/resManager.h"
#include "dgl/bitmapRoutines.h"
#include "dgl/gPalette.h"
#include "math/mColor.h"
#include "platform/types.h"

#include <memory>

class Stream;

// The block holds every level one after the other, each level's rows top to bottom with no
// padding: pixel (x, y) of level n lies at pixels + mipLevelOffset[n] + (y x level width +
// x) x bytesPerPixel. Level n is max(1, width >> n) x max(1, height >> n).
//
// Readers take the stream at the start of a picture and fail (false, one error line) on data
// that is not a whole picture of their format; a bitmap that fails to read is left as it
// was. Readers touch no GL and no script state: they run on the texture loader thread too.
class GBitmap : public ResourceInstance {
public:
    // Pixel formats, as stored in ".dbm" files.
    enum BitmapFormat : U32 {
        Palettized = 0,    // 1 byte: palette index
        Intensity = 1,     // 1 byte: grey for all four channels
        RGB = 2,           // red, green, blue bytes
        RGBA = 3,          // red, green, blue, alpha bytes
        Alpha = 4,         // 1 byte
        RGB565 = 5,        // 16-bit word; no pixel routine reads or writes it
        RGB5551 = 6,       // 16-bit word: red bits 11-15, green 6-10, blue 1-5, alpha bit 0
        Luminance = 7,     // 1 byte: grey
        CompressedRGB = 9, // GL-compressed levels from the compressed-texture cache
        CompressedRGBA = 10,
    };
    // convertFormat's request to turn RGB pixels grey; not a stored format.
    static constexpr U32 GreyRequest = 8;
    static constexpr U32 MaxMipLevels = 12;
    // The offset of a level that does not exist (-1 in files).
    static constexpr U32 NoLevel = U32_MAX;
    // The largest side the PNG, JPEG and GIF readers take: their headers announce pictures
    // far larger than the data that follows them.
    static constexpr U32 MaxDecodedSide = 8192;
    // The PNG reader's row table.
    static constexpr U32 MaxPngRows = 2048;
    // Writers refuse taller pictures.
    static constexpr U32 MaxPngWriteRows = 4095;
    static constexpr U32 MaxJpegWriteRows = 4095;
    static constexpr S32 DefaultJpegQuality = 90;

    // The quality of every JPEG written (main thread only).
    static S32 jpegQuality;

    GBitmap();
    GBitmap(U32 width, U32 height, bool withMips = false, BitmapFormat format = RGB);
    // A deep copy, palette included.
    GBitmap(const GBitmap& other);
    ~GBitmap() override;
    GBitmap& operator=(const GBitmap&) = delete;

    // Frees the block and the palette; size, width, height and level count become 0.
    void freeData();
    // Lays out levels down to 1 x 1 (at most 12) with mips, else one, in a block filled with
    // 255; the bytes the bitmap held before are copied to the front of the new block, so
    // re-allocating with mips keeps the top level. False, with the bitmap unchanged, for a
    // side of 0 or a block beyond 32 bits.
    bool allocateStorage(U32 width, U32 height, bool withMips, BitmapFormat format);
    // Fills every level below the top with the box filter of the format (levels added
    // first when there is one); clearBorders zeroes each smaller level's outer ring, all of
    // a level 2 pixels or less on a side. Compressed bitmaps are left alone.
    void buildMipChain(bool clearBorders);

    U32 mipWidth(U32 level) const { return width >> level ? width >> level : 1; }
    U32 mipHeight(U32 level) const { return height >> level ? height >> level : 1; }
    U8* pixelAddress(U32 x, U32 y, U32 level = 0);
    const U8* pixelAddress(U32 x, U32 y, U32 level = 0) const;

    // Level 0 only; false (colour unchanged) outside the picture or for a format without
    // pixel access. RGB5551 channels are the 5-bit values, unscaled.
    bool readPixel(U32 x, U32 y, ColorI& color) const;
    bool readPixelBGR(U32 x, U32 y, ColorI& color) const;
    bool writePixel(U32 x, U32 y, const ColorI& color);

    // From RGB only: RGB5551 (all levels), or GreyRequest (pixels grey, format kept).
    bool convertFormat(U32 format);
    // On a dedicated server drops the block, keeping size and format.
    void discardPixelsIfDedicated();

    bool readBmp(Stream& stream);
    bool readBm8(Stream& stream);
    bool readDbm(Stream& stream);
    bool readDbmc(Stream& stream);
    bool readGif(Stream& stream);
    bool readJpeg(Stream& stream);
    bool loadPng(Stream& stream);

    bool writeBmp(Stream& stream) const;
    bool writeDbm(Stream& stream) const;
    bool saveAsJpeg(Stream& stream) const;
    // Plain: level 6, default strategy, all filters. Compact: the smallest of the 120
    // encodings of levels 0-9, strategies default and filtered, and the filter sets none,
    // sub, up, average, Paeth and all; the first found wins ties.
    bool savePng(Stream& stream, bool compact = false) const;
    // The shared PNG encoder (zlib level and strategy, libpng filter mask); level 0 of RGB,
    // RGBA and Alpha pictures below 4096 rows.
    bool writePngWith(Stream& stream, S32 level, S32 strategy, U32 filters) const;

    static U32 bytesPerPixelOf(U32 format);
    // Levels from width x height down to 1 x 1, at most MaxMipLevels.
    static U32 mipChainLength(U32 width, U32 height);
    // The offsets of levels levels of a picture and the sum of their sizes; false when the
    // sum does not fit 32 bits. Offsets past the last level are NoLevel.
    static bool computeLayout(U32 width, U32 height, U32 bytesPerPixel, U32 levels,
                              U32 offsets[MaxMipLevels], U32& totalBytes);
    static bool isStoredFormat(U32 format);
    static bool isCompressedFormat(U32 format) {
        return format == CompressedRGB || format == CompressedRGBA;
    }
    // GL-compressed levels: no pixel layout to read, filter or cut.
    bool isCompressed() const { return isCompressedFormat(internalFormat); }

    BitmapFormat internalFormat = RGB;
    U8* pixels = nullptr; // owned, memoryAlloc'd
    U32 byteSize = 0;
    U32 width = 0;
    U32 height = 0;
    U32 bytesPerPixel = 3;
    U32 glInternalFormat = 0; // of compressed levels only
    U32 numMipLevels = 0;
    U32 mipLevelOffset[MaxMipLevels];
    std::unique_ptr<GPalette> palette;

private:
    // True when the stream has at least bytes left after its position.
    static bool streamHolds(const Stream& stream, U64 bytes);
    // Exchanges everything but the resource entry: readers decode into a fresh bitmap and
    // take its contents only when the whole picture was read.
    void swapContents(GBitmap& other);
    void clearLevelBorders(U32 level);
    // A level-0 pixel inside the picture, of a format with pixel routines.
    bool hasPixelAccess(U32 x, U32 y) const;
};

// Each builds a bitmap from an open stream; null when the data is not such a picture.
ResourceInstance* constructBitmapJPEG(Stream& stream);
ResourceInstance* constructBitmapPNG(Stream& stream);
ResourceInstance* constructBitmapGIF(Stream& stream);
ResourceInstance* constructBitmapDBMC(Stream& stream);
ResourceInstance* constructBitmapDBM(Stream& stream);
ResourceInstance* constructBitmapBMP(Stream& stream);
ResourceInstance* constructBitmapBM8(Stream& stream);
