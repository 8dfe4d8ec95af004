// GBitmap storage, mip chains, pixel access, conversions, copies and the dedicated server's
// dropped pixels.
#include "dgl/gBitmap.h"

#include "bitmapFixtures.h"
#include "platform/platformMemory.h"
#include "platform/gameInterface.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the tests below. It installs the portable routines before each test, so the filter
// and conversion results checked here, down to their rounding, come from that set.
class BitmapTest : public testing::Test {
protected:
    void SetUp() override { BitmapRoutines::installPortableRoutines(); }
};

std::string describe(const ColorI& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) +
           "," + std::to_string(c.alpha);
}

} // namespace

TEST_F(BitmapTest, AllocateStorageLaysOutEveryLevelOfTheChain) {
    struct Case {
        U32 width, height;
        bool mips;
        GBitmap::BitmapFormat format;
        U32 levels;
        std::vector<U32> offsets;
        U32 byteSize;
    };
    // Sides halve with rounding down and stay at 1 once they get there, until both are 1, and the
    // levels lie back to back. For 5 x 3 RGB that gives 45 bytes, then 2 x 1 with 6, then 1 x 1
    // with 3: offsets 0, 45 and 51, size 54. In the 256 x 64 chain the short side reaches 1 at
    // level 6, and the long one goes on alone through widths 4, 2 and 1.
    const Case cases[] = {
        {5, 3, true, GBitmap::RGB, 3, {0, 45, 51}, 54},
        {5, 3, false, GBitmap::RGB, 1, {0}, 45},
        {256,
         256,
         true,
         GBitmap::Alpha,
         9,
         {0, 65536, 81920, 86016, 87040, 87296, 87360, 87376, 87380},
         87381},
        {256,
         64,
         true,
         GBitmap::Alpha,
         9,
         {0, 16384, 20480, 21504, 21760, 21824, 21840, 21844, 21846},
         21847},
        {1, 1, true, GBitmap::RGBA, 1, {0}, 4},
        {1, 4, true, GBitmap::RGB5551, 3, {0, 8, 12}, 14},
        // A side of 4096 or more stops at 12 levels.
        {8192,
         1,
         true,
         GBitmap::Alpha,
         12,
         {0, 8192, 12288, 14336, 15360, 15872, 16128, 16256, 16320, 16352, 16368, 16376},
         16380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        GBitmap bitmap(c.width, c.height, c.mips, c.format);
        EXPECT_EQ(bitmap.numMipLevels, c.levels);
        EXPECT_EQ(bitmap.byteSize, c.byteSize);
        EXPECT_EQ(bitmap.bytesPerPixel, GBitmap::bytesPerPixelOf(c.format));
        // Slots past the last level must hold NoLevel, since 0 is a valid offset, that of the top
        // level.
        for (U32 i = 0; i < GBitmap::MaxMipLevels; ++i) {
            EXPECT_EQ(bitmap.mipLevelOffset[i],
                      i < c.offsets.size() ? c.offsets[i] : GBitmap::NoLevel)
                << "level " << i;
        }
        // A new block is filled with 255 throughout. Later tests lean on this to tell bytes that
        // were written from bytes that were left alone.
        for (U32 i = 0; i < bitmap.byteSize; ++i) {
            ASSERT_EQ(bitmap.pixels[i], 255) << "byte " << i;
        }
    }
}

TEST_F(BitmapTest, ReallocatingWithMipsKeepsTheTopLevel) {
    std::unique_ptr<GBitmap> bitmap = patterned(6, 4, GBitmap::RGB);
    const Bytes top = levelZero(*bitmap);
    // The same size and format are asked for again, now with mips: the block grows from 72 bytes
    // to 72 + 18 + 3 = 93, and the first 72 must survive. The smaller levels get the fill value,
    // as filtering them is left to buildMipChain.
    ASSERT_TRUE(bitmap->allocateStorage(6, 4, true, GBitmap::RGB));
    EXPECT_EQ(bitmap->numMipLevels, 3u);
    EXPECT_EQ(levelZero(*bitmap), top);
    EXPECT_EQ(bitmap->pixels[bitmap->mipLevelOffset[1]], 255);
}

TEST_F(BitmapTest, AllocateStorageRefusesEmptyAndOversizedBlocks) {
    std::unique_ptr<GBitmap> bitmap = patterned(2, 2, GBitmap::RGB);
    const Bytes before = levelZero(*bitmap);
    CapturedLog log;
    EXPECT_FALSE(bitmap->allocateStorage(0, 5, false, GBitmap::RGB));
    // These sizes overflow 32 bits. 65536 x 65536 x 4 is 2^34, which wraps to 0, and 40000 x 40000
    // x 3 is 4,800,000,000, above the limit of 4,294,967,295, though the pixel count alone still
    // fits.
    EXPECT_FALSE(bitmap->allocateStorage(65536, 65536, false, GBitmap::RGBA));
    EXPECT_FALSE(bitmap->allocateStorage(40000, 40000, true, GBitmap::RGB));
    EXPECT_EQ(log.containing("GBitmap::allocateStorage").size(), 3u);
    EXPECT_EQ(bitmap->width, 2u);
    EXPECT_EQ(bitmap->byteSize, 12u);
    EXPECT_EQ(levelZero(*bitmap), before);
}

TEST_F(BitmapTest, MipChainsFilterEachFormat) {
    // A 2 x 2 RGB level: channel sums 1+2+2+2 = 7 round to 2; 3+4+4+4 = 15 to 4.
    GBitmap rgb(2, 2, false, GBitmap::RGB);
    const U8 rgbPixels[] = {1, 3, 200, 2, 4, 201, 2, 4, 200, 2, 4, 200};
    memoryCopy(rgb.pixels, rgbPixels, sizeof(rgbPixels));
    rgb.buildMipChain(false);
    ASSERT_EQ(rgb.numMipLevels, 2u);
    const U8* small = rgb.pixels + rgb.mipLevelOffset[1];
    // The filter adds 2 before shifting right by 2, which rounds to nearest. Plain shifting would
    // give 7 >> 2 = 1 here and 15 >> 2 = 3 for green.
    EXPECT_EQ(small[0], 2);
    EXPECT_EQ(small[1], 4);
    EXPECT_EQ(small[2], 200); // 801 + 2 = 803 >> 2

    GBitmap palettized(4, 4, false, GBitmap::Palettized);
    palettized.buildMipChain(false);
    // An average of palette indexes would name an unrelated colour, and the smaller levels are
    // zeroed instead. As a new block holds 255, the zeros also show that the build wrote them.
    for (U32 i = palettized.mipLevelOffset[1]; i < palettized.byteSize; ++i) {
        EXPECT_EQ(palettized.pixels[i], 0);
    }
    GBitmap alpha(4, 4, false, GBitmap::Alpha); // no filter: smaller levels keep the fill
    memorySet(alpha.pixels, 7, 16);
    alpha.buildMipChain(false);
    EXPECT_EQ(alpha.numMipLevels, 3u);
    EXPECT_EQ(alpha.pixels[alpha.mipLevelOffset[1]], 255);

    GBitmap single(1, 1, false, GBitmap::RGB);
    single.buildMipChain(true);
    EXPECT_EQ(single.numMipLevels, 1u);
}

TEST_F(BitmapTest, ClearedBordersLeaveOnlyTheInsideOfEachSmallerLevel) {
    GBitmap bitmap(8, 8, false, GBitmap::RGBA);
    // With a uniform 100 the filter gives (400 + 2) >> 2 = 100 again, so a 0 in a smaller level
    // can come from border clearing alone.
    memorySet(bitmap.pixels, 100, bitmap.byteSize);
    bitmap.buildMipChain(true);
    ASSERT_EQ(bitmap.numMipLevels, 4u);
    for (U32 y = 0; y < 8; ++y) {
        for (U32 x = 0; x < 8; ++x) {
            EXPECT_EQ(bitmap.pixelAddress(x, y, 0)[0], 100); // the top level is untouched
        }
    }
    for (U32 y = 0; y < 4; ++y) {
        for (U32 x = 0; x < 4; ++x) {
            const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            for (U32 c = 0; c < 4; ++c) {
                EXPECT_EQ(bitmap.pixelAddress(x, y, 1)[c], inside ? 100 : 0) << x << "," << y;
            }
        }
    }
    // The 2 x 2 and 1 x 1 levels are nothing but border. They come last in the block, so running
    // from the offset of level 2 to the end covers both.
    for (U32 i = bitmap.mipLevelOffset[2]; i < bitmap.byteSize; ++i) {
        EXPECT_EQ(bitmap.pixels[i], 0);
    }
}

TEST_F(BitmapTest, PixelsReadAndWriteInEveryFormat) {
    struct Case {
        GBitmap::BitmapFormat format;
        ColorI written;
        bool writes;
        ColorI read;
    };
    // What comes back depends on the channels a format stores. RGB loses alpha and reads it as
    // 255. Alpha, Intensity and Luminance keep the written alpha and return it in all four
    // channels. RGB5551 takes colours as 5-bit values from 0 to 31, unscaled, and one alpha bit
    // that reads as 0 or 255. The rows marked false have no pixel access, so their read colour is
    // unused.
    const Case cases[] = {
        {GBitmap::RGB, ColorI(10, 20, 30, 40), true, ColorI(10, 20, 30, 255)},
        {GBitmap::RGBA, ColorI(10, 20, 30, 40), true, ColorI(10, 20, 30, 40)},
        {GBitmap::Alpha, ColorI(10, 20, 30, 40), true, ColorI(40, 40, 40, 40)},
        {GBitmap::Intensity, ColorI(10, 20, 30, 41), true, ColorI(41, 41, 41, 41)},
        {GBitmap::Luminance, ColorI(10, 20, 30, 42), true, ColorI(42, 42, 42, 42)},
        {GBitmap::RGB5551, ColorI(31, 16, 0, 1), true, ColorI(31, 16, 0, 255)},
        {GBitmap::RGB5551, ColorI(3, 4, 5, 0), true, ColorI(3, 4, 5, 0)},
        {GBitmap::RGB565, ColorI(1, 2, 3, 4), false, ColorI()},
        {GBitmap::CompressedRGB, ColorI(1, 2, 3, 4), false, ColorI()},
        {GBitmap::Palettized, ColorI(1, 2, 3, 4), false, ColorI()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format) + " " + describe(c.written));
        GBitmap bitmap(3, 2, false, c.format);
        EXPECT_EQ(bitmap.writePixel(2, 1, c.written), c.writes);
        // The 9s are a marker: a refused read must leave the caller's colour as it was.
        ColorI read(9, 9, 9, 9);
        EXPECT_EQ(bitmap.readPixel(2, 1, read), c.writes);
        EXPECT_EQ(describe(read), describe(c.writes ? c.read : ColorI(9, 9, 9, 9)));
        // Outside the picture nothing is read or written.
        ColorI untouched(9, 9, 9, 9);
        EXPECT_FALSE(bitmap.readPixel(3, 0, untouched));
        EXPECT_FALSE(bitmap.readPixel(0, 2, untouched));
        EXPECT_FALSE(bitmap.writePixel(3, 0, c.written));
        EXPECT_EQ(describe(untouched), "9,9,9,9");
    }
}

