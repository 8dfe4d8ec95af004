// Draw2D on Mesa: pixels read back for outlines, fills, flipped, tiled and repeated bitmaps
// and coloured text; the recorded array draws of text (vertices per glyph, one draw per sheet,
// texts longer than the scratch block).
#include "fontTestSupport.h"

#include "dgl/draw2D.h"
#include "platform/scratchBlock.h"

#include <cmath>
#include <string>

namespace {

// Draws with Draw2D into the test window and checks the outcome in two ways. WindowPixels reads
// back what was lit, while VertexCalls, Vertex3Calls and DrawArrayCalls note the GL calls made
// during their scope and still let them draw. Every test calls clearWindow before drawing, which
// also resets the view area. The tint and the text anchor colour are Draw2D state that outlives a
// call, so tests that depend on them set or clear them first.
const ColorI Black(0, 0, 0, 255);
const ColorI White(255, 255, 255, 255);
const ColorI Red(255, 0, 0, 255);
const ColorI Green(0, 255, 0, 255);
const ColorI Blue(0, 0, 255, 255);

// The four quadrants of a 4 x 4 picture in four colours, as a texture.
TextureHandle quadrantTexture() {
    auto picture = std::make_unique<GBitmap>(4, 4, false, GBitmap::RGBA);
    for (U32 y = 0; y < 4; ++y) {
        for (U32 x = 0; x < 4; ++x) {
            // Each quadrant has its own colour, so the four corners alone tell every flip from the
            // others.
            picture->writePixel(x, y, x < 2 ? (y < 2 ? Red : Green) : (y < 2 ? Blue : White));
        }
    }
    // release() gives up the picture, so nothing in this function frees it afterwards.
    TextureHandle handle("art/quadrants", picture.release(), KindAdopted, true);
    // Nearest sampling keeps texel colours exact. Blending across the quadrant borders would break
    // the exact comparisons once the picture is stretched.
    handle.useNearestFilter();
    return handle;
}

// A picture whose left half is red and right half green.
TextureHandle halvesTexture(U32 width, U32 height) {
    auto picture = std::make_unique<GBitmap>(width, height, false, GBitmap::RGBA);
    for (U32 y = 0; y < height; ++y) {
        for (U32 x = 0; x < width; ++x) {
            picture->writePixel(x, y, x < width / 2 ? Red : Green);
        }
    }
    TextureHandle handle("art/halves", picture.release(), KindAdopted, true);
    handle.useNearestFilter();
    return handle;
}

// Runs of one colour along a row, as (colour, length).
std::vector<std::pair<ColorI, S32>> runsOfRow(const WindowPixels& pixels, S32 y, S32 from, S32 to) {
    std::vector<std::pair<ColorI, S32>> runs;
    for (S32 x = from; x < to; ++x) {
        const ColorI color = pixels.at(x, y);
        // A new run starts with length 0 and the increment below counts its first pixel. The
        // column "to" is not read, so the lengths add up to to - from.
        if (runs.empty() || runs.back().first != color) {
            runs.push_back({color, 0});
        }
        ++runs.back().second;
    }
    return runs;
}

// A font of one 4 x 6 block 'X' (advance 5) and the space.
std::unique_ptr<GFont> xFont() {
    // With baseline 6 and a top 6 above it, the block starts at the y of the text point. Advance 5
    // against width 4 leaves one empty column after each X.
    return blockFont({{'X', 4, 6, 0, 6, 5}}, 8, 6);
}

} // namespace

