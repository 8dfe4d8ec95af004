// Fuzz target: response header text read into the HTTP status, its text and the header
// map. Seeds: response headers of the forms servers send.
#include "core/stringTable.h"
#include "game/net/curlObject.h"
#include "fuzzSeeds.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        StringTable::createGlobal();
        return true;
    }();
    (void)started;
    CURLObject object;
    object.setParseHeaders(true);
    object.parseHeaders(reinterpret_cast<const char*>(data), U32(size));
    object.getHeaderValue("content-type");
    object.getHeaderValue("set-cookie");
    object.getStatusText();
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("ok.txt", "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                        "Content-Length: 12\r\nSet-Cookie: a=b; Path=/\r\n\r\n");
    seeds.add("redirect.txt", "HTTP/1.0 302 Found\r\nLocation: http://example.test/x\r\n"
                              "Set-Cookie: one=1\r\nSet-Cookie: two=2\r\n\r\n");
    seeds.add("continue.txt", "HTTP/1.1 100 Continue\r\n\r\nHTTP/2 404\r\nx-folded: a\r\n"
                              " b\r\n\r\n");
}
