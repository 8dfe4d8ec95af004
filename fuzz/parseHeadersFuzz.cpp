// Fuzz target: response header text read into the HTTP status, its text and the header
// map.
#include "core/stringTable.h"
#include "game/net/curlObject.h"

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
