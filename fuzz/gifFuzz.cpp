// Fuzz target: GIF files through GBitmap::readGif.
#include "bitmapFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::readGif);
}
