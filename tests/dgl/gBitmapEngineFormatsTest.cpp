// The engine's own files: ".bm8" made by the test, ".dbm" round trips, ".dbmc" caches
// written by the test, and the palette's file form.
#include "dgl/gBitmap.h"

#include "bitmapFixtures.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

// Palettes, ".bm8", ".dbm" and ".dbmc" files are read from memory and compared field by field:
// format, level count, level offsets and pixel bytes. Files from the fixture functions check the
// readers on their own, while the written ones check that the writer and the reader agree. The
// refusal cases each damage one property and look for the message that belongs to it, along with a
// target left unchanged.
TEST(PaletteFile, RoundTripsKindAndColoursAndAcceptsAnyVersion) {
    GPalette fresh;
    EXPECT_EQ(fresh.paletteType, 0u);
    EXPECT_EQ(fresh.colors[255], ColorI(0, 0, 0, 1));

    GPalette read;
    ASSERT_TRUE(readFromMemory(paletteFile(7, 12, 99), [&](Stream& s) { return read.read(s); }));
    EXPECT_EQ(read.paletteType, 12u);
    EXPECT_EQ(read.colors[0], ColorI(99, 1, 2, 3));
    // The channels count up from 255 and wrap as bytes: 255, 0, 1, 2.
    EXPECT_EQ(read.colors[255], ColorI(255, 0, 1, 2));

    const Bytes written = writeToMemory([&](Stream& s) { return read.write(s); });
    // The version read, 7, is not kept: write puts 1 there, while kind and colours come back
    // unchanged.
    EXPECT_EQ(written, paletteFile(1, 12, 99));

    Bytes cut = paletteFile(1, 3, 0);
    // Only the last byte is missing, so nearly the whole palette can be read. The target must
    // still keep its initial kind and colours, which means read may not store anything before it
    // has everything.
    cut.resize(cut.size() - 1);
    CapturedLog log;
    GPalette untouched;
    EXPECT_FALSE(readFromMemory(cut, [&](Stream& s) { return untouched.read(s); }));
    EXPECT_EQ(untouched.paletteType, 0u);
    EXPECT_EQ(untouched.colors[0], ColorI(0, 0, 0, 1));
}

TEST(Bm8, ReadsPalettizedPicturesWithTheirLevels) {
    for (bool withMips : {false, true}) {
        SCOPED_TRACE(withMips);
        GBitmap bitmap;
        ASSERT_TRUE(readWith(makeBm8(5, 3, withMips), bitmap, &GBitmap::readBm8));
        EXPECT_EQ(bitmap.internalFormat, GBitmap::Palettized);
        EXPECT_EQ(bitmap.numMipLevels, withMips ? 3u : 1u);
        // The levels of a 5 x 3 picture are 5 x 3, 2 x 1 and 1 x 1: 15 + 2 + 1 = 18 bytes.
        EXPECT_EQ(bitmap.byteSize, withMips ? 18u : 15u);
        // The fixture's pixel bytes are three times their position, so the last one is 17 * 3 = 51
        // with levels and 14 * 3 = 42 without. It shows that the data was read to its end.
        EXPECT_EQ(bitmap.pixels[bitmap.byteSize - 1], U8((bitmap.byteSize - 1) * 3));
        ASSERT_NE(bitmap.palette, nullptr);
        EXPECT_EQ(bitmap.palette->paletteType, 5u);
        ColorI color;
        // For a palettized bitmap readPixel gives the palette's colour, not the index.
        ASSERT_TRUE(bitmap.readPixel(0, 0, color)); // index 0
        EXPECT_EQ(color, ColorI(200, 1, 2, 3));
    }
}

TEST(Dbm, EveryFormatRoundTripsWithItsLevels) {
    std::vector<std::unique_ptr<GBitmap>> bitmaps;
    bitmaps.push_back(patterned(5, 3, GBitmap::RGB));
    bitmaps.back()->buildMipChain(false);
    bitmaps.push_back(patterned(4, 4, GBitmap::RGBA));
    bitmaps.push_back(patterned(6, 2, GBitmap::Alpha));
    bitmaps.push_back(patterned(8, 4, GBitmap::RGB));
    bitmaps.back()->buildMipChain(false);
    // The chain is built as RGB and converted afterwards, so this case stores levels that went
    // through convertFormat.
    bitmaps.back()->convertFormat(GBitmap::RGB5551);
    bitmaps.push_back(patterned(3, 3, GBitmap::Palettized));
    bitmaps.back()->palette = std::make_unique<GPalette>();
    bitmaps.back()->palette->paletteType = 4;
    bitmaps.back()->palette->colors[9] = ColorI(1, 2, 3, 4);
    for (const std::unique_ptr<GBitmap>& original : bitmaps) {
        SCOPED_TRACE("format " + std::to_string(original->internalFormat));
        const Bytes file = writeToMemory([&](Stream& s) { return original->writeDbm(s); });
        // The size is 12 bytes, the pixels of all levels, 60 more bytes and the palette if there
        // is one. The 3 x 3 palettized picture takes 12 + 9 + 60 = 81 bytes plus
        // GPalette::FileBytes.
        ASSERT_EQ(file.size(), 4 * 3 + original->byteSize + 4 * 15 +
                                   (original->palette ? GPalette::FileBytes : 0));
        GBitmap read;
        ASSERT_TRUE(readWith(file, read, &GBitmap::readDbm));
        EXPECT_EQ(read.internalFormat, original->internalFormat);
        EXPECT_EQ(read.bytesPerPixel, original->bytesPerPixel);
        EXPECT_EQ(read.numMipLevels, original->numMipLevels);
        EXPECT_EQ(Bytes(read.pixels, read.pixels + read.byteSize),
                  Bytes(original->pixels, original->pixels + original->byteSize));
        // Goes past numMipLevels on purpose: the slots of levels that do not exist must come back
        // the same too.
        for (U32 i = 0; i < GBitmap::MaxMipLevels; ++i) {
            EXPECT_EQ(read.mipLevelOffset[i], original->mipLevelOffset[i]);
        }
        if (original->palette) {
            ASSERT_NE(read.palette, nullptr);
            EXPECT_EQ(read.palette->paletteType, 4u);
            EXPECT_EQ(read.palette->colors[9], ColorI(1, 2, 3, 4));
        }
    }
}

