// Fuzz target: bytes as a physical zone's ghost update, read into a fresh ghost: the scene
// object's part, the transform and scale, then the parameters, active flag and exemptions.
// Seeds: updates written by PhysicalZone::packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "game/physicalZone.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    PhysicalZone ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    // What arrived must be usable by the movers.
    ghost.radialForceAt(Point3F(1.0f, 2.0f, 3.0f));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    PhysicalZone zone;
    zone.setBox(Box3F(Point3F(-5, -5, 0), Point3F(5, 5, 10)));
    zone.setExemptionsMask(0x5);
    seeds.add("none.bin", packedUpdate(zone, 0));
    seeds.add("full.bin", packedUpdate(zone, ~0u));
    seeds.add("transform.bin", packedUpdate(zone, PhysicalZone::TransformMask));
    seeds.add("params.bin", packedUpdate(zone, PhysicalZone::ParamsMask));
}
