// The engine's own picture files, all numbers little-endian u32:
//   ".bm8"  byte size, width, height, bytes per pixel (1), level count, one offset per
//           level, a palette, then the pixels of every level (always palettized).
//   ".dbm"  version 3, format, byte size, the pixels, width, height, level count, 12 level
//           offsets (-1 for absent levels), a palette for palettized pictures.
//   ".dbmc" version 1, level count, width, height, the uncompressed format, the GL
//           compressed format, one byte size per level, their total, then the levels.
#include "dgl/gBitmap.h"

#include "core/log.h"
#include "core/stream.h"
#include "platform/platformMemory.h"

namespace {

// Reads the engine's picture files into a local GBitmap that is swapped into the target once the
// whole file has been accepted, and writes one of the three forms back. The readers share one
// pattern: header words, plausibility checks, a test that the stream still holds the announced
// bytes, and then the allocation and the pixel read. Level offsets are either compared with the
// layout the size and format demand or built up from the stored level sizes. A failure is logged
// or passed up as false, and the target bitmap keeps what it had.
constexpr U32 DbmVersion = 3;
constexpr U32 DbmcVersion = 1;
// The ".dbm" fields after the pixels: width, height, level count and 12 offsets.
constexpr U32 DbmTrailerBytes = 4 * (3 + GBitmap::MaxMipLevels);

void logFailure(const char* reader, const char* problem) {
    Con::logErrorIn(Con::LogSystem::Render, "GBitmap::%s: %s", reader, problem);
}

// Stops at the first failed read; words before it are already overwritten, so callers give up on
// the whole array when this returns false.
bool readWords(Stream& stream, U32* words, U32 count) {
    for (U32 i = 0; i < count; ++i) {
        if (!stream.read(&words[i])) {
            return false;
        }
    }
    return true;
}

// The zero tests come first, so mipChainLength is asked about real sizes only. Callers need this
// to pass before they use the level count as a number of words to read or entries to fill.
bool levelCountFits(U32 levels, U32 width, U32 height) {
    return width >= 1 && height >= 1 && levels >= 1 &&
           levels <= GBitmap::mipChainLength(width, height);
}

// Uncompressed levels must lie exactly where the size and format put them; compressed
// levels start at 0 and rise inside the block.
bool levelTableMatches(const GBitmap& bitmap) {
    // The exact size of a compressed level is not computed here, so the order of the offsets is
    // tested instead. With a byte size of 2688, offsets 0, 2048, 2560 pass, while 0, 2048, 2048
    // fail because the third does not rise.
    if (bitmap.isCompressed()) {
        for (U32 i = 0; i < GBitmap::MaxMipLevels; ++i) {
            const U32 offset = bitmap.mipLevelOffset[i];
            const bool present = i < bitmap.numMipLevels;
            const bool rises = i == 0 ? offset == 0 : offset > bitmap.mipLevelOffset[i - 1];
            // A present level must rise and start inside the block; an absent one must hold
            // NoLevel exactly, so entries past the level count cannot carry stray values.
            if (present ? !rises || offset >= bitmap.byteSize : offset != GBitmap::NoLevel) {
                return false;
            }
        }
        return true;
    }
    U32 offsets[GBitmap::MaxMipLevels];
    U32 total = 0;
    if (!GBitmap::computeLayout(bitmap.width, bitmap.height, bitmap.bytesPerPixel,
                                bitmap.numMipLevels, offsets, total) ||
        total != bitmap.byteSize) {
        return false;
    }
    // The comparison runs over the full table and not just the present levels, so entries past the
    // level count must also equal what computeLayout gives for them.
    for (U32 i = 0; i < GBitmap::MaxMipLevels; ++i) {
        if (offsets[i] != bitmap.mipLevelOffset[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

// The level table in the file has one entry per level. The remaining entries of mipLevelOffset
// keep their constructed values and are checked along with the ones read.
bool GBitmap::readBm8(Stream& stream) {
    U32 header[5];
    if (!readWords(stream, header, 5)) {
        logFailure("readBm8", "the header is cut short");
        return false;
    }
    // Decoding goes into a separate bitmap, so each early return below leaves this one unchanged.
    GBitmap decoded;
    decoded.internalFormat = Palettized;
    decoded.byteSize = header[0];
    decoded.width = header[1];
    decoded.height = header[2];
    decoded.bytesPerPixel = header[3];
    decoded.numMipLevels = header[4];
    if (decoded.bytesPerPixel != 1 ||
        !levelCountFits(decoded.numMipLevels, decoded.width, decoded.height)) {
        logFailure("readBm8", "bad size, level count or bytes per pixel");
        return false;
    }
    if (!readWords(stream, decoded.mipLevelOffset, decoded.numMipLevels)) {
        logFailure("readBm8", "the level table is cut short");
        return false;
    }
    if (!levelTableMatches(decoded)) {
        logFailure("readBm8", "the level table or byte size does not match the picture");
        return false;
    }
    // Asked before the allocation, so a damaged byte size fails here instead of reserving memory
    // for data the file does not have. The sum is taken in U64 because a byte size near the U32
    // limit would wrap once the palette is added.
    if (!streamHolds(stream, U64(GPalette::FileBytes) + decoded.byteSize)) {
        logFailure("readBm8", "the file ends before its palette and pixels");
        return false;
    }
    decoded.palette = std::make_unique<GPalette>();
    decoded.pixels = static_cast<U8*>(ENV_ALLOC(decoded.byteSize));
    // The palette lies before the pixels in this format, so the order of the two reads matters.
    if (!decoded.palette->read(stream) || !stream.readBytes(decoded.byteSize, decoded.pixels)) {
        logFailure("readBm8", "the pixels are cut short");
        return false;
    }
    swapContents(decoded);
    return true;
}

bool GBitmap::readDbm(Stream& stream) {
    U32 version = 0;
    U32 format = 0;
    GBitmap decoded;
    if (!stream.read(&version) || !stream.read(&format) || !stream.read(&decoded.byteSize)) {
        logFailure("readDbm", "the header is cut short");
        return false;
    }
    // The byte size is used for the allocation long before the width and height are known, so zero
    // is refused at once; the match with the picture's size is tested after the trailer.
    if (!isStoredFormat(format) || decoded.byteSize == 0) {
        logFailure("readDbm", "bad format or byte size");
        return false;
    }
    decoded.internalFormat = BitmapFormat(format);
    decoded.bytesPerPixel = bytesPerPixelOf(format);
    const U64 paletteBytes = format == Palettized ? GPalette::FileBytes : 0;
    // Counts the pixels, the 60 trailer bytes (15 words) and, for palettized pictures, the
    // palette, so the test covers the rest of the file in one go.
    if (!streamHolds(stream, U64(decoded.byteSize) + DbmTrailerBytes + paletteBytes)) {
        logFailure("readDbm", "the file ends before its pixels and level table");
        return false;
    }
    decoded.pixels = static_cast<U8*>(ENV_ALLOC(decoded.byteSize));
    U32 trailer[3];
    if (!stream.readBytes(decoded.byteSize, decoded.pixels) || !readWords(stream, trailer, 3) ||
        !readWords(stream, decoded.mipLevelOffset, MaxMipLevels)) {
        logFailure("readDbm", "the file is cut short");
        return false;
    }
    decoded.width = trailer[0];
    decoded.height = trailer[1];
    decoded.numMipLevels = trailer[2];
    // levelCountFits must come first: levelTableMatches relies on a plausible size and level
    // count.
    if (!levelCountFits(decoded.numMipLevels, decoded.width, decoded.height) ||
        !levelTableMatches(decoded)) {
        logFailure("readDbm", "the level table or byte size does not match the picture");
        return false;
    }
    // The palette is last in the file, after the level table, and is present for this format
    // alone.
    if (format == Palettized) {
        decoded.palette = std::make_unique<GPalette>();
        if (!decoded.palette->read(stream)) {
            return false;
        }
    }
    swapContents(decoded);
    return true;
}

bool GBitmap::writeDbm(Stream& stream) const {
    if (!pixels) {
        logFailure("writeDbm", "the bitmap holds no pixels");
        return false;
    }
    // The chain stops at the first refused write; what was written before stays in the stream. The
    // field order must stay in step with readDbm.
    bool written = stream.write(DbmVersion) && stream.write(U32(internalFormat)) &&
                   stream.write(byteSize) && stream.writeBytes(byteSize, pixels) &&
                   stream.write(width) && stream.write(height) && stream.write(numMipLevels);
    for (U32 i = 0; written && i < MaxMipLevels; ++i) {
        written = stream.write(mipLevelOffset[i]);
    }
    if (written && internalFormat == Palettized) {
        // A palettized bitmap without a palette still gets one written, default constructed,
        // because readDbm expects palette bytes whenever the format is Palettized.
        GPalette none;
        written = (palette ? *palette : none).write(stream);
    }
    return written;
}

bool GBitmap::readDbmc(Stream& stream) {
    U32 header[6];
    if (!readWords(stream, header, 6)) {
        logFailure("readDbmc", "the header is cut short");
        return false;
    }
    if (header[0] != DbmcVersion) {
        Con::logErrorIn(Con::LogSystem::Render, "Bad file version: %d != %d", S32(header[0]),
                        S32(DbmcVersion));
        return false;
    }
    GBitmap decoded;
    decoded.numMipLevels = header[1];
    decoded.width = header[2];
    decoded.height = header[3];
    // The field holds the uncompressed format: RGB selects CompressedRGB, and any other value is
    // taken as CompressedRGBA.
    decoded.internalFormat = header[4] == RGB ? CompressedRGB : CompressedRGBA;
    decoded.glInternalFormat = header[5];
    decoded.bytesPerPixel = 1;
    if (!levelCountFits(decoded.numMipLevels, decoded.width, decoded.height)) {
        logFailure("readDbmc", "bad size or level count");
        return false;
    }
    U32 sizes[MaxMipLevels];
    U32 total = 0;
    if (!readWords(stream, sizes, decoded.numMipLevels) || !stream.read(&total)) {
        logFailure("readDbmc", "the level sizes are cut short");
        return false;
    }
    U64 sum = 0;
    for (U32 i = 0; i < decoded.numMipLevels; ++i) {
        // The file stores sizes, not offsets, so each offset is the sum of the sizes before it.
        // Sizes 2048, 512 and 128 give offsets 0, 2048 and 2560 and a sum of 2688.
        decoded.mipLevelOffset[i] = U32(sum);
        sum += sizes[i];
    }
    // The sum is kept in U64 so that it cannot wrap round to a matching total. An offset cut down
    // to U32 above therefore never survives, since such a sum differs from any U32 total.
    if (sum != total || total == 0) {
        logFailure("readDbmc", "the level sizes do not add up to the total");
        return false;
    }
    if (!streamHolds(stream, total)) {
        logFailure("readDbmc", "the file ends before its levels");
        return false;
    }
    decoded.byteSize = total;
    decoded.pixels = static_cast<U8*>(ENV_ALLOC(total));
    if (!stream.readBytes(total, decoded.pixels)) {
        logFailure("readDbmc", "the levels are cut short");
        return false;
    }
    swapContents(decoded);
    return true;
}
