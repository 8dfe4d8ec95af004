// Fuzz target: .dbmc compressed-texture caches through GBitmap::readDbmc.
#include "bitmapFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::readDbmc);
}
