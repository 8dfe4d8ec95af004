// GFont: glyph insertion and clipping, shelf packing into sheets, the width operations and
// line breaking, and the ".gft" file written and read back or refused when damaged.
#include "fontTestSupport.h"

#include "core/memStream.h"
#include "platform/platformString.h"
#include "support/capturedLog.h"

#include <set>
#include <string>

namespace {

// Writes into a 1 MiB buffer, which has to hold the whole file, then cuts it to the bytes written.
std::vector<U8> fontFile(const GFont& font) {
    std::vector<U8> bytes(1 << 20);
    MemStream stream(U32(bytes.size()), bytes.data(), false, true);
    EXPECT_TRUE(font.write(stream));
    bytes.resize(stream.tell());
    return bytes;
}

// The bytes are taken by value because MemStream wants a writable pointer. A refused file gives
// null, which passes through the cast unchanged; otherwise the result owns the font.
std::unique_ptr<GFont> readFont(std::vector<U8> bytes) {
    MemStream stream(U32(bytes.size()), bytes.data(), true, false);
    return std::unique_ptr<GFont>(static_cast<GFont*>(constructFont(stream)));
}

// The font of the width tests: a (advance 7, 6 wide), b (advance 8, 10 wide), h, e, l, o,
// w, r, d (advance 10), the space 4 and no tab glyph.
std::unique_ptr<GFont> widthFont() {
    // The fields are the character, ink width and height, x and y origin, and advance. The ink of
    // b is 2 pixels wider than its advance, which the caret check needs. The space is not listed,
    // since blockFont supplies it.
    std::vector<BlockGlyph> glyphs = {{'a', 6, 8, 0, 8, 7}, {'b', 10, 10, 0, 10, 8}};
    for (char c : std::string("helowrd")) {
        glyphs.push_back({U8(c), 9, 10, 0, 10, 10});
    }
    return blockFont(glyphs);
}

} // namespace

TEST_F(FontTest, PackingFillsShelvesAndSizesTheLastSheet) {
    struct Case {
        U32 glyphs;
        U32 sheets;
        U32 lastHeight;
    };
    // The glyphs are 20 pixels square and a sheet is 256 wide, so 12 fill a shelf (240). The last
    // sheet's height is a power of two, at least 64, that holds its shelves: 36 glyphs make 3
    // shelves, 60 pixels, so 64; 40 make 4, 80 pixels, so 128; 150 fill one sheet with 144 and
    // leave 6 for a second one 64 high.
    const Case cases[] = {
        {1, 1, 64}, {36, 1, 64}, {40, 1, 128}, {100, 1, 256}, {144, 1, 256}, {150, 2, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyphs);
        std::unique_ptr<GFont> font = squareFont(c.glyphs);
        ASSERT_EQ(font->numSheets, c.sheets);
        ASSERT_EQ(font->sheets.size(), c.sheets);
        const TextureEntry* last = font->sheets.back().getEntry();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->bitmapWidth, 256u);
        EXPECT_EQ(last->bitmapHeight, c.lastHeight);
        // 12 glyphs to a shelf, 12 shelves to a sheet, no two overlapping.
        std::set<std::tuple<U32, U32, U32>> places;
        for (const GFont::Glyph& glyph : font->glyphs) {
            EXPECT_EQ(glyph.xOffset % 20, 0);
            EXPECT_LT(glyph.xOffset, 240);
            EXPECT_LT(glyph.yOffset, 240);
            places.insert({glyph.bitmapIndex, glyph.xOffset, glyph.yOffset});
        }
        EXPECT_EQ(places.size(), c.glyphs);
    }
}

