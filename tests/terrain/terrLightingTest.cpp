// Terrain lighting: texel packing, the light map's shadows, dynamic light triangles and the
// frame's light masks.
#include "terrainRenderSupport.h"

#include "console/consoleVariables.h"
#include "dgl/gBitmap.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/lightManager.h"
#include "support/capturedLog.h"
#include "terrain/terrLighting.h"
#include "terrain/terrRender.h"

#include <cmath>

// Each channel is clamped to 0..1, scaled to 31 and cut to a whole number, with red from bit 1,
// green from bit 6 and blue from bit 11. The third case gives red 31 (from 2.0), green 15 (from
// 15.5) and blue 0 (from -1.0), so the texel is 62 + 960 + 1 = 1023.
TEST(LightMapTexel, PacksClampedChannelsWithTheLowBitSet) {
    struct Case {
        ColorF color;
        U16 texel;
    };
    const Case cases[] = {
        {ColorF(1, 1, 1), 0xFFFF},
        {ColorF(0, 0, 0), 0x0001},
        {ColorF(2.0f, 0.5f, -1.0f), U16((31 << 1) | (15 << 6) | 1)},
        {ColorF(0.0f, 0.0f, 0.5f), U16((15 << 11) | 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texel);
        EXPECT_EQ(packLightMapTexel(c.color), c.texel);
    }
}

TEST(LightMapLevel, ThePreferenceIsHeldToZeroThroughFour) {
    // -1 and 7 lie outside the range and land on its nearer end; 0 and 4 are the ends themselves
    // and must come through unchanged.
    const std::pair<S32, U32> cases[] = {{-1, 0}, {0, 0}, {2, 2}, {4, 4}, {7, 4}};
    for (const auto& c : cases) {
        Con::setVariableInt("$pref::sceneLighting::terrainGenerateLevel", c.first);
        EXPECT_EQ(TerrainBlock::lightMapLevel(), c.second) << c.first;
    }
    // The console variable outlives the test, so it goes back to 0 for the tests that run after
    // it.
    Con::setVariableInt("$pref::sceneLighting::terrainGenerateLevel", 0);
}

namespace {

const ColorF SunColour(0.8f, 0.8f, 0.8f, 1.0f);
const ColorF Ambient(0.2f, 0.2f, 0.2f, 1.0f);

// Reads the map as rows of 512 16-bit texels. Neither coordinate is checked, so both must stay
// below 512. Two texels cover one square of the 256-square tile, which is why callers double a
// square's index.
U16 texelAt(TerrainBlock* block, U32 x, U32 y) {
    return reinterpret_cast<U16*>(block->getLightMap()->pixelAddress(0, 0))[y * 512 + x];
}

// Shifts out the low bit that is set in each packed texel and keeps five bits, so the result runs
// from 0 to 31.
U32 red(U16 texel) {
    return (texel >> 1) & 31;
}

class LightMapTest : public TerrainRenderTest {};

} // namespace

TEST_F(LightMapTest, ASunStraightUpOrDownLeavesTheMapAlone) {
    ASSERT_TRUE(makeBlock([](U32 x, U32 y) { return U16((x * 7 + y * 3) % 200 * 32); },
                          {{"green", ColorI(0, 200, 0), [](U32, U32) { return 255; }}}));
    // One texel stands for the whole map: the comparison below holds only if the map is uniform
    // after makeBlock and neither vertical sun writes to it. The uneven heights, 0 to 199 units,
    // would otherwise give differing shades.
    const U16 before = texelAt(mBlock, 10, 20);
    for (const Point3F& direction : {Point3F(0, 0, -1), Point3F(0, 0, 1)}) {
        mBlock->buildLightMap(SunColour, Ambient, direction);
        for (U32 i = 0; i < 512; i += 37) {
            EXPECT_EQ(texelAt(mBlock, i, (i * 5) % 512), before);
        }
    }
}

TEST_F(LightMapTest, AWallCastsItsShadowAwayFromTheSun) {
    struct Case {
        const char* name;
        bool wallAlongY; // the wall stands at x = 100..101, else at y = 100..101
        Point3F direction;
    };
    const Case cases[] = {
        {"sun from -x", true, Point3F(1, 0, -0.5f)},
        {"sun from +y", false, Point3F(0, -1, -0.5f)},
    };
    // Flat ground lit at 0.2 + 0.8 x 0.447 (17 of 31); shadow is ambient (6 of 31).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool alongY = c.wallAlongY;
        ASSERT_TRUE(makeBlock(
            [alongY](U32 x, U32 y) {
                // The wall is a ridge two squares thick across the whole tile, so the fixed
                // coordinate 300 used below meets it in either orientation.
                const U32 across = alongY ? x : y;
                return U16(across >= 100 && across <= 101 ? 50 * 32 : 0);
            },
            {{"green", ColorI(0, 200, 0), [](U32, U32) { return 255; }}}));
        // At unit length the direction's z is -0.5 / 1.118 = -0.447, the factor behind the flat
        // ground's level of 17.
        Point3F direction = c.direction;
        direction.normalize();
        mBlock->buildLightMap(SunColour, Ambient, direction);
        // Squares along the march: before the wall, in its shadow (50 high, the ray falls 1
        // in 2: 100 units, 12.5 squares), and past the shadow.
        struct Place {
            S32 squaresFromWall;
            U32 level;
        };
        const Place places[] = {{-10, 17}, {3, 6}, {9, 6}, {25, 17}};
        for (const Place& p : places) {
            SCOPED_TRACE(p.squaresFromWall);
            // Distances count from the wall's far side as the light travels: upwards from 101 for
            // light along +x, downwards from 100 for light along -y. Three squares on is square
            // 104 (texel 208) or square 97 (texel 194).
            const S32 square = alongY ? 101 + p.squaresFromWall : 100 - p.squaresFromWall;
            const U32 texel = U32(square * 2);
            const U16 value = alongY ? texelAt(mBlock, texel, 300) : texelAt(mBlock, 300, texel);
            // One level of tolerance absorbs rounding, while lit and shadowed ground stay 11
            // levels apart.
            EXPECT_NEAR(S32(red(value)), S32(p.level), 1);
        }
        // Each case needs its own heights, so the block goes before the next makeBlock, and the
        // pointer is cleared so that it never refers to a deleted block.
        mBlock->deleteSelf();
        mBlock = nullptr;
    }
}

