// Chunk geometry: the level of detail and morph of a chunk, the points a seam carries
// between chunks of two levels, and fans clipped to the far distance.
#include "terrainRenderSupport.h"

#include "platform/scratchBlock.h"
#include "terrain/terrRender.h"

#include <cmath>

TEST(ChunkDetail, LevelAndMorphFollowTheErrorDistances) {
    struct Case {
        U16 errors[3];
        F32 distance;
        S32 level;
        F32 morph;
    };
    // Errors are raw heights (x 32); at error scale 1 a level holds out to error / 32.
    const Case cases[] = {
        {{0, 0, 0}, 50.0f, 2, 0.0f},   // flat: the coarsest level at any distance
        {{0, 0, 0}, 0.5f, -1, 0.0f},   // nearer than 1: full detail
        {{320, 1280, 3200}, 150.0f, 2, 0.0f},
        {{320, 1280, 3200}, 90.0f, 1, 0.6f}, // between 0.75 w and w of level 2
        {{320, 1280, 3200}, 60.0f, 1, 0.0f},
        {{320, 1280, 3200}, 35.0f, 0, 0.5f},
        {{320, 1280, 3200}, 20.0f, 0, 0.0f},
        {{320, 1280, 3200}, 8.0f, -1, 0.2f},
        {{320, 1280, 3200}, 5.0f, -1, 0.0f},
        // A finer level's distance is limited by 0.75 of the coarser one's.
        {{320, 6400, 3200}, 70.0f, 0, (70.0f - 56.25f) / 18.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        S32 level = 99;
        F32 morph = -1.0f;
        TerrainRenderer::chunkDetail(c.errors, c.distance, 1.0f, &level, &morph);
        EXPECT_EQ(level, c.level);
        EXPECT_NEAR(morph, c.morph, 1e-5f);
    }
}

namespace {

// Heights x^2 (world units) along every row: a seam from square (0, 8) to (4, 8) has
// corners at 0 and 16, quarter points 1 and 9 and midpoint 4 on the heightfield.
U16 parabola(U32 x, U32) {
    const U32 c = x % 256;
    return U16(c * c * 32 > 65535 ? 65535 : c * c * 32);
}

class SeamTest : public TerrainRenderTest {
protected:
    void SetUp() override {
        TerrainRenderTest::SetUp();
        mTop = ScratchBlock::top();
        ASSERT_TRUE(makeBlock(parabola, {{"green", ColorI(0, 200, 0), [](U32, U32) { return 255; }}}));
        mFrame.mBlock = mBlock;
        mFrame.mSquareSize = 8.0f;
        mFrame.mCamera.set(0, -1000, 0);
        mFrame.mTileOriginX = mFrame.mTileOriginY = 0.0f;
        mFrame.mTileOffsetX = mFrame.mTileOffsetY = 0;
    }
    void TearDown() override {
        ScratchBlock::restoreTop(mTop);
        TerrainRenderTest::TearDown();
    }
    U32 mTop = 0;
    TerrainRenderer mFrame;
};

} // namespace

TEST_F(SeamTest, TheSeamCarriesTheFinerCountWithTheCoarserShape) {
    struct Case {
        S32 levelA;
        F32 morphA;
        S32 levelB; // 9: no second chunk
        F32 morphB;
        U8 mode;
        F32 q1, m, q3;
    };
    const Case cases[] = {
        {2, 0.5f, 2, 0.0f, 0, 0, 0, 0},
        {2, 0.5f, 1, 0.9f, 1, 0, 8.0f, 0},  // coarse 2: the corners' average
        {1, 0.25f, 1, 0.5f, 1, 0, 6.0f, 0}, // coarse 1: 4 morphed halfway to 8
        {0, 0.9f, 1, 0.25f, 1, 0, 5.0f, 0}, // the coarser chunk's morph
        {0, 0.5f, 0, 0.5f, 1, 0, 4.0f, 0},  // coarse 0: the heightfield
        {-1, 0.0f, 0, 0.5f, 3, 2.0f, 4.0f, 10.0f},
        {-1, 0.0f, -1, 0.5f, 3, 1.5f, 4.0f, 9.5f},
        {-1, 0.0f, -1, 0.0f, 3, 1.0f, 4.0f, 9.0f},
        {-1, 0.0f, 9, 0.0f, 3, 1.0f, 4.0f, 9.0f}, // at the rim of the visible area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.levelA << " " << c.levelB);
        CornerVertex* first = mFrame.newGridCorner(0, 8);
        CornerVertex* second = mFrame.newGridCorner(4, 8);
        DrawChunk a{}, b{};
        a.level = c.levelA;
        a.morph = c.morphA;
        b.level = c.levelB;
        b.morph = c.morphB;
        SeamEdge seam{first, second, 0, 8, 1, 0, 0, 0, 0, false, {}, {&a, c.levelB == 9 ? nullptr : &b}};
        mFrame.resolveSeamEdge(&seam);
        EXPECT_EQ(seam.mode, c.mode);
        if (c.mode >= 1) {
            EXPECT_NEAR(seam.points[1].point.z, c.m, 1e-4f);
            EXPECT_NEAR(seam.points[1].point.x, 16.0f, 1e-4f);
            EXPECT_NEAR(seam.points[1].distance, (seam.points[1].point - mFrame.mCamera).length(),
                        1e-3f);
        }
        if (c.mode == 3) {
            EXPECT_NEAR(seam.points[0].point.z, c.q1, 1e-4f);
            EXPECT_NEAR(seam.points[2].point.z, c.q3, 1e-4f);
            EXPECT_NEAR(seam.points[2].point.x, 24.0f, 1e-4f);
        }
    }
}

namespace {

// A batch of vertices on the plane z = 0, the camera at the origin.
class FanClipTest : public testing::Test {
protected:
    void SetUp() override {
        mFrame.mVertices = mVertices;
        mFrame.mPrimitives = mWords;
        mFrame.mVertexCount = 0;
        mFrame.mPrimitiveLength = 0;
        mFrame.mTriangleListStart = 0xFFFF;
        mFrame.mFarDistance = 20.0f;
    }
    U16 add(F32 x, F32 y) {
        TerrainVertex& v = mVertices[mFrame.mVertexCount];
        v.point.set(x, y, 0);
        v.t = v.point.length();
        v.fogS = x;
        v.fogT = y;
        return U16(mFrame.mVertexCount++);
    }
    TerrainVertex mVertices[256];
    U16 mWords[1024];
    TerrainRenderer mFrame;
};

} // namespace

TEST_F(FanClipTest, ClippedFansKeepOnlyWhatLiesWithinTheFarDistance) {
    struct Case {
        const char* name;
        F32 centre[2];
        U32 triangles; // 0: nothing left
    };
    // A square fan of side 20 around the centre, corners clockwise from the top-left.
    const Case cases[] = {
        {"all beyond", {40, 0}, 0},
        {"centre inside, far corners beyond", {10, 0}, 1},
        {"centre beyond, near corners inside", {24, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const F32 cx = c.centre[0];
        const F32 cy = c.centre[1];
        const U16 fan[6] = {add(cx, cy),           add(cx - 10, cy + 10), add(cx + 10, cy + 10),
                            add(cx + 10, cy - 10), add(cx - 10, cy - 10), 0};
        U16 closed[6];
        std::copy(fan, fan + 5, closed);
        closed[5] = fan[1];
        const U32 original = mFrame.mVertexCount;
        mFrame.clipFanToFarDistance(closed, 6);
        if (c.triangles == 0) {
            EXPECT_EQ(mFrame.mPrimitiveLength, 0u);
            continue;
        }
        ASSERT_GE(mFrame.mPrimitiveLength, 5u);
        EXPECT_EQ(mWords[0], 4u); // one triangle list
        const U32 count = mWords[1];
        EXPECT_EQ(count % 3, 0u);
        EXPECT_EQ(mFrame.mPrimitiveLength, count + 2);
        for (U32 k = 0; k < count; k += 3) {
            const Point3F& a = mVertices[mWords[2 + k]].point;
            const Point3F& b = mVertices[mWords[3 + k]].point;
            const Point3F& d = mVertices[mWords[4 + k]].point;
            // Clockwise seen from above, as the fan was.
            EXPECT_LT((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x), 0.0f);
        }
        for (U32 k = 0; k < count; ++k) {
            const TerrainVertex& v = mVertices[mWords[2 + k]];
            EXPECT_LE(v.point.length(), 20.0f + 1e-3f);
            if (mWords[2 + k] >= original) {
                // New points carry exactly the far distance (placed linearly by distance
                // along their edge, so on the chord inside the sphere), fog carried along.
                EXPECT_GT(v.point.length(), 18.0f);
                EXPECT_FLOAT_EQ(v.t, 20.0f);
                EXPECT_NEAR(v.fogS, v.point.x, 1e-3f);
            }
        }
    }
}
