// The liquid surface without a GL: snapping to the grid, the coverage that follows the
// shore (and the wet edges removed), the liquid test that repeats every 2048 units, and the
// frame's tessellation around an eye.
#include "terrain/fluidSurface.h"
#include "terrain/terrFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

struct Placed {
    F32 x, y, width, height;
};

Placed place(FluidSurface& surface, Placed in, const FluidSurface::Settings& settings = {}) {
    surface.setup(in.x, in.y, in.width, in.height, settings);
    return in;
}

// 256 x 256 raw heights from a function of the square.
std::vector<U16> heights(const std::function<F32(S32, S32)>& height) {
    std::vector<U16> out(TerrainFile::SquareCount);
    for (S32 y = 0; y < 256; ++y) {
        for (S32 x = 0; x < 256; ++x) {
            out[size_t(y) * 256 + x] = U16(height(x, y) * 32.0f);
        }
    }
    return out;
}

TEST(FluidSurfaceTest, SizesSnapToFineOrCoarseGrids) {
    struct Case {
        const char* name;
        Placed in;
        Placed out;
        bool fine;
        S32 blocksX, blocksY;
    };
    const Case cases[] = {
        {"fine", {1024, 1024, 1000, 200}, {1024, 1024, 1024, 224}, true, 32, 7},
        {"coarse", {1024, 1024, 1100, 100}, {1024, 1024, 1152, 128}, false, 18, 2},
        {"widest", {0, 0, 2100, 64}, {0, 0, 2048, 64}, false, 32, 1},
        {"empty", {1124.3f, 1024, 0, -5}, {1128, 1024, 32, 32}, true, 1, 1},
        {"origin clamped", {-50, 20000, 32, 32}, {0, 16320, 32, 32}, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FluidSurface surface;
        const Placed out = place(surface, c.in);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.width, c.out.width);
        EXPECT_EQ(out.height, c.out.height);
        EXPECT_EQ(surface.isFine(), c.fine);
        EXPECT_EQ(surface.blocksX(), c.blocksX);
        EXPECT_EQ(surface.blocksY(), c.blocksY);
    }
}

TEST(FluidSurfaceTest, WithoutTerrainEveryBlockOfTheSizeIsWetAndTheSurfaceRepeats) {
    FluidSurface surface;
    place(surface, {1024, 1024, 96, 64});
    for (S32 by = 0; by < 32; ++by) {
        for (S32 bx = 0; bx < 32; ++bx) {
            EXPECT_EQ(surface.fullBit(5, bx, by), bx < 3 && by < 2) << bx << "," << by;
            EXPECT_NE(surface.fullBit(5, bx, by), surface.dryBit(5, bx, by));
        }
    }
    // Level 0 is neither all dry nor all wet.
    EXPECT_FALSE(surface.dryBit(0, 0, 0));
    EXPECT_FALSE(surface.fullBit(0, 0, 0));
    EXPECT_TRUE(surface.fullBit(4, 0, 0));
    EXPECT_FALSE(surface.fullBit(4, 1, 0));
    EXPECT_TRUE(surface.dryBit(4, 2, 0));

    EXPECT_TRUE(surface.isWaterAt(1024.5f, 1024.5f));
    EXPECT_TRUE(surface.isWaterAt(1119, 1087));
    EXPECT_FALSE(surface.isWaterAt(1120, 1050));
    EXPECT_FALSE(surface.isWaterAt(1023, 1050));
    EXPECT_TRUE(surface.isWaterAt(1024 + 2048 + 10, 1050));
    EXPECT_TRUE(surface.isWaterAt(1024 - 2048 + 10, 1050 + 4096));
}

