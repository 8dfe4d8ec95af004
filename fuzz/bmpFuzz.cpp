// Fuzz target: BMP files through GBitmap::readBmp.
#include "bitmapFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::readBmp);
}
