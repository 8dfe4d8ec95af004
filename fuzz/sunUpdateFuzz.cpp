// Fuzz target: bytes as a sun's ghost update, read into a ghost: direction, colour and
// ambient colour. Seed: an update written by Sun::packUpdate.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "terrain/sun.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    Sun ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Sun sun;
    sun.assignFieldByName("azimuth", "120");
    sun.assignFieldByName("color", "0.9 0.8 0.7 1");
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    sun.packUpdate(nullptr, Sun::UpdateMask, &stream);
    seeds.add("update.bin", std::string(reinterpret_cast<const char*>(packet),
                                        (stream.getBitPosition() + 7) / 8));
}
