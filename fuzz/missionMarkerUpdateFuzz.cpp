// Fuzz target: bytes as a mission marker's ghost update, read in turn into fresh way point,
// spawn sphere and seat ghosts bound to a marker datablock (id 3): ShapeBase's part, the
// placement, then each class's own blocks. Seeds: updates written by their packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/missionMarker.h"
#include "game/vrnSeatMarker.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

MissionMarkerData* markerData() {
    return ghostDataBlock<MissionMarkerData>();
}

// The markers' own blocks, from the placement up.
constexpr U32 MarkerBits = ~U32(MissionMarker::PositionMask - 1);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readFreshGhostUpdate<WayPoint>(markerData, data, size);
    readFreshGhostUpdate<SpawnSphere>(markerData, data, size);
    return readFreshGhostUpdate<VRNSeatMarker>(markerData, data, size);
}

FUZZ_SEEDS(seeds) {
    MissionMarkerData* block = markerData();
    WayPoint point;
    point.setDataBlock(block);
    point.setHidden(true);
    seeds.add("wayPoint.bin", packedUpdate(point, MarkerBits));
    SpawnSphere sphere;
    sphere.setDataBlock(block);
    sphere.radius = 12.0f;
    seeds.add("spawnSphere.bin", packedUpdate(sphere, MarkerBits));
    VRNSeatMarker seat;
    seat.setDataBlock(block);
    seat.takeSeat();
    seeds.add("seat.bin", packedUpdate(seat, MarkerBits));
    seeds.add("seatPlain.bin", packedUpdate(seat, 0));
}
