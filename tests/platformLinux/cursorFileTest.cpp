// Reading cursor files: 32-bit images with alpha and mask, paletted images, the hot spot,
// and files that are not cursors or are cut short.
#include "platformLinux/cursorFile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void put16(std::vector<U8>& bytes, U32 value) {
    bytes.push_back(U8(value));
    bytes.push_back(U8(value >> 8));
}

void put32(std::vector<U8>& bytes, U32 value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

// A one-image cursor 2 x 2 with its hot spot at (1, 0); pixels and mask rows bottom up.
std::vector<U8> cursorFile(U32 bitsPerPixel, const std::vector<U8>& palette,
                           const std::vector<U8>& pixels, const std::vector<U8>& mask,
                           U32 compression = 0) {
    std::vector<U8> image;
    put32(image, 40);
    put32(image, 2);
    put32(image, 4); // both masks
    put16(image, 1);
    put16(image, bitsPerPixel);
    put32(image, compression);
    image.resize(40, 0);
    image.insert(image.end(), palette.begin(), palette.end());
    image.insert(image.end(), pixels.begin(), pixels.end());
    image.insert(image.end(), mask.begin(), mask.end());
    std::vector<U8> bytes;
    put16(bytes, 0);
    put16(bytes, 2);
    put16(bytes, 1);
    bytes.push_back(2);
    bytes.push_back(2);
    bytes.push_back(0);
    bytes.push_back(0);
    put16(bytes, 1);
    put16(bytes, 0);
    put32(bytes, U32(image.size()));
    put32(bytes, 22);
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

const std::vector<U8> kTrueColour =
    cursorFile(32, {},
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
    const std::vector<U8> bytes =
        cursorFile(1, {0, 0, 0, 0, 255, 255, 255, 0}, {0x40, 0, 0, 0, 0x80, 0, 0, 0},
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
    const std::vector<U8> compressed =
        cursorFile(32, {}, std::vector<U8>(16, 0), std::vector<U8>(8, 0), 3);
    const std::vector<U8> deep = cursorFile(16, {}, std::vector<U8>(8, 0), std::vector<U8>(8, 0));
    const std::vector<std::vector<U8>> files = {
        icon,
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
