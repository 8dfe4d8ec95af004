// Video frames on Mesa without a screen: one decoded frame copied into a video texture's
// frame bitmap, as a decoder does, and uploaded again by the main thread's draw, at 640 x 480
// and 1280 x 720.
#include "textureWorld.h"

#include "dgl/gBitmap.h"
#include "game/av/videoTexture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

class BenchTexture : public VideoTexture {
public:
    BenchTexture(S32 width, S32 height) { setSize(width, height); }
    bool workerPlay() override { return true; }
    bool workerSeek(F32) override { return true; }
    bool delayedLoad() override { return true; }
    S32 prepareSource() override { return Ready; }
};

void BM_VideoFrameCopyAndUpload(benchmark::State& state) {
    if (!textureWorldReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    const S32 width = S32(state.range(0));
    const S32 height = S32(state.range(1));
    BenchTexture* texture = new BenchTexture(width, height);
    if (!texture->buildFrameTexture()) {
        state.SkipWithError("no frame texture");
        texture->release();
        return;
    }
    texture->ready = true;
    std::vector<U8> decoded(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < decoded.size(); ++i) {
        decoded[i] = U8(i * 7);
    }
    for (auto _ : state) {
        GBitmap* frame = texture->beginFrameWrite();
        std::memcpy(frame->pixels, decoded.data(), decoded.size());
        texture->endFrameWrite();
        benchmark::DoNotOptimize(texture->currentTextureName());
    }
    state.SetBytesProcessed(state.iterations() * S64(decoded.size()));
    texture->release();
}
BENCHMARK(BM_VideoFrameCopyAndUpload)->Args({640, 480})->Args({1280, 720})->Unit(
    benchmark::kMillisecond);

} // namespace
