// Fuzz target: bytes as a vehicle blocker's ghost update (the scene object's part, the
// transform, the scale and the dimensions), read into a fresh blocker ghost. Seeds: updates
// of a plain blocker and of a placed, scaled one.
#include "fuzzSeeds.h"
#include "game/vehicles/vehicleBlocker.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    VehicleBlocker ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    VehicleBlocker plain;
    seeds.add("plain.bin", packedUpdate(plain, 0));
    VehicleBlocker placed;
    placed.assignFieldByName("dimensions", "2 3 4");
    placed.setScale(Point3F(2, 2, 2));
    Matrix44F transform;
    transform.setColumn(3, Point3F(1, 2, 3));
    placed.setTransform(transform);
    seeds.add("placed.bin", packedUpdate(placed, ~0u));
}