TEST(FluidSurfaceTest, CoverageFollowsTheShoreAndWetEdgesCanBeRemoved) {
    // Ground at 10 everywhere but a pit at 0 in squares 40..47 x 40..47 and a trench at 0
    // along column 10 that reaches the border of the block.
    const std::vector<U16> ground = heights([](S32 x, S32 y) {
        const bool pit = x >= 40 && x <= 47 && y >= 40 && y <= 47;
        return pit || x == 10 ? 0.0f : 10.0f;
    });
    FluidSurface::Settings settings;
    settings.surfaceHeight = 5.0f;
    settings.waveMagnitude = 1.0f;
    for (bool removeWetEdges : {false, true}) {
        SCOPED_TRACE(removeWetEdges ? "wet edges removed" : "wet edges kept");
        settings.removeWetEdges = removeWetEdges;
        FluidSurface surface;
        place(surface, {0, 0, 512, 512}, settings);
        surface.setTerrainHeights(ground.data());
        // Fine grid, 4 squares a block: the pit is blocks 10 and 11 (with their shared
        // samples 9 and 12 touching it), the trench the blocks of column 2.
        EXPECT_TRUE(surface.isWaterAt(44 * 8, 44 * 8));
        EXPECT_FALSE(surface.isWaterAt(30 * 8, 30 * 8));
        EXPECT_EQ(surface.isWaterAt(10 * 8, 30 * 8), !removeWetEdges);
    }
    FluidSurface dry;
    place(dry, {0, 0, 512, 512}, settings);
    dry.setTerrainHeights(ground.data());
    dry.setTerrainHeights(nullptr);
    EXPECT_TRUE(dry.isWaterAt(30 * 8, 30 * 8));
}

TEST(FluidSurfaceTest, AHugeLakeWithWetEdgesIsFilledWithoutDeepRecursion) {
    const std::vector<U16> ground = heights([](S32 x, S32 y) { return (x + y) % 7 ? 0.0f : 9.0f; });
    FluidSurface::Settings settings;
    settings.surfaceHeight = 5.0f;
    settings.removeWetEdges = true;
    FluidSurface surface;
    place(surface, {0, 0, 2048, 2048}, settings);
    surface.setTerrainHeights(ground.data());
    // The diagonal walls part the water into bands, but every band reaches the border and
    // dries.
    for (S32 i = 0; i < 32; ++i) {
        EXPECT_TRUE(surface.dryBit(5, i, i));
    }
    EXPECT_TRUE(surface.dryBit(0, 0, 0));
}

class FluidTessellationTest : public testing::Test {
protected:
    void SetUp() override {
        FluidSurface::Settings settings;
        settings.surfaceHeight = 10.0f;
        settings.waveMagnitude = 1.0f;
        place(mSurface, {1024, 1024, 256, 256}, settings);
        // No culling: every plane faces everything.
        Plane3F planes[6];
        for (Plane3F& plane : planes) {
            plane.set(0, 0, 0, 1);
        }
        mSurface.setFrustumPlanes(planes);
        mSurface.setTime(0.0f);
    }
    FluidSurface mSurface;
};

TEST_F(FluidTessellationTest, DetailFallsOffWithDistanceAndTheBuffersHoldTheFrame) {
    // The eye over the middle of the 8 x 8 blocks, well above the surface.
    mSurface.setEyePosition(Point3F(1024 + 128, 1024 + 128, 40));
    EXPECT_FALSE(mSurface.runQuadTree());
    const auto& vertices = FluidSurface::vertices();
    const auto& indices = FluidSurface::indices();
    ASSERT_FALSE(vertices.empty());
    ASSERT_EQ(indices.size() % 3, 0u);
    for (U16 index : indices) {
        ASSERT_LT(index, vertices.size());
    }
    // The surface repeats in the eight tiles around: every vertex lies within one of the
    // copies of its rectangle, and depth-map coordinates run over the block in its own tile.
    size_t own = 0;
    for (const FluidSurface::Vertex& v : vertices) {
        const F32 inTileX = std::fmod(v.position.x - 1024.0f + 4096.0f, 2048.0f);
        const F32 inTileY = std::fmod(v.position.y - 1024.0f + 4096.0f, 2048.0f);
        ASSERT_LE(inTileX, 256.0f);
        ASSERT_LE(inTileY, 256.0f);
        ASSERT_NEAR(v.position.z, 10.0f, 0.5f + 1e-4f);
        if (v.position.x >= 1024.0f && v.position.x < 3072.0f && v.position.y >= 1024.0f &&
            v.position.y < 3072.0f) {
            ++own;
            ASSERT_GE(v.depth[0], 0.0f);
            ASSERT_LE(v.depth[0], 1.0f);
        }
    }
    // 64 blocks of the own tile: those near the eye full (25 vertices), the far corners
    // coarse (5); the other tiles are all coarse.
    EXPECT_EQ(vertices.size() - own, 8u * 64u * 5u);
    EXPECT_GT(own, 64u * 5u);
    EXPECT_LT(own, 64u * 25u);

    // From far away every block is coarse: 5 vertices and 4 triangles each.
    mSurface.setEyePosition(Point3F(1024 + 128, 1024 + 128, 1000));
    mSurface.runQuadTree();
    EXPECT_EQ(vertices.size(), 9u * 64u * 5u);
    EXPECT_EQ(indices.size(), 9u * 64u * 12u);
}

