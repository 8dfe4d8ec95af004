// Fuzz target: bytes as a lightning strike event (the Lightning's and the target's ghost
// indices, the two fractions) read on a client connection and processed. Seeds: events with
// and without the flags, as the pack writes them.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/fx/lightningStrikeEvent.h"
#include "game/gameConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

GameConnection* connection() {
    FuzzSandbox::start();
    static GameConnection* made = new GameConnection;
    return made;
}

std::string event(bool lightning, bool target) {
    U8 packet[16] = {};
    BitStream stream(packet, sizeof(packet));
    if (stream.writeBool(lightning)) {
        stream.writeUnsigned(3, LightningStrikeEvent::GhostBits);
        stream.writeUnitFloat(0.5f, LightningStrikeEvent::FractionBits);
        stream.writeUnitFloat(0.75f, LightningStrikeEvent::FractionBits);
        if (stream.writeBool(target)) {
            stream.writeUnsigned(4, LightningStrikeEvent::GhostBits);
        }
    }
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    U8 packet[BitStream::PacketSizeBytes];
    if (size > 0) {
        std::memcpy(packet, data, size);
    }
    BitStream stream(packet, U32(size));
    LightningStrikeEvent strike;
    strike.unpack(connection(), &stream);
    strike.process(connection());
    return 0;
}

FUZZ_SEEDS(seeds) {
    seeds.add("none.bin", event(false, false));
    seeds.add("point.bin", event(true, false));
    seeds.add("target.bin", event(true, true));
}
