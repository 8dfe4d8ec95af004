// BMP files: a 54-byte header (file header and 40-byte info header), for 8-bit pictures a
// palette of blue, green, red, 0 entries, then the rows bottom first, each padded with zero
// bytes to a multiple of 4. Only uncompressed 8-bit (palettized) and 24-bit files with a
// 40-byte info header are read.
#include "dgl/gBitmap.h"

#include "core/log.h"
#include "core/stream.h"

#include <utility>
#include <vector>

namespace {

// Carries pictures between BMP streams and GBitmap. readBmp takes the header, lets checkHeader
// refuse what it cannot handle, confirms that the stream holds the palette and rows, and decodes
// into a separate bitmap that it swaps in at the end. writeBmp checks the picture, fills in a
// header and sends the palette and rows. Both work straight through the stream without seeking, so
// the order of header, palette and rows matters. Rows of 24-bit files hold blue first, so red and
// blue change places in each direction.
constexpr U16 BmpType = 0x4D42; // "BM"
constexpr U32 HeaderBytes = 54;
constexpr U32 InfoHeaderBytes = 40;
constexpr U32 PaletteEntryBytes = 4;

// Members stand in file order: the first five take 14 bytes, the rest the 40 that infoSize counts.
// The struct in memory can be larger, since a U32 after a U16 is usually aligned, so the fields
// are streamed one by one and sizeof is not used. The zero defaults are what writeBmp leaves in
// the fields it does not set.
struct BmpHeader {
    U16 type = 0;
    U32 fileSize = 0;
    U16 reserved1 = 0;
    U16 reserved2 = 0;
    U32 pixelOffset = 0;
    U32 infoSize = 0;
    S32 width = 0;
    S32 height = 0;
    U16 planes = 0;
    U16 bitsPerPixel = 0;
    U32 compression = 0;
    U32 imageSize = 0;
    S32 pixelsPerMetreX = 0;
    S32 pixelsPerMetreY = 0;
    U32 coloursUsed = 0;
    U32 coloursImportant = 0;
};

// The chain reads in file order and stops at the first field that fails.
bool readHeader(Stream& stream, BmpHeader& header) {
    return stream.read(&header.type) && stream.read(&header.fileSize) &&
           stream.read(&header.reserved1) && stream.read(&header.reserved2) &&
           stream.read(&header.pixelOffset) && stream.read(&header.infoSize) &&
           stream.read(&header.width) && stream.read(&header.height) &&
           stream.read(&header.planes) && stream.read(&header.bitsPerPixel) &&
           stream.read(&header.compression) && stream.read(&header.imageSize) &&
           stream.read(&header.pixelsPerMetreX) && stream.read(&header.pixelsPerMetreY) &&
           stream.read(&header.coloursUsed) && stream.read(&header.coloursImportant);
}

bool writeHeader(Stream& stream, const BmpHeader& header) {
    return stream.write(header.type) && stream.write(header.fileSize) &&
           stream.write(header.reserved1) && stream.write(header.reserved2) &&
           stream.write(header.pixelOffset) && stream.write(header.infoSize) &&
           stream.write(header.width) && stream.write(header.height) &&
           stream.write(header.planes) && stream.write(header.bitsPerPixel) &&
           stream.write(header.compression) && stream.write(header.imageSize) &&
           stream.write(header.pixelsPerMetreX) && stream.write(header.pixelsPerMetreY) &&
           stream.write(header.coloursUsed) && stream.write(header.coloursImportant);
}

U64 paddedRowBytes(U64 width, U32 bytesPerPixel) {
    // Adding 3 and clearing the two low bits rounds up to a multiple of 4: 5 RGB pixels are 15
    // bytes, 15 + 3 = 18, which becomes 16. The sum is done in 64 bits because the widest header
    // value times 3 does not fit 32.
    return (width * bytesPerPixel + 3) & ~U64(3);
}

// The header's fields against the layout they imply; the reason for a refusal, or null.
const char* checkHeader(const BmpHeader& header, U32 paletteEntries) {
    if (header.type != BmpType) {
        return "not a BMP file";
    }
    if (header.infoSize != InfoHeaderBytes || header.planes != 1 || header.compression != 0) {
        return "only uncompressed files with a 40-byte info header are read";
    }
    if (header.bitsPerPixel != 8 && header.bitsPerPixel != 24) {
        return "only 8-bit and 24-bit files are read";
    }
    // Width and height are signed in the file, and a negative height marks rows stored top first.
    // Past this test the casts to U32 keep the value.
    if (header.width < 1 || header.height < 1) {
        return "only bottom-up pictures at least 1 x 1 are read";
    }
    // readPalette fills one entry per colour announced, so a larger count would run past the
    // palette. It also keeps the offset sum below from wrapping.
    if (header.bitsPerPixel == 8 && header.coloursUsed > GPalette::ColorCount) {
        return "more than 256 colours";
    }
    if (header.pixelOffset != HeaderBytes + paletteEntries * PaletteEntryBytes) {
        return "the pixel data offset does not follow the palette";
    }
    const U64 imageBytes =
        paddedRowBytes(U32(header.width), header.bitsPerPixel / 8) * U32(header.height);
    // Uncompressed files may leave the image size 0. Otherwise it must include the row fill: a 5 x
    // 2 picture of 24 bits needs 16 x 2 = 32.
    if (header.imageSize != 0 && header.imageSize != imageBytes) {
        return "the image size does not match the picture";
    }
    return nullptr;
}

bool readPalette(Stream& stream, U32 entries, GPalette& palette) {
    for (U32 i = 0; i < entries; ++i) {
        U8 bgra[PaletteEntryBytes];
        if (!stream.readBytes(sizeof(bgra), bgra)) {
            return false;
        }
        // The fourth byte is ignored and every colour read is made opaque. Entries beyond the
        // count are left as they were.
        palette.colors[i] = ColorI(bgra[2], bgra[1], bgra[0], 255);
    }
    return true;
}

// Rows arrive bottom first; each is followed by its fill bytes.
bool readRows(Stream& stream, GBitmap& bitmap) {
    const U32 rowBytes = bitmap.width * bitmap.bytesPerPixel;
    // Between 0 and 3 bytes, which is why the fill buffer below needs no more than 3.
    const U32 fillBytes = U32(paddedRowBytes(bitmap.width, bitmap.bytesPerPixel) - rowBytes);
    for (U32 i = 0; i < bitmap.height; ++i) {
        // The first row in the file goes to the last row in memory, height - 1.
        U8* row = bitmap.pixelAddress(0, bitmap.height - 1 - i);
        U8 fill[3];
        if (!stream.readBytes(rowBytes, row) || !stream.readBytes(fillBytes, fill)) {
            return false;
        }
        // Palettized rows hold indices, so just the 3-byte pixels have channels to exchange.
        if (bitmap.bytesPerPixel == 3) {
            for (U32 x = 0; x < rowBytes; x += 3) {
                std::swap(row[x], row[x + 2]);
            }
        }
    }
    return true;
}

bool writeRows(Stream& stream, const GBitmap& bitmap) {
    const U32 rowBytes = bitmap.width * bitmap.bytesPerPixel;
    const U32 fillBytes = U32(paddedRowBytes(bitmap.width, bitmap.bytesPerPixel) - rowBytes);
    const U8 fill[3] = {0, 0, 0};
    // The bitmap is const, so RGB rows are reordered in a buffer reused for each row. It stays
    // empty for palettized pictures, and that also serves as the sign to write their rows
    // directly.
    std::vector<U8> swapped(bitmap.bytesPerPixel == 3 ? rowBytes : 0);
    bool written = true;
    for (U32 i = 0; i < bitmap.height && written; ++i) {
        const U8* row = bitmap.pixelAddress(0, bitmap.height - 1 - i);
        if (!swapped.empty()) {
            for (U32 x = 0; x < rowBytes; x += 3) {
                swapped[x] = row[x + 2];
                swapped[x + 1] = row[x + 1];
                swapped[x + 2] = row[x];
            }
            row = swapped.data();
        }
        written = stream.writeBytes(rowBytes, row) && stream.writeBytes(fillBytes, fill);
    }
    return written;
}

} // namespace

