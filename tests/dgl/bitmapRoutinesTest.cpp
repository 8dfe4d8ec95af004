// The mip filters and conversions, and the choice processor start-up makes among them.
#include "dgl/bitmapRoutines.h"

#include "core/processor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the half-size filters and the in-place RGB conversions on small hand-made pixel arrays and
// compares the output with worked values. extrude sizes the destination and calls a filter through
// its pointer; extrudeWords wraps it for 16-bit pixels, which go in and out through storePixelWord
// and loadPixelWord. The last test changes the shared processor description and the installed
// routine pointers, so it puts the saved properties back and installs the portable routines before
// it ends.
typedef std::vector<U8> Pixels;

Pixels extrude(BitmapRoutines::ExtrudeFunction filter, const Pixels& source, U32 width, U32 height,
               U32 bytesPerPixel) {
    // Each side halves rounding down but stays at least 1: 5 x 3 gives 2 x 1, and 3 x 1 gives 1 x
    // 1.
    const U32 w = width > 1 ? width / 2 : 1;
    const U32 h = height > 1 ? height / 2 : 1;
    // No expected result holds 0xEE, so a byte the filter fails to write shows up as a mismatch.
    Pixels destination(w * h * bytesPerPixel, 0xEE);
    filter(source.data(), destination.data(), width, height);
    return destination;
}

std::vector<U16> extrudeWords(const std::vector<U16>& source, U32 width, U32 height) {
    Pixels bytes(source.size() * 2);
    for (size_t i = 0; i < source.size(); ++i) {
        BitmapRoutines::storePixelWord(bytes.data() + 2 * i, source[i]);
    }
    const Pixels out = extrude(BitmapRoutines::extrude5551Portable, bytes, width, height, 2);
    std::vector<U16> words;
    for (size_t i = 0; i < out.size(); i += 2) {
        words.push_back(BitmapRoutines::loadPixelWord(out.data() + i));
    }
    return words;
}

U16 word5551(U32 r, U32 g, U32 b, U32 a) {
    // Red lands in the top five bits and alpha in bit 0: (1, 2, 3, 1) gives 0x0887. Nothing is
    // masked, so colours must stay within 0..31 and alpha within 0..1.
    return U16(((r << 5 | g) << 5 | b) << 1 | a);
}

} // namespace