TEST_F(BitmapTest, PalettizedPixelsReadThroughThePalette) {
    GBitmap bitmap(2, 1, false, GBitmap::Palettized);
    bitmap.pixels[1] = 7;
    ColorI color;
    EXPECT_FALSE(bitmap.readPixel(1, 0, color)); // no palette yet
    bitmap.palette = std::make_unique<GPalette>();
    bitmap.palette->colors[7] = ColorI(1, 2, 3, 4);
    ASSERT_TRUE(bitmap.readPixel(1, 0, color));
    EXPECT_EQ(describe(color), "1,2,3,4");
    ASSERT_TRUE(bitmap.readPixelBGR(1, 0, color));
    EXPECT_EQ(describe(color), "3,2,1,4");
}

TEST_F(BitmapTest, ConvertsRGBTo5551AcrossEveryLevel) {
    GBitmap bitmap(4, 2, true, GBitmap::RGB);
    // The levels lie without gaps, so steps of 3 visit the 8 + 2 + 1 = 11 pixels of the whole
    // chain, 33 bytes.
    for (U32 i = 0; i < bitmap.byteSize; i += 3) {
        bitmap.pixels[i] = 255;
        bitmap.pixels[i + 1] = 128;
        bitmap.pixels[i + 2] = 0;
    }
    ASSERT_TRUE(bitmap.convertFormat(GBitmap::RGB5551));
    EXPECT_EQ(bitmap.internalFormat, GBitmap::RGB5551);
    EXPECT_EQ(bitmap.bytesPerPixel, 2u);
    EXPECT_EQ(bitmap.byteSize, (8u + 2u + 1u) * 2u);
    EXPECT_EQ(bitmap.mipLevelOffset[1], 16u);
    EXPECT_EQ(bitmap.mipLevelOffset[2], 20u);
    for (U32 i = 0; i < bitmap.byteSize; i += 2) {
        // Red 255 >> 3 = 31 goes to the top five bits (0xF800), green 128 >> 3 = 16 to the next
        // five (0x0400), blue 0 below them, and the lowest bit is alpha, which is set: 0xFC01.
        EXPECT_EQ(BitmapRoutines::loadPixelWord(bitmap.pixels + i), 0xFC01) << "byte " << i;
    }
    ColorI color;
    ASSERT_TRUE(bitmap.readPixel(0, 0, color));
    EXPECT_EQ(describe(color), "31,16,0,255");
    EXPECT_TRUE(bitmap.convertFormat(GBitmap::RGB5551)); // already there
}