bool GBitmap::readBmp(Stream& stream) {
    BmpHeader header;
    if (!readHeader(stream, header)) {
        Con::logErrorIn(Con::LogSystem::Render, "GBitmap::readBmp: the header is cut short");
        return false;
    }
    const bool palettized = header.bitsPerPixel == 8;
    // A colour count of 0 in an 8-bit file stands for the full 256. With 16 colours, checkHeader
    // then expects the pixels at 54 + 16 x 4 = 118; a 24-bit file gets 0 entries and must start
    // them at 54.
    const U32 paletteEntries =
        palettized ? (header.coloursUsed ? header.coloursUsed : GPalette::ColorCount) : 0;
    if (const char* problem = checkHeader(header, paletteEntries)) {
        Con::logErrorIn(Con::LogSystem::Render, "GBitmap::readBmp: %s", problem);
        return false;
    }
    const U32 bytesPerPixel = header.bitsPerPixel / 8;
    const U64 imageBytes = paddedRowBytes(U32(header.width), bytesPerPixel) * U32(header.height);
    // Tested before allocating, so that a short file announcing a huge picture costs no memory.
    // The largest width and height at 3 bytes a pixel still fit the 64-bit product.
    if (!streamHolds(stream, paletteEntries * PaletteEntryBytes + imageBytes)) {
        Con::logErrorIn(Con::LogSystem::Render,
                        "GBitmap::readBmp: the file ends before its %d x %d pixels", header.width,
                        header.height);
        return false;
    }
    GBitmap decoded;
    // No message here, as allocateStorage logs its own refusals.
    if (!decoded.allocateStorage(U32(header.width), U32(header.height), false,
                                 palettized ? Palettized : RGB)) {
        return false;
    }
    if (palettized) {
        decoded.palette = std::make_unique<GPalette>();
    }
    // The palette precedes the rows in the stream, and || keeps that order. Returning early
    // destroys decoded with whatever it has read, and this bitmap has not been touched.
    if ((palettized && !readPalette(stream, paletteEntries, *decoded.palette)) ||
        !readRows(stream, decoded)) {
        Con::logErrorIn(Con::LogSystem::Render, "GBitmap::readBmp: the pixel rows are cut short");
        return false;
    }
    // Also drops a palette left from an earlier picture when the new one is RGB, since decoded
    // then has none.
    swapContents(decoded);
    return true;
}

