// Fuzz target: the video site's stream-information reply, searched for a stream address.
// Seed: a reply with a format map and a token.
#include "fuzzSeeds.h"
#include "game/av/ytFeeds.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ytStreamAddressFrom(std::string(reinterpret_cast<const char*>(data), size),
                        "http://site.test", "a");
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("info.txt", "status=ok&fmt_url_map=34%7Chttp%3A%2F%2Fv%2C18%7Chttp%3A%2F%2Fw&token=t");
}
