// Fuzz target: bytes as the events of a packet to either half of a fresh local pair, the
// first byte picking the half (bit 0 set: the server's): above all the connection's own
// messages (the ghosting phases, file and datablock transfer steps), each read and handled
// in order as by a running connection, with any sequence and value. Seeds: each message to
// the side it is meant for, a ghosting session's messages in order, and each to the other
// side.
#include "fuzzSeeds.h"
#include "localPair.h"
#include "sim/connectionMessageEvent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Message {
    U32 sequence;
    U32 type;
    U32 value;
};

// The events of a packet from one half with these messages, for the other half; the
// client's packet ends with a ghost section where ghosting has not started.
std::string messagesTo(bool serverHalf, const std::vector<Message>& messages) {
    FuzzLocalPair pair;
    std::vector<NetEvent*> events;
    for (const Message& message : messages) {
        events.push_back(new ConnectionMessageEvent(message.sequence, message.type, message.value));
    }
    return std::string(1, char(serverHalf ? 1 : 0)) + writtenBytes([&](BitStream& stream) {
               writeEventSection(stream, pair.half(!serverHalf), events);
               if (!serverHalf) {
                   stream.writeBool(false);
               }
           });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    FuzzLocalPair pair;
    pair.deliverAfterGamePart((data[0] & 1) != 0, data + 1, size - 1);
    return 0;
}

FUZZ_SEEDS(seeds) {
    const bool toServer[] = {false, true, false, false, false, false, false, true};
    for (U32 type = 0; type < 8; ++type) {
        const std::string name = "message" + std::to_string(type);
        seeds.add(name + ".bin", messagesTo(toServer[type], {{0, type, 1}}));
        seeds.add(name + "Elsewhere.bin", messagesTo(!toServer[type], {{0, type, 1}}));
    }
    seeds.add("ghostingSession.bin", messagesTo(false, {{0, NetConnection::GhostAlwaysStarting, 2},
                                                        {0, NetConnection::GhostAlwaysDone, 0},
                                                        {0, NetConnection::EndGhosting, 0}}));
    seeds.add("fileSize.bin",
              messagesTo(false, {{4096, NetConnection::FileDownloadSizeMessage, 0}}));
}