TEST_F(BitmapTest, GreyRequestKeepsTheFormat) {
    GBitmap bitmap(1, 1, false, GBitmap::RGB);
    bitmap.writePixel(0, 0, ColorI(30, 60, 90));
    // GreyRequest changes the pixels and not the format: the three channels take the average, (30
    // + 60 + 90) / 3 = 60.
    ASSERT_TRUE(bitmap.convertFormat(GBitmap::GreyRequest));
    EXPECT_EQ(bitmap.internalFormat, GBitmap::RGB);
    ColorI color;
    bitmap.readPixel(0, 0, color);
    EXPECT_EQ(describe(color), "60,60,60,255");
}

TEST_F(BitmapTest, OtherConversionsAreRefusedAndChangeNothing) {
    struct Case {
        GBitmap::BitmapFormat from;
        U32 to;
    };
    const Case cases[] = {{GBitmap::RGBA, GBitmap::RGB5551},
                          {GBitmap::RGBA, GBitmap::GreyRequest},
                          {GBitmap::Alpha, GBitmap::RGB},
                          {GBitmap::RGB, GBitmap::RGBA},
                          {GBitmap::RGB, GBitmap::Palettized}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        std::unique_ptr<GBitmap> bitmap = patterned(3, 3, c.from);
        const Bytes before = levelZero(*bitmap);
        CapturedLog log;
        EXPECT_FALSE(bitmap->convertFormat(c.to));
        EXPECT_EQ(log.containing("GBitmap::convertFormat").size(), 1u);
        EXPECT_EQ(bitmap->internalFormat, c.from);
        EXPECT_EQ(levelZero(*bitmap), before);
    }
}

