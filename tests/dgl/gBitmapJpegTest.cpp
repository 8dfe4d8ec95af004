// JPEG reading and writing: our writer against our reader, grey and CMYK files libjpeg
// writes, and the process-wide quality.
#include "dgl/gBitmap.h"

#include "bitmapFixtures.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>

namespace {

// Pictures go through saveAsJpeg and readJpeg in memory, and since JPEG loses detail they are
// compared within a tolerance and not for equality. Files in colour spaces the writer does not
// produce come from makeJpeg. The quality is a static of GBitmap shared by all the tests here, so
// the fixture class resets it around each of them.
bool readJpeg(const Bytes& bytes, GBitmap& bitmap) {
    return readFromMemory(bytes, [&](Stream& stream) { return bitmap.readJpeg(stream); });
}

// A smooth picture, which JPEG keeps within a few steps.
std::unique_ptr<GBitmap> gradient(U32 width, U32 height, GBitmap::BitmapFormat format) {
    auto bitmap = std::make_unique<GBitmap>(width, height, false, format);
    for (U32 y = 0; y < height; ++y) {
        for (U32 x = 0; x < width; ++x) {
            U8* pixel = bitmap->pixelAddress(x, y);
            for (U32 c = 0; c < bitmap->bytesPerPixel; ++c) {
                // The picture stays smooth only while the sum fits a byte. 32 x 32 RGB reaches 40
                // + 62 + 62 + 60 = 224; larger sizes can wrap from 255 to 0, and such an edge
                // would exceed the tolerances.
                pixel[c] = U8(40 + x * 2 + y * 2 + c * 30);
            }
        }
    }
    return bitmap;
}

// Gives the largest distance between bytes at the same position. Different sizes fail the test,
// but the loop stops at the shorter one and does not read past it.
S32 largestDifference(const Bytes& a, const Bytes& b) {
    EXPECT_EQ(a.size(), b.size());
    S32 largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        largest = std::max(largest, std::abs(S32(a[i]) - S32(b[i])));
    }
    return largest;
}

// Resetting before and after keeps a test that changes the quality, even one that ends early at a
// failed assert, from changing the result of another.
class JpegTest : public testing::Test {
protected:
    void SetUp() override { GBitmap::jpegQuality = GBitmap::DefaultJpegQuality; }
    void TearDown() override { GBitmap::jpegQuality = GBitmap::DefaultJpegQuality; }
};

} // namespace

TEST_F(JpegTest, RGBPicturesRoundTripClosely) {
    EXPECT_EQ(GBitmap::jpegQuality, 90);
    std::unique_ptr<GBitmap> original = gradient(32, 24, GBitmap::RGB);
    const Bytes file = writeToMemory([&](Stream& stream) { return original->saveAsJpeg(stream); });
    GBitmap read;
    ASSERT_TRUE(readJpeg(file, read));
    EXPECT_EQ(read.internalFormat, GBitmap::RGB);
    EXPECT_EQ(read.width, 32u);
    EXPECT_EQ(read.height, 24u);
    // Rounding and quantizing move the values a little even at quality 90, so a few steps are
    // allowed.
    EXPECT_LE(largestDifference(levelZero(read), levelZero(*original)), 6);
}

TEST_F(JpegTest, AlphaPicturesAreWrittenGreyAndReadAsRGB) {
    std::unique_ptr<GBitmap> alpha = gradient(16, 16, GBitmap::Alpha);
    const Bytes file = writeToMemory([&](Stream& stream) { return alpha->saveAsJpeg(stream); });
    GBitmap read;
    ASSERT_TRUE(readJpeg(file, read));
    ASSERT_EQ(read.internalFormat, GBitmap::RGB);
    for (U32 y = 0; y < 16; ++y) {
        for (U32 x = 0; x < 16; ++x) {
            const U8* pixel = read.pixelAddress(x, y);
            EXPECT_EQ(pixel[0], pixel[1]);
            EXPECT_EQ(pixel[1], pixel[2]);
            // Compares one channel only, as the lines above have shown that all three are equal.
            // The grey must be the alpha value itself, apart from the loss.
            EXPECT_LE(std::abs(S32(pixel[0]) - S32(alpha->pixelAddress(x, y)[0])), 4);
        }
    }
}

