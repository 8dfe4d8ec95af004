// Fuzz target: the download host's version file, read for its leading build number. A
// number is never negative but for the failure -1. Seeds: version files as hosts serve them.
#include "fuzzSeeds.h"
#include "platform/platformUpdate.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const S32 number = parseVersionNumber(reinterpret_cast<const char*>(data), U32(size));
    if (number < -1) {
        __builtin_trap();
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("plain.txt", std::string("56952\n"));
    seeds.add("padded.txt", std::string("  56952 build\r\n"));
    seeds.add("huge.txt", std::string("99999999999999999999"));
}
