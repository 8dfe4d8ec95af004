// Fuzz target: .dbm bitmap dumps through GBitmap::readDbm.
#include "bitmapFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzBitmapReader(data, size, &GBitmap::readDbm);
}
