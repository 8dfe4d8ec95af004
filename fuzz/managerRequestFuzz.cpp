// Fuzz target: a manager reply, delivered in pieces whose size the first byte chooses, is
// split into lines and read back through the map. Seeds: replies of the forms the manager
// answers with (the program sends requests and writes no reply).
#include "core/stringTable.h"
#include "game/net/managerRequest.h"
#include "fuzzSeeds.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        StringTable::createGlobal();
        return true;
    }();
    (void)started;
    if (size == 0) {
        return 0;
    }
    const size_t step = size_t(data[0]) + 1;
    const char* reply = reinterpret_cast<const char*>(data + 1);
    const size_t replySize = size - 1;
    ManagerRequest request;
    for (size_t at = 0; at < replySize; at += step) {
        const size_t piece = replySize - at < step ? replySize - at : step;
        request.receiveBody(reply + at, U32(piece));
    }
    for (U32 i = 0; i < request.size(); ++i) {
        request.getValueBool(request.getKeyAt(i));
        request.getValueAt(i);
    }
    request.hasKey("status");
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("status.txt", std::string("\x07") + "status=ok\nid=42\nname=a b c\n");
    seeds.add("crlf.txt", std::string(1, '\0') + "status=fail\r\nerror=bad login\r\nflag=true");
    seeds.add("long.txt", std::string("\xff") + "key=" + std::string(600, 'v') + "\n" +
                              std::string(520, 'k') + "=x\n=empty key\nnovalue\n");
}