TEST_F(FontTest, FrameRectRunsThroughPixelCentresOfItsBorderAndSolidRectFillsItsInside) {
    clearWindow();
    {
        // The recorder passes each vertex on to the driver, so the outline is also drawn and can
        // be read back after this scope.
        VertexCalls vertices;
        Draw2D::frameRect(RectI(10, 10, 5, 5), White);
        // The far corner is the centre of the last pixel inside the rectangle: 10 + 5 - 1 + 0.5 =
        // 14.5.
        const std::vector<std::pair<F32, F32>> loop = {
            {10.5f, 10.5f}, {14.5f, 10.5f}, {14.5f, 14.5f}, {10.5f, 14.5f}};
        EXPECT_EQ(vertices.points, loop);
    }
    // Every pixel lit is on the border, and every side is lit between its corners (which
    // corner a rasterizer lights where two segments meet is its own choice).
    WindowPixels framed;
    // The four strips do not overlap: two rows of 5 and two columns of 3. If they hold as many
    // white pixels as the whole 40 x 40 area, none is lit inside the frame or outside it.
    EXPECT_EQ(framed.countOf(White, RectI(0, 0, 40, 40)),
              framed.countOf(White, RectI(10, 10, 5, 1)) +
                  framed.countOf(White, RectI(10, 14, 5, 1)) +
                  framed.countOf(White, RectI(10, 11, 1, 3)) +
                  framed.countOf(White, RectI(14, 11, 1, 3)));
    for (S32 i = 11; i <= 13; ++i) {
        EXPECT_EQ(framed.at(i, 10), White) << i;
        EXPECT_EQ(framed.at(i, 14), White) << i;
        EXPECT_EQ(framed.at(10, i), White) << i;
        EXPECT_EQ(framed.at(14, i), White) << i;
    }
    clearWindow();
    Draw2D::solidRect(RectI(10, 10, 5, 5), Blue);
    WindowPixels filled;
    // The large area shows that no more than 25 pixels are blue, the small one that all 5 x 5
    // inside the rectangle are.
    EXPECT_EQ(filled.countOf(Blue, RectI(0, 0, 40, 40)), 25u);
    EXPECT_EQ(filled.countOf(Blue, RectI(10, 10, 5, 5)), 25u);
}

TEST_F(FontTest, LinesPassThroughPixelCentresAndLine2LightsItsEnd) {
    clearWindow();
    Draw2D::line(3, 5, 9, 5, Red);
    Draw2D::line2(Point2I(3, 8), Point2I(9, 8), Green, Green);
    WindowPixels pixels;
    // line leaves out its end: from 3 to 9 it lights 3..8, six pixels. line2 lights 9 as well,
    // which makes seven.
    EXPECT_EQ(pixels.countOf(Red, RectI(0, 5, 20, 1)), 6u);
    EXPECT_EQ(pixels.countOf(Red, RectI(0, 0, 20, 20)), 6u);
    EXPECT_EQ(pixels.countOf(Green, RectI(0, 8, 20, 1)), 7u);
    EXPECT_EQ(pixels.at(9, 8), Green);
}

TEST_F(FontTest, BitmapFlipsMirrorAndTurnThePicture) {
    TextureHandle texture = quadrantTexture();
    struct Case {
        U32 flips;
        ColorI topLeft, topRight, bottomLeft, bottomRight;
    };
    // The colours are those expected at the corners on screen. FlipX swaps left and right, so the
    // blue of the top right quadrant moves to the top left.
    const Case cases[] = {
        {0, Red, Blue, Green, White},
        {Draw2D::FlipX, Blue, Red, White, Green},
        {Draw2D::FlipY, Green, White, Red, Blue},
        {Draw2D::FlipX | Draw2D::FlipY, White, Green, Blue, Red}, // turned by 180 degrees
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flips);
        clearWindow();
        Draw2D::bitmapAt(texture, Point2I(20, 30), c.flips);
        WindowPixels pixels;
        // The 4 x 4 picture covers x 20..23 and y 30..33, so columns 19 and 24 must stay black.
        EXPECT_EQ(pixels.at(20, 30), c.topLeft);
        EXPECT_EQ(pixels.at(23, 30), c.topRight);
        EXPECT_EQ(pixels.at(20, 33), c.bottomLeft);
        EXPECT_EQ(pixels.at(23, 33), c.bottomRight);
        EXPECT_EQ(pixels.at(24, 30), Black);
        EXPECT_EQ(pixels.at(19, 30), Black);
    }
}