bool GBitmap::writeBmp(Stream& stream) const {
    const bool palettized = internalFormat == Palettized;
    // A palettized picture without its palette is refused because the entry loop below reads
    // through that pointer.
    if ((!palettized && internalFormat != RGB) || (palettized && !palette) || !pixels) {
        Con::logErrorIn(Con::LogSystem::Render,
                        "GBitmap::writeBmp: only RGB and palettized pictures are written "
                        "(format %u)",
                        U32(internalFormat));
        return false;
    }
    const U64 imageBytes = paddedRowBytes(width, bytesPerPixel) * height;
    // The palette is written with all 256 entries, so palettized pixels start at 54 + 1024 = 1078.
    // The header's colour count stays 0, which readBmp takes as 256.
    const U32 pixelOffset =
        HeaderBytes + (palettized ? GPalette::ColorCount * PaletteEntryBytes : 0);
    // Has to come before the casts below: the file size is a 32-bit field, and the two sides are
    // signed.
    if (imageBytes + pixelOffset > U32_MAX || width > U32(S32_MAX) || height > U32(S32_MAX)) {
        Con::logErrorIn(Con::LogSystem::Render, "GBitmap::writeBmp: the picture is too large");
        return false;
    }
    BmpHeader header;
    header.type = BmpType;
    // For a 5 x 2 RGB picture this is 54 + 32 = 86.
    header.fileSize = pixelOffset + U32(imageBytes);
    header.pixelOffset = pixelOffset;
    header.infoSize = InfoHeaderBytes;
    header.width = S32(width);
    header.height = S32(height);
    header.planes = 1;
    header.bitsPerPixel = U16(bytesPerPixel * 8);
    header.imageSize = U32(imageBytes);
    bool written = writeHeader(stream, header);
    for (U32 i = 0; palettized && written && i < GPalette::ColorCount; ++i) {
        const ColorI& color = palette->colors[i];
        const U8 bgra[PaletteEntryBytes] = {color.blue, color.green, color.red, 0};
        written = stream.writeBytes(sizeof(bgra), bgra);
    }
    // Just level 0 goes out, as writeRows asks pixelAddress for no other level. A failed write
    // leaves the part already sent in the stream.
    return written && writeRows(stream, *this);
}
