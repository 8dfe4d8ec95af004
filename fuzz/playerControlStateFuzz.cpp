// Fuzz target: bytes as an avatar's control state, read into an avatar ghost without a
// connection (so any control object is a refused ghost). Seeds: control states a free,
// a recovering and a mounted avatar write.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/player.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string packed(Player& player) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    player.writeControlState(nullptr, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data, size);
    BitStream stream(packet, U32(size));
    Player ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    NetConnection::clearPacketError();
    ghost.readControlState(nullptr, &stream);
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Player free;
    free.setPosition(Point3F(1, 2, 3), Point3F(0, 0, 1));
    seeds.add("free.bin", packed(free));
    Player recovering;
    recovering.setState(Player::RecoverState, 5);
    seeds.add("recovering.bin", packed(recovering));
    Player mount;
    Player rider;
    mount.mountObject(&rider, 0);
    seeds.add("mounted.bin", packed(rider));
    rider.unmount();
}
