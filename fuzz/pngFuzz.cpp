// Fuzz target: PNG files through GBitmap::loadPng. Seeds: RGB, RGBA and alpha pictures
// written by GBitmap::savePng, plain and compact.
#include "bitmapFuzzInput.h"
#include "fuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::loadPng);
}

FUZZ_SEEDS(seeds) {
    const struct {
        const char* name;
        GBitmap::BitmapFormat format;
        bool compact;
    } pictures[] = {
        {"rgb.png", GBitmap::RGB, false},
        {"rgba.png", GBitmap::RGBA, false},
        {"alpha.png", GBitmap::Alpha, false},
        {"rgb-compact.png", GBitmap::RGB, true},
    };
    for (const auto& picture : pictures) {
        auto bitmap = patternedBitmap(9, 6, picture.format, false);
        seeds.add(picture.name, writtenToMemory([&](Stream& s) {
                      return bitmap->savePng(s, picture.compact);
                  }));
    }
}
