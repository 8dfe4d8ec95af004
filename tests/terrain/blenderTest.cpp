// Tests of the material blender: tiling, mixing weights, lighting and the mip levels.
#include "terrain/blender.h"

#include "dgl/gBitmap.h"
#include "terrainTestFiles.h"

#include <functional>

using namespace TestTerrains;

namespace {

// The same five-bit level goes into red (bits 11 to 15), green (6 to 10) and blue (1 to 5),
// leaving bit 0 clear. Level 16 gives 32 + 1024 + 32768 = 0x8420. Levels must stay at or below 31,
// or one channel spills into the next.
U16 lightValue(U32 level) {
    return U16((level << 1) | (level << 6) | (level << 11));
}

// A 256 x 256 RGB picture with its mips.
std::unique_ptr<GBitmap> makePicture(const std::function<ColorI(U32, U32)>& color) {
    std::unique_ptr<GBitmap> picture(new GBitmap(256, 256, true, GBitmap::RGB));
    for (U32 y = 0; y < 256; ++y) {
        for (U32 x = 0; x < 256; ++x) {
            picture->writePixel(x, y, color(x, y));
        }
    }
    // The mips derive from the top level, so they are built after the last pixel is written.
    picture->buildMipChain(false);
    return picture;
}

std::unique_ptr<GBitmap> solid(U8 r, U8 g, U8 b) {
    return makePicture([=](U32, U32) { return ColorI(r, g, b); });
}

U32 red5(U16 texel) {
    return texel >> 11;
}

// One blended texture and its eight levels.
struct Output {
    // Each texel starts as 0xDEAD, so a level that blend leaves untouched can be told from a
    // written one.
    std::vector<U16> levels[MaterialBlender::OutputLevels];
    // These point into the vectors above. Moving an Output keeps them valid because the vectors
    // hand over their buffers, but a copy's pointers would still lead to the source's texels.
    U16* pointers[MaterialBlender::OutputLevels];
    Output() {
        for (U32 l = 0; l < MaterialBlender::OutputLevels; ++l) {
            const U32 side = MaterialBlender::OutputSize >> l;
            levels[l].assign(side * side, 0xDEAD);
            pointers[l] = levels[l].data();
        }
    }
    U16 at(U32 level, U32 x, U32 y) const {
        return levels[level][y * (MaterialBlender::OutputSize >> level) + x];
    }
};

// A terrain whose materials have the given alpha everywhere, and a blender over it.
struct Blend {
    std::unique_ptr<TerrainFile> file;
    std::unique_ptr<MaterialBlender> blender;
    // Starts at level 16, which leaves colours unscaled. A test may refill it before run, which
    // passes the current data on each call.
    std::vector<U16> light = std::vector<U16>(512 * 512, lightValue(16));

    Blend(const std::vector<U8>& alphas, const std::vector<GBitmap*>& pictures) {
        file = makeTerrain([](U32, U32) { return U16(0); });
        // ensureAlphaMap comes before the memset, which writes through alphaMaps[m].
        for (U32 m = 0; m < alphas.size(); ++m) {
            file->ensureAlphaMap(m);
            std::memset(file->alphaMaps[m], alphas[m], TerrainFile::SquareCount);
        }
        // Called once the alpha maps are filled and before the blender receives gridLevels[0]. A
        // test that edits the alphas afterwards calls it again.
        file->buildHeightTree();
        blender.reset(
            new MaterialBlender(U32(alphas.size()), 5, file->alphaMaps, file->gridLevels[0]));
        for (U32 m = 0; m < pictures.size(); ++m) {
            const U8* levels[5];
            for (U32 l = 0; l < 5; ++l) {
                levels[l] = pictures[m]->pixelAddress(0, 0, l);
            }
            blender->addSourceTexture(m, levels);
        }
    }
    // x and y count terrain squares, and level sets how many texels a square gets: 128 >> level.
    // Level 2 gives 32 texels a square and covers 4 squares a side; level 6 gives 2 and covers 64.
    Output run(S32 x, S32 y, U32 level) {
        Output out;
        blender->blend(x, y, level, light.data(), out.pointers);
        return out;
    }
};

} // namespace

