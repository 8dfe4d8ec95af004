// Fuzz target: BMP files through GBitmap::readBmp. Seeds: RGB and palettized pictures
// written by GBitmap::writeBmp (odd widths, so rows carry padding).
#include "bitmapFuzzInput.h"
#include "fuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::readBmp);
}

FUZZ_SEEDS(seeds) {
    const struct {
        const char* name;
        U32 width;
        U32 height;
        GBitmap::BitmapFormat format;
    } pictures[] = {
        {"rgb-5x3.bmp", 5, 3, GBitmap::RGB},
        {"rgb-1x1.bmp", 1, 1, GBitmap::RGB},
        {"palettized-7x4.bmp", 7, 4, GBitmap::Palettized},
    };
    for (const auto& picture : pictures) {
        auto bitmap = patternedBitmap(picture.width, picture.height, picture.format, false);
        seeds.add(picture.name, writtenToMemory([&](Stream& s) { return bitmap->writeBmp(s); }));
    }
}
