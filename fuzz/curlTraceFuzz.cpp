// Fuzz target: one verbose-trace entry of any kind (the first byte) over the rest of the
// bytes, as a transfer's debug data arrives. Seeds: an entry of every kind, and headers
// and texts whose secrets are redacted.
#include "game/net/curlTrace.h"
#include "fuzzSeeds.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string entry;
    appendTraceEntry(entry, U32(data[0] % 8), reinterpret_cast<const char*>(data + 1),
                     U32(size - 1));
    return 0;
}

FUZZ_SEEDS(seeds) {
    for (char kind = 0; kind < 8; ++kind) {
        seeds.add("kind" + std::to_string(int(kind)) + ".txt",
                  std::string(1, kind) + "GET /x HTTP/1.1\r\nHost: a\r\n\r\n\x01\x02" +
                      std::string(70, 'z'));
    }
    seeds.add("secretHeaders.txt",
              std::string(1, '\2') + "GET /a?token=x HTTP/1.1\r\nAuthorization: Basic eDp5\r\n"
                                     "Cookie: a=b\r\n\tfolded\r\nReferer: http://u:p@h/?q\r\n\r\n");
    seeds.add("cookieText.txt", std::string(1, '\0') + "Added cookie a=\"b\" for domain h\n");
    seeds.add("addressText.txt",
              std::string(1, '\0') + "Issue another request to this URL: 'http://u:p@h/?q'\n");
}