TEST(MaterialBlender, OneMaterialAtNeutralLightKeepsItsTopFiveBitsAndRepeatsEveryEightSquares) {
    // Red holds the column and green the row, so a texel fetched from the wrong place shows up as
    // a wrong colour.
    std::unique_ptr<GBitmap> picture =
        makePicture([](U32 x, U32 y) { return ColorI(U8(x), U8(y), U8(x ^ y)); });
    Blend blend({255}, {picture.get()});
    for (U32 level = 2; level <= 6; ++level) {
        SCOPED_TRACE(level);
        const Output out = blend.run(8, 16, level);
        const U32 q = 1u << (7 - level);
        // Eight squares of q texels span exactly one source mip: 8 * 32 = 256 at level 2 (mip 0),
        // and 8 * 2 = 16 at level 6 (mip 4).
        const U32 sourceLevel = level - 2;
        // The steps 3 and 5 share no factor with the power-of-two square size, so the samples fall
        // on varying positions inside the squares.
        for (U32 ty = 0; ty < 128; ty += 3) {
            for (U32 tx = 0; tx < 128; tx += 5) {
                // Square (tx / q, ty / q) of the range shows its tile: (x mod 8, y mod 8).
                const U32 sx = (8 + tx / q) & 7;
                const U32 sy = (16 + ty / q) & 7;
                ColorI c;
                // At level 4, q is 8: tx = 75 lies in square 9 of the range at offset 3, sx is (8
                // + 9) & 7 = 1, and the source column is 1 * 8 + 3 = 11.
                const U8* p = picture->pixelAddress(sx * q + tx % q, sy * q + ty % q, sourceLevel);
                c.red = p[0];
                c.green = p[1];
                c.blue = p[2];
                U16 wanted =
                    U16(((c.red >> 3) << 11) | ((c.green >> 3) << 6) | ((c.blue >> 3) << 1));
                // Bit 0 is set at levels 2 to 5, but at level 6 it carries the next lower bit of
                // blue. Blue 12 ends in binary 11 there, and blue 8 in binary 10.
                wanted |= level == 6 ? (c.blue >> 2) & 1 : 1;
                ASSERT_EQ(out.at(0, tx, ty), wanted) << tx << " " << ty;
            }
        }
    }
}

TEST(MaterialBlender, LightScalesEachChannelUpToTwice) {
    struct Case {
        U32 light;
        U8 byte;
        U32 lit; // the lit byte's top five bits
    };
    // The lit byte is byte * light / 16, capped at 255. Light 8 turns 200 into 100; light 31 turns
    // 100 into 193, which shares its top five bits with the 192 written here, and turns 200 into
    // 387, which saturates to 31.
    const Case cases[] = {{16, 200, 200 >> 3}, {0, 200, 0},   {8, 200, 100 >> 3},
                          {31, 100, 192 >> 3}, {31, 200, 31}, {31, 255, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.light << " " << int(c.byte));
        std::unique_ptr<GBitmap> picture = solid(c.byte, c.byte, c.byte);
        Blend blend({255}, {picture.get()});
        blend.light.assign(512 * 512, lightValue(c.light));
        for (U32 level : {3u, 6u}) {
            const Output out = blend.run(0, 0, level);
            EXPECT_EQ(red5(out.at(0, 5, 7)), c.lit) << level;
            EXPECT_EQ((out.at(0, 5, 7) >> 1) & 31, c.lit) << level;
        }
    }
}

