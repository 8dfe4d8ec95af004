// Fuzz target: pictures loaded into a Terraformer register (Terraformer::readGreyscale). The
// first byte picks the block size (4..67), the rest is a PNG file. Seeds: RGB, RGBA and alpha
// pictures written by GBitmap::savePng, larger, equal to and smaller than the register.
#include "bitmapFuzzInput.h"
#include "editor/terraformer.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > U32_MAX) {
        return 0;
    }
    FuzzSandbox::start();
    MemStream stream(U32(size - 1), const_cast<uint8_t*>(data + 1), true, false);
    GBitmap picture;
    if (!picture.loadPng(stream)) {
        return 0;
    }
    Terraformer terraformer;
    terraformer.setTerrainInfo(4 + (data[0] & 63), 8.0f, 100.0f, 300.0f, 0.0f);
    terraformer.readGreyscale(1, picture);
    return 0;
}

FUZZ_SEEDS(seeds) {
    const struct {
        const char* name;
        U8 blockSize;
        U32 side;
        GBitmap::BitmapFormat format;
    } pictures[] = {
        {"rgb-large.png", 12, 20, GBitmap::RGB},
        {"rgb-equal.png", 12, 16, GBitmap::RGB},
        {"rgb-small.png", 60, 20, GBitmap::RGB},
        {"rgba.png", 4, 16, GBitmap::RGBA},
        {"alpha.png", 4, 16, GBitmap::Alpha},
    };
    for (const auto& picture : pictures) {
        auto bitmap = patternedBitmap(picture.side, picture.side, picture.format, false);
        std::string bytes(1, char(picture.blockSize - 4));
        bytes += writtenToMemory([&](Stream& s) { return bitmap->savePng(s); });
        seeds.add(picture.name, bytes);
    }
}