TEST(BitmapRoutines, RGBFiltersRoundOrTruncateAsTheirProcessorVersion) {
    struct Case {
        const char* name;
        Pixels source;
        U32 width, height;
        Pixels portable, truncating;
    };
    // In "blocks" the portable filter adds 2 before dividing by 4, so 7 gives 2 and 14 gives 4;
    // the truncating one gives 1 and 3.
    const Case cases[] = {
        // 4 x 2: two blocks; sums 7 and 14 per channel.
        {"blocks",
         {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 2, 2, 2, 2, 2, 2, 4, 4, 4, 3, 3, 3},
         4,
         2,
         {2, 2, 2, 4, 4, 4},
         {1, 1, 1, 3, 3, 3}},
        // Narrower than 4: the truncating filter falls back to the portable one.
        {"narrow", {1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 2, 2, {2, 2, 2}, {2, 2, 2}},
        // One row high: pairs (a + b + 1) >> 1; an odd last pixel is dropped.
        {"row", {1, 2, 3, 2, 3, 4, 9, 9, 9}, 3, 1, {2, 3, 4}, {2, 3, 4}},
        {"column", {0, 0, 0, 1, 1, 1}, 1, 2, {1, 1, 1}, {1, 1, 1}},
        // 5 x 3: the last column and row have no block.
        {"odd", Pixels(45, 10), 5, 3, Pixels(6, 10), Pixels(6, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(extrude(BitmapRoutines::extrudeRGBPortable, c.source, c.width, c.height, 3),
                  c.portable);
        EXPECT_EQ(extrude(BitmapRoutines::extrudeRGBTruncating, c.source, c.width, c.height, 3),
                  c.truncating);
    }
}

TEST(BitmapRoutines, RGBAFilterRoundsAllFourChannels) {
    // Red sums to 2 and alpha to 1018. Rounded they give 1 and 255; truncation would give 0 and
    // 254.
    const Pixels source = {0, 1, 2, 255, 1, 1, 2, 255, 1, 1, 2, 254, 0, 1, 2, 254};
    EXPECT_EQ(extrude(BitmapRoutines::extrudeRGBAPortable, source, 2, 2, 4),
              Pixels({1, 1, 2, 255}));
}

TEST(BitmapRoutines, The5551FilterTruncatesChannelSumsAndClearsAlpha) {
    // Sums are 121, 5 and 10, a quarter of which truncates to 30, 1 and 2. Alpha is set in all
    // four sources and still comes out 0.
    const std::vector<U16> block = {word5551(31, 1, 2, 1), word5551(30, 1, 2, 1),
                                    word5551(30, 1, 3, 1), word5551(30, 2, 3, 1)};
    EXPECT_EQ(extrudeWords(block, 2, 2), std::vector<U16>({word5551(30, 1, 2, 0)}));
    const std::vector<U16> pair = {word5551(31, 0, 1, 1), word5551(30, 1, 2, 1)};
    EXPECT_EQ(extrudeWords(pair, 2, 1), std::vector<U16>({word5551(30, 0, 1, 0)}));
}

TEST(BitmapRoutines, ConversionsWorkInPlace) {
    Pixels pixels = {255, 128, 0, 8, 16, 24, 7, 15, 255};
    // Three bytes shrink to two, so pixel i is written at 2i and read from 3i. The first pixel
    // keeps its top five bits, 31, 16 and 0, which with alpha make 0xFC01.
    BitmapRoutines::convertRGBTo5551Portable(pixels.data(), 3);
    EXPECT_EQ(BitmapRoutines::loadPixelWord(pixels.data()), 0xFC01);
    EXPECT_EQ(BitmapRoutines::loadPixelWord(pixels.data() + 2), word5551(1, 2, 3, 1));
    EXPECT_EQ(BitmapRoutines::loadPixelWord(pixels.data() + 4), word5551(0, 1, 31, 1));

    Pixels grey = {30, 60, 90, 1, 1, 2};
    BitmapRoutines::convertRGBToGreyPortable(grey.data(), 2);
    EXPECT_EQ(grey, Pixels({60, 60, 60, 1, 1, 1}));
}

TEST(BitmapRoutines, ProcessorStartUpPicksTheTruncatingFilterOnlyWithMmx) {
    ProcessorDescription& description = processorDescription();
    const U32 saved = description.properties;
    struct Case {
        U32 properties;
        BitmapRoutines::ExtrudeFunction rgb;
    };
    const Case cases[] = {
        {ProcessorDescription::PlainC, BitmapRoutines::extrudeRGBPortable},
        {ProcessorDescription::PlainC | ProcessorDescription::Mmx,
         BitmapRoutines::extrudeRGBTruncating},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        // Starting from the portable set means a truncating pointer seen below was chosen by this
        // case's installBitmapRoutines, not left from another case.
        BitmapRoutines::installPortableRoutines();
        description.properties = c.properties;
        installBitmapRoutines();
        EXPECT_EQ(BitmapRoutines::extrudeRGB, c.rgb);
        EXPECT_EQ(BitmapRoutines::extrudeRGBA, BitmapRoutines::extrudeRGBAPortable);
        EXPECT_EQ(BitmapRoutines::convertRGBTo5551, BitmapRoutines::convertRGBTo5551Portable);
    }
    // The checks above are EXPECTs, which do not leave the function, so a mismatch still reaches
    // these restoring lines.
    description.properties = saved;
    BitmapRoutines::installPortableRoutines();
}