TEST_F(FluidTessellationTest, TheEyeUnderTheWaveFindsItselfUnderAndNearVerticesClearIt) {
    // 0.1 below the wave at the eye (time 0).
    const F32 x = 1024 + 96, y = 1024 + 96;
    const F32 wave = (std::sin(x * 0.05f) + std::sin(y * 0.05f)) * 0.25f + 10.0f;
    mSurface.setEyePosition(Point3F(x, y, wave - 0.1f));
    EXPECT_TRUE(mSurface.runQuadTree());
    bool near = false;
    for (const FluidSurface::Vertex& v : FluidSurface::vertices()) {
        const F32 distance = (v.position - Point3F(x, y, wave - 0.1f)).length();
        const F32 flat = Point2F(v.position.x - x, v.position.y - y).length();
        if (flat < 4.0f && distance < 8.0f) {
            near = true;
            EXPECT_NEAR(v.position.z, wave - 0.1f + 0.25f, 1e-3f);
        }
    }
    EXPECT_TRUE(near);

    // Over dry ground the same height is not under the surface.
    mSurface.setEyePosition(Point3F(1024 + 400, y, wave - 0.1f));
    EXPECT_FALSE(mSurface.runQuadTree());
}

TEST_F(FluidTessellationTest, NodesOutsideAPlaneAreSkipped) {
    Plane3F planes[6];
    for (Plane3F& plane : planes) {
        plane.set(0, 0, 0, 1);
    }
    // Only x below 1024 + 64 (pushed out by half the wave magnitude).
    planes[1].set(-1, 0, 0, 1024 + 64);
    mSurface.setFrustumPlanes(planes);
    mSurface.setEyePosition(Point3F(1024 + 128, 1024 + 128, 1000));
    mSurface.runQuadTree();
    for (const FluidSurface::Vertex& v : FluidSurface::vertices()) {
        ASSERT_LE(v.position.x, 1024.0f + 128.0f);
    }
    EXPECT_LT(FluidSurface::vertices().size(), 9u * 64u * 5u);
    EXPECT_GT(FluidSurface::vertices().size(), 0u);
}

TEST(FluidSurfaceTest, DriftFollowsTheFlowOnlyWithTheDepthMask) {
    FluidSurface::Settings settings;
    settings.flowAngle = 90.0f;
    settings.flowRate = 2.0f;
    for (bool depthMask : {true, false}) {
        SCOPED_TRACE(depthMask ? "depth mask" : "no depth mask");
        settings.depthMask = depthMask;
        FluidSurface surface;
        place(surface, {0, 0, 64, 64}, settings);
        surface.setTime(3.0f);
        const Point2F drift = surface.computeDrift();
        if (depthMask) {
            EXPECT_NEAR(drift.x, 0.0f, 1e-5f);
            EXPECT_NEAR(drift.y, 6.0f, 1e-5f);
            EXPECT_NEAR(surface.drift().y, 6.0f, 1e-5f);
        } else {
            EXPECT_NEAR(drift.x, 0.06f, 1e-6f);
            EXPECT_NEAR(drift.y, std::cos(3.0f * 3.14159265f / 4.0f) * 0.03f, 1e-6f);
        }
    }
}

} // namespace
