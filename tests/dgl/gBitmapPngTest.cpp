// PNG reading of every colour type through fixtures libpng writes, and our PNG writer.
#include "dgl/gBitmap.h"

#include "bitmapFixtures.h"
#include "platform/platformMemory.h"
#include "platform/gameInterface.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// makePng builds a file for each colour type, and loadPng must turn it into the bitmap format and
// bytes listed for it. The other reading tests cover the height limit, damaged data, two pictures
// in one stream and a dedicated server. The writing tests read savePng's output back, and for
// compact mode repeat its search through writePngWith to find the expected bytes. Failed loads are
// given an existing bitmap where it matters that its content survives.
bool loadPng(const Bytes& bytes, GBitmap& bitmap) {
    return readFromMemory(bytes, [&](Stream& stream) { return bitmap.loadPng(stream); });
}

// Fills in what each fixture needs; keys, palettes and interlacing are set by the caller on the
// result.
PngFixture fixture(U32 width, U32 height, S32 colorType, S32 bitDepth, Bytes samples) {
    PngFixture made;
    made.width = width;
    made.height = height;
    made.colorType = colorType;
    made.bitDepth = bitDepth;
    made.samples = std::move(samples);
    return made;
}

} // namespace

TEST(PngReading, EachColourTypeBecomesItsFormat) {
    struct Case {
        const char* name;
        PngFixture file;
        GBitmap::BitmapFormat format;
        Bytes pixels;
    };
    PngFixture greyKeyed = fixture(2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 200});
    greyKeyed.greyOrColourKey = true;
    // The key matches the first pixel, so a reader that applied it would have to add alpha for
    // that pixel.
    greyKeyed.key.gray = 10;
    PngFixture rgbKeyed = fixture(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
    rgbKeyed.greyOrColourKey = true;
    // The key is the colour of the second pixel, which must come out with alpha 0 but with its
    // colour kept.
    rgbKeyed.key.red = 4;
    rgbKeyed.key.green = 5;
    rgbKeyed.key.blue = 6;
    PngFixture palette = fixture(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 0});
    palette.palette = {{10, 20, 30}, {40, 50, 60}};
    PngFixture paletteAlpha = palette;
    // One alpha value for two entries: entry 0 gets 128, and entry 1, having none, is opaque.
    paletteAlpha.paletteAlpha = {128};
    PngFixture interlaced = fixture(3, 3, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    interlaced.interlaced = true;
    // Samples are given as the file packs them. The 1-bit row 0xA0 starts with the bits 1, 0, 1,
    // which widen to 255, 0, 255. 16-bit samples have their high byte first and keep only that
    // one, so 0xAB, 0xCD becomes 0xAB.
    const Case cases[] = {
        {"grey", fixture(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 250}), GBitmap::Alpha, {7, 250}},
        {"grey 1-bit",
         fixture(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA0}),
         GBitmap::Alpha,
         {255, 0, 255}},
        // The key is ignored: one byte per pixel, the grey value.
        {"grey keyed", greyKeyed, GBitmap::Alpha, {10, 200}},
        {"grey 16-bit",
         fixture(1, 1, PNG_COLOR_TYPE_GRAY, 16, {0xAB, 0xCD}),
         GBitmap::Alpha,
         {0xAB}},
        {"grey alpha",
         fixture(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 99}),
         GBitmap::RGBA,
         {9, 9, 9, 99}},
        {"rgb", fixture(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}), GBitmap::RGB, {1, 2, 3}},
        {"rgb keyed", rgbKeyed, GBitmap::RGBA, {1, 2, 3, 255, 4, 5, 6, 0}},
        {"rgba 16-bit",
         fixture(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {1, 0, 2, 0, 3, 0, 4, 0}),
         GBitmap::RGBA,
         {1, 2, 3, 4}},
        {"palette", palette, GBitmap::RGB, {10, 20, 30, 40, 50, 60, 10, 20, 30}},
        {"palette alpha",
         paletteAlpha,
         GBitmap::RGBA,
         {10, 20, 30, 128, 40, 50, 60, 255, 10, 20, 30, 128}},
        {"interlaced", interlaced, GBitmap::Alpha, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GBitmap bitmap;
        ASSERT_TRUE(loadPng(makePng(c.file), bitmap));
        EXPECT_EQ(bitmap.internalFormat, c.format);
        EXPECT_EQ(bitmap.width, c.file.width);
        // A PNG file holds one picture, so no smaller levels may appear by themselves.
        EXPECT_EQ(bitmap.numMipLevels, 1u);
        EXPECT_EQ(levelZero(bitmap), c.pixels);
    }
}