TEST(Dbmc, ReadsCompressedLevelsAtTheRunningSumsOfTheirSizes) {
    struct Case {
        U32 format;
        GBitmap::BitmapFormat expected;
    };
    for (const Case& c : {Case{GBitmap::RGB, GBitmap::CompressedRGB},
                          Case{GBitmap::RGBA, GBitmap::CompressedRGBA}}) {
        SCOPED_TRACE(c.format);
        GBitmap bitmap;
        // An 8 x 8 picture has levels of 8, 4, 2 and 1, here with 32 + 8 + 8 + 8 = 56 bytes. Their
        // offsets are therefore 0, 32, 40 and 48.
        ASSERT_TRUE(
            readWith(makeDbmc(1, 8, 8, c.format, {32, 8, 8, 8}, 56), bitmap, &GBitmap::readDbmc));
        EXPECT_EQ(bitmap.internalFormat, c.expected);
        EXPECT_EQ(bitmap.glInternalFormat, 0x83F1u);
        EXPECT_EQ(bitmap.numMipLevels, 4u);
        EXPECT_EQ(bitmap.byteSize, 56u);
        EXPECT_EQ(bitmap.mipLevelOffset[1], 32u);
        EXPECT_EQ(bitmap.mipLevelOffset[3], 48u);
        // The slot after the last level is marked, so that it cannot be taken for an offset.
        EXPECT_EQ(bitmap.mipLevelOffset[4], GBitmap::NoLevel);
        EXPECT_EQ(bitmap.pixels[55], 55);
        bitmap.buildMipChain(true); // no pixel layout: left alone
        // Byte 8 lies in level 0 and byte 55 ends the last level; the fixture's bytes equal their
        // positions, so a rebuilt chain would show here.
        EXPECT_EQ(bitmap.pixels[8], 8);
        EXPECT_EQ(bitmap.pixels[55], 55);

        // A compressed bitmap dumps and reads back as ".dbm" too.
        const Bytes dump = writeToMemory([&](Stream& s) { return bitmap.writeDbm(s); });
        GBitmap fromDump;
        ASSERT_TRUE(readWith(dump, fromDump, &GBitmap::readDbm));
        EXPECT_EQ(fromDump.internalFormat, c.expected);
        EXPECT_EQ(fromDump.mipLevelOffset[3], 48u);
    }
}

TEST(Dbmc, FilesThatDisagreeWithThemselvesAreRefused) {
    struct Case {
        const char* name;
        Bytes file;
        const char* message;
    };
    // Apart from the named fault each file is consistent, so only one check can refuse it. For
    // example, five levels of 8 bytes do add up to 40, but an 8 x 8 picture has only four levels.
    // 8192 x 8192 has 14 levels, so the 13 there fail on the limit of the level table and not on
    // the picture's size.
    const Case cases[] = {
        {"version 2", makeDbmc(2, 8, 8, 2, {32, 8}, 40), "Bad file version: 2 != 1"},
        {"sizes above the total", makeDbmc(1, 8, 8, 2, {32, 16}, 40), "do not add up"},
        {"sizes below the total", makeDbmc(1, 8, 8, 2, {32, 4}, 40), "do not add up"},
        {"no levels", makeDbmc(1, 8, 8, 2, {}, 0), "bad size or level count"},
        {"more levels than the size has", makeDbmc(1, 8, 8, 2, {8, 8, 8, 8, 8}, 40),
         "bad size or level count"},
        {"13 levels", makeDbmc(1, 8192, 8192, 2, std::vector<U32>(13, 8), 104),
         "bad size or level count"},
        {"no width", makeDbmc(1, 0, 8, 2, {8}, 8), "bad size or level count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        GBitmap bitmap;
        EXPECT_FALSE(readWith(c.file, bitmap, &GBitmap::readDbmc));
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        // A refused file must not leave pixels behind in the bitmap.
        EXPECT_EQ(bitmap.pixels, nullptr);
    }
    // Compressed sides say nothing about the data: huge ones read, but have no pixels.
    GBitmap huge;
    ASSERT_TRUE(
        readWith(makeDbmc(1, 0xFFFFFFEF, 0xFFFFFFF7, 2, {8, 8}, 16), huge, &GBitmap::readDbmc));
    ColorI color;
    // The coordinates are inside the picture, so a range check alone would let them through to an
    // address far outside the 16 bytes of data. The compressed format itself has to stop the
    // access.
    EXPECT_FALSE(huge.readPixel(huge.width - 1, huge.height - 1, color));
    EXPECT_FALSE(huge.writePixel(huge.width - 1, huge.height - 1, color));

    // The sizes add up but the data stops short of them.
    Bytes cut = makeDbmc(1, 8, 8, 2, {32, 8}, 40);
    // The header's sizes still match its total, so the missing byte is noticed only when the
    // levels are read, and the message differs from the one for wrong sums.
    cut.resize(cut.size() - 1);
    CapturedLog log;
    GBitmap bitmap;
    EXPECT_FALSE(readWith(cut, bitmap, &GBitmap::readDbmc));
    EXPECT_EQ(log.containing("the file ends before its levels").size(), 1u);
}
