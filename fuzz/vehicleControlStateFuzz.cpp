// Fuzz target: bytes as a vehicle's control state (ShapeBase's part, then steering, the body
// state, the contacts flag and disableMove), read into a ghost without a connection.
// Seeds: control states a resting and a steering, spinning vehicle write.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/vehicles/vehicle.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string packed(Vehicle& vehicle) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    vehicle.writeControlState(nullptr, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    U8 packet[BitStream::PacketSizeBytes];
    if (size > 0) {
        memcpy(packet, data, size);
    }
    BitStream stream(packet, U32(size));
    Vehicle ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    NetConnection::clearPacketError();
    ghost.readControlState(nullptr, &stream);
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Vehicle resting;
    resting.body().setAtRest();
    seeds.add("resting.bin", packed(resting));
    Vehicle spinning;
    spinning.body().linPosition.set(1, 2, 3);
    spinning.body().angMomentum.set(0, 0, 2);
    seeds.add("spinning.bin", packed(spinning));
}