TEST_F(FontTest, PackedSheetsHoldEachGlyphsPixelsAndUseNearestFiltering) {
    auto font = std::make_unique<GFont>();
    const U8 tall[3 * 5] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const U8 wide[6 * 2] = {21, 22, 23, 24, 25, 26, 31, 32, 33, 34, 35, 36};
    // Rows stride apart: the padding bytes are not part of the glyph.
    U8 padded[2 * 8] = {41, 42, 0, 0, 0, 0, 0, 0, 43, 44, 0, 0, 0, 0, 0, 0};
    font->insertBitmap('w', wide, 6, 6, 2, 0, 2, 6);
    font->insertBitmap(' ', nullptr, 0, 0, 0, 0, 0, 3);
    font->insertBitmap('t', tall, 3, 3, 5, 1, 5, 4);
    font->insertBitmap('p', padded, 8, 2, 2, 0, 2, 2);
    font->pack(9, 7);
    EXPECT_TRUE(font->sheets.empty()); // textures only on the main thread's first use
    font->registerSheets();
    EXPECT_EQ(font->fontHeight, 9u);
    EXPECT_EQ(font->baseline, 7u);
    // The map holds the insertion index. Packing places the taller t first but must not renumber
    // the glyphs, or these entries would point at the wrong ones.
    EXPECT_EQ(font->charMap[U8('w')], 0);
    EXPECT_EQ(font->charMap[U8('t')], 2);
    EXPECT_EQ(font->charMap[U8('x')], GFont::NoGlyph);

    // Tallest first; the empty space takes no room.
    const GFont::Glyph& t = *font->glyphOf('t');
    const GFont::Glyph& w = *font->glyphOf('w');
    const GFont::Glyph& p = *font->glyphOf('p');
    // t is 5 high and 3 wide, so w follows at 3; w is 6 wide, so p lands at 9, and p's 2 pixels
    // put the space at 11.
    EXPECT_EQ(std::make_pair(t.xOffset, t.yOffset), std::make_pair(U8(0), U8(0)));
    EXPECT_EQ(std::make_pair(w.xOffset, w.yOffset), std::make_pair(U8(3), U8(0)));
    EXPECT_EQ(std::make_pair(p.xOffset, p.yOffset), std::make_pair(U8(9), U8(0)));
    EXPECT_EQ(font->glyphOf(' ')->xOffset, 11);

    const TextureEntry* sheet = font->sheets[0].getEntry();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->nearestFilter);
    EXPECT_EQ(textureParameter(sheet->glName, GL_TEXTURE_MAG_FILTER), GLint(GL_NEAREST));
    const Pixels pixels = readLevel(sheet->glName, 0, GL_ALPHA);
    auto pixel = [&](U32 x, U32 y) { return pixels[y * 256 + x]; };
    EXPECT_EQ(pixel(0, 0), 1);
    EXPECT_EQ(pixel(2, 4), 15);
    EXPECT_EQ(pixel(3, 1), 31);
    EXPECT_EQ(pixel(8, 1), 36);
    // This is row 1, column 1 of p, byte 8 + 1 of its source. Stepping by the width 2 instead of
    // the stride 8 would have fetched a padding 0.
    EXPECT_EQ(pixel(10, 1), 44);
    EXPECT_EQ(pixel(11, 0), 255); // sheets start filled
}

TEST_F(FontTest, SheetsAreNamedFromOneCounter) {
    std::unique_ptr<GFont> first = squareFont(1);
    std::unique_ptr<GFont> second = squareFont(150);
    const std::string a = first->sheets[0].getEntry()->name;
    const std::string b = second->sheets[0].getEntry()->name;
    const std::string c = second->sheets[1].getEntry()->name;
    // The counter runs on across fonts, so the later names are checked relative to the first
    // sheet's number and not against fixed ones.
    ASSERT_EQ(a.rfind("font_", 0), 0u);
    const int n = std::stoi(a.substr(5));
    EXPECT_EQ(b, "font_" + std::to_string(n + 1));
    EXPECT_EQ(c, "font_" + std::to_string(n + 2));
}

TEST_F(FontTest, OversizedGlyphsAreClippedAndMetricsClamped) {
    auto font = std::make_unique<GFont>();
    std::vector<U8> pixels(300 * 2, 9);
    // Sizes are limited to 255, and the origins and the advance to -128 through 127, so that they
    // fit a byte: 200 becomes 127, -300 becomes -128, and -5 stays.
    font->insertBitmap('a', pixels.data(), 300, 300, 2, 200, -300, 128);
    font->insertBitmap('b', pixels.data(), 1, 1, 300, -129, 127, -5);
    const GFont::Glyph& a = font->glyphs[0];
    const GFont::Glyph& b = font->glyphs[1];
    EXPECT_EQ(a.width, 255);
    EXPECT_EQ(a.xOrigin, 127);
    EXPECT_EQ(a.yOrigin, -128);
    EXPECT_EQ(a.xIncrement, 127);
    EXPECT_EQ(b.height, 255);
    EXPECT_EQ(b.xOrigin, -128);
    EXPECT_EQ(b.yOrigin, 127);
    EXPECT_EQ(b.xIncrement, -5);
    // The clipped glyphs fit one sheet side by side: 1 + 255 pixels.
    font->pack(10, 8);
    EXPECT_EQ(font->numSheets, 1u);
    // b is the taller one, 255 against 2, so it is packed first at x 0 and a starts right after
    // its single column.
    EXPECT_EQ(font->glyphs[0].xOffset, 1);
}

