// Reading cursor files: 32-bit images with alpha and mask, paletted images, the hot spot,
// and files that are not cursors or are cut short.
#include "platformLinux/cursorFile.h"

#include "cursorFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds hand-built cursor files to readCursorFile and compares size, hot spot and colour bytes
// with values worked out by hand. The fixture takes its rows bottom up with blue first, while the
// reader's image starts at the top row with red first, so the expected bytes look reordered. This
// array is the valid 32-bit file; the refusal test also damages copies of it.
const std::vector<U8> kTrueColour =
    makeCursorFile(32, {},
                   {255, 0, 0, 255, 0, 0, 0, 0,      // bottom: blue, then a masked pixel
                    0, 0, 255, 255, 0, 255, 0, 128}, // top: red, half-transparent green
                   {0x40, 0, 0, 0, 0, 0, 0, 0});

} // namespace

TEST(CursorFile, TrueColourImagesKeepAlphaAndMask) {
    CursorImage image;
    ASSERT_TRUE(readCursorFile(kTrueColour.data(), U32(kTrueColour.size()), image));
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.hotX, 1u);
    EXPECT_EQ(image.hotY, 0u);
    const std::vector<U8> expected = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<U8>(image.rgba.begin(), image.rgba.end()), expected);
}

TEST(CursorFile, PalettedImagesAreOpaqueExceptWhereMasked) {
    // Palette entry 0 is black and entry 1 white, and the leftmost pixel sits in the highest bit.
    // The top row 0x80 therefore reads white, black, and its mask 0x40 turns the second pixel into
    // four zero bytes.
    const std::vector<U8> bytes =
        makeCursorFile(1, {0, 0, 0, 0, 255, 255, 255, 0}, {0x40, 0, 0, 0, 0x80, 0, 0, 0},
                       {0, 0, 0, 0, 0x40, 0, 0, 0});
    CursorImage image;
    ASSERT_TRUE(readCursorFile(bytes.data(), U32(bytes.size()), image));
    const std::vector<U8> expected = {255, 255, 255, 255, 0,   0,   0,   0,
                                      0,   0,   0,   255, 255, 255, 255, 255};
    EXPECT_EQ(std::vector<U8>(image.rgba.begin(), image.rgba.end()), expected);
}

TEST(CursorFile, OtherFilesAndShortFilesAreRefused) {
    std::vector<U8> icon = kTrueColour;
    icon[2] = 1;
    // Pixel and mask sizes fit a 2 x 2 image here and in the next file, so the refusal rests on
    // the compression value or the depth, not on missing bytes.
    const std::vector<U8> compressed =
        makeCursorFile(32, {}, std::vector<U8>(16, 0), std::vector<U8>(8, 0), 3);
    const std::vector<U8> deep =
        makeCursorFile(16, {}, std::vector<U8>(8, 0), std::vector<U8>(8, 0));
    std::vector<U8> noRows = kTrueColour;
    noRows[22 + 8] = 1; // the doubled height: half a row
    const std::vector<std::vector<U8>> files = {
        icon,
        noRows,
        compressed,
        deep,
        std::vector<U8>(kTrueColour.begin(), kTrueColour.end() - 1),
        std::vector<U8>(kTrueColour.begin(), kTrueColour.begin() + 30),
        {},
    };
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        CursorImage image;
        EXPECT_FALSE(readCursorFile(files[i].data(), U32(files[i].size()), image));
        EXPECT_TRUE(image.rgba.empty());
    }
}
