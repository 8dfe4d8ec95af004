// Fuzz target: .dbm bitmap dumps through GBitmap::readDbm. Seeds: pictures of several
// formats, with and without their levels, written by GBitmap::writeDbm.
#include "bitmapFuzzInput.h"
#include "fuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::readDbm);
}

FUZZ_SEEDS(seeds) {
    const struct {
        const char* name;
        GBitmap::BitmapFormat format;
        bool withMips;
    } pictures[] = {
        {"rgb-mips.dbm", GBitmap::RGB, true},
        {"rgba.dbm", GBitmap::RGBA, false},
        {"palettized-mips.dbm", GBitmap::Palettized, true},
        {"rgb5551.dbm", GBitmap::RGB5551, false},
    };
    for (const auto& picture : pictures) {
        auto bitmap = patternedBitmap(8, 4, picture.format, picture.withMips);
        seeds.add(picture.name, writtenToMemory([&](Stream& s) { return bitmap->writeDbm(s); }));
    }
}
