// Fuzz target: bytes as the events of a packet from a server to its client, in a fresh
// local pair: above all the mission checksum the server announces, stored by the client's
// game connection. Seeds: one and two announcements.
#include "fuzzSeeds.h"
#include "game/gameConnectionEvents.h"
#include "localPair.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The events, then a ghost section where ghosting has not started.
std::string packetTail(const std::vector<NetEvent*>& events) {
    FuzzLocalPair pair;
    return writtenBytes([&](BitStream& stream) {
        writeEventSection(stream, pair.half(true), events);
        stream.writeBool(false);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzLocalPair pair;
    pair.deliverAfterGamePart(false, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("one.bin", packetTail({new SetMissionCRCEvent(0x1234abcd)}));
    seeds.add("two.bin", packetTail({new SetMissionCRCEvent(0), new SetMissionCRCEvent(~0u)}));
}
