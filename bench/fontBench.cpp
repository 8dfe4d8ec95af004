// Font speed on Mesa: one textN call of 10,000 characters (one batch per sheet from the
// scratch block), and a font found in the cache against a face rasterised anew.
#include "textureWorld.h"

#include "core/resManager.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "platform/glEntryTable.h"
#include "platform/platformFont.h"
#include "platform/scratchBlock.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr U32 TextLength = 10000;
constexpr const char* CacheFolder = "bench/fonts";

// The font world on top of the texture world: the ".gft" reader, the rasterizer and the
// scratch block. Made after the texture world, it ends first: the fonts, which hold sheet
// textures, go before the texture manager.
class FontWorld {
public:
    FontWorld() : mReady(textureWorldReady()) {
        if (!mReady) {
            return;
        }
        ResManager::get()->setCreateFunction(".gft", constructFont);
        initFontRasterizer();
        ScratchBlock::create();
    }
    ~FontWorld() {
        if (!mReady) {
            return;
        }
        ResManager::get()->purgeAll();
        ScratchBlock::destroy();
        shutdownFontRasterizer();
    }
    bool ready() const { return mReady; }

private:
    bool mReady;
};

bool fontWorldReady() {
    static FontWorld world;
    return world.ready();
}

void BM_TextOfTenThousandCharacters(benchmark::State& state) {
    if (!fontWorldReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    ResourceObject* entry = GFont::acquire("DejaVu Sans", 14, CacheFolder);
    GFont* font = GFont::fromEntry(entry);
    if (!font) {
        state.SkipWithError("no font");
        return;
    }
    std::string text;
    for (U32 i = 0; i < TextLength; ++i) {
        text += char('!' + i % 90);
    }
    Draw2D::setViewArea(RectI(0, 0, 320, 240));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Draw2D::textN(font, Point2I(0, 100), text.data(), U32(text.size()),
                                               nullptr, 0, state.range(0)));
        glFinish();
    }
    ResManager::get()->release(entry);
    state.SetItemsProcessed(state.iterations() * TextLength);
}
BENCHMARK(BM_TextOfTenThousandCharacters)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Found again: the cache file read back (sheets decoded from PNG) after a purge.
void BM_AcquireCachedFont(benchmark::State& state) {
    if (!fontWorldReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    ResManager::get()->release(GFont::acquire("DejaVu Sans", 16, CacheFolder));
    for (auto _ : state) {
        ResManager::get()->purgeAll();
        ResourceObject* entry = GFont::acquire("DejaVu Sans", 16, CacheFolder);
        if (!GFont::fromEntry(entry)) {
            state.SkipWithError("the cached font was not found");
            break;
        }
        ResManager::get()->release(entry);
    }
}
BENCHMARK(BM_AcquireCachedFont)->Unit(benchmark::kMillisecond);

void BM_RasterizeNewFace(benchmark::State& state) {
    if (!fontWorldReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        std::unique_ptr<GFont> font(createFont("DejaVu Sans", 16));
        if (!font) {
            state.SkipWithError("the face was not rasterised");
            break;
        }
    }
}
BENCHMARK(BM_RasterizeNewFace)->Unit(benchmark::kMillisecond);

} // namespace
