// Fuzz target: palettized .bm8 files through GBitmap::readBm8. Seeds: the layout of a
// palettized bitmap (header, level table), its palette as GPalette::write writes it, then
// its pixels; nothing in the program writes this format whole.
#include "bitmapFuzzInput.h"
#include "fuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::readBm8);
}

FUZZ_SEEDS(seeds) {
    for (bool withMips : {false, true}) {
        auto bitmap = patternedBitmap(8, 4, GBitmap::Palettized, withMips);
        std::string bytes;
        for (U32 word : {bitmap->byteSize, bitmap->width, bitmap->height, 1u,
                         bitmap->numMipLevels}) {
            appendU32(bytes, word);
        }
        for (U32 i = 0; i < bitmap->numMipLevels; ++i) {
            appendU32(bytes, bitmap->mipLevelOffset[i]);
        }
        bytes += writtenToMemory([&](Stream& s) { return bitmap->palette->write(s); });
        bytes.append(reinterpret_cast<const char*>(bitmap->pixels), bitmap->byteSize);
        seeds.add(withMips ? "mips.bm8" : "plain.bm8", bytes);
    }
}
