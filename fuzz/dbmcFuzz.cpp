// Fuzz target: .dbmc compressed-texture caches through GBitmap::readDbmc. Seeds: the
// cache's layout (version, levels, size, format, GL format, level sizes, total, levels) for
// one and several levels; nothing in the program writes the cache yet.
#include "bitmapFuzzInput.h"
#include "fuzzSeeds.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::readDbmc);
}

namespace {

constexpr U32 CacheVersion = 1;
constexpr U32 Dxt1Format = 0x83F1;

std::string cache(U32 width, U32 height, U32 format, const std::vector<U32>& sizes) {
    std::string bytes;
    for (U32 word : {CacheVersion, U32(sizes.size()), width, height, format, Dxt1Format}) {
        appendU32(bytes, word);
    }
    U32 total = 0;
    for (U32 size : sizes) {
        appendU32(bytes, size);
        total += size;
    }
    appendU32(bytes, total);
    for (U32 i = 0; i < total; ++i) {
        bytes += char(i * 5);
    }
    return bytes;
}

} // namespace

FUZZ_SEEDS(seeds) {
    seeds.add("one-level.dbmc", cache(4, 4, GBitmap::RGB, {8}));
    seeds.add("three-levels.dbmc", cache(16, 16, GBitmap::RGBA, {128, 32, 8}));
}
