// Terrain speed: a full height-tree build, height queries, slanted ray casts through the
// tree and blended 128 x 128 textures of 16 x 16 squares.
#include "core/resManager.h"
#include "core/stringTable.h"
#include "terrain/blender.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times four terrain operations on the same synthetic hills: rebuilding the height tree, looking
// up heights, casting rays and blending textures. makeHills returns a heap-allocated file with
// heights, three alpha maps and a built tree, which the caller takes over. The tree and blending
// benchmarks use such a file directly, while the height and ray benchmarks reach it through
// HillsBlock, which registers it as a resource. Inputs are prepared before the timed loops, and
// the random ones use fixed seeds so that runs can be compared.
TerrainFile* makeHills() {
    TerrainFile* file = new TerrainFile;
    for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
        for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
            // The product of sine and cosine stays within -1 to 1, so heights stay within 1,000 to
            // 15,000 and fit a U16.
            file->heights[TerrainFile::squareIndex(x, y)] =
                U16(8000 + 7000 * std::sin(x * 0.05) * std::cos(y * 0.07));
        }
    }
    for (U32 m = 0; m < 3; ++m) {
        file->ensureAlphaMap(m);
        for (U32 i = 0; i < TerrainFile::SquareCount; ++i) {
            // The three weights add up to 255, or 254 when the halving drops a bit: i = 6 gives
            // 249 + 3 + 3 and i = 5 gives 250 + 2 + 2.
            file->alphaMaps[m][i] = U8(m == 0 ? 255 - (i & 0x7F) : (i & 0x7F) / 2);
        }
    }
    file->buildHeightTree();
    return file;
}

// A block over the hills, registered with a resource manager of its own.
class HillsBlock {
public:
    HillsBlock() {
        StringTable::createGlobal();
        ResManager::create(false);
        // The name must be registered before acquire can find it, since these hills exist in
        // memory and not on disk.
        ResManager::get()->registerInstance("terrains/bench.ter", makeHills(), false);
        block.setFile(ResManager::get()->acquire("terrains/bench.ter", false, false));
    }
    ~HillsBlock() {
        // The block member is destroyed after this body has run, so it has to let go of its file
        // here, while the resource manager still exists.
        block.setFile(nullptr);
        ResManager::destroy();
    }
    TerrainBlock block;
};

void terrainTreeBuild(benchmark::State& state) {
    std::unique_ptr<TerrainFile> file(makeHills());
    for (auto _ : state) {
        file->buildHeightTree();
        benchmark::DoNotOptimize(file->gridLevels[8][0].maxHeight);
    }
}
BENCHMARK(terrainTreeBuild)->Unit(benchmark::kMillisecond);

void terrainHeightAt(benchmark::State& state) {
    HillsBlock hills;
    std::mt19937 random(5);
    std::uniform_real_distribution<F32> place(-4096.0f, 4096.0f);
    std::vector<Point2F> points(1024);
    for (Point2F& p : points) {
        p.set(place(random), place(random));
    }
    U32 i = 0;
    for (auto _ : state) {
        F32 height = 0.0f;
        // The mask wraps the counter over the 1,024 prepared points, which works because that
        // count is a power of two: i = 1,024 reads point 0 again.
        hills.block.heightAt(points[i++ & 1023], &height);
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(terrainHeightAt);

void terrainRayCast(benchmark::State& state) {
    HillsBlock hills;
    std::mt19937 random(6);
    std::uniform_real_distribution<F32> place(0.0f, 2048.0f);
    std::uniform_real_distribution<F32> reach(-200.0f, 200.0f);
    std::vector<std::pair<Point3F, Point3F>> rays(1024);
    for (auto& ray : rays) {
        ray.first.set(place(random), place(random), 500.0f);
        // A ray drops from 500 to 0 while drifting up to 200 along x and y, so it crosses several
        // squares instead of falling straight down.
        ray.second.set(ray.first.x + reach(random), ray.first.y + reach(random), 0.0f);
    }
    U32 i = 0;
    for (auto _ : state) {
        RayHitInfo info;
        const auto& ray = rays[i++ & 1023];
        benchmark::DoNotOptimize(hills.block.testRay(ray.first, ray.second, &info));
    }
}
BENCHMARK(terrainRayCast);

void terrainBlendedTexture(benchmark::State& state) {
    std::unique_ptr<TerrainFile> file(makeHills());
    MaterialBlender blender(3, MaterialBlender::SourceLevels, file->alphaMaps, file->gridLevels[0]);
    // One buffer holds the whole chain of levels. Each level has a quarter of the texels of the
    // one before, so the sum stays below 4/3 of the first and twice its size is enough; the
    // offsets begin 0, 196,608, 245,760.
    std::vector<U8> picture(256 * 256 * 3 * 2, 128);
    const U8* levels[MaterialBlender::SourceLevels];
    U32 offset = 0;
    for (U32 l = 0; l < MaterialBlender::SourceLevels; ++l) {
        levels[l] = picture.data() + offset;
        offset += (256 >> l) * (256 >> l) * 3;
    }
    for (U32 m = 0; m < 3; ++m) {
        blender.addSourceTexture(m, levels);
    }
    // Puts 16 in three five-bit fields and leaves bit 0 clear: 32 + 1,024 + 32,768 = 33,824.
    std::vector<U16> light(512 * 512, U16((16 << 1) | (16 << 6) | (16 << 11)));
    std::vector<U16> out(128 * 128 * 2);
    U16* outLevels[MaterialBlender::OutputLevels];
    offset = 0;
    for (U32 l = 0; l < MaterialBlender::OutputLevels; ++l) {
        outLevels[l] = out.data() + offset;
        offset += (128 >> l) * (128 >> l);
    }
    U32 i = 0;
    for (auto _ : state) {
        // The mask keeps both coordinates within 0 to 255: i = 6 gives 96 and 288 & 255 = 32. The
        // positions repeat after 16 passes.
        blender.blend(S32((i * 16) & 255), S32((i * 48) & 255), 4, light.data(), outLevels);
        ++i;
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(terrainBlendedTexture);

} // namespace