TEST(MaterialBlender, WeightsMixUpToFourMaterialsAndSaturate) {
    std::unique_ptr<GBitmap> pictures[5] = {solid(200, 0, 0), solid(100, 0, 0), solid(40, 0, 0),
                                            solid(80, 0, 0), solid(240, 0, 0)};
    std::vector<GBitmap*> all = {pictures[0].get(), pictures[1].get(), pictures[2].get(),
                                 pictures[3].get(), pictures[4].get()};
    // The blended red byte of each case, lit at 16 (which keeps its top five bits).
    auto part = [](U32 byte, U32 alpha) { return (byte * alpha * 128) >> 16; };
    struct Case {
        const char* name;
        std::vector<U8> alphas;
        U32 red;
    };
    // The fifth material has to be bright for its absence to show: four parts give 2 * (19 + 9 + 3
    // + 7) = 76, five bits of 9, while adding its 23 would give 122, or 15. Two full alphas would
    // reach 296 and are capped.
    const Case cases[] = {
        {"an even mix", {128, 127}, 2 * (part(200, 128) + part(100, 127))},
        {"five present, four mixed",
         {51, 51, 51, 51, 51},
         2 * (part(200, 51) + part(100, 51) + part(40, 51) + part(80, 51))},
        {"two full alphas", {255, 255}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blend blend(c.alphas, std::vector<GBitmap*>(all.begin(), all.begin() + c.alphas.size()));
        const Output out = blend.run(4, 4, 4);
        EXPECT_EQ(red5(out.at(0, 3, 3)), (c.red > 255 ? 255 : c.red) >> 3);
    }
    // The even mix lands on the weighted average.
    EXPECT_NEAR(2 * (part(200, 128) + part(100, 127)), (200 * 128 + 100 * 127) / 255.0, 3.0);
}

TEST(MaterialBlender, WeightsFollowTheAlphaAcrossTheSquare) {
    std::unique_ptr<GBitmap> white = solid(248, 248, 248);
    std::unique_ptr<GBitmap> black = solid(0, 0, 0);
    Blend blend({255, 255}, {white.get(), black.get()});
    // White fades out from vertex x = 10 to x = 11 along the row y = 0, black stays.
    for (U32 y = 0; y < 256; ++y) {
        std::memset(blend.file->alphaMaps[0] + y * 256, 0, 256);
        for (U32 x = 0; x <= 10; ++x) {
            blend.file->alphaMaps[0][y * 256 + x] = 255;
        }
        // The second alpha is the complement of the first, so the two sum to 255 at each vertex
        // and the total weight stays constant across the fade.
        for (U32 x = 0; x < 256; ++x) {
            blend.file->alphaMaps[1][y * 256 + x] = U8(255 - blend.file->alphaMaps[0][y * 256 + x]);
        }
    }
    blend.file->buildHeightTree();
    const Output out = blend.run(8, 0, 2); // 32 texels a square
    // Square 10 is the third of the range: its texels go from bright to dark.
    U32 previous = 32;
    for (U32 t = 0; t < 32; t += 4) {
        const U32 red = red5(out.at(0, 64 + t, 5));
        EXPECT_LE(red, previous) << t;
        previous = red;
    }
    // The bounds leave room for rounding: by the half-scale arithmetic of the mixing test, 248 at
    // alpha 255 comes back as 246, five bits of 30 rather than 31.
    EXPECT_GE(red5(out.at(0, 64, 5)), 29u);
    EXPECT_LE(red5(out.at(0, 64 + 31, 5)), 2u);
    EXPECT_GE(red5(out.at(0, 32 + 16, 5)), 29u) << "square 9: all white";
}

TEST(MaterialBlender, SmallerLevelsAverageTheLargerOnes) {
    std::unique_ptr<GBitmap> picture =
        makePicture([](U32 x, U32 y) { return ColorI(U8(x * 8), U8(y * 8), U8(x * y)); });
    Blend blend({255}, {picture.get()});
    for (U32 level : {6u, 4u}) {
        SCOPED_TRACE(level);
        const Output out = blend.run(0, 0, level);
        // Texel (1, 1) averages texels 2 and 3 of the larger level in both directions, so the loop
        // stops before the 1 x 1 level, which has no such texel.
        for (U32 l = level == 6 ? 1 : 2; (MaterialBlender::OutputSize >> l) > 1; ++l) {
            const U16 p[4] = {out.at(l - 1, 2, 2), out.at(l - 1, 3, 2), out.at(l - 1, 2, 3),
                              out.at(l - 1, 3, 3)};
            U32 r = 0;
            for (U16 texel : p) {
                r += texel >> 11;
            }
            // The average is taken on the five-bit values and rounds down: 10, 11, 11 and 11 sum
            // to 43 and give 10.
            EXPECT_EQ(red5(out.at(l, 1, 1)), r >> 2) << l;
            EXPECT_EQ(out.at(l, 1, 1) & 1, 0) << l;
        }
        EXPECT_NE(out.at(7, 0, 0), 0xDEAD);
        if (level == 4) {
            // Level 1 averages the lit texels; their alpha bit stays set.
            EXPECT_EQ(out.at(1, 0, 0) & 1, 1);
        }
    }
}

TEST(MaterialBlender, MaterialBitsBeyondItsCountAreSkipped) {
    std::unique_ptr<GBitmap> picture = solid(200, 200, 200);
    // Squares claiming materials 1 and 5 only; the blender knows one material.
    std::vector<GridBlock> squares(TerrainFile::SquareCount);
    for (GridBlock& square : squares) {
        // Material m is flagged by 0x0008 << m, so these squares carry 0x0010 and 0x0100, and
        // material 0, the one the blender knows, is not flagged.
        square.flags = U16((0x0008 << 1) | (0x0008 << 5));
    }
    std::unique_ptr<TerrainFile> file = makeTerrain([](U32, U32) { return U16(0); });
    MaterialBlender blender(1, 5, file->alphaMaps, squares.data());
    const U8* levels[5];
    for (U32 l = 0; l < 5; ++l) {
        levels[l] = picture->pixelAddress(0, 0, l);
    }
    blender.addSourceTexture(0, levels);
    std::vector<U16> light(512 * 512, lightValue(16));
    Output out;
    blender.blend(0, 0, 3, light.data(), out.pointers);
    // The expected 1 is bit 0 alone, with all three colour fields zero.
    EXPECT_EQ(out.at(0, 10, 10), 1) << "no material: a black texel";
}