namespace {

class LightTriangleTest : public testing::Test {
protected:
    void SetUp() override {
        ScratchBlock::create();
        // The mark taken here lets TearDown give back whatever the renderer took from the scratch
        // block during the test.
        mTop = ScratchBlock::top();
    }
    void TearDown() override { ScratchBlock::restoreTop(mTop); }
    U32 mTop = 0;
    TerrainRenderer mFrame;
};

} // namespace

TEST_F(LightTriangleTest, TheLightsCircleOnTheTrianglesPlane) {
    struct Case {
        const char* name;
        Point3F light;
        Point3F b; // the triangle is (0, 0, 0), b, (0, 10, 0)
        bool valid;
        F32 alpha;
        F32 s0; // s of the first vertex
    };
    // The sphere of radius 5 cuts the plane in a circle of radius sqrt(25 - d x d), d being the
    // light's height over the plane, and alpha is 1 - d / 5. At d = 3 the circle's radius is 4, so
    // alpha is 0.4 and s is 0.5 + 2 / 8 = 0.75. At d = 5 the circle shrinks to a point and is
    // refused. The last triangle's corners lie on one line, so it has no plane.
    const Case cases[] = {
        {"in the plane", Point3F(2, 2, 0), Point3F(10, 0, 0), true, 1.0f, 0.7f},
        {"above", Point3F(2, 2, 3), Point3F(10, 0, 0), true, 0.4f, 0.75f},
        {"below", Point3F(2, 2, -3), Point3F(10, 0, 0), true, 0.4f, 0.75f},
        {"sphere misses the plane", Point3F(2, 2, 5), Point3F(10, 0, 0), false, 0, 0},
        {"degenerate triangle", Point3F(2, 2, 0), Point3F(0, 5, 0), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerrainLightInfo light{c.light, 5.0f, 25.0f, 1.0f, 0.5f, 0.25f};
        mFrame.buildLightTriangle(light, Point3F(0, 0, 0), c.b, Point3F(0, 10, 0));
        // mFrame is kept from case to case, so this must point at the triangle just built. A
        // refused triangle gets an entry too, with valid false; otherwise the previous case's
        // valid one would be found here.
        const LightTriangle* t = mFrame.mLightTriangles;
        ASSERT_TRUE(t);
        EXPECT_EQ(t->valid, c.valid);
        if (c.valid) {
            EXPECT_NEAR(t->alpha, c.alpha, 1e-5f);
            EXPECT_NEAR(t->texCoords[0][0], c.s0, 1e-5f);
            EXPECT_FLOAT_EQ(t->green, 0.5f);
        }
    }
}

namespace {

class DynamicLightFrameTest : public TerrainRenderTest {
protected:
    void TearDown() override {
        // The manager was given pointers into mLights, so they are withdrawn while both the vector
        // and the graph still exist.
        for (LightDescription& light : mLights) {
            mGraph->getLightManager()->removeLight(&light);
        }
        TerrainRenderTest::TearDown();
    }
    // count point lights over the middle of the first tile reaching all it shows.
    U32 lightTrianglesWith(U32 count) {
        // This has to come before assign, which overwrites or reallocates the elements whose
        // addresses the manager holds.
        for (LightDescription& light : mLights) {
            mGraph->getLightManager()->removeLight(&light);
        }
        mLights.assign(count, LightDescription());
        for (LightDescription& light : mLights) {
            light.type = LightDescription::Point;
            // World space: the block sits at (-1024, -1024, 0).
            light.position.set(0, 0, 15);
            light.radius = 5000.0f;
            mGraph->getLightManager()->submitLight(&light);
        }
        renderFrame(Point3F(1024, 1024, 60), Point3F(0, 0, -1), 200);
        return TerrainRenderer::lastFrame().lightTriangles;
    }
    std::vector<LightDescription> mLights;
};

} // namespace

TEST_F(DynamicLightFrameTest, OnlyTheFirstThirtyTwoOfFortyLightsReachTheTerrain) {
    ASSERT_TRUE(makeBlock([](U32, U32) { return U16(10 * 32); },
                          {{"green", ColorI(0, 200, 0), [](U32, U32) { return 255; }}}));
    const U32 one = lightTrianglesWith(1);
    ASSERT_GT(one, 0u);
    // Every light reaches all the visible ground and so adds the same number of triangles as a
    // single one. The total therefore counts the lights used: 40 submitted give 32 times the
    // single count, while 20 stay under the limit.
    EXPECT_EQ(lightTrianglesWith(40), 32 * one);
    EXPECT_EQ(lightTrianglesWith(20), 20 * one);
    TerrainRenderer::smDynamicLights = false;
    EXPECT_EQ(lightTrianglesWith(20), 0u);
    TerrainRenderer::smDynamicLights = true;
}

TEST_F(DynamicLightFrameTest, AFullScratchBlockEndsTheFrameEarlyWithOneWarning) {
    ASSERT_TRUE(makeBlock([](U32 x, U32 y) { return U16((20 + (x * 3 + y * 5) % 30) * 32); },
                          {{"green", ColorI(0, 200, 0), [](U32, U32) { return 255; }}}));
    // Room for the batch arrays and a little more.
    const U32 top = ScratchBlock::top();
    const U32 keep = 260000;
    // Takes all but 260000 bytes, so that the frames below run out of room partway.
    ASSERT_TRUE(ScratchBlock::take(ScratchBlock::bytesFree() - keep));
    CapturedLog log;
    for (U32 frame = 0; frame < 2; ++frame) {
        renderFrame(Point3F(1024, 1024, 80), Point3F(0.1f, 1.0f, -0.3f), 4000);
        EXPECT_TRUE(TerrainRenderer::lastFrame().scratchExhausted);
        // The peak covers only what the frame itself took, not the large piece held by the test,
        // so it can't exceed what was left free.
        EXPECT_LE(TerrainRenderer::lastFrame().scratchPeakBytes, keep);
    }
    // Both frames ran out, yet the warning is logged once, not once a frame.
    EXPECT_EQ(log.containing("scratch block is full").size(), 1u);
    ScratchBlock::restoreTop(top);
    // With the block free again the frame is whole.
    renderFrame(Point3F(1024, 1024, 80), Point3F(0.1f, 1.0f, -0.3f), 1000);
    EXPECT_FALSE(TerrainRenderer::lastFrame().scratchExhausted);
    EXPECT_GT(TerrainRenderer::lastFrame().chunks, 100u);
}