TEST_F(BitmapTest, CopiesAreDeepAndKeepThePalette) {
    GBitmap original(4, 4, true, GBitmap::Palettized);
    original.palette = std::make_unique<GPalette>();
    original.palette->colors[255] = ColorI(5, 6, 7, 8); // the fill's index
    original.palette->paletteType = 3;
    original.glInternalFormat = 0x83F0;
    GBitmap copy(original);
    // Both are changed after the copy was made, so a copy sharing the pixel block or the palette
    // would show these new values below.
    original.pixels[0] = 9;
    original.palette->colors[255] = ColorI();
    EXPECT_EQ(copy.numMipLevels, 3u);
    EXPECT_EQ(copy.byteSize, original.byteSize);
    EXPECT_EQ(copy.glInternalFormat, 0x83F0u);
    EXPECT_EQ(copy.pixels[0], 255);
    ASSERT_NE(copy.palette, nullptr);
    ColorI color;
    ASSERT_TRUE(copy.readPixel(0, 0, color));
    EXPECT_EQ(describe(color), "5,6,7,8");
    EXPECT_EQ(copy.palette->paletteType, 3u);
}

TEST_F(BitmapTest, ADedicatedServerDropsThePixelsButKeepsTheSize) {
    const char* arguments[] = {"program", "-dedicated"};
    ASSERT_TRUE(GameInterface::get()->readCommandLineFlags(2, arguments));
    GBitmap bitmap(3, 2, false, GBitmap::RGBA);
    bitmap.discardPixelsIfDedicated();
    // Destroying the instance drops the dedicated flag. It has to happen before the client bitmap
    // below is tested, which would otherwise lose its pixels too.
    GameInterface::destroy();
    EXPECT_EQ(bitmap.pixels, nullptr);
    EXPECT_EQ(bitmap.byteSize, 0u);
    EXPECT_EQ(bitmap.width, 3u);
    EXPECT_EQ(bitmap.internalFormat, GBitmap::RGBA);
    ColorI color;
    EXPECT_FALSE(bitmap.readPixel(0, 0, color));
    bitmap.buildMipChain(false); // nothing to filter
    CapturedLog log;
    MemStream sink(0, nullptr, false, true);
    EXPECT_FALSE(bitmap.savePng(sink));
    EXPECT_FALSE(bitmap.saveAsJpeg(sink));
    EXPECT_FALSE(bitmap.writeDbm(sink));

    GBitmap client(3, 2, false, GBitmap::RGBA);
    client.discardPixelsIfDedicated();
    EXPECT_NE(client.pixels, nullptr);
}
