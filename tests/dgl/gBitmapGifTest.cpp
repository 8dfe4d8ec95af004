// GIF reading through fixtures giflib writes: the first image on the logical screen.
#include "dgl/gBitmap.h"

#include "bitmapFixtures.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

namespace {

// Fixtures describe a screen, an image rectangle, colour maps and indices; makeGif turns them into
// file bytes, and readGif must give the expected pixels. Where giflib would not write the wanted
// file, the test edits the bytes, after asserting that the layout is the one it counts on.
bool readGif(const Bytes& bytes, GBitmap& bitmap) {
    return readFromMemory(bytes, [&](Stream& stream) { return bitmap.readGif(stream); });
}

// The tens tell the entry and the units the channel, so 21 can only be the green of entry 1.
const std::vector<GifColorType> FourColours = {
    {10, 11, 12}, {20, 21, 22}, {30, 31, 32}, {40, 41, 42}};

GifFixture twoByTwo() {
    GifFixture gif;
    gif.screenWidth = 2;
    gif.screenHeight = 2;
    gif.width = 2;
    gif.height = 2;
    gif.globalMap = FourColours;
    gif.indices = {0, 1, 2, 3};
    return gif;
}

} // namespace

TEST(GifReading, AGif89aOpeningWithAGraphicControlExtensionLoadsItsImage) {
    GifFixture gif = twoByTwo();
    gif.graphicControl = true;
    const Bytes file = makeGif(gif);
    // giflib chooses the version when it writes, so the test first makes sure that the file really
    // is a GIF89a.
    ASSERT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
    GBitmap bitmap;
    ASSERT_TRUE(readGif(file, bitmap));
    EXPECT_EQ(bitmap.internalFormat, GBitmap::RGB);
    EXPECT_EQ(levelZero(bitmap), Bytes({10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42}));
}

TEST(GifReading, ABackgroundIndexMakesThePictureRGBAWithThatIndexClear) {
    GifFixture gif = twoByTwo();
    gif.background = 2;
    GBitmap bitmap;
    ASSERT_TRUE(readGif(makeGif(gif), bitmap));
    EXPECT_EQ(bitmap.internalFormat, GBitmap::RGBA);
    // The pixel with index 2 loses its colour as well as its alpha: 30, 31, 32 becomes 0, 0, 0, 0.
    EXPECT_EQ(levelZero(bitmap),
              Bytes({10, 11, 12, 255, 20, 21, 22, 255, 0, 0, 0, 0, 40, 41, 42, 255}));
}

TEST(GifReading, TheLocalColourMapWinsOverTheGlobalOne) {
    GifFixture gif = twoByTwo();
    gif.localMap = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 1}};
    GBitmap bitmap;
    ASSERT_TRUE(readGif(makeGif(gif), bitmap));
    EXPECT_EQ(levelZero(bitmap), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1}));

    // giflib writes no file without a map: drop the local map from one that has only it.
    gif.globalMap.clear();
    Bytes file = makeGif(gif);
    // 6 bytes of signature and version and 7 of screen description make 13. Without a global map
    // the image separator follows at once.
    ASSERT_EQ(file[13], ',');
    // The image's flag byte is 9 bytes after the separator. 0x80 says that a local map follows,
    // and the low bits hold 1, meaning 2 << 1 = 4 entries.
    ASSERT_EQ(file[22] & 0x87, 0x81);
    file[22] &= ~0x87;
    // The 4 * 3 map bytes must go together with the flag, or the reader would take them for image
    // data.
    file.erase(file.begin() + 23, file.begin() + 23 + 12);
    CapturedLog log;
    GBitmap without;
    EXPECT_FALSE(readGif(file, without));
    EXPECT_EQ(log.containing("GBitmap::readGif: the image has no colour map").size(), 1u);
}

TEST(GifReading, AnImageReachingPastTheScreenIsClipped) {
    GifFixture gif;
    gif.screenWidth = 3;
    gif.screenHeight = 2;
    gif.left = 1;
    gif.top = 1;
    gif.width = 3;
    gif.height = 2;
    gif.globalMap = FourColours;
    // The image covers columns 1 to 3 and rows 1 to 2, of which the screen shows only columns 1
    // and 2 of row 1. Just the first two indices are visible; a 3 in the result would mean wrong
    // clipping.
    gif.indices = {1, 2, 3, 3, 3, 3};
    GBitmap bitmap;
    ASSERT_TRUE(readGif(makeGif(gif), bitmap));
    ASSERT_EQ(bitmap.width, 3u);
    ASSERT_EQ(bitmap.height, 2u);
    // Row 0 and column 0 lie outside the image and keep the fill.
    EXPECT_EQ(levelZero(bitmap), Bytes({255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                        20, 21, 22, 30, 31, 32}));
}

TEST(GifReading, InterlacedRowsAreStoredInPictureOrder) {
    GifFixture gif;
    gif.screenWidth = 1;
    // Ten rows give each of the four passes a row and the first pass two. The file order is 0, 8,
    // 4, 2, 6, 1, 3, 5, 7, 9, so a reader that ignored it would put row 8 into row 1.
    gif.screenHeight = 10;
    gif.width = 1;
    gif.height = 10;
    gif.interlaced = true;
    gif.globalMap = FourColours;
    gif.indices = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
    GBitmap bitmap;
    ASSERT_TRUE(readGif(makeGif(gif), bitmap));
    for (U32 y = 0; y < 10; ++y) {
        EXPECT_EQ(bitmap.pixelAddress(0, y)[0], FourColours[gif.indices[y]].Red) << "row " << y;
    }
}

TEST(GifReading, AnIndexPastTheColourMapIsBlack) {
    GifFixture gif = twoByTwo();
    Bytes file = makeGif(gif);
    // Shrink the global map from 4 to 2 entries: indices 2 and 3 now lie past it.
    ASSERT_EQ(file[10] & 0x87, 0x81);
    // Size bits of 0 mean 2 << 0 = 2 entries; the flag for the global map stays set.
    file[10] = U8((file[10] & ~0x07) | 0x00);
    // Drops the last two entries, 6 bytes, and leaves the image data with its indices 2 and 3
    // alone.
    file.erase(file.begin() + 13 + 6, file.begin() + 13 + 12);
    GBitmap bitmap;
    ASSERT_TRUE(readGif(file, bitmap));
    EXPECT_EQ(levelZero(bitmap), Bytes({10, 11, 12, 20, 21, 22, 0, 0, 0, 0, 0, 0}));
}

TEST(GifReading, FilesWithoutAnImageOrNotGifAreRefused) {
    GifFixture gif = twoByTwo();
    Bytes file = makeGif(gif);
    // Header, screen and map, then the trailer straight away.
    Bytes empty(file.begin(), file.begin() + 13 + 12);
    empty.push_back(0x3B);
    CapturedLog log;
    std::unique_ptr<GBitmap> bitmap = patterned(1, 1, GBitmap::RGB);
    EXPECT_FALSE(readGif(empty, *bitmap));
    EXPECT_EQ(log.containing("GBitmap::readGif: the file holds no image").size(), 1u);
    EXPECT_FALSE(readGif(Bytes{'G', 'I', 'F', '8', '7'}, *bitmap));
    EXPECT_EQ(log.containing("GBitmap::readGif: not a GIF file").size(), 1u);
    // Neither refusal may have touched the bitmap passed in.
    EXPECT_EQ(bitmap->width, 1u);
}