TEST(PngReading, PicturesTallerThan2048RowsAreRefused) {
    GBitmap bitmap;
    // 2048 rows are the last height accepted; the next load has one more.
    ASSERT_TRUE(loadPng(makePng(fixture(1, 2048, PNG_COLOR_TYPE_GRAY, 8, Bytes(2048, 3))), bitmap));
    EXPECT_EQ(bitmap.height, 2048u);

    CapturedLog log;
    GBitmap tall;
    EXPECT_FALSE(loadPng(makePng(fixture(1, 2049, PNG_COLOR_TYPE_GRAY, 8, Bytes(2049, 3))), tall));
    EXPECT_EQ(log.containing("Error, cannot load pngs taller than 2048 pixels!").size(), 1u);
    EXPECT_EQ(tall.pixels, nullptr);
}

TEST(PngReading, LibraryErrorsAreLoggedAndLeaveTheBitmapAsItWas) {
    Bytes damaged = makePng(fixture(2, 2, PNG_COLOR_TYPE_RGB, 8, Bytes(12, 1)));
    // 8 signature bytes, 4 of length and 4 of type put the width at 16 and the height at 20, so
    // the changed byte belongs to the height.
    damaged[20] ^= 0x40; // inside IHDR: its CRC no longer matches
    std::unique_ptr<GBitmap> bitmap = patterned(3, 3, GBitmap::RGBA);
    const Bytes before = levelZero(*bitmap);
    CapturedLog log;
    EXPECT_FALSE(loadPng(damaged, *bitmap));
    EXPECT_EQ(log.containing("error reading PNG file: ").size(), 1u);
    EXPECT_EQ(bitmap->width, 3u);
    EXPECT_EQ(levelZero(*bitmap), before);

    // Eight bytes, as many as a signature has, so it is their content that is refused and not a
    // short read.
    EXPECT_FALSE(loadPng(Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g', '!'}, *bitmap));
    EXPECT_EQ(log.containing("GBitmap::loadPng: not a PNG file").size(), 1u);
}

TEST(PngReading, AReadStopsAtTheEndOfItsPicture) {
    Bytes two = makePng(fixture(1, 1, PNG_COLOR_TYPE_GRAY, 8, {1}));
    const Bytes second = makePng(fixture(2, 1, PNG_COLOR_TYPE_GRAY, 8, {2, 3}));
    two.insert(two.end(), second.begin(), second.end());
    // Both loads share this stream. If the first one read ahead past the end of its picture, the
    // second would start in the middle of a file and fail.
    MemStream stream(U32(two.size()), two.data(), true, false);
    GBitmap first;
    GBitmap next;
    ASSERT_TRUE(first.loadPng(stream));
    ASSERT_TRUE(next.loadPng(stream));
    EXPECT_EQ(levelZero(first), Bytes({1}));
    EXPECT_EQ(levelZero(next), Bytes({2, 3}));
}

TEST(PngReading, ADedicatedServerKeepsTheSizeWithoutPixels) {
    const char* arguments[] = {"program", "-dedicated"};
    ASSERT_TRUE(GameInterface::get()->readCommandLineFlags(2, arguments));
    GBitmap bitmap;
    const bool read = loadPng(makePng(fixture(4, 2, PNG_COLOR_TYPE_RGB, 8, Bytes(24, 5))), bitmap);
    // Ends the dedicated mode before the first assert after the load. An assert that fails leaves
    // the test at once, and the flag would then stay set for the tests that follow.
    GameInterface::destroy();
    ASSERT_TRUE(read);
    EXPECT_EQ(bitmap.width, 4u);
    EXPECT_EQ(bitmap.height, 2u);
    EXPECT_EQ(bitmap.internalFormat, GBitmap::RGB);
    // Size and format are known although no pixel memory exists, so code that uses such a bitmap
    // has to check pixels first.
    EXPECT_EQ(bitmap.pixels, nullptr);
}

TEST(PngWriting, PicturesRoundTripInEveryWrittenFormat) {
    for (GBitmap::BitmapFormat format : {GBitmap::RGB, GBitmap::RGBA, GBitmap::Alpha}) {
        for (bool compact : {false, true}) {
            SCOPED_TRACE(std::to_string(format) + (compact ? " compact" : " plain"));
            std::unique_ptr<GBitmap> original = patterned(7, 5, format);
            const Bytes file =
                writeToMemory([&](Stream& stream) { return original->savePng(stream, compact); });
            GBitmap read;
            ASSERT_TRUE(loadPng(file, read));
            EXPECT_EQ(read.internalFormat, format);
            // PNG loses nothing, so the bytes must be equal in both modes.
            EXPECT_EQ(levelZero(read), levelZero(*original));
        }
    }
}

TEST(PngWriting, OtherFormatsAndTallPicturesAreRefused) {
    // The first three fail on their format; the last has a format that can be written and fails on
    // its height.
    const std::unique_ptr<GBitmap> refused[] = {
        patterned(2, 2, GBitmap::Palettized), patterned(2, 2, GBitmap::RGB5551),
        patterned(2, 2, GBitmap::Luminance), patterned(1, 4096, GBitmap::Alpha)};
    for (const std::unique_ptr<GBitmap>& bitmap : refused) {
        SCOPED_TRACE(std::to_string(bitmap->internalFormat) + " " + std::to_string(bitmap->height));
        Bytes buffer(1 << 16);
        MemStream stream(U32(buffer.size()), buffer.data(), false, true);
        CapturedLog log;
        EXPECT_FALSE(bitmap->savePng(stream, false));
        EXPECT_FALSE(bitmap->savePng(stream, true));
        EXPECT_EQ(stream.tell(), 0u);
        // One message per call: compact mode also reports the refusal once, and not once for each
        // encoding it would try.
        EXPECT_EQ(log.containing("GBitmap::writePngWith: cannot write").size(), 2u);
    }
    // The writer's limit is higher than the reader's: 4095 rows can be written, but loadPng takes
    // no more than 2048, so this picture is not read back.
    GBitmap tallest(1, 4095, false, GBitmap::Alpha);
    writeToMemory([&](Stream& stream) { return tallest.savePng(stream); });
}

TEST(PngWriting, CompactModeWritesTheFirstSmallestOfItsEncodings) {
    const S32 strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED};
    const U32 filterSets[] = {PNG_FILTER_NONE, PNG_FILTER_SUB,   PNG_FILTER_UP,
                              PNG_FILTER_AVG,  PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    // Flat areas make many encodings tie for the smallest size.
    std::unique_ptr<GBitmap> picture = patterned(24, 16, GBitmap::RGB);
    memorySet(picture->pixels, 40, picture->byteSize / 2);
    Bytes smallest;
    U32 trials = 0;
    // The nesting, level outermost and filters innermost, decides which of several equally small
    // encodings comes first. It has to match the order in savePng, or the comparison of bytes
    // below can fail although the sizes agree.
    for (S32 level = 0; level <= 9; ++level) {
        for (S32 strategy : strategies) {
            for (U32 filters : filterSets) {
                const Bytes encoded = writeToMemory([&](Stream& stream) {
                    return picture->writePngWith(stream, level, strategy, filters);
                });
                ++trials;
                // A strict comparison keeps the earlier encoding on a tie; with <= the last one
                // would win.
                if (smallest.empty() || encoded.size() < smallest.size()) {
                    smallest = encoded;
                }
            }
        }
    }
    // 10 levels * 2 strategies * 6 filter sets.
    EXPECT_EQ(trials, 120u);
    const Bytes compact =
        writeToMemory([&](Stream& stream) { return picture->savePng(stream, true); });
    EXPECT_EQ(compact, smallest);
    const Bytes plain =
        writeToMemory([&](Stream& stream) { return picture->savePng(stream, false); });
    EXPECT_EQ(plain, writeToMemory([&](Stream& stream) {
                  // Plain mode is a single encoding with level 6, the default strategy and all
                  // filters.
                  return picture->writePngWith(stream, 6, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS);
              }));
}

TEST(PngWriting, AFullStreamFailsTheWrite) {
    std::unique_ptr<GBitmap> picture = patterned(16, 16, GBitmap::RGBA);
    // Room for the signature and the header chunk, 8 + 25 = 33 bytes, but not for the whole
    // picture, so the stream refuses data after the write has begun.
    Bytes buffer(100);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    CapturedLog log;
    EXPECT_FALSE(picture->savePng(stream));
    EXPECT_EQ(log.containing("GBitmap::writePngWith: the stream refused the data").size(), 1u);
}
