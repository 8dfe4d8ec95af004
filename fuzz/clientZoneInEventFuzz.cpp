// Fuzz target: bytes as the events of a packet from a client to its server, in a fresh
// local pair: above all the client's notice that its zone is ready, which marks the
// connection zoned in once and tells the effects pack. Seeds: one notice, and two.
#include "fuzzSeeds.h"
#include "localPair.h"
#include "spk/clientZoneInEvent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string eventsOf(const std::vector<NetEvent*>& events) {
    FuzzLocalPair pair;
    return writtenBytes(
        [&](BitStream& stream) { writeEventSection(stream, pair.half(false), events); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzLocalPair pair;
    pair.deliverAfterGamePart(true, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("one.bin", eventsOf({new ClientZoneInEvent}));
    seeds.add("two.bin", eventsOf({new ClientZoneInEvent, new ClientZoneInEvent}));
}
