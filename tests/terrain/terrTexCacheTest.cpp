// The texture cache's contract as the renderer drives it each frame: requests, eviction past
// the cache size, the list each entry keeps between frames, extra entries for other
// repetitions, and flushing.
#include "terrainRenderSupport.h"

#include "terrain/terrRender.h"
#include "terrain/terrTexCache.h"

namespace {

struct Request {
    S32 tileX;
    S32 x;
    S32 y;
    U32 level;
};

// One frame of requests as the renderer makes them: each request gets a chunk, then
// eviction, then every entry of the frame is drawn (built when it has no texture) and its
// extra entries are built and destroyed.
void runFrame(const std::vector<Request>& requests) {
    static DrawChunk chunk;
    for (const Request& r : requests) {
        TerrainTextureCache::acquire(r.x, r.y, r.tileX * 256, 0, r.level, 10.0f)->chunks = &chunk;
    }
    TerrainTextureCache::evict();
    while (TerrainTexEntry* entry = TerrainTextureCache::takeFrameEntry()) {
        if (entry->texture.isNull()) {
            TerrainTextureCache::buildTexture(entry, nullptr);
        }
        entry->chunks = nullptr;
        for (TerrainTexEntry* extra = entry->extra; extra;) {
            TerrainTexEntry* following = extra->extra;
            TerrainTextureCache::buildTexture(extra, nullptr);
            TerrainTextureCache::destroyExtraEntry(extra);
            extra = following;
        }
        entry->extra = nullptr;
    }
}

class TextureCacheTest : public TerrainRenderTest {
protected:
    void TearDown() override {
        TerrainTextureCache::smCacheSize = TerrainTextureCache::DefaultCacheSize;
        TerrainRenderTest::TearDown();
    }
};

} // namespace

TEST_F(TextureCacheTest, SizeZeroEvictsAllButThisFramesAndTheCoarseEntries) {
    TerrainTextureCache::smCacheSize = 0;
    runFrame({{0, 0, 0, 2}, {0, 4, 0, 2}, {0, 64, 0, 6}});
    EXPECT_EQ(TerrainTextureCache::recentCount(), 2u);
    EXPECT_EQ(TerrainTextureCache::coarseCount(), 1u);
    const U32 pool = TerrainTextureCache::poolCount();
    runFrame({{0, 4, 0, 2}});
    EXPECT_EQ(TerrainTextureCache::slotEntry(2, 0, 0), nullptr);
    ASSERT_NE(TerrainTextureCache::slotEntry(2, 4, 0), nullptr);
    EXPECT_NE(TerrainTextureCache::slotEntry(6, 64, 0), nullptr);
    // The evicted entry's texture waits in the pool.
    EXPECT_EQ(TerrainTextureCache::poolCount(), pool + 1);
    EXPECT_EQ(TerrainTextureCache::frameCount(), 0u);
}

TEST_F(TextureCacheTest, AnotherRepetitionInTheSameFrameGetsAnExtraEntry) {
    const S32 built = TerrainTextureCache::smDynamicTextureCount;
    DrawChunk chunk;
    TerrainTexEntry* first = TerrainTextureCache::acquire(8, 8, 0, 0, 3, 5.0f);
    first->chunks = &chunk;
    TerrainTexEntry* other = TerrainTextureCache::acquire(8, 8, 256, 0, 3, 6.0f);
    other->chunks = &chunk;
    EXPECT_NE(other, first);
    EXPECT_EQ(other->x, 264);
    EXPECT_EQ(TerrainTextureCache::acquire(8, 8, 256, 0, 3, 7.0f), other);
    EXPECT_EQ(TerrainTextureCache::current(), other);
    first->chunks = nullptr;
    other->chunks = nullptr;
    runFrame({});
    EXPECT_EQ(TerrainTextureCache::smDynamicTextureCount, built + 2);
    EXPECT_EQ(TerrainTextureCache::slotEntry(3, 8, 8), first);
    EXPECT_EQ(first->extra, nullptr);
    EXPECT_EQ(TerrainTextureCache::recentCount(), 1u);
}

TEST_F(TextureCacheTest, FlushRegionComparesPositionsAcrossTheWrap) {
    runFrame({{1, 252, 0, 2}, {0, 0, 0, 2}, {0, 4, 0, 2}, {-1, 8, 252, 2}, {0, 192, 192, 6},
              {0, 64, 64, 6}});
    TerrainTextureCache::flushRegion(0, 0, 1, 1);
    struct Case {
        U32 level;
        S32 x, y;
        bool kept;
    };
    const Case cases[] = {
        {2, 252, 0, false}, // last drawn one tile over, next to square 0 across the wrap
        {2, 0, 0, false},
        {2, 4, 0, true},
        {2, 8, 252, true},
        {6, 192, 192, false}, // reaches square 255 on both axes
        {6, 64, 64, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        EXPECT_EQ(TerrainTextureCache::slotEntry(c.level, c.x, c.y) != nullptr, c.kept);
    }
    // Dropped entries are built again on their next request.
    const S32 built = TerrainTextureCache::smDynamicTextureCount;
    runFrame({{0, 252, 0, 2}, {0, 4, 0, 2}});
    EXPECT_EQ(TerrainTextureCache::smDynamicTextureCount, built + 1);
}

TEST_F(TextureCacheTest, AfterAFlushNewTexturesComeFromTheTextureManager) {
    TerrainTextureCache::fillPool();
    ASSERT_EQ(TerrainTextureCache::poolCount(), TerrainTextureCache::PoolFill);
    runFrame({{0, 0, 0, 2}});
    EXPECT_EQ(TerrainTextureCache::poolCount(), TerrainTextureCache::PoolFill - 1);
    EXPECT_NE(TerrainTextureCache::slotEntry(2, 0, 0)->texture.glName(), 0u);
    TerrainTextureCache::flush();
    EXPECT_EQ(TerrainTextureCache::poolCount(), 0u);
    EXPECT_EQ(TerrainTextureCache::slotEntry(2, 0, 0), nullptr);
    runFrame({{0, 0, 0, 2}});
    EXPECT_EQ(TerrainTextureCache::poolCount(), 0u);
    EXPECT_NE(TerrainTextureCache::slotEntry(2, 0, 0)->texture.glName(), 0u);
}
