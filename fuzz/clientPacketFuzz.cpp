// Fuzz target: bytes as a whole packet a server reads from its connected client: the
// header and its verdicts, the client's game part (moves, checksum, field of view) and the
// events, each refused or read and processed as on a running server, for a fresh client each
// input. Seeds: the data, ping and acknowledgement packets a client writes, and packets
// carrying the events a client sends (zone-in, the ghost-always and datablock answers, a
// file request) and one a client may not send (a ghost-always object).
#include "fuzzSeeds.h"
#include "game/projectile.h"
#include "localPair.h"
#include "sim/connectionMessageEvent.h"
#include "sim/fileDownloadEvents.h"
#include "sim/ghostAlwaysObjectEvent.h"
#include "spk/clientZoneInEvent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A packet the client half of a fresh pair writes, as its server reads it next.
std::string clientPacket(ConnectionProtocol::PacketType type) {
    FuzzLocalPair pair;
    GameConnection* client = pair.half(false);
    if (!client) {
        return std::string();
    }
    return writtenBytes([&](BitStream& stream) {
        client->writePacketHeader(stream, type);
        if (type == ConnectionProtocol::DataPacket) {
            NetConnection::PacketNotify* notify = client->allocNotify();
            client->writePacket(stream, notify);
            delete notify;
        }
    });
}

// The first data packet of a client with nothing to tell but these events.
std::string packetWith(const std::vector<NetEvent*>& events) {
    FuzzLocalPair pair;
    return writtenBytes([&](BitStream& stream) {
        GamePackets::writeDataHeader(stream, 0, 1, 0);
        GamePackets::writeIdleClientPart(stream);
        writeEventSection(stream, pair.half(false), events);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzLocalPair pair;
    pair.deliverPacket(true, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("data.bin", clientPacket(ConnectionProtocol::DataPacket));
    seeds.add("ping.bin", clientPacket(ConnectionProtocol::PingPacket));
    seeds.add("ack.bin", clientPacket(ConnectionProtocol::AckPacket));
    seeds.add("zoneIn.bin", packetWith({new ClientZoneInEvent}));
    seeds.add(
        "answers.bin",
        packetWith({new ConnectionMessageEvent(0, NetConnection::ReadyForNormalGhosts, 77),
                    new ConnectionMessageEvent(0, NetConnection::DataBlocksDownloadDone, 0)}));
    Vector<char*> paths;
    char first[] = "art/first.png";
    char second[] = "../outside.txt";
    paths.pushBack(first);
    paths.pushBack(second);
    seeds.add("fileRequest.bin", packetWith({new FileDownloadRequestEvent(paths)}));
    Projectile bare;
    bare.setInitialState(Point3F(1, 2, 3), Point3F(0, 10, 0));
    seeds.add("ghostAlwaysObject.bin", packetWith({new GhostAlwaysObjectEvent(&bare, 7)}));
}
