// Fuzz target: bytes as the mission area's ghost update, read into a fresh ghost: the update
// flag, the rectangle and the flight ceiling. Seeds: updates written by
// MissionArea::packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/missionArea.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    MissionArea ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    MissionArea area;
    seeds.add("none.bin", packedUpdate(area, 0));
    seeds.add("defaults.bin", packedUpdate(area, MissionArea::UpdateMask));
}