TEST_F(FontTest, WidthsCountGlyphAdvancesAndTabsAsThreeSpaces) {
    std::unique_ptr<GFont> font = widthFont();
    EXPECT_EQ(font->widthOfChars("a\tb", 3), 7u + 3 * 4 + 8);
    EXPECT_EQ(font->widthOf("ab"), 15u);
    EXPECT_EQ(font->widthOf("a\x01z"), 7u); // no glyphs: no width
    EXPECT_EQ(font->widthOf(nullptr), 0u);
    EXPECT_EQ(font->widthOfChars("abab", 2), 15u);
    // The caret after b stands after its ink, 2 pixels beyond its advance.
    EXPECT_EQ(font->widthOfCharsTo("ab", 2), 15u + 2);
    EXPECT_EQ(font->widthOfCharsTo("ba", 2), 15u);
    EXPECT_EQ(font->widthOfCharsTo("ab", 0), 0u);

    auto noSpace = std::make_unique<GFont>();
    noSpace->insertBitmap('a', nullptr, 0, 0, 0, 0, 0, 5);
    // A tab borrows the width of the space; without a space glyph it counts 0, leaving 5 + 5.
    EXPECT_EQ(noSpace->widthOf("a\ta"), 10u);
}

TEST_F(FontTest, BreakLineEndsAfterTheLastSpaceThatFitsWithWordWrap) {
    std::unique_ptr<GFont> font = widthFont();
    const char* text = "hello world";
    const U32 firstSeven = font->widthOfChars(text, 7);
    struct Case {
        const char* text;
        U32 width;
        bool wrap;
        U32 fits;
    };
    // firstSeven is "hello w", 5 x 10 + 4 + 10 = 64 pixels. Seven characters fit in it, but with
    // wrapping the line ends after the space, at 6. Nine more pixels give 73, one short of the 74
    // for "hello wo". "hello" with a tab takes 50 + 12 = 62, so that break is at 6 too. In the
    // 20-pixel row h and e use up the width and the byte without a glyph adds 0, giving 3.
    const Case cases[] = {
        {text, firstSeven, true, 6},
        {text, firstSeven, false, 7},
        {text, firstSeven + 9, true, 6},
        {text, 1000, true, 11},
        {"hello\tworld", firstSeven, true, 6}, // the tab breaks as a space
        {"hello", 45, true, 4},                // no space: the glyph that does not fit
        {"he\x01llo", 20, false, 3},           // bytes without a glyph are passed over
        {text, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        EXPECT_EQ(font->breakLine(c.text, stringLength(c.text), c.width, c.wrap), c.fits);
    }
}

TEST_F(FontTest, TheCacheFileReadsBackTheSameFont) {
    std::unique_ptr<GFont> font = squareFont(150);
    const std::vector<U8> bytes = fontFile(*font);
    std::unique_ptr<GFont> copy = readFont(bytes);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->fontHeight, font->fontHeight);
    EXPECT_EQ(copy->baseline, font->baseline);
    EXPECT_EQ(copy->numSheets, 2u);
    ASSERT_EQ(copy->glyphs.size(), font->glyphs.size());
    for (size_t i = 0; i < font->glyphs.size(); ++i) {
        const GFont::Glyph& a = font->glyphs[i];
        const GFont::Glyph& b = copy->glyphs[i];
        EXPECT_EQ(std::make_tuple(a.bitmapIndex, a.xOffset, a.yOffset, a.width, a.height, a.xOrigin,
                                  a.yOrigin, a.xIncrement),
                  std::make_tuple(b.bitmapIndex, b.xOffset, b.yOffset, b.width, b.height, b.xOrigin,
                                  b.yOrigin, b.xIncrement))
            << "glyph " << i;
    }
    EXPECT_TRUE(std::equal(font->charMap, font->charMap + 256, copy->charMap));
    // Read sheets become textures only when the main thread registers them.
    EXPECT_TRUE(copy->sheets.empty());
    copy->registerSheets();
    ASSERT_EQ(copy->sheets.size(), 2u);
    EXPECT_EQ(readLevel(copy->sheets[1].glName(), 0, GL_ALPHA),
              readLevel(font->sheets[1].glName(), 0, GL_ALPHA));
    // The copy is written after its sheets became textures, so registering them must leave the
    // font able to write the same pictures again.
    EXPECT_EQ(fontFile(*copy), bytes);
}