TEST_F(FontTest, TheTintModulatesBitmapsAndEmptyDestinationsDrawNothing) {
    TextureHandle texture = quadrantTexture();
    clearWindow();
    Draw2D::setTint(ColorF(0.0f, 1.0f, 2.0f, 1.0f)); // clamped
    EXPECT_EQ(Draw2D::getTint(), ColorI(0, 255, 255, 255));
    EXPECT_EQ(Draw2D::getTextAnchorColor(), ColorI(0, 255, 255, 255));
    Draw2D::bitmapStretched(texture, RectI(0, 0, 8, 8));
    // setTint moved the text anchor colour along with the tint; clearTint turns only the tint back
    // to white, and the anchor keeps the clamped colour.
    Draw2D::clearTint();
    EXPECT_EQ(Draw2D::getTint(), White);
    EXPECT_EQ(Draw2D::getTextAnchorColor(), ColorI(0, 255, 255, 255));
    Draw2D::bitmapRegionStretched(texture, RectI(20, 20, 0, 8), RectI(0, 0, 4, 4));
    Draw2D::bitmapRegionStretched(texture, RectI(30, 20, 8, 0), RectI(0, 0, 4, 4));
    WindowPixels pixels;
    EXPECT_EQ(pixels.at(0, 0), Black);                    // red without red
    EXPECT_EQ(pixels.at(7, 7), ColorI(0, 255, 255, 255)); // white tinted
    // The area spans x 18..41 and y 18..29, a margin around both places where the rectangles of
    // zero width and zero height would have drawn.
    EXPECT_EQ(pixels.countOf(Black, RectI(18, 18, 24, 12)), 24u * 12);
}

