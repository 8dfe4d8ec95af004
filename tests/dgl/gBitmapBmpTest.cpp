// BMP reading and writing: row order and padding, palettes, and the formats refused.
#include "dgl/gBitmap.h"

#include "bitmapFixtures.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

namespace {

// Bitmaps are written to memory with writeBmp, checked byte by byte at fixed header offsets, and
// read back through readBmp for comparison. The short palette test edits the written bytes by hand
// before reading them. The last test checks that a refused bitmap leaves the stream untouched.
bool readBmp(const Bytes& bytes, GBitmap& bitmap) {
    return readFromMemory(bytes, [&](Stream& stream) { return bitmap.readBmp(stream); });
}

// Puts the low byte first whatever the host's byte order. The caller must make sure that at + 3
// lies inside bytes.
U32 u32At(const Bytes& bytes, size_t at) {
    return U32(bytes[at]) | U32(bytes[at + 1]) << 8 | U32(bytes[at + 2]) << 16 |
           U32(bytes[at + 3]) << 24;
}

} // namespace

TEST(Bmp, A3PixelRowHas9DataBytesAnd3FillBytesBottomRowFirst) {
    GBitmap bitmap(3, 2, false, GBitmap::RGB);
    for (U32 x = 0; x < 3; ++x) {
        bitmap.writePixel(x, 0, ColorI(255, 0, 0)); // top row red
        bitmap.writePixel(x, 1, ColorI(0, 0, U8(10 + x)));
    }
    const Bytes file = writeToMemory([&](Stream& stream) { return bitmap.writeBmp(stream); });
    // 14 bytes of file header and 40 of info header make 54. A row of 3 * 3 = 9 bytes is filled up
    // to 12, so the file has 78 bytes. The later lines index into it, hence the assert.
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32At(file, 2), file.size());
    EXPECT_EQ(u32At(file, 10), 54u);
    EXPECT_EQ(u32At(file, 14), 40u);
    // The image size field counts the fill bytes: 2 rows of 12, not of 9.
    EXPECT_EQ(u32At(file, 34), 24u);
    // The first row in the file is the bottom one; blue, green, red; then 3 zero bytes.
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 66),
              Bytes({10, 0, 0, 11, 0, 0, 12, 0, 0, 0, 0, 0}));
    // The second row in the file starts at 54 + 12 = 66 and is the red top row, stored as blue,
    // green, red.
    EXPECT_EQ(Bytes(file.begin() + 66, file.begin() + 69), Bytes({0, 0, 255}));

    GBitmap read;
    ASSERT_TRUE(readBmp(file, read));
    EXPECT_EQ(read.internalFormat, GBitmap::RGB);
    EXPECT_EQ(levelZero(read), levelZero(bitmap));
}

TEST(Bmp, PalettizedPicturesKeepTheirIndicesAndColours) {
    std::unique_ptr<GBitmap> bitmap = patterned(5, 3, GBitmap::Palettized);
    bitmap->palette = std::make_unique<GPalette>();
    for (U32 i = 0; i < GPalette::ColorCount; ++i) {
        // The channels run differently, so swapped channels or shifted entries would show. Alpha
        // is 255 because that is what the reader gives an entry it loads.
        bitmap->palette->colors[i] = ColorI(U8(i), U8(255 - i), U8(i / 2), 255);
    }
    const Bytes file = writeToMemory([&](Stream& stream) { return bitmap->writeBmp(stream); });
    // 54 header bytes and 256 entries of 4 bytes give 1078. Rows of 5 indices are filled up to 8.
    EXPECT_EQ(u32At(file, 10), 1078u);
    EXPECT_EQ(file.size(), 1078u + 3 * 8);
    GBitmap read;
    ASSERT_TRUE(readBmp(file, read));
    EXPECT_EQ(read.internalFormat, GBitmap::Palettized);
    EXPECT_EQ(levelZero(read), levelZero(*bitmap));
    ASSERT_NE(read.palette, nullptr);
    for (U32 i = 0; i < GPalette::ColorCount; ++i) {
        EXPECT_EQ(read.palette->colors[i], bitmap->palette->colors[i]) << "entry " << i;
    }
}

TEST(Bmp, AShortPaletteFillsOnlyItsEntries) {
    std::unique_ptr<GBitmap> bitmap = patterned(4, 1, GBitmap::Palettized);
    bitmap->palette = std::make_unique<GPalette>();
    Bytes file = writeToMemory([&](Stream& stream) { return bitmap->writeBmp(stream); });
    // Keep 2 of the 256 entries: colours used 2, pixels right after them.
    file.erase(file.begin() + 54 + 8, file.begin() + 1078);
    file[54] = 1; // blue of entry 0
    file[60] = 7; // red of entry 1
    // The pixel offset must follow the removed entries. The file size at offset 2 keeps its old
    // value, and the read has to succeed all the same.
    setU32(file, 10, 54 + 8);
    setU32(file, 46, 2);
    GBitmap read;
    ASSERT_TRUE(readBmp(file, read));
    EXPECT_EQ(read.palette->colors[0], ColorI(0, 0, 1, 255));
    EXPECT_EQ(read.palette->colors[1], ColorI(7, 0, 0, 255));
    // An entry the file does not hold keeps the value a new GPalette starts with.
    EXPECT_EQ(read.palette->colors[2], ColorI(0, 0, 0, 1));
}

TEST(Bmp, OnlyRGBAndPalettizedPicturesAreWritten) {
    GBitmap withoutPalette(2, 2, false, GBitmap::Palettized);
    const std::unique_ptr<GBitmap> rgba = patterned(2, 2, GBitmap::RGBA);
    for (const GBitmap* bitmap :
         {static_cast<const GBitmap*>(rgba.get()), static_cast<const GBitmap*>(&withoutPalette)}) {
        Bytes buffer(4096);
        MemStream stream(U32(buffer.size()), buffer.data(), false, true);
        CapturedLog log;
        EXPECT_FALSE(bitmap->writeBmp(stream));
        EXPECT_EQ(log.containing("GBitmap::writeBmp: only RGB and palettized").size(), 1u);
        // The format is checked before the first byte goes out, so a refusal leaves no partial
        // file.
        EXPECT_EQ(stream.tell(), 0u);
    }
}
