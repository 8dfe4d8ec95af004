// The terrain's zodiac feed through recording hooks: every tile starts with one bit per
// zodiac, blocks drop the zodiacs that miss them, and each chunk's triangles reach the
// zodiacs it keeps after room for them is reserved.
#include "terrainRenderSupport.h"

#include "sceneGraph/zodiacHooks.h"
#include "terrain/terrRender.h"

#include <cmath>
#include <vector>

namespace {

struct Feed {
    U32 angleUpdates = 0;
    U32 renders = 0;
    U32 reserved = 0; // room not yet filled
    bool overfilled = false;
    std::vector<std::vector<Point3F>> corners = {{}, {}}; // per zodiac
};
Feed gFeed;

// Zodiac 1 reaches only the squares [first, first + 4) on both axes.
S32 gFirstSquare = 0;
F32 gSquareSize = 8.0f;

const ZodiacHooks gRecordingHooks = {
    [](SceneObject*, const Matrix44F&, const Point3F&, const Box3F&, const Interior*) {},
    [](const Matrix44F&) { ++gFeed.angleUpdates; },
    [] { ++gFeed.renders; },
    [] { return 2u; },
    [](F32 x, F32 y, F32 size, ZodiacMask& mask) {
        const F32 low = F32(gFirstSquare) * gSquareSize;
        const F32 high = low + 4.0f * gSquareSize;
        const bool reaches = x < high && x + size > low && y < high && y + size > low;
        if (!reaches) {
            mask.clear(1);
        }
    },
    [](U32 count) {
        gFeed.overfilled = gFeed.overfilled || gFeed.reserved != 0;
        gFeed.reserved = count;
    },
    [](const Point3F& a, const Point3F& b, const Point3F& c, U32 zodiac) {
        if (gFeed.reserved == 0 || zodiac > 1) {
            gFeed.overfilled = true;
            return;
        }
        --gFeed.reserved;
        gFeed.corners[zodiac].insert(gFeed.corners[zodiac].end(), {a, b, c});
    },
};

U16 flatZodiac(U32, U32) {
    return U16(10 * 32);
}

} // namespace

TEST_F(TerrainRenderTest, ChunkTrianglesReachTheZodiacsTheirBlocksKeep) {
    ASSERT_TRUE(
        makeBlock(flatZodiac, {{"green", ColorI(0, 200, 0), [](U32, U32) { return 255; }}}));
    const Point3F camera(1030, 1030, 40);
    gFirstSquare = S32(std::floor(camera.x / mBlock->getSquareSize())) & ~3;
    gSquareSize = F32(mBlock->getSquareSize());
    gFeed = Feed();
    setZodiacHooks(&gRecordingHooks);
    renderFrame(camera, Point3F(0, 0, -1), 300);
    setZodiacHooks(nullptr);

    EXPECT_EQ(gFeed.angleUpdates, 1u);
    EXPECT_EQ(gFeed.renders, 1u);
    EXPECT_FALSE(gFeed.overfilled);
    EXPECT_EQ(gFeed.reserved, 0u); // every reservation filled exactly
    // Zodiac 0 reaches every block; zodiac 1 only the chunk over its four squares.
    ASSERT_FALSE(gFeed.corners[1].empty());
    EXPECT_GT(gFeed.corners[0].size(), gFeed.corners[1].size());
    const F32 low = F32(gFirstSquare) * mBlock->getSquareSize();
    const F32 high = low + 4.0f * mBlock->getSquareSize();
    for (const Point3F& p : gFeed.corners[1]) {
        EXPECT_TRUE(p.x >= low && p.x <= high && p.y >= low && p.y <= high) << p.x << " " << p.y;
    }
}
