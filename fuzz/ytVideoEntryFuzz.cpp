// Fuzz target: a video's feed entry from the video site, read as the entry reader reads it.
// Seed: an entry with its group of title, description and duration.
#include "fuzzSeeds.h"
#include "game/av/ytFeeds.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    YTEntryData entry;
    readYTVideoEntry(text.c_str(), "http://feed.test/feeds/api/videos/a", entry);
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("entry.xml", "<entry><id>http://feed.test/feeds/api/videos/a</id><media:group>"
                           "<media:title>T</media:title><media:description>D"
                           "</media:description><yt:duration seconds='5'/></media:group>"
                           "</entry>");
}
