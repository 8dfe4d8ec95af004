// Fuzz target: the video site's replies. The bytes are read as a video feed entry, a
// playlist page and a stream-information reply. Seeds: an entry, a playlist page and a
// format map as the site sends them.
#include "fuzzSeeds.h"
#include "game/av/ytFeeds.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    YTEntryData entry;
    readYTVideoEntry(text.c_str(), "http://feed.test/feeds/api/videos/a", entry);
    YTPlaylistPage page;
    readYTPlaylistPage(text.c_str(), page);
    readYTPlaylistPage(text.c_str(), page);
    ytStreamAddressFrom(text, "http://site.test", "a");
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("entry.xml", "<entry><id>http://feed.test/feeds/api/videos/a</id><media:group>"
                           "<media:title>T</media:title><yt:duration seconds='5'/>"
                           "</media:group></entry>");
    seeds.add("page.xml", "<feed><title>P</title><entry><yt:position>1</yt:position>"
                          "<media:group><media:player url='http://site.test/watch?v=a'/>"
                          "</media:group></entry></feed>");
    seeds.add("info.txt", "status=ok&fmt_url_map=34%7Chttp%3A%2F%2Fv%2C18%7Chttp%3A%2F%2Fw&token=t");
}