TEST_F(FontTest, TiledBitmapsSqueezeTheWholeSourceIntoPartialTiles) {
    TextureHandle texture = halvesTexture(40, 4);
    struct Case {
        bool fromBottomRight;
        std::vector<std::pair<ColorI, S32>> runs;
    };
    // 100 pixels hold two tiles of 40 and a rest of 20. The rest shows the whole source at half
    // width, 10 red and 10 green, instead of its first 20 columns. Tiling from the bottom right
    // puts that narrow tile at the left.
    const Case cases[] = {
        {false, {{Red, 20}, {Green, 20}, {Red, 20}, {Green, 20}, {Red, 10}, {Green, 10}}},
        {true, {{Red, 10}, {Green, 10}, {Red, 20}, {Green, 20}, {Red, 20}, {Green, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromBottomRight);
        clearWindow();
        Draw2D::bitmapTiled(texture, RectI(10, 10, 100, 6), RectI(0, 0, 40, 4), c.fromBottomRight);
        WindowPixels pixels;
        // The picture does not change from row to row, so the runs are the same whether row 11
        // falls in the whole tile or in the partial one.
        EXPECT_EQ(runsOfRow(pixels, 11, 10, 110), c.runs);
        // Rows: one whole tile of 4 and a partial one of 2, both inside the destination.
        EXPECT_EQ(pixels.at(10, c.fromBottomRight ? 9 : 16), Black);
        // This is the last pixel inside on both axes, 10 + 100 - 1 and 10 + 6 - 1. It is green in
        // both cases because each tile ends in its green half.
        EXPECT_EQ(pixels.at(109, 15), Green);
        EXPECT_EQ(pixels.at(9, 11), Black);
        EXPECT_EQ(pixels.at(110, 11), Black);
    }
    // An empty source would never finish a row.
    clearWindow();
    // Zero width and negative height both count as empty and must leave the cleared window black.
    Draw2D::bitmapTiled(texture, RectI(10, 10, 100, 6), RectI(0, 0, 0, 4));
    Draw2D::bitmapTiled(texture, RectI(10, 10, 100, 6), RectI(0, 0, 40, -1));
    EXPECT_EQ(WindowPixels().countOf(Black, RectI(0, 0, 120, 20)), 120u * 20);
}

TEST_F(FontTest, RepeatedBitmapsShowTexelsOneToOne) {
    TextureHandle texture = halvesTexture(8, 8);
    clearWindow();
    // 20 pixels take two and a half copies of the 8 wide picture. Here the last copy is cut after
    // its red half, not squeezed as bitmapTiled does.
    Draw2D::bitmapRepeat(texture, RectI(0, 0, 20, 8));
    WindowPixels pixels;
    const std::vector<std::pair<ColorI, S32>> runs = {
        {Red, 4}, {Green, 4}, {Red, 4}, {Green, 4}, {Red, 4}};
    EXPECT_EQ(runsOfRow(pixels, 3, 0, 20), runs);
}

TEST_F(FontTest, TextColourCodesSelectTableEntriesAnchorAndStack) {
    std::unique_ptr<GFont> font = xFont();
    ColorI table[10];
    for (U32 i = 0; i < 10; ++i) {
        // Every entry differs from the others and from white, green and black, so a wrong index
        // cannot pass. Entry 1, for example, is (30, 190, 5).
        table[i] = ColorI(U8(20 * i + 10), U8(200 - 10 * i), U8(i * 5), 255);
    }
    struct Case {
        const char* what;
        std::string text;
        U32 lastIndex;
        ColorI first, last; // of the first and last X
    };
    // Codes and entries are not a fixed step apart: 2 selects 1, 11 selects 7 and 14 selects 9. In
    // the fourth case code 3 selects entry 2, 16 saves it, 2 switches to entry 1 and 17 brings
    // entry 2 back for the last X.
    const Case cases[] = {
        {"code 2 selects entry 1", "X\x02X", 9, White, table[1]},
        {"beyond the last index nothing changes", "X\x02X", 0, White, White},
        {"codes 11, 12 and 14 select 7, 8 and 9", "\x0bX\x0c\x0eX", 9, table[7], table[9]},
        {"16 saves and 17 restores", "\x03X\x10\x02\x11X", 9, table[2], table[2]},
        {"15 returns to the anchor", "\x05X\x0fX", 9, table[4], Green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearWindow();
        Draw2D::clearTint();
        // clearTint does not touch the anchor, so it is set for each case. Green is not in the
        // table, which makes the return by code 15 visible.
        Draw2D::setTextAnchorColor(ColorF(0, 1, 0, 1));
        const U32 advance = Draw2D::textN(font.get(), Point2I(10, 20), c.text.data(),
                                          U32(c.text.size()), table, c.lastIndex);
        // Only the two X count, 5 each; colour codes take no width.
        EXPECT_EQ(advance, 10u);
        WindowPixels pixels;
        // The first X covers x 10..13 and the second 15..18, so columns 11 and 16 lie inside them.
        EXPECT_EQ(pixels.at(11, 22), c.first);
        EXPECT_EQ(pixels.at(16, 22), c.last);
        EXPECT_EQ(pixels.at(14, 22), Black); // the gap between the glyphs
    }
    // The tint set by a code lasts after the call.
    Draw2D::clearTint();
    Draw2D::textN(font.get(), Point2I(0, 0), "\x02X", 2, table, 9);
    EXPECT_EQ(Draw2D::getTint(), table[1]);
    Draw2D::clearTint();
}

TEST_F(FontTest, ShadowedTextDrawsABlackCopyOnePixelDownRight) {
    std::unique_ptr<GFont> font = xFont();
    clearWindow();
    // The shadow is black and would not show on the cleared window, hence the blue ground.
    Draw2D::solidRect(RectI(0, 0, 60, 40), Blue);
    Draw2D::clearTint();
    Draw2D::textN(font.get(), Point2I(10, 20), "X", 1, nullptr, 0, true);
    WindowPixels pixels;
    // The glyph box is 10..13 x 20..25 (baseline 6, top 6 above it).
    EXPECT_EQ(pixels.at(10, 20), White);
    // This pixel lies in both the glyph box and the shadow box, 11..14 x 21..26. White shows that
    // the glyph is drawn over its shadow.
    EXPECT_EQ(pixels.at(13, 25), White);
    EXPECT_EQ(pixels.at(14, 26), Black);
    EXPECT_EQ(pixels.at(14, 21), Black);
    // The last two points touch the shadow box from outside, one left of it and one above it.
    EXPECT_EQ(pixels.at(10, 26), Blue);
    EXPECT_EQ(pixels.at(14, 20), Blue);
}

TEST_F(FontTest, TextDrawsFourOrEightVerticesAGlyphAndOneDrawPerSheet) {
    std::unique_ptr<GFont> font = xFont();
    clearWindow();
    {
        // This scope closes before the second DrawArrayCalls opens, since the recording functions
        // serve one recorder at a time.
        DrawArrayCalls calls;
        Draw2D::textN(font.get(), Point2I(0, 0), "X X X", 5);
        Draw2D::textN(font.get(), Point2I(0, 20), "X X X", 5, nullptr, 0, true);
        ASSERT_EQ(calls.draws.size(), 2u);
        EXPECT_EQ(calls.draws[0].mode, GLenum(GL_QUADS));
        // Three X of 4 vertices make 12. The spaces are empty glyphs and add none, and the shadow
        // doubles the count without a second draw.
        EXPECT_EQ(calls.draws[0].count, 12);
        EXPECT_EQ(calls.draws[1].count, 24);
    }
    // Glyphs on two sheets: each change of sheet is a draw.
    std::unique_ptr<GFont> twoSheets = squareFont(150);
    std::string text;
    U8 a = 0;
    U8 b = 0;
    // Leaves in a the last character on sheet 0 and in b the last one on another sheet. Characters
    // start at 32, so a 0 afterwards means none was found.
    for (U32 c = 32; c < 182; ++c) {
        const GFont::Glyph* glyph = twoSheets->glyphOf(U8(c));
        (glyph->bitmapIndex == 0 ? a : b) = U8(c);
    }
    ASSERT_TRUE(a && b);
    text = {char(a), char(a), char(b), char(b), char(b), char(a)};
    DrawArrayCalls calls;
    Draw2D::textN(twoSheets.get(), Point2I(0, 0), text.data(), U32(text.size()));
    // The text runs a a, b b b, a. Glyphs are drawn in text order and not gathered by sheet, so
    // going back to the first sheet costs a third draw: 8, 12 and 4 vertices.
    ASSERT_EQ(calls.draws.size(), 3u);
    EXPECT_EQ(calls.draws[0].count, 8);
    EXPECT_EQ(calls.draws[1].count, 12);
    EXPECT_EQ(calls.draws[2].count, 4);
    EXPECT_EQ(calls.draws[0].texture, twoSheets->sheets[0].glName());
    EXPECT_EQ(calls.draws[1].texture, twoSheets->sheets[1].glName());
    // Every byte borrowed for the vertices must be back once textN returns.
    EXPECT_EQ(ScratchBlock::bytesFree(), ScratchBlock::SizeBytes);
}

TEST_F(FontTest, TextsLongerThanTheScratchBlockAreDrawnWhole) {
    std::unique_ptr<GFont> font = xFont();
    const std::string text(40000, 'X');
    clearWindow();
    DrawArrayCalls calls;
    const U32 advance =
        Draw2D::textN(font.get(), Point2I(0, 0), text.data(), U32(text.size()), nullptr, 0, true);
    // The advance covers the whole text, however many draws it was split into.
    EXPECT_EQ(advance, 5u * 40000);
    GLsizei vertices = 0;
    for (const DrawArrayCalls::Draw& draw : calls.draws) {
        vertices += draw.count;
        // A glyph and its shadow take 8 vertices together, so no draw may end between them.
        EXPECT_EQ(draw.count % 8, 0);
    }
    EXPECT_EQ(vertices, 8 * 40000);
    // More than one draw shows that the text did outgrow the block; otherwise the test would prove
    // nothing about splitting.
    EXPECT_GT(calls.draws.size(), 1u);
    EXPECT_EQ(ScratchBlock::bytesFree(), ScratchBlock::SizeBytes);
}

TEST_F(FontTest, TextBoundsHoldEveryQuadAfterRotation) {
    std::unique_ptr<GFont> font = xFont();
    Point2F low;
    Point2F high;
    clearWindow();
    EXPECT_EQ(Draw2D::textBounds(font.get(), Point2I(50, 50), "XX", 2, nullptr, 0, false, 0.0f,
                                 false, low, high),
              10u);
    EXPECT_EQ(std::make_pair(low.x, low.y), std::make_pair(50.0f, 50.0f));
    // The second X starts at 55 and is 4 wide, so the box ends at 59, while the advance of 10 also
    // counts the empty column after it.
    EXPECT_EQ(std::make_pair(high.x, high.y), std::make_pair(59.0f, 56.0f));
    // Turned by 90 degrees the text runs down the screen.
    Draw2D::textBounds(font.get(), Point2I(50, 50), "XX", 2, nullptr, 0, false, 90.0f, false, low,
                       high);
    // The turn is about the text point: the far corner, 9 right and 6 down, goes to 6 left and 9
    // down. A tolerance is needed because the sine and cosine of 90 degrees are not exact in
    // floats.
    EXPECT_NEAR(low.x, 44.0f, 1e-4);
    EXPECT_NEAR(high.x, 50.0f, 1e-4);
    EXPECT_NEAR(low.y, 50.0f, 1e-4);
    EXPECT_NEAR(high.y, 59.0f, 1e-4);
    // Nothing to draw: the point's x comes back.
    EXPECT_EQ(Draw2D::textN(font.get(), Point2I(33, 50), "XX", 0), 33u);
}

TEST_F(FontTest, TheViewAreaPlacesItsCoordinatesInItsRectangleOfTheWindow) {
    clearWindow();
    const RectI area(100, 50, 80, 60);
    Draw2D::setViewArea(area);
    EXPECT_EQ(Draw2D::viewArea(), area);
    Draw2D::solidRect(RectI(100, 50, 2, 2), Red);
    // Drawing keeps window coordinates inside a view area. This square fills the area's last
    // corner, since 100 + 80 = 180 and 50 + 60 = 110, so (179, 109) is the last pixel inside.
    Draw2D::solidRect(RectI(178, 108, 2, 2), Green);
    Draw2D::solidRect(RectI(0, 0, 100, 50), Blue); // outside the viewport
    WindowPixels pixels;
    EXPECT_EQ(pixels.at(100, 50), Red);
    EXPECT_EQ(pixels.at(101, 51), Red);
    EXPECT_EQ(pixels.at(179, 109), Green);
    EXPECT_EQ(pixels.at(180, 110), Black);
    EXPECT_EQ(pixels.countOf(Blue, RectI(0, 0, 320, 240)), 0u);
}

TEST_F(FontTest, TheWireBoxOutlinesSixFacesAndTheWaveShapesKeepTheirRadius) {
    clearWindow();
    {
        Vertex3Calls calls;
        // The first point holds half the size along each axis and the second the centre, so x is
        // 10 - 1 or 10 + 1, y is 18 or 22 and z is 27 or 33.
        drawWireBox(Point3F(1, 2, 3), Point3F(10, 20, 30));
        ASSERT_EQ(calls.primitives, std::vector<GLenum>(6, GL_LINE_LOOP));
        ASSERT_EQ(calls.points.size(), 24u);
        // Each face is a loop of four corners sharing one coordinate.
        for (U32 face = 0; face < 6; ++face) {
            SCOPED_TRACE(face);
            const Point3F* corners = &calls.points[face * 4];
            const bool sameX = corners[0].x == corners[1].x && corners[0].x == corners[2].x &&
                               corners[0].x == corners[3].x;
            const bool sameY = corners[0].y == corners[1].y && corners[0].y == corners[2].y &&
                               corners[0].y == corners[3].y;
            const bool sameZ = corners[0].z == corners[1].z && corners[0].z == corners[2].z &&
                               corners[0].z == corners[3].z;
            // Exactly one shared coordinate makes a flat face; with two shared, the loop would
            // collapse into a line.
            EXPECT_EQ(int(sameX) + int(sameY) + int(sameZ), 1);
            for (U32 i = 0; i < 4; ++i) {
                EXPECT_TRUE(corners[i].x == 9 || corners[i].x == 11);
                EXPECT_TRUE(corners[i].y == 18 || corners[i].y == 22);
                EXPECT_TRUE(corners[i].z == 27 || corners[i].z == 33);
            }
        }
    }
    struct Case {
        const char* what;
        bool disc;
        U32 points; // the disc's centre included
        GLenum primitive;
    };
    const Case cases[] = {
        {"disc", true, 34, GL_TRIANGLE_FAN},
        {"ring", false, 128, GL_LINE_LOOP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vertex3Calls calls;
        c.disc ? Draw2D::waveDisc(0.02f, 1234.0f) : Draw2D::waveRing(0.02f, 1234.0f);
        ASSERT_EQ(calls.primitives, std::vector<GLenum>(1, c.primitive));
        ASSERT_EQ(calls.points.size(), c.points);
        // The disc's first point is its centre, with radius 0, so the check starts at the rim.
        for (U32 i = c.disc ? 1 : 0; i < c.points; ++i) {
            const Point3F& p = calls.points[i];
            EXPECT_EQ(p.y, 0.0f);
            const F32 radius = std::sqrt(p.x * p.x + p.z * p.z);
            // The wave moves the radius around 1 by at most the first argument, 0.02; the extra
            // 1e-5 allows for float rounding.
            EXPECT_GE(radius, 0.98f - 1e-5f) << i;
            EXPECT_LE(radius, 1.02f + 1e-5f) << i;
        }
    }
}
