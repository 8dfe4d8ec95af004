// Fuzz target: address text ("IP:a.b.c.d:port", "IP:Broadcast:port", with or without "IP:"
// and port) through parseNetAddress, and what it accepts written back by netAddressToText
// and parsed again to the same address. Texts naming a host other than "broadcast" go only
// to the dotted-address and port parsers: a name would be looked up on the network. Seeds:
// the texts netAddressToText writes.
#include "fuzzSeeds.h"
#include "platform/netAddress.h"
#include "platform/platformString.h"

#include <cstring>
#include <string>

namespace {

// True when the text would have a host name looked up: a letter anywhere but in the "IP:"
// prefix and in a "broadcast" host.
bool namesAHost(std::string text) {
    for (char& c : text) {
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (text.compare(0, 3, "ip:") == 0) {
        text.erase(0, 3);
    }
    if (text.compare(0, 9, "broadcast") == 0) {
        text.erase(0, 9);
    }
    for (char c : text) {
        if (c >= 'a' && c <= 'z') {
            return true;
        }
    }
    return false;
}

bool sameAddress(const NetAddress& a, const NetAddress& b) {
    return memcmp(a.ip, b.ip, sizeof(a.ip)) == 0 && a.port == b.port;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    U8 ip[4];
    U16 port = 0;
    parseDottedAddress(text.c_str(), ip);
    parseNetPort(text.c_str(), port);
    if (namesAHost(text)) {
        return 0;
    }
    NetAddress address = {{1, 2, 3, 4}, 5};
    if (!parseNetAddress(text.c_str(), address)) {
        return 0;
    }
    char written[NetAddressTextSize];
    netAddressToText(address, written);
    NetAddress again = {{0, 0, 0, 0}, 0};
    if (!parseNetAddress(written, again) || !sameAddress(address, again)) {
        __builtin_trap();
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    const NetAddress addresses[] = {
        {{127, 0, 0, 1}, 28000},
        {{10, 0, 255, 9}, 65535},
        {{255, 255, 255, 255}, 1},
        {{0, 0, 0, 0}, 0},
    };
    int index = 0;
    for (const NetAddress& address : addresses) {
        char text[NetAddressTextSize];
        netAddressToText(address, text);
        seeds.add("written" + std::to_string(index++) + ".txt", std::string(text));
    }
    seeds.add("no-prefix.txt", std::string("192.168.1.20:1234"));
    seeds.add("no-port.txt", std::string("IP:8.8.4.4"));
}
