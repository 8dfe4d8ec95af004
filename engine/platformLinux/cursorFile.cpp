// Reading cursor files. Layout, little-endian:
//   header     u16 reserved (0), u16 type (2 for cursors), u16 image count
//   entries    16 bytes each: u8 width, u8 height, u8 colours, u8 reserved, u16 hot x,
//              u16 hot y, u32 image bytes, u32 image offset
//   image      40-byte bitmap header (u32 size, s32 width, s32 height of both masks, u16
//              planes, u16 bits per pixel, u32 compression, ...), the palette (4 bytes a
//              colour) for 8 bits and fewer, the colour rows bottom up, then the 1-bit
//              transparency rows; every row padded to 4 bytes.
#include "platformLinux/cursorFile.h"

namespace {

constexpr U32 HeaderBytes = 6;
constexpr U32 EntryBytes = 16;
constexpr U32 BitmapHeaderBytes = 40;
constexpr U16 CursorType = 2;
constexpr U32 MaxCursorSide = 256;

class ByteReader {
public:
    ByteReader(const U8* bytes, U32 size) : mBytes(bytes), mSize(size) {}

    bool has(U32 offset, U32 count) const { return offset <= mSize && count <= mSize - offset; }
    U16 u16(U32 offset) const { return U16(mBytes[offset] | (mBytes[offset + 1] << 8)); }
    U32 u32(U32 offset) const { return U32(u16(offset)) | (U32(u16(offset + 2)) << 16); }
    U8 u8(U32 offset) const { return mBytes[offset]; }

private:
    const U8* mBytes;
    U32 mSize;
};

struct BitmapLayout {
    U32 width;
    U32 height;
    U32 bitsPerPixel;
    U32 paletteOffset;
    U32 colourOffset;
    U32 colourRowBytes;
    U32 maskOffset;
    U32 maskRowBytes;
};

U32 rowBytes(U32 width, U32 bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

bool isReadableDepth(U32 bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

bool readLayout(const ByteReader& reader, U32 imageOffset, U32 imageBytes, BitmapLayout& layout) {
    if (!reader.has(imageOffset, imageBytes) || imageBytes < BitmapHeaderBytes ||
        reader.u32(imageOffset) < BitmapHeaderBytes || reader.u32(imageOffset) > imageBytes) {
        return false;
    }
    const S32 width = S32(reader.u32(imageOffset + 4));
    const S32 doubledHeight = S32(reader.u32(imageOffset + 8));
    layout.bitsPerPixel = reader.u16(imageOffset + 14);
    const U32 compression = reader.u32(imageOffset + 16);
    // A doubled height below 2 leaves an image without rows.
    if (width <= 0 || doubledHeight < 2 || U32(width) > MaxCursorSide ||
        U32(doubledHeight) / 2 > MaxCursorSide || compression != 0 ||
        !isReadableDepth(layout.bitsPerPixel)) {
        return false;
    }
    layout.width = U32(width);
    layout.height = U32(doubledHeight) / 2;
    const U32 paletteColours = layout.bitsPerPixel <= 8 ? 1u << layout.bitsPerPixel : 0;
    layout.paletteOffset = imageOffset + reader.u32(imageOffset);
    layout.colourOffset = layout.paletteOffset + paletteColours * 4;
    layout.colourRowBytes = rowBytes(layout.width, layout.bitsPerPixel);
    layout.maskOffset = layout.colourOffset + layout.colourRowBytes * layout.height;
    layout.maskRowBytes = rowBytes(layout.width, 1);
    const U32 end = layout.maskOffset + layout.maskRowBytes * layout.height;
    return reader.has(imageOffset, end - imageOffset) && end - imageOffset <= imageBytes;
}

U32 indexAt(const ByteReader& reader, U32 rowOffset, U32 x, U32 bits) {
    const U32 bit = x * bits;
    const U8 byte = reader.u8(rowOffset + bit / 8);
    return (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// Blue, green, red and alpha of one pixel; paletted and 24-bit pixels are opaque.
void readPixel(const ByteReader& reader, const BitmapLayout& layout, U32 rowOffset, U32 x,
               U8 (&bgra)[4]) {
    if (layout.bitsPerPixel <= 8) {
        const U32 colour =
            layout.paletteOffset + 4 * indexAt(reader, rowOffset, x, layout.bitsPerPixel);
        bgra[0] = reader.u8(colour);
        bgra[1] = reader.u8(colour + 1);
        bgra[2] = reader.u8(colour + 2);
        bgra[3] = 255;
        return;
    }
    const U32 bytes = layout.bitsPerPixel / 8;
    const U32 at = rowOffset + x * bytes;
    bgra[0] = reader.u8(at);
    bgra[1] = reader.u8(at + 1);
    bgra[2] = reader.u8(at + 2);
    bgra[3] = bytes == 4 ? reader.u8(at + 3) : 255;
}

void readPixels(const ByteReader& reader, const BitmapLayout& layout, CursorImage& image) {
    image.width = layout.width;
    image.height = layout.height;
    image.rgba.setSize(layout.width * layout.height * 4);
    // A 32-bit image whose alpha is all zero carries its transparency in the mask alone.
    bool anyAlpha = false;
    for (U32 y = 0; y < layout.height; ++y) {
        const U32 sourceRow = layout.height - 1 - y;
        const U32 colourRow = layout.colourOffset + sourceRow * layout.colourRowBytes;
        const U32 maskRow = layout.maskOffset + sourceRow * layout.maskRowBytes;
        for (U32 x = 0; x < layout.width; ++x) {
            U8 bgra[4];
            readPixel(reader, layout, colourRow, x, bgra);
            const bool masked = indexAt(reader, maskRow, x, 1) != 0;
            U8* out = &image.rgba[(y * layout.width + x) * 4];
            out[0] = bgra[2];
            out[1] = bgra[1];
            out[2] = bgra[0];
            out[3] = masked ? 0 : bgra[3];
            anyAlpha = anyAlpha || (layout.bitsPerPixel == 32 && bgra[3] != 0);
        }
    }
    if (layout.bitsPerPixel == 32 && !anyAlpha) {
        for (U32 i = 0; i < layout.width * layout.height; ++i) {
            const U32 y = i / layout.width;
            const U32 maskRow = layout.maskOffset + (layout.height - 1 - y) * layout.maskRowBytes;
            image.rgba[i * 4 + 3] = indexAt(reader, maskRow, i % layout.width, 1) ? 0 : 255;
        }
    }
}

} // namespace

bool readCursorFile(const U8* bytes, U32 size, CursorImage& image) {
    image = CursorImage();
    const ByteReader reader(bytes, size);
    if (!reader.has(0, HeaderBytes + EntryBytes) || reader.u16(0) != 0 ||
        reader.u16(2) != CursorType || reader.u16(4) == 0) {
        return false;
    }
    BitmapLayout layout;
    if (!readLayout(reader, reader.u32(HeaderBytes + 12), reader.u32(HeaderBytes + 8), layout)) {
        return false;
    }
    image.hotX = reader.u16(HeaderBytes + 4);
    image.hotY = reader.u16(HeaderBytes + 6);
    if (image.hotX >= layout.width || image.hotY >= layout.height) {
        image.hotX = 0;
        image.hotY = 0;
    }
    readPixels(reader, layout, image);
    return true;
}
