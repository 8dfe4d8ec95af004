// Fuzz target: palettized .bm8 files through GBitmap::readBm8.
#include "bitmapFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::readBm8);
}
