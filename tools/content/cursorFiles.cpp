// The cursor file writer: header, one directory entry, the bitmap header, the colour rows
// bottom up (blue, green, red, alpha) and the 1-bit mask rows, each row padded to 4 bytes.
#include "content/cursorFiles.h"

#include "math/mColor.h"

namespace CursorFiles {

namespace {

constexpr U32 HeaderBytes = 6;
constexpr U32 EntryBytes = 16;
constexpr U32 BitmapHeaderBytes = 40;

void putU16(std::string& out, U32 value) {
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void putU32(std::string& out, U32 value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

U32 maskRowBytes(U32 width) {
    return (width + 31) / 32 * 4;
}

} // namespace

std::string buildCursorFile(const GBitmap& picture, U32 hotX, U32 hotY) {
    const U32 width = picture.width;
    const U32 height = picture.height;
    const U32 imageBytes = BitmapHeaderBytes + width * height * 4 + maskRowBytes(width) * height;
    std::string out;
    putU16(out, 0);
    putU16(out, 2); // a cursor
    putU16(out, 1);
    out += char(width & 0xFF); // 256 is written as 0
    out += char(height & 0xFF);
    out += char(0);
    out += char(0);
    putU16(out, hotX);
    putU16(out, hotY);
    putU32(out, imageBytes);
    putU32(out, HeaderBytes + EntryBytes);
    putU32(out, BitmapHeaderBytes);
    putU32(out, width);
    putU32(out, height * 2); // the colour rows and the mask rows
    putU16(out, 1);
    putU16(out, 32);
    for (U32 i = 0; i < 6; ++i) {
        putU32(out, 0);
    }
    for (U32 row = 0; row < height; ++row) {
        const U32 y = height - 1 - row;
        for (U32 x = 0; x < width; ++x) {
            ColorI c;
            picture.readPixel(x, y, c);
            out += char(c.blue);
            out += char(c.green);
            out += char(c.red);
            out += char(c.alpha);
        }
    }
    for (U32 row = 0; row < height; ++row) {
        const U32 y = height - 1 - row;
        std::string mask(maskRowBytes(width), '\0');
        for (U32 x = 0; x < width; ++x) {
            ColorI c;
            picture.readPixel(x, y, c);
            if (c.alpha == 0) {
                mask[x / 8] = char(U8(mask[x / 8]) | (0x80 >> (x % 8)));
            }
        }
        out += mask;
    }
    return out;
}

} // namespace CursorFiles
