// Fuzz target: a playlist feed page from the video site, read twice into one list as the
// playlist reader reads its pages. Seed: a page with a placed entry and a skipped one.
#include "fuzzSeeds.h"
#include "game/av/ytFeeds.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    YTPlaylistPage page;
    readYTPlaylistPage(text.c_str(), page);
    readYTPlaylistPage(text.c_str(), page);
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("page.xml", "<feed><title>P</title><entry><yt:position>1</yt:position>"
                          "<media:group><media:player url='http://site.test/watch?v=a'/>"
                          "</media:group></entry><entry><yt:position>0</yt:position></entry>"
                          "</feed>");
}