TEST_F(JpegTest, GreyFilesDecodeToRGBAndCMYKFilesAreRefused) {
    GBitmap grey;
    ASSERT_TRUE(readJpeg(makeJpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 120)), grey));
    EXPECT_EQ(grey.internalFormat, GBitmap::RGB);
    // 64 grey samples become 64 * 3 = 192 bytes. A flat picture has no detail to lose, so one step
    // of rounding is enough.
    EXPECT_LE(largestDifference(levelZero(grey), Bytes(192, 120)), 1);

    CapturedLog log;
    GBitmap cmyk;
    // 8 * 8 pixels of 4 components need 256 samples.
    EXPECT_FALSE(readJpeg(makeJpeg(8, 8, 4, JCS_CMYK, Bytes(256, 10)), cmyk));
    EXPECT_EQ(log.containing("GBitmap::readJpeg: colour space").size(), 1u);
    EXPECT_EQ(cmyk.pixels, nullptr);
}

TEST_F(JpegTest, TheProcessWideQualityDecidesTheSize) {
    std::unique_ptr<GBitmap> picture = patterned(64, 64, GBitmap::RGB);
    GBitmap::jpegQuality = 95;
    const Bytes fine = writeToMemory([&](Stream& stream) { return picture->saveAsJpeg(stream); });
    GBitmap::jpegQuality = 10;
    const Bytes coarse = writeToMemory([&](Stream& stream) { return picture->saveAsJpeg(stream); });
    // The same picture is written twice and only the static changes in between, so the difference
    // in size comes from the quality. The factor of 2 keeps a chance difference from passing.
    EXPECT_LT(coarse.size() * 2, fine.size());
}

TEST_F(JpegTest, OnlyRGBAndAlphaPicturesUpTo4095RowsAreWritten) {
    // The last one has a format that can be written, so it is refused for its 4096 rows alone.
    const std::unique_ptr<GBitmap> refused[] = {patterned(2, 2, GBitmap::RGBA),
                                                patterned(2, 2, GBitmap::Palettized),
                                                patterned(1, 4096, GBitmap::Alpha)};
    for (const std::unique_ptr<GBitmap>& bitmap : refused) {
        SCOPED_TRACE(std::to_string(bitmap->internalFormat));
        // 64 KB are plenty for these pictures, so a refusal cannot come from a full stream.
        Bytes buffer(1 << 16);
        MemStream stream(U32(buffer.size()), buffer.data(), false, true);
        CapturedLog log;
        EXPECT_FALSE(bitmap->saveAsJpeg(stream));
        EXPECT_EQ(log.containing("GBitmap::saveAsJpeg: cannot write").size(), 1u);
        EXPECT_EQ(stream.tell(), 0u);
    }
    // 50 bytes do not even hold the tables a JPEG file starts with. Here the format is accepted
    // and the failure comes from the stream during the write.
    Bytes small(50);
    MemStream full(U32(small.size()), small.data(), false, true);
    CapturedLog log;
    EXPECT_FALSE(patterned(32, 32, GBitmap::RGB)->saveAsJpeg(full));
    EXPECT_EQ(log.containing("GBitmap::saveAsJpeg: ").size(), 1u);
}

TEST_F(JpegTest, AFileCutShortFailsInsteadOfBeingPadded) {
    std::unique_ptr<GBitmap> picture = gradient(32, 32, GBitmap::RGB);
    Bytes file = writeToMemory([&](Stream& stream) { return picture->saveAsJpeg(stream); });
    // Cuts off the end marker and the last part of the picture data. libjpeg by itself treats a
    // premature end as a warning and carries on, whereas readJpeg must fail.
    file.resize(file.size() - 40);
    // Differs from the file in size and format, so a partly replaced bitmap would be noticed.
    std::unique_ptr<GBitmap> bitmap = patterned(2, 2, GBitmap::RGBA);
    CapturedLog log;
    EXPECT_FALSE(readJpeg(file, *bitmap));
    EXPECT_EQ(log.containing("GBitmap::readJpeg: Premature end of input file").size(), 1u);
    EXPECT_EQ(bitmap->internalFormat, GBitmap::RGBA);
    EXPECT_EQ(bitmap->width, 2u);
}
