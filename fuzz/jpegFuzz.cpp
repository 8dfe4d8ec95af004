// Fuzz target: JPEG files through GBitmap::readJpeg. Seeds: pictures written by
// GBitmap::saveAsJpeg.
#include "bitmapFuzzInput.h"
#include "fuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::readJpeg);
}

FUZZ_SEEDS(seeds) {
    for (U32 side : {8u, 17u}) {
        auto bitmap = patternedBitmap(side, side + 3, GBitmap::RGB, false);
        seeds.add("rgb-" + std::to_string(side) + ".jpg",
                  writtenToMemory([&](Stream& s) { return bitmap->saveAsJpeg(s); }));
    }
}
