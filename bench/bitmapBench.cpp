// Picture decoding and encoding speed: PNG and JPEG decodes of 1024 x 1024 pictures, and
// the compact PNG search (120 encodings) on a 256 x 256 one.
#include "core/memStream.h"
#include "dgl/gBitmap.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Smooth gradients with a little noise, as in painted textures.
GBitmap* makePicture(U32 side, GBitmap::BitmapFormat format) {
    // The caller owns the returned bitmap and has to delete it.
    GBitmap* bitmap = new GBitmap(side, side, false, format);
    U32 noise = 12345;
    for (U32 i = 0; i < bitmap->byteSize; ++i) {
        // The generator starts from a fixed seed and wraps modulo 2^32, so a given size and format
        // yields the same picture on every run and timings stay comparable.
        noise = noise * 1103515245u + 12345u;
        const U32 x = (i / bitmap->bytesPerPixel) % side;
        const U32 y = (i / bitmap->bytesPerPixel) / side;
        // The top three bits of the noise add 0 to 7 to a slow diagonal ramp, and each channel
        // sits 40 above the one before. At x = 8, y = 4, channel 2 the sum is 2 + 80 plus noise,
        // so 82 to 89. Sums above 255 wrap in the cast, which leaves sharp edges among the
        // gradients of the large picture.
        bitmap->pixels[i] = U8((x + 2 * y) / 8 + (i % bitmap->bytesPerPixel) * 40 + (noise >> 29));
    }
    return bitmap;
}

std::vector<U8> encode(const GBitmap& bitmap, bool asPng) {
    std::vector<U8> buffer(16u << 20);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    if (!(asPng ? bitmap.savePng(stream) : bitmap.saveAsJpeg(stream))) {
        return {};
    }
    // The stream writes straight into the vector, so its position is the encoded length and the
    // unused tail is cut off here.
    buffer.resize(stream.tell());
    return buffer;
}

void decode(benchmark::State& state, bool asPng) {
    GBitmap* picture = makePicture(1024, GBitmap::RGB);
    std::vector<U8> file = encode(*picture, asPng);
    delete picture;
    for (auto _ : state) {
        MemStream stream(U32(file.size()), file.data(), true, false);
        // A new bitmap per pass puts the allocation and release of the pixels inside the measured
        // time.
        GBitmap bitmap;
        const bool read = asPng ? bitmap.loadPng(stream) : bitmap.readJpeg(stream);
        if (!read) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(bitmap.pixels);
    }
    // Throughput counts decoded pixels at three bytes each, 3,145,728 a pass, not the size of the
    // compressed file, so PNG and JPEG figures compare directly.
    state.SetBytesProcessed(state.iterations() * 1024 * 1024 * 3);
}

void decodePng1024(benchmark::State& state) {
    decode(state, true);
}
BENCHMARK(decodePng1024)->Unit(benchmark::kMillisecond);

void decodeJpeg1024(benchmark::State& state) {
    decode(state, false);
}
BENCHMARK(decodeJpeg1024)->Unit(benchmark::kMillisecond);

void savePngCompact256(benchmark::State& state) {
    GBitmap* picture = makePicture(256, GBitmap::RGBA);
    std::vector<U8> buffer(4u << 20);
    for (auto _ : state) {
        // A new stream per pass starts again at the front of the same buffer, so the 4 MB
        // allocation stays outside the loop.
        MemStream stream(U32(buffer.size()), buffer.data(), false, true);
        if (!picture->savePng(stream, true)) {
            state.SkipWithError("encode failed");
            break;
        }
    }
    delete picture;
}
BENCHMARK(savePngCompact256)->Unit(benchmark::kMillisecond);

} // namespace