TEST_F(FontTest, DamagedCacheFilesAreRefused) {
    const std::vector<U8> good = fontFile(*squareFont(40));
    // Offsets in the file: 16 header bytes, then 9 per glyph.
    const size_t glyphs = 16;
    // The 4-byte sheet count follows the glyphs, at 16 + 360 = 376. Then come the sheets and last
    // the character map, 256 entries of 2 bytes, which is why it is found 512 bytes from the end.
    const size_t sheetCount = glyphs + 40 * 9;
    const size_t charMap = good.size() - 512;
    auto withU16 = [&](size_t at, U16 value) {
        std::vector<U8> bytes = good;
        bytes[at] = U8(value);
        bytes[at + 1] = U8(value >> 8);
        return bytes;
    };
    auto withU32 = [&](size_t at, U32 value) {
        std::vector<U8> bytes = good;
        for (U32 i = 0; i < 4; ++i) {
            bytes[at + i] = U8(value >> (8 * i));
        }
        return bytes;
    };
    auto withByte = [&](size_t at, U8 value) {
        std::vector<U8> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<U8> bytes;
    };
    // A glyph record starts with a 2-byte sheet index, then the x and y offsets at bytes 2 and 3.
    // The 40 glyphs fill one sheet 128 high, so sheet index 1 and glyph index 40 are the first
    // invalid ones; 250 + 20 passes the width 256, and 120 + 20 the height 128.
    const Case cases[] = {
        {"version 2", withU32(0, 2)},
        {"glyph count beyond the stream", withU32(12, 0x10000000)},
        {"sheet count beyond the stream", withU32(sheetCount, 5000)},
        {"no sheets", withU32(sheetCount, 0)},
        {"sheet index past the sheets", withU16(glyphs + 9 * 3, 1)},
        {"glyph right of its sheet", withByte(glyphs + 9 * 3 + 2, 250)},
        {"glyph below its sheet", withByte(glyphs + 9 * 3 + 3, 120)},
        {"character map past the glyphs", withU16(charMap + 2 * 'A', 40)},
        {"cut in the character map", std::vector<U8>(good.begin(), good.end() - 3)},
        {"cut in a sheet", std::vector<U8>(good.begin(), good.begin() + sheetCount + 60)},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readFont(c.bytes), nullptr);
    }
    // The intact bytes still load, so the refusals above come from the damage and not from the way
    // the file was made.
    EXPECT_NE(readFont(good), nullptr);
}

TEST_F(FontTest, SheetsThatAreNotWideGreyPicturesAreRefused) {
    std::unique_ptr<GFont> font = squareFont(3);
    std::vector<U8> bytes(1 << 16);
    // Header and glyphs as written, then a sheet of the wrong shape or kind.
    const std::vector<U8> good = fontFile(*font);
    const size_t sheets = 16 + 3 * 9;
    struct Case {
        const char* what;
        U32 width;
        GBitmap::BitmapFormat format;
    };
    // Three 20-pixel glyphs end at 60, so they would fit the 128-wide sheet too, and the refusal
    // rests on the sheet itself.
    const Case cases[] = {
        {"128 wide", 128, GBitmap::Alpha},
        {"colour", 256, GBitmap::RGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemStream out(U32(bytes.size()), bytes.data(), false, true);
        out.writeBytes(U32(sheets), good.data());
        out.write(U32(1));
        GBitmap sheet(c.width, 64, false, c.format);
        ASSERT_TRUE(sheet.savePng(out));
        // The map closes the file, with U16 entries so that each takes 2 bytes. Without it the
        // file would be refused for being cut short, hiding the reason under test.
        for (U16 entry : font->charMap) {
            out.write(entry);
        }
        EXPECT_EQ(readFont(std::vector<U8>(bytes.begin(), bytes.begin() + out.tell())), nullptr);
    }
}
